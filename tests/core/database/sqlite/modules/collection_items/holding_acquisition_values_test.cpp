#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/holding_acquisition_values.h"
#include "core/database/sqlite/query_plan_check.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/text.h"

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
    std::vector<std::string> statements = {holdingsKeepingAcquisitionValue(db, "t1", "= ?", "Acme").sql};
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

// The holdings of `tenant` whose kept values pass the LIKE `pattern`, sorted: by the trigram
// index with `phrase`, else along the organization's rows.
std::vector<std::string> holdingsMatching(sqlite::Connection& db, const std::string& tenant, const std::string& pattern,
                                          const std::optional<std::string>& phrase) {
    const auto holdings = holdingsKeepingAcquisitionValue(db, tenant, "LIKE ? ESCAPE '\\'", pattern, phrase);
    std::vector<std::string> found;
    for (const auto& row : db.query(holdings.sql, holdings.args)) found.push_back(row.at("library_catalog_id").get<std::string>());
    std::sort(found.begin(), found.end());
    return found;
}

// "organization|value" of every distinct value in the trigram index's table, sorted.
std::vector<std::string> valueTexts(sqlite::Connection& db) {
    std::vector<std::string> found;
    for (const auto& row : db.query("SELECT tenant_id || '|' || value AS r FROM holding_acquisition_value_texts")) {
        found.push_back(row.at("r").get<std::string>());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A contains or starts search read through the trigram index finds the holdings a test of every
// row finds: common and rare values, letter case (ASCII folds in both, other letters in neither),
// a literal "%" or "_", a term under three characters (no phrase: the rows are tested), and
// another organization's values. The distinct values follow the rows through writes and a refill.
TEST_F(HoldingAcquisitionValuesTest, AContainsSearchByTrigramsFindsWhatATestOfEveryRowFinds) {
    ensureHoldingAcquisitionValues(db);
    for (int i = 0; i < 60; ++i) {
        holding("h" + std::to_string(i), "t1",
                "{\"copyFields\":{\"vendor\":\"Vendor " + std::to_string(i % 7) + "\",\"source\":\"" +
                    (i % 10 == 0 ? "Gift" : "Purchase") + "\"}}");
    }
    holding("r1", "t1", R"({"vendor":"Rare 100% Books","source":"under_score Ärzte"})");
    holding("r2", "t1", R"({"supplier":"RARE 1000 books","source":"underXscore ärzte"})");
    holding("o1", "t2", R"({"vendor":"Rare 100% Books"})");
    const auto like = [](const std::string& term) { return "%" + sqlite::escapeLike(term) + "%"; };
    const std::vector<std::pair<std::string, std::string>> terms = {
        {"vendor", like("vendor")}, {"Vendor 3", like("Vendor 3")}, {"purchase", like("PURCHASE")},
        {"rare 1", like("rare 1")}, {"00%", like("00%")},          {"er_sc", like("er_sc")},
        {"ärz", like("ärz")},       {"Ärz", like("Ärz")},          {"gift", "gift%"},
        {"ift", "ift%"},            {"nowhere", like("nowhere")},  {"ce", like("ce")},
    };
    const auto compare = [&](const std::string& when) {
        for (const auto& [term, pattern] : terms) {
            SCOPED_TRACE(when + ": " + term);
            const auto phrase = "\"" + toLowerUnicode(term) + "\"";
            const auto expected = holdingsMatching(db, "t1", pattern, std::nullopt);
            EXPECT_EQ(holdingsMatching(db, "t1", pattern, term.size() < 3 ? std::nullopt : std::optional(phrase)),
                      expected);
        }
    };
    compare("filled by the triggers");
    EXPECT_EQ(holdingsMatching(db, "t1", like("100%"), "\"100%\""), (std::vector<std::string>{"r1"}));
    EXPECT_EQ(holdingsMatching(db, "t1", like("ärz"), "\"ärz\""), (std::vector<std::string>{"r2"}));
    EXPECT_EQ(holdingsMatching(db, "t2", like("rare"), "\"rare\""), (std::vector<std::string>{"o1"}));

    db.execute("UPDATE library_catalogs SET acquisition_defaults_json = '{\"vendor\":\"Vendor 9\"}' WHERE id LIKE 'h%' "
               "AND CAST(substr(id, 2) AS INTEGER) % 7 = 3");
    db.execute("DELETE FROM library_catalogs WHERE id = 'r2'");
    compare("after writes");
    const auto texts = valueTexts(db);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "t1|Vendor 3"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "t1|Vendor 9"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "t1|RARE 1000 books"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "t2|Rare 100% Books"), 1);

    db.execute("DROP TRIGGER holding_acquisition_value_texts_insert");
    holding("u1", "t1", R"({"vendor":"Unseen vendor"})");
    ensureHoldingAcquisitionValues(db);
    compare("after a refill");
    EXPECT_EQ(holdingsMatching(db, "t1", like("unseen"), "\"unseen\""), (std::vector<std::string>{"u1"}));
    auto refilled = texts;
    refilled.push_back("t1|Unseen vendor");
    std::sort(refilled.begin(), refilled.end());
    EXPECT_EQ(valueTexts(db), refilled);
    // The index agrees with its table, entry by entry.
    EXPECT_NO_THROW(db.execute("INSERT INTO holding_acquisition_value_fts (holding_acquisition_value_fts) VALUES "
                               "('integrity-check')"));
}

// Without statistics, a contains search reads the trigram index first, each value's text by its
// key and the rows by organization and value (never the organization's values alone); the triggers that keep the distinct values read them by
// organization and value too.
TEST_F(HoldingAcquisitionValuesTest, AContainsSearchAndTheValueTriggersReadByKey) {
    ensureHoldingAcquisitionValues(db);
    std::vector<std::string> statements = {
        holdingsKeepingAcquisitionValue(db, "t1", "LIKE ? ESCAPE '\\'", "%acm%", "\"acm\"").sql};
    for (const auto& row : db.query("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                    "'holding\\_acquisition\\_value\\_texts\\_%' ESCAPE '\\'")) {
        for (const auto& statement : testing::triggerStatements(row.at("sql").get<std::string>())) {
            statements.push_back(statement);
        }
    }
    ASSERT_EQ(statements.size(), 3U);  // the search, the insert and the removal of a value
    for (const auto& statement : statements) {
        std::string error;
        const auto steps = testing::planSteps(db, statement, error);
        EXPECT_TRUE(error.empty()) << error << ": " << statement;
        for (const auto& step : steps) {
            // The trigram index answers its MATCH as a scan of its own entries for the phrase.
            const bool matched = step.find("VIRTUAL TABLE INDEX") != std::string::npos && step.find("M1") != std::string::npos;
            EXPECT_TRUE(step.find("SCAN") == std::string::npos || matched) << step << ": " << statement;
            EXPECT_EQ(step.find("(tenant_id=?)"), std::string::npos) << step << ": " << statement;
            if (step.find("holding_acquisition_values") != std::string::npos || step.find(" kept") != std::string::npos) {
                EXPECT_NE(step.find("(tenant_id=? AND value=?"), std::string::npos) << step << ": " << statement;
            }
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::collection
