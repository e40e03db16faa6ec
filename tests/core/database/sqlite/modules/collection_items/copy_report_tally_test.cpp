#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/copy_report_tally.h"
#include "core/database/sqlite/modules/collection_items/copy_report_tally_check.h"
#include "core/database/sqlite/modules/collection_items/summary_seed.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

class CopyReportTally : public DerivedRowsStoreTest {
protected:
    CopyReportTally() {
        addRecord("R1", "Dune");
        addRecord("R2", "Emma");
        addRecord("R3", "Faust");
        addRecord("R4", "Gog");
        addHolding("H1", "R1", nullptr, "book", Json{{"acquisition_defaults_json", R"({"copyFields":{"price":"10"}})"}});
        addHolding("H2", "R2",
                   R"({"dataFields":{"basic":{"department":"Science"},"category":{"category":"Fiction"}}})",
                   "journal");
        addHolding("H3", "R3", nullptr, "dvd");
        addCopy("H1", {.id = "c1"});
        addCopy("H1", {.id = "c2", .status = "lost", .metadata = {{"price", "12.50"}}});
        addCopy("H1", {.id = "c3", .status = "LOST"});
        addCopy("H2", {.id = "c4", .status = nullptr});
        addCopy("H2", {.id = "c5", .status = "damaged", .metadata = {{"cost", "3"}}});
        addCopy("H2", {.id = "c6", .deletedAt = "2026-02-01T00:00:00Z"});
        addCopy("H3", {.id = "c7"});
        addCopy("H3", {.id = "c8", .status = "missing", .metadata = {{"periodicalArrivalState", "no_arrival"}}});
        exec("UPDATE copies SET library_id = 'L2' WHERE id = 'c7'");
    }

    std::string disagreements() {
        std::vector<sqlite::Row> found;
        store().withConnection([&](sqlite::Connection& db) { found = copyReportTallyDisagreements(db); });
        std::string text;
        for (const auto& row : found) text += row.dump() + "\n";
        return text;
    }
    long long talliedCopies() {
        return countWhere("SELECT COALESCE(SUM(copies), 0) FROM copy_report_tally WHERE tenant_id = ?", {kTenant});
    }
};

TEST_F(CopyReportTally, EqualsACountOfEveryCopyAfterEveryKindOfWrite) {
    ASSERT_EQ(disagreements(), "");
    // c1-c5 and c7: c6 is deleted and c8 stands for an issue that never arrived.
    EXPECT_EQ(talliedCopies(), 6);
    struct Step {
        const char* what;
        std::string sql;
    };
    const std::vector<Step> steps = {
        {"a copy added", "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, status, "
                         "copy_metadata_json, created_at, updated_at) VALUES ('c9', 'c9', 'local-organization', 'L1', "
                         "'H1', 'available', '{\"price\":\"7\"}', 'x', 'x')"},
        {"a status", "UPDATE copies SET status = 'issued' WHERE id = 'c1'"},
        {"a status's spelling", "UPDATE copies SET status = 'Lost' WHERE id = 'c3'"},
        {"a status cleared", "UPDATE copies SET status = NULL WHERE id = 'c2'"},
        {"a copy's library", "UPDATE copies SET library_id = 'L2' WHERE id = 'c5'"},
        {"a copy's organization", "UPDATE copies SET tenant_id = 'other' WHERE id = 'c4'"},
        {"a copy's holding", "UPDATE copies SET library_catalog_id = 'H2' WHERE id = 'c1'"},
        {"a copy's cost", "UPDATE copies SET copy_metadata_json = '{\"price\":\"99\"}' WHERE id = 'c3'"},
        {"a copy's cost cleared", "UPDATE copies SET copy_metadata_json = '{}' WHERE id = 'c2'"},
        {"a copy deleted", "UPDATE copies SET deleted_at = 'x' WHERE id = 'c7'"},
        {"a copy restored", "UPDATE copies SET deleted_at = NULL WHERE id = 'c6'"},
        {"an issue arrived", "UPDATE copies SET copy_metadata_json = '{}', status = 'available' WHERE id = 'c8'"},
        {"an issue that never arrived",
         "UPDATE copies SET copy_metadata_json = '{\"periodicalArrivalState\":\"no_arrival\"}' WHERE id = 'c5'"},
        {"a copy removed", "DELETE FROM copies WHERE id = 'c9'"},
        {"a holding's material type", "UPDATE library_catalogs SET material_type_key = 'map' WHERE id = 'H1'"},
        {"a holding's department and category from its metadata",
         "UPDATE library_catalogs SET local_metadata_json = "
         "'{\"dataFields\":{\"basic\":{\"department\":\"Arts\"},\"category\":{\"category\":\"Poetry\"}}}' WHERE id = "
         "'H3'"},
        {"a holding's category", "UPDATE library_catalogs SET recorded_category = 'Drama' WHERE id = 'H2'"},
        {"a holding's department", "UPDATE library_catalogs SET reporting_department = NULL WHERE id = 'H2'"},
        // Other triggers carry the defaults to the copies' costs in the same statement.
        {"a holding's defaults and material type at once",
         "UPDATE library_catalogs SET acquisition_defaults_json = '{\"copyFields\":{\"price\":\"4\"}}', "
         "material_type_key = 'book' WHERE id = 'H1'"},
        {"a holding deleted", "UPDATE library_catalogs SET deleted_at = 'x' WHERE id = 'H3'"},
        {"a holding restored", "UPDATE library_catalogs SET deleted_at = NULL WHERE id = 'H3'"},
        {"a holding's record missing", "UPDATE library_catalogs SET catalog_id = 'R404' WHERE id = 'H2'"},
        {"a holding's record back", "UPDATE library_catalogs SET catalog_id = 'R2' WHERE id = 'H2'"},
        {"a record removed", "DELETE FROM catalogs WHERE id = 'R1'"},
        {"a record added back", "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES "
                                "('R1', 'R1', 'Dune', 'x', 'x')"},
        {"a record's id", "UPDATE catalogs SET id = 'R3b' WHERE id = 'R3'"},
        // Copies stored before their holding count once it comes.
        {"copies before their holding",
         "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, status, created_at, "
         "updated_at) VALUES ('c10', 'c10', 'local-organization', 'L1', 'H4', 'available', 'x', 'x'), ('c11', 'c11', "
         "'local-organization', 'L1', 'H4', 'lost', 'x', 'x')"},
        {"their holding", "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
                          "material_type_key, acquisition_defaults_json, created_at, updated_at) VALUES ('H4', 'H4', "
                          "'local-organization', 'L1', 'R4', 'thesis', '{\"copyFields\":{\"price\":\"2\"}}', 'x', 'x')"},
        {"a holding's id", "UPDATE library_catalogs SET id = 'H4b' WHERE id = 'H4'"},
        {"a holding removed", "DELETE FROM library_catalogs WHERE id = 'H2'"},
        {"many copies at once", "UPDATE copies SET status = 'available'"},
    };
    for (const auto& step : steps) {
        exec(step.sql);
        EXPECT_EQ(disagreements(), "") << step.what;
    }
    // The key keeps NULLs and spellings apart: a status of NULL is no status "NULL".
    exec("UPDATE copies SET status = 'NULL' WHERE id = 'c2'");
    exec("UPDATE copies SET status = NULL WHERE id = 'c5'");
    EXPECT_EQ(disagreements(), "");
}

TEST_F(CopyReportTally, AStoreWithoutItIsCountedOnceAndKeptFromThen) {
    // An older store: no tally, and copies written since.
    for (const auto& row : rows("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                "'copy_report_tally_%'")) {
        exec("DROP TRIGGER " + row.at("name").get<std::string>());
    }
    exec("DROP TABLE copy_report_tally");
    exec("UPDATE copies SET status = 'issued' WHERE id = 'c1'");
    addCopy("H3", {.id = "c9", .metadata = {{"price", "5"}}});
    inTransaction([&](sqlite::Connection& db) {
        EXPECT_FALSE(collection::copyReportTallyReady(db));
        collection::ensureCopyReportTally(db);
        EXPECT_TRUE(collection::copyReportTallyReady(db));
    });
    EXPECT_EQ(disagreements(), "");
    EXPECT_EQ(talliedCopies(), 7);

    // One trigger missing: writes went untallied, so it is counted again.
    exec("DROP TRIGGER copy_report_tally_v3_copies_delete");
    exec("DELETE FROM copies WHERE id = 'c9'");
    EXPECT_NE(disagreements(), "");
    inTransaction([&](sqlite::Connection& db) { collection::ensureCopyReportTally(db); });
    EXPECT_EQ(disagreements(), "");
    exec("UPDATE copies SET status = 'damaged' WHERE id = 'c2'");
    EXPECT_EQ(disagreements(), "");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
