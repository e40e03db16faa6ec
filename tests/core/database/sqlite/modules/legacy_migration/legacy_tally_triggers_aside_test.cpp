#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/collection_count_tally.h"
#include "core/database/sqlite/modules/collection_items/collection_count_tally_check.h"
#include "core/database/sqlite/modules/collection_items/copy_report_tally.h"
#include "core/database/sqlite/modules/collection_items/copy_report_tally_check.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_store_fixture.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_tally_triggers_aside.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using legacy_store::TallyTriggersAside;
using testing::LegacyStoreTest;
using Json = nlohmann::ordered_json;

class LegacyTallyTriggersAsideTest : public LegacyStoreTest {
protected:
    // Every row of both kept tallies and their side lists, in key order. A copy tally row fallen to
    // nothing counts nothing (its readers skip it): a copy's insert and the change its own triggers
    // make after may leave one behind, where one grouped count of the copy as it stands writes none.
    static std::string tallies(sqlite::Connection& db) {
        std::string text;
        for (const char* sql :
             {"SELECT * FROM collection_count_tally ORDER BY tally_key",
              "SELECT * FROM collection_count_unlinked_holdings ORDER BY 1, 2",
              "SELECT * FROM copy_report_tally WHERE copies <> 0 OR costed_copies <> 0 OR cost_minor <> 0 ORDER BY "
              "tally_key",
              "SELECT * FROM copy_report_tally_holdings ORDER BY library_catalog_id"}) {
            for (const auto& row : db.query(sql)) text += row.dump() + "\n";
            text += "--\n";
        }
        return text;
    }
    std::string tallies() {
        std::string text;
        store().withConnection([&](sqlite::Connection& db) { text = tallies(db); });
        return text;
    }
    void expectTalliesAgreeWithTheirCounts() {
        store().withConnection([&](sqlite::Connection& db) {
            EXPECT_TRUE(collection::collectionCountTallyReady(db));
            EXPECT_TRUE(collection::copyReportTallyReady(db));
            EXPECT_EQ(testing::collectionCountTallyDisagreements(db), "");
            EXPECT_EQ(testing::copyReportTallyDisagreements(db).size(), 0u);
        });
    }

    // Holdings and copies of every kind the tallies tell apart, appended with the tallies'
    // triggers set aside or in place.
    static void appendRows(sqlite::Connection& db, bool aside,
                           std::int64_t rowsPerCount = TallyTriggersAside::kRowsPerCount) {
        db.execute("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES "
                   "('cat-b', 'cat-b', 'Second', 'x', 'x'), "
                   "('cat-c', 'cat-c', 'Third', 'x', 'x'), ('cat-d', 'cat-d', 'Fourth', 'x', 'x'), "
                   "('cat-e', 'cat-e', 'Fifth', 'x', 'x')");
        {
            std::optional<TallyTriggersAside> triggers;
            if (aside) triggers.emplace(db, "library_catalogs", rowsPerCount);
            EXPECT_EQ(collection::collectionCountTallyReady(db), !aside);
            const std::string insert =
                "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, catalog_id, "
                "tenant_catalog_id, material_type_key, deleted_at, created_at, updated_at) VALUES ";
            // Typed by its attached record; by its own type under a record it does not match; under
            // a record not there yet; deleted; without a record row; of a record another
            // organization holds.
            db.execute(insert + "('lc-1', 'lc-1', 'org-1', 'L1', 'cat-a', 'tc-a', NULL, NULL, 'x', 'x'), "
                                "('lc-2', 'lc-2', 'org-1', 'L2', 'cat-b', 'tc-a', 'map', NULL, 'x', 'x'), "
                                "('lc-3', 'lc-3', 'org-1', 'L1', 'cat-b', 'tc-later', 'score', NULL, 'x', 'x'), "
                                "('lc-4', 'lc-4', 'org-1', 'L1', 'cat-c', NULL, NULL, 'gone', 'x', 'x'), "
                                "('lc-5', 'lc-5', 'org-1', 'L1', 'cat-d', NULL, NULL, NULL, 'x', 'x'), "
                                "('lc-6', 'lc-6', 'org-1', 'L1', 'cat-e', 'tc-other', 'dvd', NULL, 'x', 'x')");
            if (triggers) triggers->finish();
        }
        std::optional<TallyTriggersAside> triggers;
        if (aside) triggers.emplace(db, "copies", rowsPerCount);
        EXPECT_EQ(collection::copyReportTallyReady(db), !aside);
        const std::string insert =
            "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, status, "
            "copy_metadata_json, deleted_at, created_at, updated_at) VALUES ";
        // A priced copy and a placeholder that never arrived (both worked out by the copies' own
        // triggers after the insert), a lost one, a deleted one, one under a holding counted before
        // the load and one under a deleted holding.
        db.execute(insert + "('c-1', 'c-1', 'org-1', 'L1', 'lc-1', 'A1', 'available', '{\"price\":\"12.50\"}', NULL, 'x', 'x'), "
                            "('c-2', 'c-2', 'org-1', 'L1', 'lc-1', 'A2', 'missing', "
                            "'{\"periodicalArrivalState\":\"no_arrival\"}', NULL, 'x', 'x'), "
                            "('c-3', 'c-3', 'org-1', 'L2', 'lc-2', 'A3', 'lost', NULL, NULL, 'x', 'x'), "
                            "('c-4', 'c-4', 'org-1', 'L1', 'lc-3', 'A4', 'available', NULL, 'gone', 'x', 'x'), "
                            "('c-5', 'c-5', 'org-1', 'L2', 'lc-l2', 'A5', 'available', '{\"cost\":\"3\"}', NULL, 'x', 'x'), "
                            "('c-6', 'c-6', 'org-1', 'L1', 'lc-4', 'A6', 'available', NULL, NULL, 'x', 'x')");
        if (triggers) triggers->finish();
    }
};

TEST_F(LegacyTallyTriggersAsideTest, RowsAppendedWithTheTriggersAsideLeaveTheTalliesTheTriggersKeep) {
    addRecord("lc-l2", {.title = "Branch copy", .library = "L2"}, "cat-a");
    addCopy("c-l2", "lc-l2", "L2");
    exec("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, material_type_key, created_at, "
         "updated_at) VALUES ('tc-a', 'tc-a', ?, 'cat-a', 'dvd', 'x', 'x'), ('tc-other', 'tc-other', 'org-2', 'cat-a', "
         "'dvd', 'x', 'x')",
         {kOrg});
    struct Undo {};
    std::string kept;
    std::string appended;
    for (const bool aside : {false, true}) {
        try {
            store().executeTransaction([&](sqlite::Connection& db) {
                appendRows(db, aside);
                (aside ? appended : kept) = tallies(db);
                if (!aside) throw Undo{};
            });
        } catch (const Undo&) {
        }
        if (aside) continue;
        // Counted a rowid or two at a time instead of in one grouped statement: the same tallies.
        for (const std::int64_t rowsPerCount : {1, 2}) {
            try {
                store().executeTransaction([&](sqlite::Connection& db) {
                    appendRows(db, true, rowsPerCount);
                    EXPECT_EQ(tallies(db), kept) << rowsPerCount << " rows a count";
                    throw Undo{};
                });
            } catch (const Undo&) {
            }
        }
    }
    EXPECT_EQ(appended, kept);
    EXPECT_NE(appended.find("lc-3"), std::string::npos) << "the holding under a record not there yet is noted";
    expectTalliesAgreeWithTheirCounts();

    // The triggers are back: the record the holding waited for moves it, a deleted copy leaves.
    exec("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, material_type_key, created_at, "
         "updated_at) VALUES ('tc-later', 'tc-later', ?, 'cat-b', 'map', 'x', 'x')",
         {kOrg});
    exec("UPDATE copies SET deleted_at = 'now' WHERE id = 'c-5'");
    expectTalliesAgreeWithTheirCounts();
}

TEST_F(LegacyTallyTriggersAsideTest, APlainPublicationKeepsTheTalliesAMergeKeepsRowByRow) {
    // The organization's other library holds items the tallies count already.
    addRecord("lc-l2", {.title = "Branch copy", .library = "L2"});
    addCopy("c-l2", "lc-l2", "L2");
    keepStoreAside();
    // The indexes and triggers set aside while the holdings and copies load are all back after.
    const std::string schema =
        "SELECT type, name, sql FROM sqlite_master WHERE tbl_name IN ('library_catalogs', 'copies') AND type IN "
        "('index', 'trigger') ORDER BY type, name";
    const auto before = rows(schema);
    EXPECT_EQ(legacy().applyLegacyMigrationBundle(bundle())["status"], "completed");
    EXPECT_EQ(rows(schema), before);
    const std::string plain = tallies();
    EXPECT_NE(count("copies"), 1);
    expectTalliesAgreeWithTheirCounts();

    // A merge sets no trigger aside: the same bundle into the same store counts each row as written.
    restoreStore();
    EXPECT_EQ(legacy().applyLegacyMigrationBundle(bundle(), true, false)["status"], "completed");
    EXPECT_EQ(tallies(), plain);
}

TEST_F(LegacyTallyTriggersAsideTest, AMergeIntoALibraryThatHoldsItemsKeepsTheTallies) {
    addRecord("lc-old", {.title = "Earlier"});
    addCopy("c-old", "lc-old");
    addRecord("lc-l2", {.title = "Branch copy", .library = "L2"});
    addCopy("c-l2", "lc-l2", "L2");
    EXPECT_EQ(legacy().applyLegacyMigrationBundle(bundle(), true, false)["status"], "completed");
    EXPECT_GT(count("copies"), 2);
    expectTalliesAgreeWithTheirCounts();
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
