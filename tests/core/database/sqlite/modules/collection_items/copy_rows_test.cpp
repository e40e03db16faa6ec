#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/collection_store_fixture.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/errors/errors.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

constexpr const char* kTenant = "local-organization";

class CopyRowsTest : public CollectionStoreTest {
protected:
    Json write(const Json& copyRow, const std::optional<Json>& previous = std::nullopt,
               const std::string& batchType = "copy_rows_save") {
        Json written;
        inTransaction([&](sqlite::Connection& db) {
            written = collection::writeCopyRow(db, kTenant, "lib-1", "lc-1", copyRow, previous,
                                               std::string("batch-1"), batchType, std::string("staff-7"));
        });
        return written;
    }
    Json stored(const std::string& id) { return row("SELECT * FROM copies WHERE id = ?", {id}).value(); }
    // The copy's own events, without the identifier history's.
    std::vector<sqlite::Row> stateEvents(const std::string& id) {
        return rows(
            "SELECT * FROM copy_events WHERE copy_id = ? AND event_type NOT LIKE 'identifier%' ORDER BY rowid", {id});
    }
    static Json decode(const Json& text) { return Json::parse(text.get<std::string>()); }

    const Json baseRow = {{"copyId", "copy-1"},     {"accessionNumber", " A-1 "}, {"barcode", "B1"},
                          {"shelfLocation", "S1"},  {"status", " On Loan "},     {"condition", "Good"},
                          {"remarks", "first"},     {"numberOfPages", "250"},    {"tenant_id", "other"},
                          {"issueDate", "2024-05-06T10:00:00Z"}};
};

TEST_F(CopyRowsTest, NewCopyIsInsertedWithItsCreatedEvent) {
    const auto written = write(baseRow);

    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "copy_uuid", "tenant_id", "library_id", "library_catalog_id",
                                              "accession_number", "barcode", "qr_code", "rfid_uid", "shelf_location",
                                              "status", "copy_metadata_json", "created_at", "created_by",
                                              "updated_by", "deleted_by", "deleted_at", "updated_at"}));

    const auto copy = stored("copy-1");
    for (const auto& [key, value] : written.items()) EXPECT_EQ(copy[key], value) << key;
    EXPECT_EQ(copy["accession_number"], "A-1");
    EXPECT_TRUE(copy["qr_code"].is_null());
    EXPECT_EQ(copy["status"], "on loan");
    EXPECT_EQ(copy["created_by"], "staff-7");
    EXPECT_EQ(copy["tenant_id"], kTenant);
    EXPECT_EQ(copy["copy_uuid"].get<std::string>().size(), 36u);
    EXPECT_EQ(decode(copy["copy_metadata_json"]),
              (Json{{"accessionNumber", " A-1 "}, {"barcode", "B1"}, {"shelfLocation", "S1"}, {"status", "on loan"},
                    {"condition", "Good"}, {"remarks", "first"}, {"numberOfPages", 250},
                    {"issueDate", "2024-05-06"}}));

    const auto events = stateEvents("copy-1");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event_type"], "created");
    EXPECT_TRUE(events[0]["from_value_json"].is_null());
    EXPECT_EQ(events[0]["metadata_json"], R"({"batch_type":"copy_rows_save"})");
    EXPECT_EQ(events[0]["batch_id"], "batch-1");
    EXPECT_EQ(events[0]["performed_by"], "staff-7");
    const auto to = decode(events[0]["to_value_json"]);
    EXPECT_EQ(to["accession_number"], "A-1");
    EXPECT_EQ(to["status"], "on loan");
    EXPECT_TRUE(to["deleted_at"].is_null());
    // The stored event value keeps no column copies in its metadata.
    EXPECT_FALSE(decode(to["copy_metadata_json"]).contains("barcode"));

    // The identifier history was brought up to date with the same batch.
    EXPECT_GE(row("SELECT COUNT(*) AS n FROM copy_identifiers WHERE copy_id = 'copy-1' AND is_current = 1 "
                  "AND batch_id = 'batch-1'")
                  .value()["n"]
                  .get<int>(),
              2);
}

TEST_F(CopyRowsTest, NewCopyWithoutIdsGetsFreshOnes) {
    const auto written = write(Json{{"copyId", "  "}, {"barcode", "B9"}});
    EXPECT_EQ(written["id"].get<std::string>().size(), 36u);
    EXPECT_NE(written["id"], written["copy_uuid"]);
    EXPECT_EQ(written["status"], "available");

    const auto given = write(Json{{"copyId", " c-given "}, {"copyUuid", " u-given "}});
    EXPECT_EQ(given["id"], "c-given");
    EXPECT_EQ(given["copy_uuid"], "u-given");
}

TEST_F(CopyRowsTest, RewriteRecordsOneEventForWhatChanged) {
    struct Case {
        const char* name;
        Json changes;
        std::optional<std::string> type;
        Json fields;
    };
    const std::vector<Case> cases = {
        {"same values in another key order", Json::object(), std::nullopt, nullptr},
        {"condition only", Json{{"condition", "Worn"}}, "condition_changed", Json{"condition", "copy_metadata"}},
        {"accession only", Json{{"accessionNumber", "A-2"}}, "metadata_updated", Json{"accession_number"}},
        {"status and shelf", Json{{"status", "Lost"}, {"shelfLocation", "S2"}}, "status_changed",
         Json{"shelf_location", "status"}},
    };
    for (const auto& c : cases) {
        exec("DELETE FROM copies");
        exec("DELETE FROM copy_events");
        exec("DELETE FROM copy_identifiers");
        write(baseRow);
        // The same row with its keys reversed, then the case's changes.
        Json rewrite = Json::object();
        for (auto it = baseRow.rbegin(); it != baseRow.rend(); ++it) rewrite[it.key()] = it.value();
        for (const auto& [key, value] : c.changes.items()) rewrite[key] = value;
        const auto before = stored("copy-1");
        write(rewrite, before);

        const auto events = stateEvents("copy-1");
        if (!c.type) {
            EXPECT_EQ(events.size(), 1u) << c.name;
            continue;
        }
        ASSERT_EQ(events.size(), 2u) << c.name;
        EXPECT_EQ(events[1]["event_type"], *c.type) << c.name;
        EXPECT_EQ(decode(events[1]["metadata_json"]),
                  (Json{{"batch_type", "copy_rows_save"}, {"changed_fields", c.fields}}))
            << c.name;
        EXPECT_EQ(decode(events[1]["from_value_json"])["status"], "on loan") << c.name;
    }
}

TEST_F(CopyRowsTest, RewriteKeepsCreationAndRevivesADeletedCopy) {
    write(baseRow);
    exec("UPDATE copies SET created_at = '2020-01-01T00:00:00.000Z', created_by = 'founder', "
         "deleted_at = '2024-01-01T00:00:00.000Z', deleted_by = 'staff-1', status = 'Available'");
    auto rewrite = baseRow;
    rewrite["status"] = "Available";
    write(rewrite, stored("copy-1"));

    const auto copy = stored("copy-1");
    EXPECT_EQ(copy["created_at"], "2020-01-01T00:00:00.000Z");
    EXPECT_EQ(copy["created_by"], "founder");
    EXPECT_TRUE(copy["deleted_at"].is_null());
    EXPECT_TRUE(copy["deleted_by"].is_null());
    EXPECT_EQ(copy["status"], "available");
    const auto events = stateEvents("copy-1");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["event_type"], "status_changed");
    EXPECT_EQ(decode(events[1]["metadata_json"])["changed_fields"], (Json{"status", "deleted_at"}));

    // Deleted again with the status already stored in lower case: only the deletion time changes.
    exec("UPDATE copies SET deleted_at = '2024-02-01T00:00:00.000Z'");
    write(rewrite, stored("copy-1"));
    const auto last = stateEvents("copy-1").back();
    EXPECT_EQ(last["event_type"], "metadata_updated");
    EXPECT_EQ(decode(last["metadata_json"])["changed_fields"], Json{"deleted_at"});
}

TEST_F(CopyRowsTest, NullRemovesAStoredFieldAndAnOmittedKeyKeepsIt) {
    write(baseRow);
    write(Json{{"copyId", "copy-1"}, {"remarks", nullptr}, {"status", "lost"}}, stored("copy-1"));
    const auto metadata = decode(stored("copy-1")["copy_metadata_json"]);
    EXPECT_FALSE(metadata.contains("remarks"));
    EXPECT_EQ(metadata["condition"], "Good");
    EXPECT_EQ(metadata["status"], "lost");
}

TEST_F(CopyRowsTest, RefusedValuesWriteNothing) {
    write(baseRow);
    const auto before = snapshot({"copies", "copy_events", "copy_identifiers"});
    auto circulation = baseRow;
    circulation["status"] = "Issued";
    EXPECT_THROW(write(circulation, stored("copy-1")), StateError);
    auto pages = baseRow;
    pages["numberOfPages"] = "0";
    EXPECT_THROW(write(pages, stored("copy-1")), FormatError);
    EXPECT_EQ(snapshot({"copies", "copy_events", "copy_identifiers"}), before);
}

TEST_F(CopyRowsTest, FailureAtAnyStatementLeavesNothing) {
    write(baseRow);
    auto rewrite = baseRow;
    rewrite["accessionNumber"] = "A-9";
    rewrite["status"] = "damaged";
    const auto previous = stored("copy-1");
    const int failures = expectAllOrNothing({"copies", "copy_events", "copy_identifiers"},
                                            [&] { write(rewrite, previous); });
    EXPECT_GE(failures, 3);
}

TEST_F(CopyRowsTest, ClosingIdentifiersTouchesOnlyTheCopysCurrentRows) {
    exec("INSERT INTO copy_identifiers (id, copy_id, tenant_id, library_id, identifier_type, value, normalized_value, "
         "current_lookup_key, is_current, assigned_at) VALUES "
         "('i1', 'copy-1', 'local-organization', 'lib-1', 'accession', 'A1', 'A1', 'A1', 1, 't'),"
         "('i2', 'copy-1', 'local-organization', 'lib-1', 'barcode_qr', 'B0', 'B0', NULL, 0, 't'),"
         "('i3', 'copy-2', 'local-organization', 'lib-1', 'accession', 'A2', 'A2', 'A2', 1, 't')");
    exec("UPDATE copy_identifiers SET reason = 'identifier_replaced', removed_at = 'old' WHERE id = 'i2'");
    inTransaction([&](sqlite::Connection& db) { collection::closeCurrentCopyIdentifiers(db, "copy-1", "bulk_delete"); });

    const auto closed = row("SELECT * FROM copy_identifiers WHERE id = 'i1'").value();
    EXPECT_EQ(closed["is_current"], 0);
    EXPECT_TRUE(closed["current_lookup_key"].is_null());
    EXPECT_EQ(closed["reason"], "bulk_delete");
    EXPECT_FALSE(closed["removed_at"].is_null());
    EXPECT_EQ(closed["removed_at"], closed["updated_at"]);
    EXPECT_EQ(row("SELECT reason FROM copy_identifiers WHERE id = 'i2'").value()["reason"], "identifier_replaced");
    EXPECT_EQ(row("SELECT is_current FROM copy_identifiers WHERE id = 'i3'").value()["is_current"], 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
