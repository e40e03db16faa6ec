#include "features/cloud_backup/data/cloud_backup_service.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "core/services/backup_service/backup_test_support.h"
#include "features/cloud_backup/data/cloud_backup_pending_upload.h"
#include "features/cloud_backup/data/cloud_backup_settings_file.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"
#include "cloud_backup_installation.h"
#include "portable_restore_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_cloud_drive.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using testing::FakeCloudDrive;

std::string serviceCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        return cloudBackupFailureCode(std::current_exception());
    }
    return "ok";
}

class CloudBackupServiceTest : public ::testing::TestWithParam<FakeCloudDrive::Kind> {
protected:
    void SetUp() override {
        installation.crashPoint = [this](std::string_view step) {
            if (stopAt == step) throw std::runtime_error("stopped at " + std::string(step));
        };
    }

    bool google() const { return GetParam() == FakeCloudDrive::Kind::google; }
    std::string provider() const { return google() ? "googleDrive" : "oneDrive"; }

    void ready() {
        service->setSessionActive(true);
        service->initialize("Connected.");
        if (service->settings().provider != provider()) service->saveSettings(service->settings().copyWith({.provider = provider()}));
    }
    void connected() {
        ready();
        service->connect();
        drive.joinBrowser();
        ASSERT_EQ(service->accountState().status, CloudBackupConnectionStatus::connected);
    }
    CloudBackupRecoveryKey withKey() {
        const auto key = CloudBackupRecoveryKey::generate();
        service->saveRecoveryKey(key, key.exportText());
        return key;
    }
    std::vector<FakeCloudDrive::File> setObjects() const {
        std::vector<FakeCloudDrive::File> out;
        const std::string prefix = "shelvora-backup-" + service->settings().backupSetId + "-";
        for (const auto& file : drive.files()) {
            if (file.name.starts_with(prefix)) out.push_back(file);
        }
        return out;
    }
    std::vector<std::string> workFolders() const { return installation.workFolders(); }
    FakeCloudDrive::File driveFile(const std::string& id, const std::string& name, const std::string& modified) const {
        FakeCloudDrive::File file;
        file.id = id;
        file.name = name;
        file.bytes = "sealed";
        file.modified = modified;
        return file;
    }

    FakeCloudDrive drive{GetParam()};
    testing::CloudBackupInstallation installation{drive, "Book", 5};
    testing::SupportLogRecording logRecording;  // in the installation's data folder
    const fs::path& local = installation.local;
    const fs::path& privateRoot = installation.privateRoot;
    std::unique_ptr<SqliteDatabase>& store = installation.store;
    std::shared_ptr<PortableBackupService>& portable = installation.portable;
    std::shared_ptr<testing::CloudInstallationHost>& host = installation.host;
    std::shared_ptr<testing::FakeClock>& clock = installation.clock;
    std::shared_ptr<testing::ManualOneShotTimer>& timer = installation.timer;
    std::atomic<int>& restarts = installation.restarts;
    std::unique_ptr<LocalCloudBackupService>& service = installation.service;
    std::string stopAt;
};

TEST_P(CloudBackupServiceTest, BackupIsVerifiedAndUnchangedContentUploadsNothing) {
    connected();
    withKey();
    service->backupNow();
    auto objects = setObjects();
    ASSERT_EQ(objects.size(), 1u);
    const auto settings = service->settings();
    ASSERT_TRUE(settings.lastVerifiedObject);
    EXPECT_EQ((*settings.lastVerifiedObject)["id"], objects[0].id);
    EXPECT_EQ(settings.lastSuccessUtc, clock->now());
    EXPECT_EQ(settings.nextRunUtc, clock->now() + std::chrono::hours(24));
    EXPECT_EQ(settings.lastBackupProvider, provider());
    EXPECT_FALSE(service->upToDate());
    EXPECT_TRUE(workFolders().empty());
    EXPECT_FALSE(fs::exists(service->pendingUploadFolder()));
    EXPECT_EQ(cloud_backup_settings_file::read(cloud_backup_settings_file::pathFor(local)), settings);

    // The same data again: nothing is uploaded, the next run moves, the last success stays.
    const int sessions = drive.sessionsOpened();
    clock->advance(std::chrono::hours(1));
    service->backupNow();
    EXPECT_TRUE(service->upToDate());
    EXPECT_EQ(drive.sessionsOpened(), sessions);
    EXPECT_EQ(setObjects().size(), 1u);
    EXPECT_EQ(service->settings().lastSuccessUtc, settings.lastSuccessUtc);
    EXPECT_EQ(service->settings().nextRunUtc, clock->now() + std::chrono::hours(24));

    // Someone deleted the object in the drive: a full upload follows.
    drive.removeFile(objects[0].id);
    service->backupNow();
    EXPECT_FALSE(service->upToDate());
    EXPECT_EQ(drive.sessionsOpened(), sessions + 1);
    objects = setObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ((*service->settings().lastVerifiedObject)["id"], objects[0].id);
    EXPECT_TRUE(workFolders().empty());
}

TEST_P(CloudBackupServiceTest, RetentionOfOneDeletesOnlyThisSetsOtherObjects) {
    connected();
    withKey();
    service->saveSettings(service->settings().copyWith({.retentionCount = 1}));
    const std::string set = service->settings().backupSetId;
    const std::string otherSet = "11111111-2222-4333-8444-555555555555";
    drive.addFile(driveFile("old-1", "shelvora-backup-" + set + "-a.scbk", "2026-01-01T00:00:00.000Z"));
    drive.addFile(driveFile("old-2", "shelvora-backup-" + set + "-b.scbk", "2026-01-02T00:00:00.000Z"));
    drive.addFile(driveFile("other-set", "shelvora-backup-" + otherSet + "-c.scbk", "2026-01-01T00:00:00.000Z"));
    drive.addFile(driveFile("foreign", "notes.txt", "2026-01-01T00:00:00.000Z"));
    service->backupNow();
    EXPECT_EQ(service->warningCode(), std::nullopt);
    std::set<std::string> left;
    for (const auto& file : drive.files()) left.insert(file.id);
    EXPECT_FALSE(left.contains("old-1"));
    EXPECT_FALSE(left.contains("old-2"));
    EXPECT_TRUE(left.contains("other-set"));
    EXPECT_TRUE(left.contains("foreign"));
    EXPECT_EQ(setObjects().size(), 1u);
}

TEST_P(CloudBackupServiceTest, RepeatedPageTokenEndsRetentionWithInvalidPage) {
    connected();
    withKey();
    const std::string next = google() ? "p1" : drive.api.url("/v1.0/me/drive/items/approot-01/children?$skiptoken=p1");
    drive.switches().pageBody =
        nlohmann::json{{google() ? "files" : "value", nlohmann::json::array()}, {google() ? "nextPageToken" : "@odata.nextLink", next}}
            .dump();
    service->backupNow();  // the backup itself stands
    EXPECT_EQ(service->warningCode(), "retention_failed");
    EXPECT_NE(logRecording.text().find("CloudBackupFailure(invalid_page)"), std::string::npos);
    EXPECT_TRUE(service->settings().lastVerifiedObject);
}

TEST_P(CloudBackupServiceTest, SignOutDuringUploadCancelsIt) {
    connected();
    withKey();
    const int id = service->addChangeListener([this] {
        const auto progress = service->progress();
        if (progress && progress->stage == "uploading") service->setSessionActive(false);
    });
    EXPECT_EQ(serviceCodeOf([&] { service->backupNow(); }), "cancelled");
    service->removeChangeListener(id);
    EXPECT_TRUE(setObjects().empty());
    EXPECT_TRUE(workFolders().empty());
    EXPECT_FALSE(service->canAccess());
    EXPECT_EQ(service->errorCode(), "cancelled");
    EXPECT_FALSE(service->isBusy());
}

TEST_P(CloudBackupServiceTest, RestoreIsStagedAndEndsAccess) {
    connected();
    const auto key = withKey();
    EXPECT_EQ(serviceCodeOf([&] { service->restartAfterRestore(); }), "restart_required");
    service->backupNow();
    const auto page = service->listBackups();
    ASSERT_EQ(page.objects.size(), 1u);
    const auto other = CloudBackupRecoveryKey::generate();
    EXPECT_EQ(serviceCodeOf([&] { service->prepareRestore(page.objects[0], other); }), "cloud_backup_authentication_failed");
    EXPECT_TRUE(workFolders().empty());

    const auto preview = service->prepareRestore(page.objects[0], key);
    EXPECT_EQ(workFolders().size(), 1u);  // the preview's own folder
    service->scheduleRestore(preview);
    EXPECT_TRUE(service->restartRequired());
    EXPECT_FALSE(service->canAccess());
    EXPECT_EQ(serviceCodeOf([&] { service->listBackups(); }), "permission_required");
    EXPECT_FALSE(timer->fire());  // the schedule stopped
    service->restartAfterRestore();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(host->configSaves, 1);
}

INSTANTIATE_TEST_SUITE_P(BothDrives, CloudBackupServiceTest,
                         ::testing::Values(FakeCloudDrive::Kind::google, FakeCloudDrive::Kind::oneDrive),
                         [](const auto& info) { return info.param == FakeCloudDrive::Kind::google ? "GoogleDrive" : "OneDrive"; });

// The rest does not depend on the drive: Google Drive's fake serves them.
class CloudBackupServiceRulesTest : public CloudBackupServiceTest {};

TEST_P(CloudBackupServiceRulesTest, SaveSettingsRefusalsLeaveThePreviousSettings) {
    ready();
    const auto file = cloud_backup_settings_file::pathFor(local);
    const auto before = service->settings();
    const auto codeFor = [&](CloudBackupSettings candidate) {
        return serviceCodeOf([&] { service->saveSettings(candidate); });
    };
    EXPECT_EQ(codeFor(before.copyWith({.intervalHours = 0})), "invalid_settings");
    EXPECT_EQ(codeFor(before.copyWith({.intervalHours = 169})), "invalid_settings");
    EXPECT_EQ(codeFor(before.copyWith({.retentionCount = 0})), "invalid_settings");
    EXPECT_EQ(codeFor(before.copyWith({.retentionCount = 101})), "invalid_settings");
    EXPECT_EQ(codeFor(before.copyWith({.provider = "dropbox"})), "invalid_settings");
    auto otherSet = before.copyWith({.retentionCount = 5});
    otherSet.backupSetId = "11111111-2222-4333-8444-555555555555";
    EXPECT_EQ(codeFor(otherSet), "invalid_settings");
    EXPECT_EQ(codeFor(before.copyWith({.scheduleEnabled = true})), "key_required");
    withKey();
    EXPECT_EQ(codeFor(before.copyWith({.scheduleEnabled = true, .intervalHours = 6})), "connection_required");
    EXPECT_EQ(service->settings(), before);
    EXPECT_EQ(service->accountState().status, CloudBackupConnectionStatus::disconnected);

    // Equal options: nothing at all, not even a file.
    const auto saved = before.copyWith({.ownerId = "someone", .lastErrorCode = "x"});
    EXPECT_EQ(codeFor(saved), "ok");
    EXPECT_FALSE(fs::exists(file));

    EXPECT_EQ(codeFor(before.copyWith({.fullBackup = false, .intervalHours = 6})), "ok");
    const auto stored = cloud_backup_settings_file::read(file);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->fullBackup);
    EXPECT_EQ(stored->ownerId, "admin-1");
    EXPECT_EQ(stored->nextRunUtc, clock->now() + std::chrono::hours(6));
}

TEST_P(CloudBackupServiceRulesTest, RecoveryKeyRules) {
    ready();
    const auto key = CloudBackupRecoveryKey::generate();
    const auto other = CloudBackupRecoveryKey::generate();
    EXPECT_EQ(serviceCodeOf([&] { service->saveRecoveryKey(key, other.exportText()); }), "key_mismatch");
    EXPECT_EQ(serviceCodeOf([&] { service->saveRecoveryKey(key, "CBK1-nonsense"); }), "cloud_backup_invalid_recovery_key");
    EXPECT_FALSE(service->hasRecoveryKey());
    EXPECT_EQ(serviceCodeOf([&] { service->recoveryKeyForDisplay("admin-password"); }), "key_required");
    service->saveRecoveryKey(key, key.exportText());
    EXPECT_TRUE(service->hasRecoveryKey());
    EXPECT_EQ(serviceCodeOf([&] { service->saveRecoveryKey(other, other.exportText()); }), "key_already_configured");
    // Shown only after the administrator's own password.
    EXPECT_EQ(serviceCodeOf([&] { service->recoveryKeyForDisplay("wrong"); }), "password_incorrect");
    EXPECT_EQ(service->recoveryKeyForDisplay("admin-password"), key);
    EXPECT_EQ(logRecording.text().find(key.exportText()), std::string::npos);
}

TEST_P(CloudBackupServiceRulesTest, ScheduledRunOfAnotherOwnerIsRefused) {
    auto stored = CloudBackupSettings::fresh().copyWith({.scheduleEnabled = true, .ownerId = "admin-2"});
    cloud_backup_settings_file::write(cloud_backup_settings_file::pathFor(local), stored);
    connected();
    withKey();
    EXPECT_EQ(serviceCodeOf([&] { service->backupNow(true); }), "permission_required");
    // The schedule skips it altogether.
    clock->advance(std::chrono::hours(48));
    EXPECT_TRUE(timer->fire());
    EXPECT_TRUE(setObjects().empty());
    EXPECT_FALSE(service->settings().lastErrorCode);
}

TEST_P(CloudBackupServiceRulesTest, DueScheduleRunsAndRecordsFailures) {
    connected();
    withKey();
    service->saveSettings(service->settings().copyWith({.scheduleEnabled = true, .intervalHours = 2}));
    EXPECT_TRUE(timer->fire());  // not due yet
    EXPECT_TRUE(setObjects().empty());
    clock->advance(std::chrono::hours(2));
    host->backups.running = BackupProgress{};
    EXPECT_TRUE(timer->fire());
    EXPECT_EQ(service->settings().lastErrorCode, "local_backup_running");
    EXPECT_EQ(service->settings().nextRunUtc, clock->now() + std::chrono::hours(2));
    host->backups.running.reset();
    clock->advance(std::chrono::hours(2));
    EXPECT_TRUE(timer->fire());
    EXPECT_EQ(setObjects().size(), 1u);
    EXPECT_FALSE(service->settings().lastErrorCode);
}

TEST_P(CloudBackupServiceRulesTest, DamagedSettingsAreKeptAsideAndReportedAsDamaged) {
    const auto file = cloud_backup_settings_file::pathFor(local);
    fs::create_directories(file.parent_path());
    std::ofstream(file) << R"({"version":1,"backup_set_id":"broken")";
    service->setSessionActive(true);
    EXPECT_EQ(serviceCodeOf([&] { service->initialize("Connected."); }), "settings_damaged");
    EXPECT_FALSE(service->isInitialized());
    EXPECT_FALSE(fs::exists(file));
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().starts_with("settings.json.damaged-")) ++kept;
    }
    EXPECT_EQ(kept, 1);
    // Retrying starts a fresh backup set.
    service->initialize("Connected.");
    EXPECT_TRUE(service->isInitialized());
    EXPECT_TRUE(isCloudBackupSetId(service->settings().backupSetId));
}

TEST_P(CloudBackupServiceRulesTest, BusyAndAccessRules) {
    EXPECT_EQ(serviceCodeOf([&] { service->initialize("x"); }), "permission_required");
    service->setSessionActive(true);
    EXPECT_EQ(serviceCodeOf([&] { service->listBackups(); }), "not_initialized");
    service->initialize("x");
    // Another user signed in without the dashboard activating the service for them.
    {
        std::lock_guard lock(host->mutex);
        host->user = "admin-2";
    }
    EXPECT_FALSE(service->canAccess());
    EXPECT_EQ(serviceCodeOf([&] { service->backupNow(); }), "permission_required");
    {
        std::lock_guard lock(host->mutex);
        host->user = "admin-1";
    }
    host->admin = false;
    EXPECT_FALSE(service->canAccess());
    host->admin = true;
    EXPECT_TRUE(service->canAccess());
}

TEST_P(CloudBackupServiceRulesTest, InterruptedUploadResumesWithTheSameContainer) {
    // Enough data for more than one 5 MiB chunk.
    store->executeTransaction([](sqlite::Connection& db) {
        db.execute("CREATE TABLE IF NOT EXISTS bulk (id INTEGER PRIMARY KEY, payload BLOB)");
        for (int i = 0; i < 7; ++i) db.execute("INSERT INTO bulk (payload) VALUES (randomblob(1048576))");
    });
    connected();
    withKey();
    // Stopped after the first chunk, as a cut connection or a killed process would stop it. The
    // first chunk is answered late so that its progress notice is not merged into the stage's.
    {
        std::lock_guard lock(drive.mutex());
        drive.switches().chunkDelays = {300};
    }
    const int id = service->addChangeListener([this] {
        const auto progress = service->progress();
        if (progress && progress->stage == "uploading" && progress->completed >= 5242880) service->cancel();
    });
    EXPECT_EQ(serviceCodeOf([&] { service->backupNow(); }), "cancelled");
    service->removeChangeListener(id);
    const auto record = cloud_backup_pending_upload::find(service->pendingUploadFolder());
    ASSERT_TRUE(record);
    const auto firstBytes = drive.bytesReceived();
    EXPECT_GE(firstBytes, 5242880u);
    EXPECT_LT(firstBytes, record->size);

    service->backupNow();
    const auto objects = setObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].name, record->name);
    EXPECT_EQ(drive.bytesReceived(), record->size);  // only the rest was sent
    EXPECT_NE(logRecording.text().find("CloudBackup: resuming an interrupted upload"), std::string::npos);
    EXPECT_FALSE(fs::exists(service->pendingUploadFolder()));
}

// A process killed (SIGKILL) at each step of a backup: the settings file is whole, the next start
// removes the staging folders, and the next backup finishes, resuming a kept upload under the
// same name at the offset the drive holds.
TEST(CloudBackupCrash, AKillAtEveryStepLeavesSettingsWholeAndTheNextBackupResumes) {
    const std::vector<std::string> steps = {"staging-created", "archive-written", "container-kept", "uploading-half",
                                            "uploaded",        "verified",        "recorded"};
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        FakeCloudDrive drive(FakeCloudDrive::Kind::google);
        drive.switches().rotateRefreshToken = false;  // the killed process cannot hand a new one back
        testing::CloudBackupInstallation a(drive, "Book", 5);
        a.keepCredentialsInAFile();  // the killed process's upload session must reach the next start
        a.store->executeTransaction([](sqlite::Connection& db) {
            db.execute("CREATE TABLE IF NOT EXISTS bulk (id INTEGER PRIMARY KEY, payload BLOB)");
            for (int i = 0; i < 7; ++i) db.execute("INSERT INTO bulk (payload) VALUES (randomblob(1048576))");
        });
        a.ready("googleDrive");
        a.service->saveSettings(a.service->settings().copyWith({.fullBackup = false}));
        const auto settingsFile = cloud_backup_settings_file::pathFor(a.local);

        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                // The child's own process state: a store and a service of its own.
                (void)a.store.release();  // the parent's connection is not the child's to close
                a.openStore();
                a.crashPoint = [&step](std::string_view reached) {
                    if (reached == step) ::raise(SIGKILL);
                };
                auto service = a.makeService();
                service->setSessionActive(true);
                service->initialize("Connected.");
                if (step == "uploading-half") {
                    service->addChangeListener([&service] {
                        const auto progress = service->progress();
                        if (progress && progress->stage == "uploading" && progress->completed >= 5242880) ::raise(SIGKILL);
                    });
                }
                service->backupNow();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

        // The settings file is whole: absent, or read without a format error.
        std::optional<CloudBackupSettings> stored;
        EXPECT_NO_THROW(stored = cloud_backup_settings_file::read(settingsFile));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->lastVerifiedObject.has_value(), step == "recorded");
        const auto pending = cloud_backup_pending_upload::find(a.service->pendingUploadFolder());
        const bool kept = step == "container-kept" || step == "uploading-half" || step == "uploaded" || step == "verified";
        EXPECT_EQ(pending.has_value(), kept);
        const std::uint64_t receivedBefore = drive.bytesReceived();

        // The next start: staging goes, the upload waits to be resumed.
        a.service.reset();
        a.portable->cleanupAbandonedStaging();
        EXPECT_TRUE(a.workFolders().empty());
        a.service = a.makeService();
        a.service->setSessionActive(true);
        a.service->initialize("Connected.");
        EXPECT_NO_THROW(a.service->backupNow());
        const auto settings = a.service->settings();
        ASSERT_TRUE(settings.lastVerifiedObject);
        const std::string id = (*settings.lastVerifiedObject)["id"].get<std::string>();
        ASSERT_TRUE(drive.file(id));
        EXPECT_TRUE(a.workFolders().empty());
        EXPECT_FALSE(fs::exists(a.service->pendingUploadFolder()));
        if (step == "recorded") {
            EXPECT_TRUE(a.service->upToDate());  // already recorded: nothing more to send
        }
        if (pending) {
            EXPECT_EQ(drive.file(id)->name, pending->name);
            if (step == "uploading-half") {
                EXPECT_GE(receivedBefore, 5242880u);
                EXPECT_EQ(drive.bytesReceived(), pending->size);  // only the rest was sent
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(GoogleDrive, CloudBackupServiceRulesTest, ::testing::Values(FakeCloudDrive::Kind::google));

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
