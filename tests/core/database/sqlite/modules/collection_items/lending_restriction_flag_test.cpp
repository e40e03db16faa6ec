#include <gtest/gtest.h>

#include <algorithm>

#include "core/utils/clock.h"
#include "core//database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/lending_restriction_flag.h"
#include "core/database/sqlite/modules/collection_items/summary_seed.h"
#include "core/database/sqlite/sqlite_migration_registry.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

constexpr const char* kRestrictedCountSql =
    "SELECT COUNT(*) FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL AND lending_restricted = 1";

class LendingRestrictionFlag : public DerivedRowsStoreTest {
protected:
    LendingRestrictionFlag() {
        addRecord("C1", "Dune");
        addHolding("H1", "C1");
    }

    // A copy whose metadata column holds `metadata` as it stands (NULL for none).
    void addRawCopy(const std::string& id, const sqlite::Value& metadata) {
        addCopy("H1", {.id = id});
        exec("UPDATE copies SET copy_metadata_json = ? WHERE id = ?", {metadata, id});
    }
    long long flagOf(const std::string& id) {
        return countWhere("SELECT lending_restricted FROM copies WHERE id = ?", {id});
    }
    long long summaryCount() {
        refresh("H1");
        return (*summaryRow("H1"))["restricted_count"].get<long long>();
    }
    bool flagExists() {
        return store().withConnection([](sqlite::Connection& db) { return collection::lendingRestrictionFlagExists(db); });
    }
    void runMigration() {
        const auto all = SqliteMigrationRegistry::all();
        const auto found = std::find_if(all.begin(), all.end(), [](const auto& migration) {
            return migration->id() == "2026_12_18_000020_copy_lending_restriction_flag";
        });
        ASSERT_NE(found, all.end());
        inTransaction([&](sqlite::Connection& db) { (*found)->up(db, systemClockInstance()); });
    }
    // The layout of a store from before the flag: no triggers, no index, no column.
    void dropFlag() {
        exec("DROP TRIGGER copies_lending_restricted_insert");
        exec("DROP TRIGGER copies_lending_restricted_update");
        exec("DROP INDEX idx_copies_lending_restricted");
        exec("ALTER TABLE copies DROP COLUMN lending_restricted");
    }
};

// Metadata texts as stored, with the answer of the check on the copy row read back from them.
const std::vector<std::pair<sqlite::Value, bool>>& metadataCases() {
    static const std::vector<std::pair<sqlite::Value, bool>> cases{
        {R"({"lendingRestriction":"Reference Only"})", true},
        {R"({"lendingRestriction":"  RESTRICTED  "})", true},
        {R"({"lending_restriction":"special approval"})", true},
        {R"({"lendingrestriction":"Restricted"})", true},
        {R"({"lendingRestriction":" ","lendingrestriction":"restricted"})", true},
        {R"({"lendingRestriction":null,"lending_restriction":"Special Approval"})", true},
        {R"({"lendingRestriction":"\tRestricted\n"})", true},
        {R"({"lendingRestriction":"Re\u0073tricted"})", true},
        {R"({"lending\u0052estriction":"Restricted"})", true},
        {R"({"lendingRestriction":{"value":"x"},"lending_restriction":"Restricted"})", true},
        {R"(  {"condition":"Good","lendingRestriction":"Reference Only"} )", true},
        {R"({"lendingRestriction":"No Restriction"})", false},
        {R"({"lendingRestriction":"Restricted access"})", false},
        {R"({"lendingRestriction":"No Restriction","lending_restriction":"Restricted"})", false},
        {R"({"lendingRestriction":5,"lending_restriction":"Restricted"})", false},
        {R"({"lendingRestriction":true})", false},
        {R"({"LendingRestriction":"Restricted"})", false},
        {R"({"remarks":"Restricted","accessPermission":"Reference Only"})", false},
        {R"({"nested":{"lendingRestriction":"Restricted"}})", false},
        {R"(["Restricted"])", false},
        {R"({"lendingRestriction":"Restricted")", false},
        {"not json lendingRestriction Restricted", false},
        {"", false},
        {nullptr, false},
    };
    return cases;
}

TEST_F(LendingRestrictionFlag, AgreesWithTheCopyRowCheckForEveryMetadataShape) {
    ASSERT_TRUE(flagExists());
    const auto& cases = metadataCases();
    long long expected = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [metadata, restricted] = cases[i];
        const std::string id = "c" + std::to_string(i);
        const auto text = metadata.isNull() ? Json() : metadata.toJson();
        EXPECT_EQ(collection::isRestrictedLendingRestriction(collection::mapFromJson(text)), restricted)
            << text.dump();
        addRawCopy(id, metadata);
        EXPECT_EQ(flagOf(id), restricted ? 1 : 0) << text.dump();
        expected += restricted ? 1 : 0;
    }
    EXPECT_EQ(summaryCount(), expected);
    // The bulk refresh counts from the same flag.
    refreshBulk({"H1"});
    EXPECT_EQ((*summaryRow("H1"))["restricted_count"], expected);
}

TEST_F(LendingRestrictionFlag, FollowsMetadataWritesAndTheCountReadsItsIndex) {
    addCopy("H1", {.id = "c1", .metadata = Json{{"condition", "Good"}}});
    addCopy("H1", {.id = "c2", .metadata = Json{{"lendingRestriction", "Restricted"}}});
    EXPECT_EQ(flagOf("c1"), 0);
    EXPECT_EQ(flagOf("c2"), 1);
    EXPECT_EQ(summaryCount(), 1);

    exec("UPDATE copies SET copy_metadata_json = json_set(copy_metadata_json, '$.lendingRestriction', "
         "'Reference Only') WHERE id = 'c1'");
    EXPECT_EQ(flagOf("c1"), 1);
    exec("UPDATE copies SET copy_metadata_json = '{\"lendingRestriction\":\"No Restriction\"}' WHERE id = 'c2'");
    EXPECT_EQ(flagOf("c2"), 0);
    // A value written to the flag itself is put right from the metadata.
    exec("UPDATE copies SET lending_restricted = 1 WHERE id = 'c2'");
    EXPECT_EQ(flagOf("c2"), 0);
    // Other columns leave it as it is.
    exec("UPDATE copies SET status = 'Lost', shelf_location = 'S1' WHERE id = 'c1'");
    EXPECT_EQ(flagOf("c1"), 1);
    EXPECT_EQ(summaryCount(), 1);
    exec("UPDATE copies SET deleted_at = '2026-02-01T00:00:00Z' WHERE id = 'c1'");
    EXPECT_EQ(summaryCount(), 0);

    const auto plan = store().withConnection([](sqlite::Connection& db) {
        std::string text;
        for (const auto& row : db.query(std::string("EXPLAIN QUERY PLAN ") + kRestrictedCountSql, {"H1"})) {
            text += row["detail"].get<std::string>() + "\n";
        }
        return text;
    });
    EXPECT_NE(plan.find("COVERING INDEX idx_copies_lending_restricted"), std::string::npos) << plan;
}

TEST_F(LendingRestrictionFlag, AnOlderStoreAnswersTheSameBeforeAndAfterTheMigrationFillsIt) {
    dropFlag();
    ASSERT_FALSE(flagExists());
    const auto& cases = metadataCases();
    long long expected = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        addRawCopy("c" + std::to_string(i), cases[i].first);
        expected += cases[i].second ? 1 : 0;
    }
    // Without the column the summary reads the metadata itself.
    EXPECT_EQ(summaryCount(), expected);

    runMigration();
    ASSERT_TRUE(flagExists());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(flagOf("c" + std::to_string(i)), cases[i].second ? 1 : 0) << i;
    }
    EXPECT_EQ(summaryCount(), expected);
    // Later writes keep it.
    exec("UPDATE copies SET copy_metadata_json = '{\"lendingRestriction\":\"Restricted\"}' WHERE id = 'c22'");
    EXPECT_EQ(summaryCount(), expected + 1);

    // A run after the triggers went missing mends what was written meanwhile.
    exec("DROP TRIGGER copies_lending_restricted_update");
    exec("UPDATE copies SET copy_metadata_json = '{}' WHERE id = 'c0'");
    EXPECT_EQ(flagOf("c0"), 1);
    runMigration();
    EXPECT_TRUE(flagExists());
    EXPECT_EQ(flagOf("c0"), 0);
    EXPECT_EQ(summaryCount(), expected);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
