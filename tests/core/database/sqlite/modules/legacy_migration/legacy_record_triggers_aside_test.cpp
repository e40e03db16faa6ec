#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/database/sqlite/modules/legacy_migration/legacy_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::LegacyStoreTest;
using Json = nlohmann::ordered_json;

// The record insert triggers a plain load takes away and works for once at the end of its table.
constexpr const char* kLoadTriggers[] = {"collection_count_tally_v3_records_insert",
                                         "collection_count_tally_v3_records_link", "tenant_catalogs_category_insert",
                                         "catalogs_list_sort_insert", "copy_report_tally_v3_records_insert"};

class RecordTriggersAsideTest : public LegacyStoreTest {
protected:
    // Everything the record triggers write, and the triggers themselves.
    std::string digest() {
        std::string text;
        for (const char* sql : {
                 "SELECT * FROM collection_count_tally ORDER BY tally_key",
                 "SELECT * FROM collection_count_unlinked_holdings ORDER BY 1, 2",
                 "SELECT * FROM copy_report_tally ORDER BY tally_key",
                 "SELECT * FROM copy_report_tally_holdings ORDER BY library_catalog_id",
                 "SELECT id, recorded_category FROM tenant_catalogs ORDER BY id",
                 "SELECT id, list_sort_title, recorded_category FROM library_catalogs ORDER BY id",
                 "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name",
             }) {
            for (const auto& r : rows(sql)) text += r.dump() + "\n";
            text += "--\n";
        }
        return text;
    }

    // Where sqlite_master keeps the trigger: one made again moves to the end.
    long long triggerPlace(const std::string& name) {
        return row("SELECT rowid FROM sqlite_master WHERE type = 'trigger' AND name = ?", {name})->begin()->get<long long>();
    }

    // Makes the load triggers again with a text of another form, which no load takes away: they
    // then fire at every row, as before.
    void keepTriggersRowByRow() {
        for (const char* name : kLoadTriggers) {
            const auto stored = row("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?", {name});
            ASSERT_TRUE(stored.has_value()) << name;
            std::string sql = (*stored)["sql"].get<std::string>();
            const auto begin = sql.find(" BEGIN ");
            ASSERT_NE(begin, std::string::npos) << name;
            sql.replace(begin, 7, "  BEGIN ");
            exec(std::string("DROP TRIGGER ") + name);
            exec(sql);
        }
    }
    // The same texts as the triggers were made, for the comparison of the two digests.
    static std::string withMadeTriggers(std::string text) {
        for (auto at = text.find("  BEGIN "); at != std::string::npos; at = text.find("  BEGIN ", at)) {
            text.replace(at, 8, " BEGIN ");
        }
        return text;
    }
};

TEST_F(RecordTriggersAsideTest, APlainLoadWritesWhatTheRecordTriggersWriteRowByRow) {
    Json door = bundle();
    auto& records = door["tables"]["tenant_catalogs"];
    ASSERT_GE(records.size(), 2u);
    ASSERT_FALSE(door["tables"]["catalogs"].empty());
    // One record's category only its metadata gives, another's written wrongly by the bundle.
    records[0]["local_metadata_json"] = Json{{"dataFields", {{"category", {{"category", "Fiction"}}}}}}.dump();
    records[0].erase("recorded_category");
    records[1]["recorded_category"] = "Stale";
    const std::string waitedRecord = records[0]["id"];
    const std::string waitedCatalog = records[0]["catalog_id"];
    keepStoreAside();

    struct Case {
        const char* name;
        // Another library holds a holding (with a copy) that names a record of the bundle before
        // it exists: the triggers that move waiting holdings or reach a record's holdings stay.
        bool waitingHolding;
        // A merge writes row by row: nothing goes.
        bool merge = false;
    };
    for (const Case c : {Case{"fresh store", false}, Case{"a holding waits for a record of the bundle", true},
                         Case{"merge beside a waiting holding", true, true}}) {
        std::vector<std::string> digests;
        for (const bool rowByRow : {false, true}) {
            restoreStore();
            if (c.waitingHolding) {
                exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
                     "tenant_catalog_id, material_type_key, created_at, updated_at) VALUES ('lc-waiting', "
                     "'lc-waiting', ?, 'L2', ?, ?, 'book', 'x', 'x')",
                     {kOrg, waitedCatalog, waitedRecord});
                addCopy("cp-waiting", "lc-waiting", "L2");
            }
            if (rowByRow) keepTriggersRowByRow();
            std::vector<long long> before;
            for (const char* name : kLoadTriggers) before.push_back(triggerPlace(name));
            const Json run = legacy().applyLegacyMigrationBundle(door, c.merge);
            ASSERT_EQ(run["status"], "completed") << c.name;
            digests.push_back(withMadeTriggers(digest()));
            if (rowByRow) continue;
            // Which triggers went during the load: those that only reach other rows stay while
            // there are some.
            for (std::size_t i = 0; i < std::size(kLoadTriggers); ++i) {
                const bool staysForOthers = i == 1 || i >= 3;
                EXPECT_EQ(triggerPlace(kLoadTriggers[i]) != before[i], !c.merge && !(c.waitingHolding && staysForOthers))
                    << c.name << ": " << kLoadTriggers[i];
            }
        }
        EXPECT_EQ(digests[0], digests[1]) << c.name;
        // The grouped work did what the row-by-row triggers do.
        EXPECT_EQ(row("SELECT recorded_category FROM tenant_catalogs WHERE id = ?", {waitedRecord}).value()["recorded_category"],
                  "Fiction")
            << c.name;
        EXPECT_EQ(row("SELECT recorded_category FROM tenant_catalogs WHERE id = ?", {records[1]["id"].get<std::string>()})
                      .value()["recorded_category"],
                  "")
            << c.name;
        EXPECT_NE(digests[0].find("\"records\""), std::string::npos) << c.name;
        if (c.waitingHolding) {
            EXPECT_EQ(row("SELECT COUNT(*) AS n FROM collection_count_unlinked_holdings").value()["n"], 0) << c.name;
            EXPECT_EQ(row("SELECT COUNT(*) AS n FROM copy_report_tally_holdings WHERE library_catalog_id = 'lc-waiting'")
                          .value()["n"],
                      1)
                << c.name;
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
