#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/batch_seed.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

class CopyCirculationGuardsTest : public BatchStoreTest {
protected:
    CopyCirculationGuardsTest() {
        addCopy("LC1", "K1", "ACC-1");
        addCopy("LC1", "K2", "ACC-2");
    }
    std::string removalError(const std::vector<std::string>& ids) {
        return errorOf([&] {
            inTransaction([&](sqlite::Connection& db) { collection::assertCopiesCanBeRemoved(db, ids); });
        });
    }
    std::string historyError(const std::vector<std::string>& ids) {
        return errorOf([&] {
            inTransaction([&](sqlite::Connection& db) { collection::assertCopiesHaveNoCirculationHistory(db, ids); });
        });
    }
};

TEST_F(CopyCirculationGuardsTest, OnlyAnOpenIssueRenewalOrReservationBlocksRemoval) {
    struct Case {
        std::string type;
        std::string status;
        sqlite::Value closedAt;
        bool blocks;
    };
    const std::vector<Case> cases = {
        {"issue", "issued", nullptr, true},
        {"ISSUE", "Issued", nullptr, true},
        {"renewal", "renewed", nullptr, true},
        {"reservation", "reserved", nullptr, true},
        {"issue", "active", "", true},  // an empty close time is still open
        {"issue", "issued", "2026-01-06T00:00:00Z", false},
        {"issue", "returned", nullptr, false},
        {"fine", "open", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + "/" + c.status);
        exec("DELETE FROM circulation_transactions");
        addCirculation("T1", "K1", c.type, c.status, c.closedAt);
        EXPECT_EQ(removalError({" K1 ", "K2", ""}), c.blocks ? collection::kCopiesInCirculationMessage : "(no error)");
        EXPECT_EQ(removalError({"K2"}), "(no error)");
    }
}

TEST_F(CopyCirculationGuardsTest, RemovalGuardFindsLoansByUuidOrOpenLoanKeyAndIncludesDeletedCopies) {
    // A loan that names the copy only by its uuid.
    exec("UPDATE copies SET copy_uuid = 'UUID-1' WHERE id = 'K1'");
    exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, copy_uuid, transaction_type, "
         "status) VALUES ('T1', ?, 'L1', 'legacy', 'UUID-1', 'issue', 'issued')",
         {kTenant});
    softDeleteCopy("K1");
    EXPECT_EQ(removalError({"K1"}), collection::kCopiesInCirculationMessage);

    // A loan that names neither, only the open-loan key.
    exec("DELETE FROM circulation_transactions");
    exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, copy_id, copy_uuid, transaction_type, "
         "status, active_copy_lookup_key) VALUES ('T2', ?, 'L1', 'x', 'y', 'renewal', 'renewed', ?)",
         {kTenant, std::string(kTenant) + ":L1:K2"});
    EXPECT_EQ(removalError({"K2"}), collection::kCopiesInCirculationMessage);

    // The same loan recorded for another organization does not hold our copy.
    exec("UPDATE circulation_transactions SET tenant_id = 'other-org'");
    EXPECT_EQ(removalError({"K2"}), "(no error)");
    EXPECT_EQ(removalError({"missing"}), "(no error)");
}

TEST_F(CopyCirculationGuardsTest, HistoryGuardRefusesAnyTransactionOrEventInAnyState) {
    EXPECT_EQ(historyError({"K1", "K2"}), "(no error)");
    addCirculation("T1", "K1", "issue", "returned", "2026-01-06T00:00:00Z");
    EXPECT_EQ(historyError({"K1"}), collection::kCopiesHaveCirculationHistoryMessage);
    EXPECT_EQ(historyError({"K2"}), "(no error)");

    // An event of another organization that names the copy by uuid counts too.
    exec("UPDATE copies SET copy_uuid = 'UUID-2' WHERE id = 'K2'");
    exec("INSERT INTO circulation_events (id, event_uuid, tenant_id, library_id, copy_id, copy_uuid, event_type, "
         "occurred_at) VALUES ('E1', 'E1', 'other-org', 'L9', 'other', 'UUID-2', 'issue', '2026-01-05T00:00:00Z')");
    EXPECT_EQ(historyError({"K2"}), collection::kCopiesHaveCirculationHistoryMessage);
}

TEST_F(CopyCirculationGuardsTest, EndingRelationsRecordsOneEventOnEachKnownSideInOneUpdate) {
    addCopy("LC1", "K3", "ACC-3");
    addRelation("R1", "K1", "K2");
    addRelation("R2", "K3", "K1");
    exec("INSERT INTO copy_relations (id, tenant_id, parent_copy_id, child_copy_id, relation_type, is_active) "
         "VALUES ('R-old', ?, 'K1', 'K3', 'replacement_for', 0)",
         {kTenant});
    exec("INSERT INTO copy_relations (id, tenant_id, parent_copy_id, child_copy_id, relation_type, is_active) "
         "VALUES ('R-other', 'other-org', 'K1', 'K9', 'replacement_for', 1)");

    inTransaction([&](sqlite::Connection& db) {
        const auto k2 = *db.queryOne("SELECT * FROM copies WHERE id = 'K2'");
        collection::closeActiveCopyRelationsForCopies(db, {k2}, "bulk_delete", std::string("B1"));
    });

    const auto r1 = *row("SELECT * FROM copy_relations WHERE id = 'R1'");
    EXPECT_EQ(r1["is_active"], 0);
    EXPECT_TRUE(r1["active_lookup_key"].is_null());
    EXPECT_FALSE(r1["ended_at"].is_null());
    EXPECT_EQ(r1["updated_at"], r1["ended_at"]);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_relations WHERE is_active = 1"), 2);  // R2 and R-other

    const auto events = rows(
        "SELECT copy_id, batch_id, copy_relation_id, copy_relation_uuid, metadata_json, from_value_json, to_value_json "
        "FROM copy_events WHERE event_type = 'relation_ended' ORDER BY rowid");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["copy_id"], "K1");  // the parent side, read from the store
    EXPECT_EQ(events[1]["copy_id"], "K2");
    for (const auto& event : events) {
        EXPECT_EQ(event["batch_id"], "B1");
        EXPECT_EQ(event["copy_relation_id"], "R1");
        EXPECT_EQ(event["copy_relation_uuid"], "R1");
    }
    EXPECT_EQ(Json::parse(events[0]["metadata_json"].get<std::string>()),
              (Json{{"batch_type", "bulk_delete"}, {"relation_type", "replacement_for"}, {"related_copy_id", "K2"}}));
    const auto from = Json::parse(events[1]["from_value_json"].get<std::string>());
    EXPECT_EQ(from["active_lookup_key"], std::string(kTenant) + ":L1:replacement_for:K1:K2");
    EXPECT_EQ(from["is_active"], true);
    const auto to = Json::parse(events[1]["to_value_json"].get<std::string>());
    EXPECT_EQ(to["reason"], "bulk_delete");
    EXPECT_EQ(to["is_active"], false);
    EXPECT_EQ(to["ended_at"], r1["ended_at"]);
}

TEST(CopyIdentifierConstraintError, RecognisesOnlyEngineFailuresOnCopyIdentifiers) {
    struct Case {
        std::string message;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"UNIQUE constraint failed: copy_identifiers.tenant_id, copy_identifiers.library_id", true},
        {"UNIQUE constraint failed: index 'idx_copy_identifier_current_unique'", true},
        {"constraint idx_copies_library_barcode failed", true},
        {"UNIQUE constraint failed: copies.copy_uuid", false},
        {"NOT NULL constraint failed: copy_identifiers.value", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(collection::isCopyIdentifierConstraintError(sqlite::SqliteError(19, 2067, c.message)), c.expected)
            << c.message;
    }
    EXPECT_FALSE(collection::isCopyIdentifierConstraintError(
        std::runtime_error("UNIQUE constraint failed: copy_identifiers.tenant_id")));
}

TEST(CopyMutationSelectColumns, ListsTheColumnsWithAnOptionalTrimmedPrefix) {
    const auto plain = collection::copyMutationSelectColumns();
    EXPECT_EQ(plain.rfind("id, copy_uuid, tenant_id, library_id, library_catalog_id, ", 0), 0u);
    EXPECT_NE(plain.find("deleted_at, created_at, updated_at"), std::string::npos);
    const auto prefixed = collection::copyMutationSelectColumns(" cp ");
    EXPECT_EQ(prefixed.rfind("cp.id, cp.copy_uuid, ", 0), 0u);
    EXPECT_EQ(prefixed.substr(prefixed.size() - 13), "cp.updated_at");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
