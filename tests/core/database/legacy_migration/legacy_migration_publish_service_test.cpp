#include <gtest/gtest.h>

#include <fstream>

#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_store_fixture.h"
#include "core/database/sqlite/modules/portable_backup_module.h"
#include "core/utils/iso_time.h"
#include "support/fake_clock.h"
#include "support/legacy_copy_tool_path.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
using testing::LegacyDatabaseFixture;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The service over a real store and the real copy tool; the conversion is the converters' own
// run over the working copy.
class LegacyMigrationPublishServiceTest : public testing::LegacyStoreTest {
protected:
    LegacyMigrationService service(AppMode mode = AppMode::Local) {
        LegacyMigrationServiceOptions options;
        options.workingRoot = [this] { return _folder.path() / "work"; };
        options.gateway = WindowsLegacyDecryptGateway(testing::legacyCopyToolPath());
        options.clock = &clock;
        options.database = &store();
        options.mode = mode;
        options.mediaRoot = [this] { return _folder.path() / "media"; };
        options.reportRoot = [this] { return reportRoot; };
        if (realPipeline) {
            options.transform = [this, pipeline = canonicalLegacyTransform(LegacyCanonicalTransformer(nullptr, clock))](
                                    const LegacyMigrationSession& session, const LegacyTargetLookup& target,
                                    const LegacyTransformRequest& request) {
                ++conversions;
                return pipeline(session, target, request);
            };
            return LegacyMigrationService(std::move(options));
        }
        options.transform = [this](const LegacyMigrationSession& session, const LegacyTargetLookup& target,
                                   const LegacyTransformRequest& request) {
            if (transformFailure) throw std::runtime_error(transformFailure);
            auto legacy = sqlite::Connection::open(session.workingCopyPath, sqlite::Connection::OpenMode::ReadOnly);
            testing::LegacyFixtureConversion conversion;
            conversion.tenantId = request.tenantId;
            conversion.libraryId = request.libraryId;
            conversion.actingUserId = request.actingUserId;
            return testing::convertLegacyFixture(legacy, session, target, conversion);
        };
        return LegacyMigrationService(std::move(options));
    }

    LegacyMigrationSession analyzed() {
        const fs::path source = _folder.path() / "library.db";
        if (!fs::exists(source)) writeLegacySample(source);
        return service().analyze(source.string());
    }

    LegacyMigrationRequest request(const LegacyMigrationSession& session) {
        LegacyMigrationRequest r;
        r.actorId = "admin-uuid";
        r.backupDirectory = (_folder.path() / "backups").string();
        r.libraryId = "L1";
        r.tenantId = kOrg;
        r.onProgress = [this](const LegacyMigrationProgress& step) { stages.push_back(step.stage); };
        r.selection.areas = {LegacyMigrationArea::members, LegacyMigrationArea::collection,
                             LegacyMigrationArea::circulation};
        r.session = session;
        return r;
    }

    template <typename Call>
    std::string failure(Call call) {
        try {
            call();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(no error)";
    }

    std::vector<fs::path> filesIn(const fs::path& folder) {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) found.push_back(entry.path());
        return found;
    }

    static fs::perms modeOf(const fs::path& file) { return fs::status(file).permissions() & fs::perms::all; }

    testing::FakeClock clock{std::chrono::sys_days{std::chrono::year{2026} / 12 / 19} + std::chrono::hours{4} +
                             std::chrono::minutes{5} + std::chrono::seconds{6}};
    fs::path reportRoot = _folder.path() / "reports";
    const char* transformFailure = nullptr;
    // The application's conversion pipeline in place of the converters' own run.
    bool realPipeline = false;
    int conversions = 0;
    std::vector<std::string> stages;
};

TEST_F(LegacyMigrationPublishServiceTest, TheFullPipelinePreviewsAndMigratesEveryAreaOfTheSample) {
    realPipeline = true;
    const fs::path source = _folder.path() / "library.db";
    writeLegacySample(source);
    LegacyDatabaseFixture(source).row("paymentDetails", {{"brrId", "B1"}, {"amount", "250"}, {"payDate", "2026-11-01"}});
    const auto session = analyzed();
    auto wanted = request(session);
    wanted.selection.areas.insert(LegacyMigrationArea::payments);
    const auto preview = service().preview(wanted);
    EXPECT_TRUE(preview.targetIsFresh);
    EXPECT_EQ(preview.report["status"], "preview");
    for (const char* table : {"members", "copies", "circulation_transactions", "account_invoices"}) {
        ASSERT_TRUE(preview.tableCounts.count(table)) << table;
        EXPECT_GT(preview.tableCounts.at(table), 0) << table;
    }
    EXPECT_EQ(count("legacy_migration_runs"), 0);
    EXPECT_EQ(count("copies"), 0);
    // The dry run's spooled rows wait for the migration in the private working folder.
    EXPECT_TRUE(fs::exists(session.workingDirectory));
    EXPECT_EQ(modeOf(fs::path(session.workingDirectory) / "preview-spool"), fs::perms::owner_all);

    const auto result = service().migrate(wanted);
    EXPECT_EQ(result.migratedCounts, preview.tableCounts);
    EXPECT_EQ(result.report["status"], "completed");
    const Json validation = result.report["post_migration_validation"];
    EXPECT_TRUE(validation["valid"].get<bool>()) << validation.dump();
    EXPECT_TRUE(rows("PRAGMA foreign_key_check").empty());
    EXPECT_EQ(count("copies"), preview.tableCounts.at("copies"));
    EXPECT_EQ(count("account_invoices"), preview.tableCounts.at("account_invoices"));
    EXPECT_FALSE(fs::exists(session.workingDirectory));
    EXPECT_EQ((*legacy().getLegacyMigrationRun(kOrg, session.sourceFingerprint))["report"]["status"], "completed");
}

TEST_F(LegacyMigrationPublishServiceTest, TheSampleMigratesIntoAFreshLibraryAsPreviewedAndLeavesABackupThatOpens) {
    const auto session = analyzed();
    const auto preview = service().preview(request(session));
    EXPECT_TRUE(preview.targetIsFresh);
    EXPECT_EQ(preview.report["status"], "preview");
    EXPECT_EQ(preview.report["reconciliation_available"], false);
    EXPECT_EQ(preview.report["source_diagnostics"]["schema_fingerprint"], session.schemaFingerprint);
    EXPECT_FALSE(fs::exists(fs::path(session.workingDirectory) / "preview-media"));
    EXPECT_EQ(count("legacy_migration_runs"), 0);

    const auto result = service().migrate(request(session));
    EXPECT_EQ(result.migratedCounts, preview.tableCounts);
    EXPECT_EQ(result.report["status"], "completed");
    EXPECT_EQ(result.report["completion_warnings"], Json::array());
    const Json validation = result.report["post_migration_validation"];
    EXPECT_TRUE(validation["valid"].get<bool>());
    for (const auto& count : validation["failures"]) EXPECT_EQ(count, 0);
    EXPECT_EQ(validation["failures"].size(), 9u);
    EXPECT_TRUE(rows("PRAGMA foreign_key_check").empty());
    EXPECT_EQ(result.report["target_counts"]["copies"], preview.tableCounts.at("copies"));

    const fs::path backup = result.report["recovery_backup_path"].get<std::string>();
    EXPECT_EQ(backup, _folder.path() / "backups" / ("Shelvora-before-migration-20261219040506-" + session.runId + ".sqlite"));
    EXPECT_EQ(modeOf(backup), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NO_THROW(store().verifyBackupSnapshot(backup));

    ASSERT_TRUE(result.reportPath.has_value());
    EXPECT_EQ(fs::path(*result.reportPath), reportRoot / ("migration-" + session.runId + ".json"));
    EXPECT_EQ(modeOf(*result.reportPath), fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream file(*result.reportPath);
    EXPECT_EQ(Json::parse(file)["run_id"], session.runId);
    EXPECT_EQ((*legacy().getLegacyMigrationRun(kOrg, session.sourceFingerprint))["report"]["status"], "completed");
    EXPECT_FALSE(fs::exists(session.workingDirectory));
    EXPECT_EQ(stages.back(), "complete");
    for (const char* stage : {"integrity", "backup", "publish"}) {
        EXPECT_NE(std::find(stages.begin(), stages.end(), stage), stages.end()) << stage;
    }

    // The migrated library goes into a portable backup that passes its inspection (which takes
    // a store of one organization).
    exec("DELETE FROM libraries WHERE tenant_id = 'org-2'");
    exec("DELETE FROM tenants WHERE id = 'org-2'");
    // The store's own default settings row of its built-in organization is not part of it.
    exec("DELETE FROM collection_accession_settings WHERE tenant_id <> 'org-1'");
    try {
        store().portableBackup().createPortableBackupSnapshot(_folder.path() / "portable.sqlite");
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
}

TEST_F(LegacyMigrationPublishServiceTest, RefusalsComeBeforeAnyBackupOrWrite) {
    const auto session = analyzed();
    auto invalid = request(session);
    invalid.selection.areas = {LegacyMigrationArea::circulation};
    EXPECT_EQ(failure([&] { service().preview(invalid); }), kInvalidSelectionMessage);
    EXPECT_EQ(failure([&] { service().mergeExistingDataAndMigrate(invalid); }), "The selected migration is not ready.");
    EXPECT_EQ(failure([&] { service(AppMode::Cloud).preview(request(session)); }),
              "Database migration is available in Local setup only.");
    signInStaff({"members.view"}, {"L1"});
    EXPECT_EQ(failure([&] { service().migrate(request(session)); }),
              "You do not have permission to migrate a previous database.");
    signInAdministrator();

    // A library that holds records is refused before the integrity check and the backup.
    const auto second = analyzed();
    addRecord("lc-old", {.title = "Earlier"});
    addCopy("c-old", "lc-old");
    EXPECT_EQ(failure([&] { service().migrate(request(second)); }),
              "Migration requires a fresh local library. Existing records were not changed.");
    EXPECT_EQ(std::find(stages.begin(), stages.end(), "backup"), stages.end());
    EXPECT_TRUE(filesIn(_folder.path() / "backups").empty());
    EXPECT_FALSE(fs::exists(second.workingDirectory));
    EXPECT_EQ(count("legacy_migration_runs"), 0);
}

TEST_F(LegacyMigrationPublishServiceTest, ASourceChangedAfterAnalysisIsRefusedByEveryWorkflow) {
    const auto session = analyzed();
    {
        std::fstream file(session.sourcePath, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(-1, std::ios::end);
        file.put('\x7f');
    }
    const std::string changed = "The selected source changed after analysis. Analyze it again.";
    EXPECT_EQ(failure([&] { service().preview(request(session)); }), changed);
    EXPECT_EQ(failure([&] { service().replaceExistingDataAndMigrate(request(session)); }), changed);
    EXPECT_EQ(failure([&] { service().mergeExistingDataAndMigrate(request(session)); }), changed);
    EXPECT_EQ(failure([&] { service().migrate(request(analyzed())); }), "(no error)");
    EXPECT_TRUE(filesIn(_folder.path() / "backups").size() == 1u);
}

TEST_F(LegacyMigrationPublishServiceTest, ACompletedSourceAllowsOnlyReconciliationWhichNeedsNoFreshLibrary) {
    const auto first = service().migrate(request(analyzed()));
    const auto again = analyzed();
    EXPECT_EQ(failure([&] { service().migrate(request(again)); }), "This legacy database has already been migrated.");
    EXPECT_EQ(failure([&] { service().replaceExistingDataAndMigrate(request(analyzed())); }),
              "This legacy database has already been migrated.");
    const auto session = analyzed();
    const auto reconciled = service().reconcileCompletedMigration(request(session));
    EXPECT_EQ(reconciled.report["status"], "completed");
    // The reconciled run takes the place of the first one.
    EXPECT_EQ((*legacy().getLegacyMigrationRun(kOrg, session.sourceFingerprint))["id"], session.runId);
    EXPECT_EQ(count("legacy_migration_runs"), 1);
    EXPECT_EQ(reconciled.migratedCounts.at("members"), first.migratedCounts.at("members"));

    // A merge needs no fresh library either, but never a second run of a completed source.
    EXPECT_EQ(failure([&] { service().mergeExistingDataAndMigrate(request(analyzed())); }),
              "This legacy database has already been migrated.");
    EXPECT_EQ(failure([&] {
                  LegacyMigrationSession other = analyzed();
                  other.sourceFingerprint = std::string(64, 'b');
                  service().reconcileCompletedMigration(request(other));
              }),
              "The selected source changed after analysis. Analyze it again.");
}

TEST_F(LegacyMigrationPublishServiceTest, AReportThatCannotBeSavedIsAWarningOfTheAnswerOnly) {
    fs::create_directories(_folder.path());
    std::ofstream(_folder.path() / "not-a-folder") << "x";
    reportRoot = _folder.path() / "not-a-folder" / "reports";
    const auto session = analyzed();
    const auto result = service().migrate(request(session));
    EXPECT_FALSE(result.reportPath.has_value());
    EXPECT_EQ(result.report["completion_warnings"], Json::array({"The separate report file could not be saved."}));
    const auto stored = legacy().getLegacyMigrationRun(kOrg, session.sourceFingerprint);
    EXPECT_EQ((*stored)["report"]["completion_warnings"], Json::array());
}

TEST_F(LegacyMigrationPublishServiceTest, AReplacementClearsAfterABackupThatHoldsTheOldLibrary) {
    addRecord("lc-old", {.title = "Earlier"});
    addCopy("c-old", "lc-old");
    addMember("m-old", {.name = "Earlier member"});
    auto r = request(analyzed());
    r.backupDirectory = "";
    const auto result = service().replaceExistingDataAndMigrate(r);
    EXPECT_EQ(result.report["existing_data_replaced"], true);
    const fs::path backup = result.report["replacement_backup_path"].get<std::string>();
    EXPECT_EQ(backup.parent_path(), store().databasePath()->parent_path() / "Backup");
    EXPECT_EQ(backup.filename().string().rfind("Shelvora-before-cleaning-20261219040506-", 0), 0u);
    EXPECT_EQ(result.report["recovery_backup_path"], backup.string());
    EXPECT_FALSE(row("SELECT 1 FROM copies WHERE id = 'c-old'").has_value());
    std::ifstream file(*result.reportPath);
    EXPECT_EQ(Json::parse(file)["existing_data_replaced"], true);

    auto old = store().openPortableDatabase(backup, true, true);
    EXPECT_TRUE(old.queryOne("SELECT 1 FROM copies WHERE id = 'c-old'").has_value());
    EXPECT_TRUE(old.queryOne("SELECT 1 FROM members WHERE id = 'm-old'").has_value());
}

TEST_F(LegacyMigrationPublishServiceTest, AReplacementThatFailsAfterClearingSaysSoAndNamesTheBackup) {
    addRecord("lc-old", {.title = "Earlier"});
    addCopy("c-old", "lc-old");
    transformFailure = "The legacy table could not be read.";
    try {
        service().replaceExistingDataAndMigrate(request(analyzed()));
        FAIL() << "the replacement succeeded";
    } catch (const LegacyReplacementError& error) {
        EXPECT_STREQ(error.what(), "The legacy table could not be read.");
        EXPECT_TRUE(error.clearingCommitted());
        EXPECT_TRUE(fs::exists(error.backupPath()));
    }
    EXPECT_EQ(count("copies"), 0);
    EXPECT_TRUE(filesIn(_folder.path() / "media").empty());
}

TEST_F(LegacyMigrationPublishServiceTest, APreviewOfASessionThatCannotMigrateAnswersFromTheSessionAlone) {
    auto session = analyzed();
    session.messages.push_back({"m1", LegacyMigrationSeverity::fatal, "legacy_unknown", "Unknown layout."});
    fs::remove(session.sourcePath);
    const auto preview = service().preview(request(session));
    EXPECT_EQ(preview.blockingCount, 1);
    EXPECT_FALSE(preview.targetIsFresh);
    EXPECT_EQ(preview.report["run_id"], session.runId);
    EXPECT_EQ(failure([&] { service().migrate(request(session)); }),
              "This legacy database requires review before migration.");
}

TEST_F(LegacyMigrationPublishServiceTest, TheMigrationPublishesThePreviewsRowsWhenNothingTheyCameFromChanged) {
    realPipeline = true;
    const auto session = analyzed();
    auto wanted = request(session);
    wanted.selection.areas.insert(LegacyMigrationArea::payments);
    const auto preview = service().preview(wanted);
    const std::string converted = formatUtcIsoTimeMillis(clock.now());
    EXPECT_EQ(conversions, 1);
    // Later the same day, through another service, as the page does.
    clock.advance(std::chrono::hours(2));
    const auto result = service().migrate(wanted);
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(result.migratedCounts, preview.tableCounts);
    EXPECT_EQ(result.warningCount, preview.warningCount);
    EXPECT_TRUE(result.report["post_migration_validation"]["valid"].get<bool>());
    EXPECT_TRUE(rows("PRAGMA foreign_key_check").empty());
    // The records keep the moment they were converted at; the run says when it started.
    EXPECT_EQ(rows("SELECT DISTINCT created_at FROM catalogs")[0]["created_at"], converted);
    const auto run = *legacy().getLegacyMigrationRun(kOrg, session.sourceFingerprint);
    EXPECT_EQ(run["started_at"], formatUtcIsoTimeMillis(clock.now()));
    EXPECT_FALSE(fs::exists(session.workingDirectory));
    EXPECT_EQ(legacy_prepared_bundles::take(session.runId), nullptr);
}

TEST_F(LegacyMigrationPublishServiceTest, ACancelOrAFailedMigrationLeavesNoPreviewRowsToPublish) {
    realPipeline = true;
    const auto cancelled = analyzed();
    service().preview(request(cancelled));
    service().discard(cancelled);
    EXPECT_EQ(legacy_prepared_bundles::take(cancelled.runId), nullptr);
    EXPECT_FALSE(fs::exists(cancelled.workingDirectory));

    const auto failed = analyzed();
    auto wanted = request(failed);
    service().preview(wanted);
    // The recovery backup cannot be written: the migration stops before it publishes anything.
    std::ofstream(_folder.path() / "not-a-folder") << "x";
    wanted.backupDirectory = (_folder.path() / "not-a-folder").string();
    EXPECT_NE(failure([&] { service().migrate(wanted); }), "(no error)");
    EXPECT_EQ(legacy_prepared_bundles::take(failed.runId), nullptr);
    EXPECT_FALSE(fs::exists(failed.workingDirectory));
    EXPECT_EQ(count("copies"), 0);
    EXPECT_EQ(conversions, 2);
}

// What may differ between the preview and the migration; each makes the migration convert again.
enum class ConversionChange { nextDay, otherAreas, otherActor, organizationChanged, laterPreview };

class LegacyPreparedRowsTest : public LegacyMigrationPublishServiceTest,
                               public ::testing::WithParamInterface<ConversionChange> {};

TEST_P(LegacyPreparedRowsTest, AChangeSinceThePreviewMakesTheMigrationConvertAgain) {
    realPipeline = true;
    const auto session = analyzed();
    auto wanted = request(session);
    const auto preview = service().preview(wanted);
    int expected = 2;
    switch (GetParam()) {
        // 04:05 UTC the next day: members' expiry and the accounts' migration date move on.
        case ConversionChange::nextDay: clock.advance(std::chrono::hours(24)); break;
        case ConversionChange::otherAreas: wanted.selection.areas.erase(LegacyMigrationArea::circulation); break;
        case ConversionChange::otherActor: wanted.actorId = "other-admin"; break;
        case ConversionChange::organizationChanged:
            exec("UPDATE tenants SET name = 'Org renamed' WHERE id = 'org-1'");
            break;
        case ConversionChange::laterPreview: {
            // A preview of other areas replaces the kept rows; the migration asks for the first ones.
            auto other = wanted;
            other.selection.areas.erase(LegacyMigrationArea::circulation);
            service().preview(other);
            expected = 3;
            break;
        }
    }
    const auto result = service().migrate(wanted);
    EXPECT_EQ(conversions, expected);
    EXPECT_TRUE(result.report["post_migration_validation"]["valid"].get<bool>());
    if (GetParam() == ConversionChange::otherAreas) {
        EXPECT_EQ(count("circulation_transactions"), 0);
        EXPECT_GT(count("copies"), 0);
    } else {
        EXPECT_EQ(result.migratedCounts, preview.tableCounts);
    }
}

INSTANTIATE_TEST_SUITE_P(LegacyMigrationPublishServiceTest, LegacyPreparedRowsTest,
                         ::testing::Values(ConversionChange::nextDay, ConversionChange::otherAreas,
                                           ConversionChange::otherActor, ConversionChange::organizationChanged,
                                           ConversionChange::laterPreview));

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
