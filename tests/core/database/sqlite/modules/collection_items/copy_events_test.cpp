#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"
#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/errors/errors.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::CopyBatchOptions;
using collection::CopyEventOptions;
using collection::Json;

const Json kCopy = {{"id", "copy-1"},
                    {"copy_uuid", "uuid-1"},
                    {"tenant_id", "local-organization"},
                    {"library_id", "lib-1"},
                    {"library_catalog_id", "lc-1"}};

class CopyEventsTest : public CollectionStoreTest {
protected:
    Json lastEvent() { return rows("SELECT * FROM copy_events ORDER BY rowid DESC LIMIT 1").at(0); }

    void record(const std::string& type, const Json& copy, const Json& metadata, const Json& to,
                const CopyEventOptions& options = {}) {
        store().withConnection(
            [&](sqlite::Connection& db) { collection::recordCopyEvent(db, type, copy, metadata, to, options); });
    }
};

TEST_F(CopyEventsTest, WritesEveryColumnOfTheEventRow) {
    CopyEventOptions options;
    options.actorId = "staff-7";
    options.batchId = "batch-1";
    options.circulationTransactionId = "tx-1";
    options.circulationTransactionUuid = "tx-uuid-1";
    options.copyRelationId = "rel-1";
    options.copyRelationUuid = "rel-uuid-1";
    options.fromValue = Json{{"status", "available"}};
    record("status_changed", kCopy, Json{{"batch_type", "bulk_update"}}, Json{{"status", "lost"}}, options);

    const auto event = lastEvent();
    EXPECT_EQ(event["copy_id"], "copy-1");
    EXPECT_EQ(event["copy_uuid"], "uuid-1");
    EXPECT_EQ(event["tenant_id"], "local-organization");
    EXPECT_EQ(event["library_id"], "lib-1");
    EXPECT_EQ(event["library_catalog_id"], "lc-1");
    EXPECT_EQ(event["batch_id"], "batch-1");
    EXPECT_EQ(event["circulation_transaction_id"], "tx-1");
    EXPECT_EQ(event["circulation_transaction_uuid"], "tx-uuid-1");
    EXPECT_EQ(event["copy_relation_id"], "rel-1");
    EXPECT_EQ(event["copy_relation_uuid"], "rel-uuid-1");
    EXPECT_EQ(event["event_type"], "status_changed");
    EXPECT_TRUE(event["event_subtype"].is_null());
    EXPECT_EQ(event["from_value_json"], R"({"status":"available"})");
    EXPECT_EQ(event["to_value_json"], R"({"status":"lost"})");
    EXPECT_EQ(event["metadata_json"], R"({"batch_type":"bulk_update"})");
    EXPECT_EQ(event["performed_by"], "staff-7");
    EXPECT_EQ(event["source"], "shelvora");
    EXPECT_EQ(event["performed_at"], event["created_at"]);
    EXPECT_EQ(event["performed_at"], event["updated_at"]);
    EXPECT_EQ(event["id"].get<std::string>().size(), 36u);
}

TEST_F(CopyEventsTest, MissingLinksAndEmptyValuesAreStoredAsNull) {
    Json copy = kCopy;
    copy.erase("copy_uuid");
    record("metadata_updated", copy, Json::object(), Json::object());

    const auto event = lastEvent();
    EXPECT_EQ(event["copy_uuid"], "copy-1") << "the copy id stands in for a missing uuid";
    for (const char* column : {"batch_id", "circulation_transaction_id", "copy_relation_id", "from_value_json",
                               "metadata_json"}) {
        EXPECT_TRUE(event[column].is_null()) << column;
    }
    EXPECT_EQ(event["to_value_json"], "{}");
}

TEST_F(CopyEventsTest, DeletedEventCarriesTheEventTimeUnlessGiven) {
    record("deleted", kCopy, Json{{"batch_type", "bulk_delete"}}, Json{{"reason", "bulk_delete"}});
    auto event = lastEvent();
    const auto to = Json::parse(event["to_value_json"].get<std::string>());
    EXPECT_EQ(to, (Json{{"deleted_at", event["performed_at"]}, {"reason", "bulk_delete"}}));
    EXPECT_EQ(to.begin().key(), "deleted_at");

    record("deleted", kCopy, nullptr, Json{{"deleted_at", "2025-01-01T00:00:00.000Z"}, {"reason", "x"}});
    EXPECT_EQ(lastEvent()["to_value_json"], R"({"deleted_at":"2025-01-01T00:00:00.000Z","reason":"x"})");
}

TEST_F(CopyEventsTest, CirculationWordsAreRefusedAsEventTypes) {
    for (const std::string type : {"issue", " Issued ", "RETURN", "fine_paid", "hold_cancelled"}) {
        EXPECT_THROW(
            {
                try {
                    record(type, kCopy, nullptr, Json::object());
                } catch (const StateError& error) {
                    EXPECT_STREQ(error.what(),
                                 "Circulation business actions must be recorded as circulation transactions.");
                    throw;
                }
            },
            StateError)
            << type;
    }
    EXPECT_EQ(count("copy_events"), 0);

    // Circulation store types that only begin with a circulation word are copy events.
    for (const std::string type : {"return_damaged", "lost_item_recovered", "condition_reported"}) {
        EXPECT_NO_THROW(record(type, kCopy, nullptr, Json::object())) << type;
    }
    EXPECT_EQ(lastEvent()["event_type"], "condition_reported");
}

TEST_F(CopyEventsTest, MetadataTextInsideValuesIsStrippedOfColumnCopies) {
    CopyEventOptions options;
    options.fromValue = Json{{"status", "available"}, {"copy_metadata_json", "{}"}};
    const Json to = {{"status", "lost"},
                     {"copy_metadata_json", R"({"barcode":"B1","zeta":1,"Shelf Location":"A","alpha":{"status":"x"}})"},
                     {"nested", Json::array({Json{{"copy_metadata_json", "not json"}}})},
                     {"blank", Json{{"copy_metadata_json", "  "}}}};
    record("status_changed", kCopy, nullptr, to, options);

    const auto event = lastEvent();
    EXPECT_EQ(Json::parse(event["from_value_json"].get<std::string>()),
              (Json{{"status", "available"}, {"copy_metadata_json", nullptr}}));
    const auto stored = Json::parse(event["to_value_json"].get<std::string>());
    // Column copies removed at the top, key order kept, nested maps untouched.
    EXPECT_EQ(stored["copy_metadata_json"], R"({"zeta":1,"alpha":{"status":"x"}})");
    EXPECT_EQ(stored["nested"][0]["copy_metadata_json"], "not json");
    EXPECT_EQ(stored["blank"]["copy_metadata_json"], "  ");
}

TEST_F(CopyEventsTest, BatchRowStatusFollowsTheFailedCount) {
    std::string completed;
    std::string withErrors;
    store().withConnection([&](sqlite::Connection& db) {
        CopyBatchOptions options;
        options.actorId = "staff-7";
        completed = collection::recordCopyBatch(db, "local-organization", "bulk_delete", 3, 3,
                                                Json{{"copyIds", {"a", "b", "c"}}}, std::string("lib-1"),
                                                Json::object(), options);
        options.failedCount = 1;
        withErrors = collection::recordCopyBatch(db, "local-organization", "bulk_update", 3, 2, Json::object(),
                                                 std::nullopt, Json{{"failed", {"c"}}}, options);
    });

    const auto first = row("SELECT * FROM copy_batches WHERE id = ?", {completed}).value();
    EXPECT_EQ(first["copy_batch_uuid"], completed);
    EXPECT_EQ(first["status"], "completed");
    EXPECT_EQ(first["library_id"], "lib-1");
    EXPECT_EQ(first["requested_count"], 3);
    EXPECT_EQ(first["success_count"], 3);
    EXPECT_EQ(first["failed_count"], 0);
    EXPECT_EQ(first["criteria_json"], R"({"copyIds":["a","b","c"]})");
    EXPECT_TRUE(first["result_json"].is_null());
    EXPECT_EQ(first["created_by"], "staff-7");
    EXPECT_EQ(first["updated_by"], "staff-7");
    for (const char* column : {"completed_at", "created_at", "updated_at"}) {
        EXPECT_EQ(first[column], first["started_at"]) << column;
    }

    const auto second = row("SELECT * FROM copy_batches WHERE id = ?", {withErrors}).value();
    EXPECT_EQ(second["status"], "completed_with_errors");
    EXPECT_EQ(second["failed_count"], 1);
    EXPECT_TRUE(second["library_id"].is_null());
    EXPECT_TRUE(second["criteria_json"].is_null());
    EXPECT_EQ(second["result_json"], R"({"failed":["c"]})");
}

TEST_F(CopyEventsTest, ActorFallsBackToTheFirstUser) {
    exec("DELETE FROM users");
    record("metadata_updated", kCopy, nullptr, Json::object());
    EXPECT_TRUE(lastEvent()["performed_by"].is_null()) << "no user: no actor";

    exec("INSERT INTO users (uuid, name) VALUES ('user-uuid', 'Ann')");
    exec("INSERT INTO users (uuid, name) VALUES ('other-uuid', 'Bob')");
    const auto firstId = row("SELECT id FROM users ORDER BY rowid LIMIT 1").value()["id"].dump();
    record("metadata_updated", kCopy, nullptr, Json::object());
    EXPECT_EQ(lastEvent()["performed_by"], firstId);
}

TEST_F(CopyEventsTest, AMissingUsersTableGivesNoActorAndStillRecordsTheEvent) {
    exec("PRAGMA foreign_keys = OFF");
    exec("DROP TABLE users");
    record("metadata_updated", kCopy, nullptr, Json::object());
    EXPECT_TRUE(lastEvent()["performed_by"].is_null());
    EXPECT_EQ(lastEvent()["event_type"], "metadata_updated");

    CopyEventOptions options;
    options.actorId = "staff-7";
    record("metadata_updated", kCopy, nullptr, Json::object(), options);
    EXPECT_EQ(lastEvent()["performed_by"], "staff-7");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
