#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "core/database/sqlite/modules/collection_items/copy_report_values.h"
#include "core/database/sqlite/modules/collection_items/counted_copy_sql.h"
#include "core/database/sqlite/modules/collection_items/summary_seed.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

// The cost as reports read it from the two metadata texts before it was stored: the first of the
// price keys, the copy's own text before its holding's defaults, as minor units.
std::string costReadFromMetadata() {
    const auto text = [](const std::string& column, const std::string& path) {
        return "(CASE WHEN json_valid(" + column + ") THEN COALESCE(NULLIF(TRIM(CAST(json_extract(" + column + ", '" +
               path + "') AS TEXT)), ''), NULL) END)";
    };
    std::string first = "COALESCE(";
    const char* separator = "";
    for (const char* key : {"pricePerCopy", "price", "purchasePrice", "cost"}) {
        first += std::string(std::exchange(separator, ", ")) + "COALESCE(" +
                 text("cp.copy_metadata_json", std::string("$.") + key) + ", " +
                 text("lc.acquisition_defaults_json", std::string("$.copyFields.") + key) + ")";
    }
    first += ")";
    return "(CASE WHEN " + first + " IS NULL THEN NULL ELSE CAST(ROUND(CAST(REPLACE(" + first +
           ", ',', '') AS REAL) * 100) AS INTEGER) END)";
}

struct CostCase {
    sqlite::Value copyMetadata;
    sqlite::Value holdingDefaults;
    sqlite::Value expected;
};

// Metadata as stored, with the cost it records.
const std::vector<CostCase>& costCases() {
    static const std::vector<CostCase> cases{
        {R"({"pricePerCopy":"250.50","vendor":"Book House"})", nullptr, 25050LL},
        {R"({"price":"1,250"})", nullptr, 125000LL},
        {R"({"cost":12.345})", nullptr, 1235LL},
        {R"({"pricePerCopy":"  ","price":"30"})", nullptr, 3000LL},
        {R"({"price":null,"cost":"2"})", nullptr, 200LL},
        {R"({"price":"-3.5"})", nullptr, -350LL},
        {R"({"price":"abc"})", nullptr, 0LL},
        {R"({"pr\u0069ce":"4"})", nullptr, 400LL},
        {R"({"nested":{"price":"5"}})", nullptr, nullptr},
        {R"({"Price":"5"})", nullptr, nullptr},
        {"not json price 5", nullptr, nullptr},
        {"{}", R"({"copyFields":{"price":"99"}})", 9900LL},
        // A default of an earlier key comes before the copy's own later key.
        {R"({"purchasePrice":"5"})", R"({"copyFields":{"pricePerCopy":"7"}})", 700LL},
        {R"({"price":"8"})", R"({"copyFields":{"price":"9"}})", 800LL},
        {"not json", R"({"copyFields":{"cost":"3"}})", 300LL},
        {R"({"price":"8"})", "not json", 800LL},
        {R"({"condition":"Good"})", R"({"price":"9"})", nullptr},
        {nullptr, nullptr, nullptr},
    };
    return cases;
}

class CopyReportValues : public DerivedRowsStoreTest {
protected:
    CopyReportValues() { addRecord("C1", "Dune"); }

    // A holding and one copy of it for each case, the copy's metadata as it stands.
    void addCases() {
        const auto& cases = costCases();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const std::string n = std::to_string(i);
            // One record a holding: a library holds a record once.
            addRecord("R" + n, "Dune " + n);
            addHolding("H" + n, "R" + n, nullptr, "book", Json{{"acquisition_defaults_json", cases[i].holdingDefaults.toJson()}});
            addCopy("H" + n, {.id = "c" + n});
            exec("UPDATE copies SET copy_metadata_json = ? WHERE id = ?", {cases[i].copyMetadata, "c" + n});
        }
    }
    Json storedCost(const std::string& id) {
        return (*row("SELECT acquisition_cost_minor AS v FROM copies WHERE id = ?", {id}))["v"];
    }
    // Each copy whose stored cost differs from the cost read from the metadata texts.
    std::vector<std::string> disagreeing() {
        std::vector<std::string> ids;
        for (const auto& found : rows("SELECT cp.id FROM copies cp LEFT JOIN library_catalogs lc ON lc.id = "
                                      "cp.library_catalog_id WHERE cp.acquisition_cost_minor IS NOT " +
                                      costReadFromMetadata())) {
            ids.push_back(found["id"].get<std::string>());
        }
        return ids;
    }
    // The step that follows every full run of the catalogue schema.
    void runMigration() {
        inTransaction([&](sqlite::Connection& db) { collection::ensureCopyReportValues(db); });
    }
    void dropTriggers() {
        for (const char* name : {"copies_acquisition_cost_insert", "copies_acquisition_cost_update",
                                 "library_catalogs_acquisition_cost_insert", "library_catalogs_acquisition_cost_update"}) {
            exec(std::string("DROP TRIGGER ") + name);
        }
    }
};

TEST_F(CopyReportValues, EqualsTheCostReadFromTheMetadataForEveryShape) {
    addCases();
    const auto& cases = costCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(storedCost("c" + std::to_string(i)), cases[i].expected.toJson()) << i;
    }
    EXPECT_TRUE(disagreeing().empty());
}

TEST_F(CopyReportValues, FollowsEveryWriteOfEitherRecord) {
    addRecord("C2", "Emma");
    addRecord("C3", "Faust");
    addHolding("H1", "C1", nullptr, "book", Json{{"acquisition_defaults_json", R"({"copyFields":{"price":"10"}})"}});
    addHolding("H2", "C2", nullptr, "book", Json{{"acquisition_defaults_json", R"({"copyFields":{"price":"20"}})"}});
    addCopy("H1", {.id = "c1"});
    addCopy("H1", {.id = "c2", .metadata = Json{{"price", "5"}}});
    // A copy stored before its holding takes the holding's defaults when the holding arrives.
    addCopy("H3", {.id = "c3"});
    EXPECT_EQ(storedCost("c1"), 1000);
    EXPECT_EQ(storedCost("c2"), 500);
    EXPECT_EQ(storedCost("c3"), nullptr);
    addHolding("H3", "C3", nullptr, "book", Json{{"acquisition_defaults_json", R"({"copyFields":{"cost":"30"}})"}});
    EXPECT_EQ(storedCost("c3"), 3000);

    exec(R"(UPDATE library_catalogs SET acquisition_defaults_json = '{"copyFields":{"price":"11"}}' WHERE id = 'H1')");
    EXPECT_EQ(storedCost("c1"), 1100);
    EXPECT_EQ(storedCost("c2"), 500);
    exec(R"(UPDATE copies SET copy_metadata_json = '{"pricePerCopy":"7.25"}' WHERE id = 'c1')");
    EXPECT_EQ(storedCost("c1"), 725);
    exec("UPDATE copies SET copy_metadata_json = '{}' WHERE id = 'c2'");
    EXPECT_EQ(storedCost("c2"), 1100);
    exec("UPDATE copies SET library_catalog_id = 'H2' WHERE id = 'c2'");
    EXPECT_EQ(storedCost("c2"), 2000);
    // A value written to the column itself is put right from the metadata.
    exec("UPDATE copies SET acquisition_cost_minor = 1 WHERE id = 'c2'");
    EXPECT_EQ(storedCost("c2"), 2000);
    exec("UPDATE library_catalogs SET acquisition_defaults_json = NULL WHERE id = 'H2'");
    EXPECT_EQ(storedCost("c2"), nullptr);
    EXPECT_TRUE(disagreeing().empty());
}

TEST_F(CopyReportValues, AnOlderStoreIsFilledOnceAndMendedAfterMissedWrites) {
    dropTriggers();
    // An older store has no tally of these values either.
    for (const auto& tally : rows("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                  "'copy_report_tally_%'")) {
        exec("DROP TRIGGER " + tally.at("name").get<std::string>());
    }
    exec("DROP INDEX idx_copies_report_scan");
    exec("DROP INDEX idx_copies_report_tally");
    exec("ALTER TABLE copies DROP COLUMN acquisition_cost_minor");
    addCases();
    runMigration();
    const auto& cases = costCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(storedCost("c" + std::to_string(i)), cases[i].expected.toJson()) << i;
    }
    // Writes made while the triggers were missing are mended by the next run.
    dropTriggers();
    exec(R"(UPDATE copies SET copy_metadata_json = '{"price":"1"}' WHERE id = 'c0')");
    exec(R"(UPDATE library_catalogs SET acquisition_defaults_json = '{"copyFields":{"price":"2"}}' WHERE id = 'H17')");
    EXPECT_EQ(disagreeing(), (std::vector<std::string>{"c0", "c17"}));
    runMigration();
    EXPECT_EQ(storedCost("c0"), 100);
    EXPECT_EQ(storedCost("c17"), 200);
    EXPECT_TRUE(disagreeing().empty());
}

// The no-arrival value agrees with the counted-copy condition on every copy row, through inserts
// and the writes of each column it reads.
TEST_F(CopyReportValues, TheNoArrivalValueAgreesWithTheCountedCopyCondition) {
    addHolding("H1", "C1");
    struct Shape {
        sqlite::Value metadata;
        sqlite::Value shelf;
        sqlite::Value status;
    };
    const std::vector<Shape> shapes = {
        {R"({"periodicalArrivalState":"no_arrival"})", nullptr, "missing"},
        {R"({"periodicalArrivalState":"NO_ARRIVAL"})", nullptr, "available"},
        {R"({"periodicalArrivalState":"arrived"})", nullptr, "available"},
        {R"({"remarks":"No arrival recorded for May"})", "Not Received", "Missing"},
        {R"({"remarks":"No arrival recorded for May"})", "Shelf 1", "missing"},
        {R"({"remarks":"no arrival recorded"})", "not received", "available"},
        {"periodicalArrivalState no_arrival", nullptr, "missing"},
        {nullptr, "not received", "missing"},
    };
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        addCopy("H1", {.id = "n" + std::to_string(i)});
        exec("UPDATE copies SET copy_metadata_json = ?, shelf_location = ?, status = ? WHERE id = ?",
             {shapes[i].metadata, shapes[i].shelf, shapes[i].status, "n" + std::to_string(i)});
    }
    const std::string disagreeing = "SELECT COUNT(*) FROM copies cp WHERE cp.no_arrival IS NOT (CASE WHEN " +
                                    std::string(collection::kIsNoArrivalCopySql) + " THEN 1 ELSE 0 END)";
    EXPECT_EQ(countWhere("SELECT SUM(no_arrival) FROM copies"), 3);
    EXPECT_EQ(countWhere(disagreeing), 0);
    exec("UPDATE copies SET shelf_location = 'Shelf 2' WHERE id = 'n3'");
    exec("UPDATE copies SET shelf_location = 'Not received' WHERE id = 'n4'");
    exec("UPDATE copies SET status = 'missing' WHERE id = 'n5'");
    exec(R"(UPDATE copies SET copy_metadata_json = '{"periodicalArrivalState":"arrived"}' WHERE id = 'n0')");
    exec("UPDATE copies SET no_arrival = 1 WHERE id = 'n2'");
    EXPECT_EQ(countWhere("SELECT SUM(no_arrival) FROM copies"), 3);
    EXPECT_EQ(countWhere(disagreeing), 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
