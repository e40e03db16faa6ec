#include <gtest/gtest.h>

#include "schema_seed.h"

#include "core/database/sqlite/modules/collection_items/repairs_seed.h"
#include "core/database/sqlite/modules/collection_items/tenant_normalization.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

constexpr const char* kSource = "org-configured";

const std::vector<std::string> kTables = {
    "tenant_catalogs",  "library_catalogs",        "copies",           "copy_identifiers",
    "copy_events",      "copy_relations",          "circulation_transactions", "library_catalog_copy_summary",
    "copy_search_index", "copy_batches",           "catalog_identifier_sequences"};

class TenantNormalizationTest : public RepairsStoreTest {
protected:
    void normalize(const std::string& target = kTenant, const std::string& source = kSource) {
        _normalization.normalizeCollectionItemTenant(target, source);
    }

    void addSummary(const std::string& holdingId, const std::string& tenant, const std::string& library) {
        insert("library_catalog_copy_summary", Json{{"library_catalog_id", holdingId}, {"tenant_id", tenant},
                                                    {"library_id", library}, {"refreshed_at", kTime},
                                                    {"created_at", kTime}, {"updated_at", kTime}});
    }
    void addEvent(const std::string& id, const std::string& copyId, const std::string& tenant) {
        insert("copy_events", Json{{"id", id}, {"copy_id", copyId}, {"tenant_id", tenant}, {"library_id", "L1"},
                                   {"event_type", "created"}, {"created_at", kTime}, {"updated_at", kTime}});
    }
    void addRelation(const std::string& id, const std::string& tenant, const std::string& parent,
                     const std::string& child) {
        insert("copy_relations",
               Json{{"id", id}, {"copy_relation_uuid", id}, {"tenant_id", tenant}, {"library_id", "L1"},
                    {"parent_copy_id", parent}, {"child_copy_id", child}, {"relation_type", "replacement_for"},
                    {"is_active", 1},
                    {"active_lookup_key", tenant + ":L1:replacement_for:" + parent + ":" + child},
                    {"created_at", kTime}, {"updated_at", kTime}});
    }
    void addLoan(const std::string& id, const std::string& tenant, const std::string& copyId) {
        insert("circulation_transactions",
               Json{{"id", id}, {"circulation_transaction_uuid", id}, {"tenant_id", tenant}, {"library_id", "L1"},
                    {"copy_id", copyId}, {"transaction_type", "issue"}, {"status", "issued"},
                    {"active_copy_lookup_key", tenant + ":L1:" + copyId}, {"created_at", kTime},
                    {"updated_at", kTime}});
    }
    void addSequence(const std::string& id, const std::string& tenant, const std::string& seriesKey) {
        insert("catalog_identifier_sequences",
               Json{{"id", id}, {"tenant_id", tenant}, {"scope", "library"}, {"scope_id", "L1"},
                    {"library_id", "L1"}, {"identifier_type", "accession"}, {"series_key", seriesKey},
                    {"created_at", kTime}, {"updated_at", kTime}});
    }

    // The configured organization's catalogue beside the local one, as a renamed install leaves it.
    void seedTwoOrganizations() {
        addRecord("cat-a", "A");
        addRecord("cat-b", "B");
        addRecord("cat-c", "C");
        addAdoption("tc-a", kSource, "cat-a");
        addAdoption("tc-b", kSource, "cat-b");
        addAdoption("tc-b-local", kTenant, "cat-b");
        addAdoption("tc-c", kSource, "cat-c");
        addAdoption("tc-c-local", kTenant, "cat-c");
        addHolding("h-a", kSource, "L1", "cat-a", {{"tenant_catalog_id", "tc-a"}});
        addHolding("h-b", kSource, "L1", "cat-b", {{"tenant_catalog_id", "tc-b"}});
        addHolding("h-c", kSource, "L1", "cat-c", {{"tenant_catalog_id", "tc-c"}});
        addHolding("h-c-local", kTenant, "L1", "cat-c", {{"tenant_catalog_id", "tc-c-local"}});
        addCopy("c-a", kSource, "L1", "h-a", {{"barcode", "A1"}});
        addCopy("c-c", kSource, "L1", "h-c");
        addIdentifier("i-a", "c-a", kSource, "L1", "barcode_qr", "A1");
        addEvent("e-a", "c-a", kSource);
        addLoan("loan-a", kSource, "c-a");
        addSummary("h-a", kSource, "L1");
        insert("copy_batches", Json{{"id", "batch-1"}, {"copy_batch_uuid", "batch-1"}, {"tenant_id", kSource},
                                    {"batch_type", "bulk_update"}, {"created_at", kTime}, {"updated_at", kTime}});
        addSequence("seq-new", kSource, "ACC");
        addSequence("seq-clash", kSource, "BAR");
        addSequence("seq-local", kTenant, "BAR");
        // The schema step's own fills (uuids, identifier links) commit before the move starts.
        store().withConnection([&](sqlite::Connection& db) { collectionItems().schema().ensureTables(db); });
    }

    std::string tenantOf(const std::string& table, const std::string& id, const std::string& key = "id") {
        return value("SELECT tenant_id FROM " + table + " WHERE " + key + " = ?", {id}).get<std::string>();
    }

    TenantNormalization _normalization{store()};
};

TEST_F(TenantNormalizationTest, BlankOrIdenticalIdsDoNothing) {
    seedTwoOrganizations();
    const std::string before = snapshot(kTables);
    for (const auto& [target, source] : std::vector<std::pair<std::string, std::string>>{
             {"local-organization", "  local-organization "}, {"", kSource}, {kTenant, "   "}}) {
        normalize(target, source);
        EXPECT_EQ(snapshot(kTables), before) << "target '" << target << "' source '" << source << "'";
    }
}

TEST_F(TenantNormalizationTest, MovesRowsTheTargetLacksAndLeavesCounterpartsUnderTheSource) {
    seedTwoOrganizations();
    const auto counterBefore = store().changeCounter();

    normalize(kTenant, " org-configured ");

    EXPECT_EQ(tenantOf("tenant_catalogs", "tc-a"), kTenant);
    EXPECT_EQ(tenantOf("tenant_catalogs", "tc-b"), kSource);  // the target already adopted cat-b
    EXPECT_EQ(tenantOf("library_catalogs", "h-a"), kTenant);
    // h-b linked the left-over adoption: it takes the target's adoption, then moves.
    EXPECT_EQ(tenantOf("library_catalogs", "h-b"), kTenant);
    EXPECT_EQ(value("SELECT tenant_catalog_id FROM library_catalogs WHERE id = 'h-b'"), "tc-b-local");
    // The target already holds cat-c in L1: the holding and its copy stay.
    EXPECT_EQ(tenantOf("library_catalogs", "h-c"), kSource);
    EXPECT_EQ(tenantOf("copies", "c-c"), kSource);
    EXPECT_EQ(tenantOf("copies", "c-a"), kTenant);
    EXPECT_EQ(tenantOf("copy_identifiers", "i-a"), kTenant);
    EXPECT_EQ(tenantOf("copy_events", "e-a"), kTenant);
    EXPECT_EQ(tenantOf("circulation_transactions", "loan-a"), kTenant);
    EXPECT_EQ(value("SELECT active_copy_lookup_key FROM circulation_transactions WHERE id = 'loan-a'"),
              "local-organization:L1:c-a");
    EXPECT_EQ(tenantOf("library_catalog_copy_summary", "h-a", "library_catalog_id"), kTenant);
    EXPECT_EQ(tenantOf("copy_batches", "batch-1"), kTenant);
    EXPECT_EQ(tenantOf("catalog_identifier_sequences", "seq-new"), kTenant);
    EXPECT_EQ(tenantOf("catalog_identifier_sequences", "seq-clash"), kSource);
    // The repository runs this before its own operation; the move itself does not mark the store.
    EXPECT_EQ(store().changeCounter(), counterBefore);
}

TEST_F(TenantNormalizationTest, ASecondCallFindsNothingToMoveAndWritesNothing) {
    seedTwoOrganizations();
    normalize();
    const std::string after = snapshot(kTables);
    normalize();
    EXPECT_EQ(snapshot(kTables), after);
    store().withConnection([&](sqlite::Connection& db) {
        EXPECT_FALSE(TenantNormalization::tenantRowsNeedMoving(db, kTenant, kSource));
    });
}

TEST_F(TenantNormalizationTest, RowsWrittenUnderTheSourceAfterAChangeAreMovedByTheNextCall) {
    seedTwoOrganizations();
    normalize();
    addRecord("cat-new", "New");
    addHolding("h-new", kSource, "L1", "cat-new");
    store().markAsDirty();

    normalize();

    EXPECT_EQ(tenantOf("library_catalogs", "h-new"), kTenant);
}

TEST_F(TenantNormalizationTest, RowsThatCannotMoveAreProbedAgainOnlyOnceSomethingWritesToThem) {
    seedTwoOrganizations();
    normalize();  // h-c and c-c stay: the target holds cat-c in L1
    // After an unrelated write, the rows found unable to move are not read row by row again.
    store().markAsDirty();
    {
        StatementTrace trace(store());
        normalize();
        for (const auto& sql : trace.statements()) {
            EXPECT_EQ(sql.find("NOT EXISTS (SELECT 1 FROM library_catalogs l2"), std::string::npos) << sql;
        }
    }
    // A write to the stuck holding (another record) lets it move on the next call.
    addRecord("cat-d", "D");
    exec("UPDATE library_catalogs SET catalog_id = 'cat-d', tenant_catalog_id = NULL, updated_at = "
         "'2027-01-01T00:00:00Z' WHERE id = 'h-c'");
    store().markAsDirty();
    normalize();
    EXPECT_EQ(tenantOf("library_catalogs", "h-c"), kTenant);
    EXPECT_EQ(tenantOf("copies", "c-c"), kTenant);
}

TEST_F(TenantNormalizationTest, OwnershipRefreshWritesOnlyRowsThatDiffer) {
    addRecord("cat-a", "A");
    addHolding("h-a", kTenant, "L1", "cat-a");
    addCopy("c-a", kTenant, "L1", "h-a");
    addIdentifier("i-ok", "c-a", kTenant, "L1", "barcode_qr", "A1", {{"library_catalog_id", "h-a"}});
    addIdentifier("i-wrong", "c-a", "someone-else", "L9", "rfid", "R1", {{"library_catalog_id", "h-a"}});
    inTransaction([&](sqlite::Connection& db) {
        TenantNormalization::refreshCollectionTenantOwnership(db, "2027-01-01T00:00:00.000Z", kTenant, kSource);
    });
    EXPECT_EQ(value("SELECT updated_at FROM copy_identifiers WHERE id = 'i-ok'"), kTime);
    const auto fixed = *row("SELECT tenant_id, library_id, updated_at FROM copy_identifiers WHERE id = 'i-wrong'");
    EXPECT_EQ(fixed, (Json{{"tenant_id", kTenant}, {"library_id", "L1"}, {"updated_at", "2027-01-01T00:00:00.000Z"}}));
}

TEST_F(TenantNormalizationTest, RelationsThatBecomeEqualKeepTheOldestActive) {
    addRecord("cat-a", "A");
    addHolding("h-a", kSource, "L1", "cat-a");
    addCopy("parent", kSource, "L1", "h-a");
    addCopy("child", kSource, "L1", "h-a");
    addRelation("r1", kTenant, "parent", "child");
    addRelation("r2", kSource, "parent", "child");

    normalize();

    EXPECT_EQ(value("SELECT active_lookup_key FROM copy_relations WHERE id = 'r1'"),
              "local-organization:L1:replacement_for:parent:child");
    const auto ended = *row("SELECT tenant_id, is_active, active_lookup_key, ended_at FROM copy_relations "
                            "WHERE id = 'r2'");
    EXPECT_EQ(ended["tenant_id"], kTenant);
    EXPECT_EQ(ended["is_active"], 0);
    EXPECT_TRUE(ended["active_lookup_key"].is_null());
    EXPECT_FALSE(ended["ended_at"].is_null());
}

TEST_F(TenantNormalizationTest, AnIdentifierKeyClashRollsTheWholeMoveBack) {
    addRecord("cat-a", "A");
    addRecord("cat-b", "B");
    addHolding("h-local", kTenant, "L1", "cat-a");
    addCopy("c-local", kTenant, "L1", "h-local", {{"barcode", "SAME"}});
    addIdentifier("i-local", "c-local", kTenant, "L1", "barcode_qr", "SAME");
    addAdoption("tc-b", kSource, "cat-b");
    addHolding("h-source", kSource, "L1", "cat-b", {{"tenant_catalog_id", "tc-b"}});
    addCopy("c-source", kSource, "L1", "h-source", {{"barcode", "SAME"}});
    addIdentifier("i-source", "c-source", kSource, "L1", "barcode_qr", "SAME");
    store().withConnection([&](sqlite::Connection& db) { collectionItems().schema().ensureTables(db); });
    const std::string before = snapshot(kTables);

    EXPECT_THROW(normalize(), sqlite::SqliteError);
    EXPECT_EQ(snapshot(kTables), before);
}

TEST_F(TenantNormalizationTest, AFailureAtAnyStatementLeavesEveryTableAsItWas) {
    seedTwoOrganizations();
    const int failures = expectAllOrNothing(kTables, [&] {
        inTransaction([&](sqlite::Connection& db) {
            TenantNormalization::moveCollectionItemTenantRows(db, "2027-01-01T00:00:00.000Z", kTenant, kSource);
        });
    });
    EXPECT_GT(failures, 5);
    EXPECT_EQ(tenantOf("copies", "c-a"), kTenant);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
