#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/database/sqlite/modules/legacy_migration/legacy_store_fixture.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/killed_child.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::LegacyStoreTest;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// A publication killed with SIGKILL in a child process at a chosen moment: the store must hold
// the library as it was (or, after the commit, the whole migration), and the next run completes.
class LegacyMigrationCrash : public LegacyStoreTest {
protected:
    // Runs the work in a child with a store of its own; the child is killed at the `killAt`-th
    // moment whose name passes `counts` (never when killAt is 0). Answers the moments seen, read
    // back from a file the child writes as it goes. `fromKeptStore` puts the store kept aside back
    // first, while the store is closed for the child anyway.
    std::vector<std::string> inChild(int killAt, const std::function<bool(std::string_view)>& counts,
                                     const std::function<void(SqliteDatabase&)>& work, bool expectKill,
                                     bool fromKeptStore = false) {
        const fs::path path = storeFile();
        store().close();
        if (fromKeptStore) putKeptStoreBack();
        const auto child = testing::runInKilledChild(_folder.path() / "moments.txt", killAt, counts,
                                                     [&](const testing::CrashMoment& seam) {
            SqliteDatabase db(testing::storeOptions(path, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
            db.init();
            // After a killed run the store reads the whole file on a second connection, and the
            // publication keeps to the log while another connection has the file open.
            db.waitForWholeFileCheckForTesting();
            db.setCurrentActorContext(true, {}, std::string("admin-uuid"));
            db.legacyMigration().setCrashPointForTesting(seam);
            work(db);
        });
        EXPECT_EQ(child.killed, expectKill) << "kill at " << killAt << ", status " << child.status;
        store().init();
        signInAdministrator();
        return child.moments;
    }

    std::string dataState() { return snapshot(dataTables()) + snapshot({"legacy_migration_runs"}); }

    void expectCompleteMigration(const Json& door) {
        const Json run = legacy().applyLegacyMigrationBundle(door);
        EXPECT_EQ(run["status"], "completed");
        EXPECT_TRUE(legacy().validateLegacyMigrationResult(kOrg, "L1")["valid"].get<bool>());
        for (auto it = door["tables"].begin(); it != door["tables"].end(); ++it) {
            EXPECT_EQ(count(it.key()), static_cast<long long>(it.value().size())) << it.key();
        }
    }
};

TEST_F(LegacyMigrationCrash, AKillAtEveryStepOrAtRandomRowsLeavesTheLibraryAsItWasAndTheRerunCompletes) {
    const Json door = bundle();
    const auto publish = [&](SqliteDatabase& db) { db.legacyMigration().applyLegacyMigrationBundle(door); };
    const std::string before = dataState();
    keepStoreAside();

    // The clean run, to learn the moments.
    const auto all = inChild(0, [](std::string_view) { return true; }, publish, false);
    std::vector<std::string> steps;
    int rows = 0;
    for (const auto& moment : all) {
        if (moment == "row") {
            ++rows;
        } else {
            steps.push_back(moment);
        }
    }
    ASSERT_GT(rows, 30);
    ASSERT_EQ(steps.back(), "write_ahead_log");

    // The steps from the commit on (the log put back after it) find the migration done.
    const auto commit = std::find(steps.begin(), steps.end(), "committed");
    ASSERT_NE(commit, steps.end());
    EXPECT_NE(std::find(steps.begin(), commit, "rollback_journal"), commit);
    for (std::size_t step = 0; step < steps.size(); ++step) {
        const std::string name = steps[step];
        inChild(1, [&](std::string_view moment) { return moment == name; }, publish, true, true);
        if (step >= static_cast<std::size_t>(commit - steps.begin())) {
            EXPECT_EQ(legacy().getLegacyMigrationRun(kOrg, kFingerprint)->value("status", ""), "completed");
            EXPECT_EQ(applyError(door), "This legacy database has already been migrated.");
        } else {
            EXPECT_EQ(dataState(), before) << "killed at " << name;
            expectCompleteMigration(door);
        }
    }

    std::mt19937 random(20261220);
    for (int round = 0; round < 30; ++round) {
        const int killAt = std::uniform_int_distribution<int>(1, rows)(random);
        inChild(killAt, [](std::string_view moment) { return moment == "row"; }, publish, true, true);
        EXPECT_EQ(dataState(), before) << "killed at row " << killAt;
        if (round % 10 == 0) expectCompleteMigration(door);
    }
}

TEST_F(LegacyMigrationCrash, AKillBetweenClearingAndPublicationLeavesAnEmptyLibraryThatTheRerunFills) {
    addRecord("lc-old", {.title = "Earlier"});
    addCopy("c-old", "lc-old");
    const Json door = bundle();
    const fs::path backup = _folder.path() / "before-cleaning.sqlite";
    store().createConsistentBackupSnapshot(backup);
    const auto replace = [&](SqliteDatabase& db) {
        db.legacyMigration().clearLegacyMigrationTargetData(kOrg, "L1");
        db.legacyMigration().applyLegacyMigrationBundle(door);
    };
    inChild(1, [](std::string_view moment) { return moment == "run_written"; }, replace, true);
    EXPECT_FALSE(row("SELECT 1 FROM copies WHERE id = 'c-old'").has_value());
    EXPECT_EQ(count("legacy_migration_runs"), 0);
    // The rerun of the replacement clears nothing more and publishes.
    legacy().clearLegacyMigrationTargetData(kOrg, "L1");
    expectCompleteMigration(door);
    auto old = store().openPortableDatabase(backup, true, true);
    EXPECT_TRUE(old.queryOne("SELECT 1 FROM copies WHERE id = 'c-old'").has_value());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
