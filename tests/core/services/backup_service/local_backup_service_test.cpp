#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backup_test_support.h"
#include "core/errors/errors.h"
#include "core/services/backup_service/backup_files.h"
#include "core/services/backup_service/backup_schedule.h"
#include "core/services/backup_service/backup_state_json.h"
#include "core/utils/atomic_file.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::BackupWorld;

std::string refusal(const std::function<void()>& action) {
    try {
        action();
    } catch (const StateError& error) {
        return error.what();
    }
    return "";
}

std::vector<std::string> zipEntries(const fs::path& archive) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    std::vector<std::string> names;
    if (zip == nullptr) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) names.emplace_back(zip_get_name(zip, i, 0));
    zip_discard(zip);
    return names;
}

nlohmann::json zipManifest(const fs::path& archive) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    zip_file_t* file = zip_fopen(zip, "backup-manifest.json", 0);
    std::string text(1 << 16, '\0');
    text.resize(static_cast<std::size_t>(zip_fread(file, text.data(), text.size())));
    zip_fclose(file);
    zip_discard(zip);
    return nlohmann::json::parse(text);
}

std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

TEST(LocalBackupService, StartUpReadsTheStateFilesAndSchedules) {
    BackupWorld world;
    world.host->savedLocation = world.backups.string();
    writeText(world.localData / ".backup-configuration.json", R"({"frequency":"daily","time_hour":3,"retention_count":"5"})");
    writeText(world.localData / ".backup-history.json",
              R"([{"id":"1","status":"completed","started_at_utc":"2025-12-31T00:00:00Z"},{"id":"2","file_count":"x"}])");
    auto engine = world.service();
    engine->initialize();

    // The unreadable configuration is ignored whole; the history keeps its good entry.
    const BackupConfiguration c = engine->configuration();
    EXPECT_EQ(c.frequency, BackupFrequency::Hourly);
    EXPECT_EQ(c.location, world.backups.string());  // from config.json
    EXPECT_EQ(engine->history().size(), 1u);
    // The last backup is a day old: the hourly run it missed is made up shortly after the start.
    EXPECT_EQ(c.nextRunAtUtc, world.clock->now() + kMissedBackupDelay);
    EXPECT_EQ(world.timer->due(), world.clock->now() + kMissedBackupDelay);
    // Both broken files stay aside for a person to look at.
    int aside = 0;
    for (const auto& name : folderNames(world.localData)) aside += name.find(".broken-") != std::string::npos;
    EXPECT_EQ(aside, 2);
    // The start wrote a fresh next run.
    EXPECT_EQ(backup_state_json::configurationFromJson(*readWholeFile(world.localData / ".backup-configuration.json"))
                  .nextRunAtUtc,
              world.clock->now() + kMissedBackupDelay);

    // A second call does nothing; cloud mode loads nothing.
    engine->initialize();
    BackupWorld cloud;
    cloud.host->localMode = false;
    auto idle = cloud.service();
    idle->initialize();
    EXPECT_FALSE(cloud.timer->due());
    EXPECT_FALSE(fs::exists(cloud.localData / ".backup-configuration.json"));
}

TEST(LocalBackupService, TheScheduleCountsFromTheLastSuccessfulBackupAcrossRestarts) {
    // Last backup yesterday 10:00, every 24 hours; the program starts today at the given time.
    const auto yesterdayTen = std::chrono::sys_days{std::chrono::year{2026} / 3 / 9} + 10h;
    struct Case {
        std::chrono::system_clock::duration startedAt;  // today
        std::chrono::system_clock::duration expectedDue;
        bool runsAtStart;
    };
    for (const Case& c : {Case{11h, 11h + kMissedBackupDelay, true}, Case{9h, 10h, false}}) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::hours>(c.startedAt).count());
        BackupWorld world;
        {
            auto first = world.service();
            first->initialize();
            world.configured(*first, [](BackupConfiguration& edit) {
                edit.frequency = BackupFrequency::EveryHours;
                edit.intervalHours = 24;
            });
        }
        BackupRecord last;
        last.id = "1";
        last.status = BackupStatus::Completed;
        last.startedAtUtc = yesterdayTen;
        last.completedAtUtc = yesterdayTen + 1min;
        // A failed run since then does not count as a backup.
        BackupRecord failed = last;
        failed.id = "2";
        failed.status = BackupStatus::Failed;
        failed.startedAtUtc = yesterdayTen + 12h;
        writeText(world.localData / backup_files::kHistoryFile, backup_state_json::historyToJson({failed, last}));

        const auto today = std::chrono::sys_days{std::chrono::year{2026} / 3 / 10};
        world.clock->set(today + c.startedAt);
        auto engine = world.service();
        engine->initialize();
        ASSERT_TRUE(world.timer->due());
        EXPECT_EQ(*world.timer->due(), today + c.expectedDue);
        EXPECT_EQ(engine->configuration().nextRunAtUtc, today + c.expectedDue);
        if (!c.runsAtStart) continue;
        world.clock->set(*world.timer->due());
        ASSERT_TRUE(world.timer->fire());
        ASSERT_EQ(engine->history().size(), 3u);
        EXPECT_EQ(engine->history().front().status, BackupStatus::Completed);
        // The run made up is the new last backup: the next one is a day after it.
        EXPECT_EQ(world.timer->due(), today + c.expectedDue + 24h);
    }
}

TEST(LocalBackupService, SavingValidatesInOrderAndKeepsTheOldStateOnRefusal) {
    BackupWorld world;
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine);
    EXPECT_EQ(world.host->savedLocation, world.backups.string());
    ASSERT_TRUE(world.timer->due());

    const BackupConfiguration before = engine->configuration();
    BackupConfiguration wrong = before;
    wrong.retentionCount = 0;
    wrong.weekday = 9;
    EXPECT_EQ(refusal([&] { engine->saveConfiguration(wrong); }), BackupMessages::kRetention);
    wrong.retentionCount = 3;
    EXPECT_EQ(refusal([&] { engine->saveConfiguration(wrong); }), BackupMessages::kWeekday);
    wrong.weekday = 1;
    wrong.location = (world.localData / "inside").string();
    EXPECT_EQ(refusal([&] { engine->saveConfiguration(wrong); }), BackupMessages::kInsideAppData);
    EXPECT_EQ(engine->configuration(), before);

    // Disabling clears the next run in memory and in the file, and disarms the timer.
    world.configured(*engine, [](BackupConfiguration& c) { c.enabled = false; });
    EXPECT_FALSE(engine->configuration().nextRunAtUtc);
    EXPECT_FALSE(world.timer->due());
    EXPECT_FALSE(backup_state_json::configurationFromJson(*readWholeFile(world.localData / ".backup-configuration.json"))
                     .nextRunAtUtc);

    // Without the permission nothing is saved.
    world.host->allowedKeys = std::set<std::string>{"backups.start"};
    EXPECT_EQ(refusal([&] { world.configured(*engine); }), BackupMessages::kNotPermitted);
    world.host->allowedKeys.reset();
    world.host->localMode = false;
    EXPECT_EQ(refusal([&] { world.configured(*engine); }), BackupMessages::kLocalModeOnly);
}

TEST(LocalBackupService, ADatabaseBackupIsAVerifiedArchive) {
    BackupWorld world;
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine);

    const BackupRecord record = engine->backupNow("manual");
    EXPECT_EQ(record.status, BackupStatus::Completed);
    EXPECT_EQ(record.message, BackupMessages::kCompleted);
    EXPECT_EQ(record.fileCount, 2);
    ASSERT_TRUE(record.path);
    const fs::path archive = *record.path;
    EXPECT_EQ(archive.parent_path(), world.backups / "Database");
    EXPECT_EQ(archive.filename().string().rfind("LibraryBackup_DB_", 0), 0u);
    EXPECT_EQ(fs::status(archive).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(zipEntries(archive), (std::vector<std::string>{"database/shelvora.sqlite", "backup-manifest.json"}));
    const auto manifest = zipManifest(archive);
    EXPECT_EQ(manifest["format"], "shelvora-backup");
    EXPECT_EQ(manifest["backup_type"], "DATABASE");
    EXPECT_TRUE(manifest["asset_root"].is_null());
    EXPECT_EQ(manifest["asset_file_count"], 0);
    EXPECT_EQ(manifest["data_directory"], world.localData.string());
    EXPECT_EQ(manifest["entries"][0]["name"], "database/shelvora.sqlite");
    EXPECT_EQ(manifest["entries"][0]["sha256"].get<std::string>().size(), 64u);

    // The history holds exactly the completed run, on disk too; nothing is left behind.
    ASSERT_EQ(engine->history().size(), 1u);
    EXPECT_EQ(engine->history().front(), record);
    EXPECT_EQ(backup_state_json::historyFromJson(*readWholeFile(world.localData / ".backup-history.json")).records,
              engine->history());
    EXPECT_EQ(folderNames(world.backups / "Database"), std::vector<std::string>{archive.filename().string()});
    EXPECT_TRUE(folderNames(world.host->privateRoot).empty());
    EXPECT_FALSE(engine->progress());
    EXPECT_FALSE(engine->isRunning());
    EXPECT_NO_THROW(engine->verifyBackup(record));
}

TEST(LocalBackupService, VerificationCatchesAnyChangedOrCutByte) {
    BackupWorld world;
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine);
    const BackupRecord record = engine->backupNow("manual");
    const fs::path archive = *record.path;
    const std::string original = *readWholeFile(archive);
    BackupRecord withoutChecksum = record;
    withoutChecksum.checksum.reset();

    auto restore = [&] { writeText(archive, original); };
    for (std::size_t offset : {std::size_t{40}, original.size() / 3, original.size() / 2, original.size() - 30}) {
        std::string changed = original;
        changed[offset] = static_cast<char>(changed[offset] ^ 0x01);
        writeText(archive, changed);
        EXPECT_EQ(refusal([&] { engine->verifyBackup(record); }), "Backup checksum verification failed.") << offset;
        restore();
    }
    // Without a recorded checksum the entries themselves are read back: a flipped byte of the
    // database entry is caught by its CRC and digest.
    for (std::size_t offset : {std::size_t{200}, std::size_t{5000}, original.size() / 4}) {
        std::string changed = original;
        changed[offset] = static_cast<char>(changed[offset] ^ 0x40);
        writeText(archive, changed);
        EXPECT_NE(refusal([&] { engine->verifyBackup(withoutChecksum); }), "") << offset;
        restore();
    }
    for (int cut = 1; cut <= 10; ++cut) {
        writeText(archive, original.substr(0, original.size() * static_cast<std::size_t>(cut) / 11));
        EXPECT_NE(refusal([&] { engine->verifyBackup(record); }), "") << cut;
        EXPECT_NE(refusal([&] { engine->verifyBackup(withoutChecksum); }), "") << cut;
    }
    writeText(archive, "");
    EXPECT_EQ(refusal([&] { engine->verifyBackup(withoutChecksum); }), "Backup archive is missing or empty.");
    fs::remove(archive);
    EXPECT_EQ(refusal([&] { engine->verifyBackup(record); }), BackupMessages::kFileGone);
    EXPECT_EQ(engine->history().front(), record);  // unchanged
}

TEST(LocalBackupService, AFullBackupPacksTheDataFolderButNotTheLiveDatabaseOrState) {
    BackupWorld world;
    writeText(world.localData / "Media" / "cover.jpg", "jpeg");
    writeText(world.localData / "Media" / "shelvora.sqlite", "not the live one");
    writeText(world.localData / "reports" / "old.sqlite-wal", "wal");
    writeText(world.localData / ".backup-history.json.tmp-1", "temp");
    fs::create_symlink("/etc/passwd", world.localData / "Media" / "link");
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine, [](BackupConfiguration& c) { c.type = BackupType::Full; });

    const BackupRecord record = engine->backupNow("manual");
    EXPECT_EQ(fs::path(*record.path).parent_path(), world.backups / "Full");
    std::vector<std::string> entries = zipEntries(*record.path);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"assets/Media/cover.jpg", "assets/Media/shelvora.sqlite",
                                                 "backup-manifest.json", "database/shelvora.sqlite"}));
    EXPECT_EQ(record.fileCount, 4);
    const auto manifest = zipManifest(*record.path);
    EXPECT_EQ(manifest["asset_root"], "assets/");
    EXPECT_EQ(manifest["asset_file_count"], 2);
    EXPECT_EQ(manifest["asset_bytes"], 4 + 16);
}

TEST(LocalBackupService, RetentionKeepsTheNewestCompletedOfTheTypeOnly) {
    BackupWorld world;
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine, [](BackupConfiguration& c) { c.retentionCount = 3; });
    // A full backup stays whatever retention of database backups does.
    std::vector<BackupRecord> records;
    world.configured(*engine, [](BackupConfiguration& c) { c.type = BackupType::Full; });
    const BackupRecord full = engine->backupNow("manual");
    world.clock->advance(1s);
    world.configured(*engine, [](BackupConfiguration& c) { c.type = BackupType::Database; });
    for (int i = 0; i < 5; ++i) {
        records.push_back(engine->backupNow("manual"));
        world.clock->advance(1s);
        if (i == 2) fs::remove(*records[0].path);  // deleted by hand: only its entry goes
    }
    std::set<std::string> ids;
    for (const auto& entry : engine->history()) ids.insert(entry.id);
    EXPECT_EQ(ids, (std::set<std::string>{full.id, records[2].id, records[3].id, records[4].id}));
    EXPECT_FALSE(fs::exists(*records[1].path));
    EXPECT_TRUE(fs::exists(*records[2].path));
    EXPECT_TRUE(fs::exists(*full.path));
}

TEST(LocalBackupService, RetentionAndDeletionRemoveOnlyManagedArchives) {
    BackupWorld world;
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine, [](BackupConfiguration& c) { c.retentionCount = 1; });
    // A history entry that names a file that is not an archive of this engine.
    const fs::path precious = world.folder.root() / "precious.txt";
    writeText(precious, "keep me");
    BackupRecord foreign{.id = "1", .status = BackupStatus::Completed, .path = precious.string()};
    writeText(world.localData / ".backup-history.json", backup_state_json::historyToJson({foreign}));
    auto reloaded = world.service();
    reloaded->initialize();
    const BackupRecord first = reloaded->backupNow("manual");
    EXPECT_TRUE(fs::exists(precious));
    ASSERT_EQ(reloaded->history().size(), 1u);
    EXPECT_EQ(reloaded->history().front().id, first.id);

    // The only completed backup cannot be deleted; failed entries can.
    EXPECT_EQ(refusal([&] { reloaded->deleteBackup(first); }), BackupMessages::kOnlyValid);
    EXPECT_TRUE(fs::exists(*first.path));

    // Deleting an entry that names a foreign file removes the entry and leaves the file.
    world.configured(*reloaded, [](BackupConfiguration& c) { c.retentionCount = 5; });
    world.clock->advance(1s);
    const BackupRecord second = reloaded->backupNow("manual");
    BackupRecord renamed = second;
    renamed.path = precious.string();
    reloaded->deleteBackup(renamed);
    EXPECT_TRUE(fs::exists(precious));
    EXPECT_TRUE(fs::exists(*second.path));
}

TEST(LocalBackupService, DeletionKeepsTheOnlyValidBackup) {
    BackupWorld world;
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine);
    const BackupRecord first = engine->backupNow("manual");
    world.clock->advance(1s);
    EXPECT_EQ(refusal([&] { engine->deleteBackup(first); }), BackupMessages::kOnlyValid);

    // A run that fails (the folder became a file) leaves a failed entry without a path.
    fs::remove_all(world.backups / "Database");
    writeText(world.backups / "Database", "a file");
    const std::string message = refusal([&] { engine->backupNow("manual"); });
    EXPECT_NE(message, "");
    ASSERT_EQ(engine->history().size(), 2u);
    const BackupRecord failed = engine->history().front();
    EXPECT_EQ(failed.status, BackupStatus::Failed);
    EXPECT_EQ(failed.message, message);
    EXPECT_FALSE(failed.path);
    // The failure is offered to the member notification queue, which keeps no staff events.
    world.store->executeTransaction([](sqlite::Connection& db) {
        EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM local_notification_deliveries")->toJson(), 0);
    });
    EXPECT_NO_THROW(engine->deleteBackup(failed));
    EXPECT_EQ(engine->history().size(), 1u);

    world.host->allowedKeys = std::set<std::string>{};
    EXPECT_EQ(refusal([&] { engine->deleteBackup(first); }), BackupMessages::kNotPermitted);
    EXPECT_EQ(refusal([&] { engine->backupNow("manual"); }), BackupMessages::kNotPermitted);
}

TEST(LocalBackupService, TwoRunsInOneSecondKeepBothArchives) {
    BackupWorld world;
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine);
    const BackupRecord first = engine->backupNow("manual");
    world.clock->advance(1us);  // same second, another run
    const BackupRecord second = engine->backupNow("manual");
    EXPECT_NE(*first.path, *second.path);
    EXPECT_EQ(fs::path(*second.path).stem().string(), fs::path(*first.path).stem().string() + "-2");
    EXPECT_NO_THROW(engine->verifyBackup(first));
    EXPECT_NO_THROW(engine->verifyBackup(second));
}

TEST(LocalBackupService, CancellationStopsAtItsChecksOnly) {
    BackupWorld world;
    LocalBackupService* self = nullptr;
    std::string cancelAt;
    auto engine = world.service([&](std::string_view step) {
        if (step == cancelAt) self->cancelCurrentBackup();
    });
    self = engine.get();
    engine->initialize();
    world.configured(*engine);

    cancelAt = "snapshot-made";
    const BackupRecord cancelled = engine->backupNow("manual");
    EXPECT_EQ(cancelled.status, BackupStatus::Cancelled);
    EXPECT_EQ(cancelled.message, BackupMessages::kCancelled);
    EXPECT_TRUE(folderNames(world.backups / "Database").empty());
    EXPECT_TRUE(folderNames(world.host->privateRoot).empty());

    // Asked during verification: too late, the run completes and the flag is cleared.
    world.clock->advance(1s);
    cancelAt = "archive-verified";
    EXPECT_EQ(engine->backupNow("manual").status, BackupStatus::Completed);
    cancelAt.clear();
    world.clock->advance(1s);
    EXPECT_EQ(engine->backupNow("manual").status, BackupStatus::Completed);
}

TEST(LocalBackupService, TheTimerDuringAManualRunStartsNothing) {
    BackupWorld world;
    std::shared_ptr<testing::ManualOneShotTimer> timer = world.timer;
    bool fired = false;
    auto engine = world.service([&](std::string_view step) {
        if (step == "snapshot-made" && !fired) fired = timer->fire();
    });
    engine->initialize();
    world.configured(*engine);
    engine->backupNow("manual");
    EXPECT_TRUE(fired);
    EXPECT_EQ(engine->history().size(), 1u);  // the timer's run did not start
    EXPECT_EQ(world.timer->due(), world.clock->now() + 1h);  // the manual run's end armed it again

    // The timer's own run is a scheduled backup.
    world.clock->advance(1h);
    EXPECT_TRUE(world.timer->fire());
    EXPECT_EQ(engine->history().front().trigger, "scheduled");
    EXPECT_EQ(engine->history().front().status, BackupStatus::Completed);
}

TEST(LocalBackupService, SuspendedForARestoreUntilResumed) {
    BackupWorld world;
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine);
    engine->suspendForRestore();
    EXPECT_FALSE(world.timer->due());
    EXPECT_EQ(refusal([&] { world.configured(*engine); }), BackupMessages::kRestorePending);
    EXPECT_EQ(refusal([&] { engine->backupNow("scheduled"); }), BackupMessages::kRestorePending);
    engine->resumeAfterFailedRestore();
    EXPECT_TRUE(world.timer->due());
    EXPECT_NO_THROW(world.configured(*engine));
}

TEST(LocalBackupService, ListenersHearOfRunsAndProgress) {
    BackupWorld world;
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine);
    std::vector<std::optional<BackupProgress>> seen;
    const int id = engine->addChangeListener([&] { seen.push_back(engine->progress()); });
    engine->backupNow("manual");
    engine->removeChangeListener(id);
    ASSERT_GE(seen.size(), 3u);
    bool sawSnapshot = false;
    for (const auto& progress : seen) sawSnapshot |= progress && progress->step == "Creating a consistent database snapshot";
    EXPECT_TRUE(sawSnapshot);
    EXPECT_FALSE(seen.back());  // idle again
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
