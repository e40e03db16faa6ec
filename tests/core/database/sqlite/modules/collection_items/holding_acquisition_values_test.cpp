#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/holding_acquisition_values.h"
#include "core/database/sqlite/query_plan_check.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {
namespace SHELVORA_UNIT_ID {
namespace {

// The table of the holdings' acquisition values on a bare store of holdings.
class HoldingAcquisitionValuesTest : public ::testing::Test {
protected:
    HoldingAcquisitionValuesTest() : db(sqlite::Connection::openInMemory()) {
        db.execute("CREATE TABLE library_catalogs (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, local_metadata_json "
                   "TEXT, acquisition_defaults_json TEXT, deleted_at TEXT)");
    }

    void holding(const std::string& id, const std::string& tenant, const std::optional<std::string>& defaults) {
        sqlite::Params params{id, tenant};
        params.emplace_back(defaults ? sqlite::Value(*defaults) : sqlite::Value());
        db.execute("INSERT INTO library_catalogs (id, tenant_id, acquisition_defaults_json) VALUES (?, ?, ?)", params);
    }

    // "organization|value|holding" of every row, sorted.
    std::vector<std::string> rows() {
        std::vector<std::string> found;
        for (const auto& row : db.query("SELECT tenant_id || '|' || value || '|' || library_catalog_id AS r FROM "
                                        "holding_acquisition_values")) {
            found.push_back(row.at("r").get<std::string>());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    sqlite::Connection db;
};

// Only text kept under a vendor or source key counts, at any depth and inside lists, each value
// once a holding; other keys, other types, letter case and text that is no JSON keep nothing.
// A store filled once and a store written holding by holding hold the same rows.
TEST_F(HoldingAcquisitionValuesTest, EachHoldingKeepsTheTextValuesOfItsVendorAndSourceKeys) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> holdings = {
        {"h1", R"({"copyFields":{"vendor":"Acme","supplier":"Acme"},"barcodeSettings":{"source":"sequence"}})"},
        {"h2", R"({"lots":[{"seller":"Nile"},{"acquisitionSource":"Gift"}],"note":{"vendorName":"x"}})"},
        {"h3", R"({"vendor":42,"source":null,"supplier":["Acme"],"seller":{"name":"Acme"}})"},
        {"h4", R"(not json "vendor":"Acme")"},
        {"h5", R"({"Vendor":"Case","acquisition_source":""})"},
        {"h6", std::nullopt},
    };
    const std::vector<std::string> expected = {"t1|Acme|h1",     "t1|Gift|h2", "t1|Nile|h2",
                                               "t1|sequence|h1", "t1||h5",     "t2|Gift|h7"};
    for (const auto& [id, defaults] : holdings) holding(id, "t1", defaults);
    holding("h7", "t2", R"({"source":"Gift"})");
    ensureHoldingAcquisitionValues(db);
    EXPECT_EQ(rows(), expected);

    db.execute("DELETE FROM library_catalogs");
    EXPECT_TRUE(rows().empty());
    for (const auto& [id, defaults] : holdings) holding(id, "t1", defaults);
    holding("h7", "t2", R"({"source":"Gift"})");
    EXPECT_EQ(rows(), expected);
}

// Each write of a holding leaves the rows its defaults call for: a change of the defaults, of the
// organization or of the id moves them, another column's change or an unchanged value rewrites
// nothing, a deletion takes them. A trigger found missing (writes gone by unseen) refills the
// table; a run with everything in place leaves it alone.
TEST_F(HoldingAcquisitionValuesTest, TheRowsFollowEveryWriteOfTheHoldings) {
    ensureHoldingAcquisitionValues(db);
    holding("h1", "t1", R"({"vendor":"Acme","source":"Gift"})");
    holding("h2", "t1", R"({"vendor":"Acme"})");
    const struct {
        std::string write;
        std::vector<std::string> rows;
    } steps[] = {
        {"UPDATE library_catalogs SET acquisition_defaults_json = '{\"copyFields\":{\"vendor\":\"Nile\"}}' WHERE id = 'h1'",
         {"t1|Acme|h2", "t1|Nile|h1"}},
        {"UPDATE library_catalogs SET tenant_id = 't2' WHERE id = 'h2'", {"t1|Nile|h1", "t2|Acme|h2"}},
        {"UPDATE library_catalogs SET id = 'h3' WHERE id = 'h2'", {"t1|Nile|h1", "t2|Acme|h3"}},
        {"UPDATE library_catalogs SET local_metadata_json = '{\"vendor\":\"Other\"}', deleted_at = 'x'",
         {"t1|Nile|h1", "t2|Acme|h3"}},
        {"UPDATE library_catalogs SET acquisition_defaults_json = acquisition_defaults_json", {"t1|Nile|h1", "t2|Acme|h3"}},
        {"UPDATE library_catalogs SET acquisition_defaults_json = NULL WHERE id = 'h1'", {"t2|Acme|h3"}},
        {"UPDATE library_catalogs SET acquisition_defaults_json = '{\"vendor\":\"Acme\"}' WHERE id = 'h1'",
         {"t1|Acme|h1", "t2|Acme|h3"}},
        {"DELETE FROM library_catalogs WHERE id = 'h3'", {"t1|Acme|h1"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.write);
        db.execute(step.write);
        EXPECT_EQ(rows(), step.rows);
    }

    db.execute("DROP TRIGGER holding_acquisition_values_insert");
    holding("h4", "t1", R"({"vendor":"Unseen"})");
    ensureHoldingAcquisitionValues(db);
    EXPECT_EQ(rows(), (std::vector<std::string>{"t1|Acme|h1", "t1|Unseen|h4"}));
    db.execute("INSERT INTO holding_acquisition_values VALUES ('t9', 'kept', 'h9')");
    ensureHoldingAcquisitionValues(db);
    EXPECT_EQ(rows().size(), 3U);
}

// Without statistics, the search and each trigger statement reach the table's rows by organization
// and value, never by the organization alone or by a walk of the table.
TEST_F(HoldingAcquisitionValuesTest, TheSearchAndTheTriggersReadTheTableByOrganizationAndValue) {
    ensureHoldingAcquisitionValues(db);
    std::vector<std::string> statements = {holdingsKeepingAcquisitionValue()};
    for (const auto& row : db.query("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                    "'holding_acquisition_values_%'")) {
        for (const auto& statement : testing::triggerStatements(row.at("sql").get<std::string>())) {
            if (statement.find("DELETE") == 0) statements.push_back(statement);
        }
    }
    ASSERT_EQ(statements.size(), 3U);  // the search, the update's and the deletion's removals
    for (const auto& statement : statements) {
        std::string error;
        const auto steps = testing::planSteps(db, statement, error);
        EXPECT_TRUE(error.empty()) << error << ": " << statement;
        const auto read = std::find_if(steps.begin(), steps.end(), [](const std::string& step) {
            return step.find("holding_acquisition_values") != std::string::npos || step.find(" kept ") != std::string::npos;
        });
        ASSERT_NE(read, steps.end()) << statement;
        EXPECT_NE(read->find("(tenant_id=? AND value=?"), std::string::npos) << *read << ": " << statement;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::collection
