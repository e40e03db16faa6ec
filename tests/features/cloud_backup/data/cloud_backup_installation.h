#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/services/backup_service/backup_test_support.h"
#include "core/services/file_credential_store.h"
#include "features/cloud_backup/data/cloud_backup_service.h"
#include "portable_restore_test_support.h"
#include "support/fake_backup_service.h"
#include "support/fake_clock.h"
#include "support/fake_cloud_drive.h"
#include "support/memory_credential_store.h"

namespace shelvora::testing {

// The application as the cloud backup service sees it: an administrator signed in, in local mode.
class CloudInstallationHost final : public CloudBackupHost {
public:
    bool isLocalMode() const override { return local; }
    bool isAdmin() const override { return admin; }
    std::string currentUserKey() const override {
        std::lock_guard lock(mutex);
        return user;
    }
    std::optional<std::string> tenantId() const override { return tenant; }
    std::string apiEndpoint() const override { return endpoint; }
    std::filesystem::path localDataDirectory() const override { return localData; }
    BackupService& localBackups() override { return backups; }
    bool saveConfig() override {
        ++configSaves;
        return true;
    }
    bool verifyCurrentPassword(const std::string& typed) override { return typed == password; }

    std::atomic<bool> local{true};
    std::atomic<bool> admin{true};
    mutable std::mutex mutex;
    std::string user = "admin-1";
    std::optional<std::string> tenant = "local-organization";
    std::string endpoint;
    std::filesystem::path localData;
    std::string password = "admin-password";
    FakeBackupService backups;
    std::atomic<int> configSaves{0};
};

// One installation with its own folders, store, key and credentials, backing up to `drive`.
// `books` rows make its data; the service is built by makeService() and can be built again (a
// next start) over the same folders.
struct CloudBackupInstallation {
    IsolatedDataFolder folder;
    std::filesystem::path data = folder.root() / "Data";
    std::filesystem::path local = data / "local";
    std::filesystem::path privateRoot = folder.root() / "private";
    std::string databaseKey;
    FakeCloudDrive& drive;
    std::unique_ptr<SqliteDatabase> store;
    std::shared_ptr<PortableBackupService> portable;
    std::shared_ptr<CloudInstallationHost> host = std::make_shared<CloudInstallationHost>();
    std::shared_ptr<CredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ManualOneShotTimer> timer = std::make_shared<ManualOneShotTimer>();
    std::function<void(std::string_view)> crashPoint;
    // How long a request may wait for the fake drive; a benchmark moving a gigabyte waits longer.
    std::chrono::seconds networkTimeout{10};
    std::atomic<int> restarts{0};
    std::unique_ptr<LocalCloudBackupService> service;

    CloudBackupInstallation(FakeCloudDrive& cloud, const std::string& label, int books, std::string key = kKeyA)
        : databaseKey(std::move(key)), drive(cloud) {
        std::filesystem::create_directories(local);
        PortableRestoreWorld::fillStore(local / "shelvora.sqlite", label, books, databaseKey);
        openStore();
        host->endpoint = drive.brokerOrigin() + "/api/v1";
        host->localData = local;
        service = makeService();
    }
    ~CloudBackupInstallation() {
        service.reset();
        drive.joinBrowser();
    }

    void openStore() {
        store = std::make_unique<SqliteDatabase>(
            storeOptions(local / "shelvora.sqlite", std::make_shared<FixedKeyProvider>(databaseKey)));
        store->init();
        store->setCurrentActorContext(true, {}, "admin-1");
        portable = std::make_shared<PortableBackupService>(
            *store, PortableBackupService::Options{.dataDirectory = [d = data] { return d; },
                                                   .privateRoot = [p = privateRoot] { return p; }});
    }

    // Keeps the account tokens and upload sessions in an owner-only file, as on a computer without
    // an OS credential store, so that they outlive the process; call it before ready().
    void keepCredentialsInAFile() {
        credentials = std::make_shared<FileCredentialStore>(folder.root() / "credentials.json");
        service = makeService();
    }

    std::unique_ptr<LocalCloudBackupService> makeService() {
        LocalCloudBackupService::Options options;
        options.host = host;
        options.credentials = credentials;
        options.portable = portable;
        options.clock = clock;
        options.timer = timer;
        options.providerEnvironment = [this] {
            CloudBackupProviderEnvironment environment;
            environment.openBrowser = drive.browser();
            environment.endpoints = drive.endpoints();
            environment.pause = [](std::chrono::seconds, CloudBackupCancellation& cancellation) { cancellation.check(); };
            environment.authorizationTimeout = std::chrono::seconds(10);
            environment.networkTimeout = networkTimeout;
            return environment;
        };
        options.restartProcess = [this] { ++restarts; };
        options.crashPoint = [this](std::string_view step) {
            if (crashPoint) crashPoint(step);
        };
        return std::make_unique<LocalCloudBackupService>(std::move(options));
    }

    // Activated and loaded, signed in to the drive, with a recovery key.
    CloudBackupRecoveryKey ready(const std::string& providerName) {
        service->setSessionActive(true);
        service->initialize("Connected.");
        if (service->settings().provider != providerName) {
            service->saveSettings(service->settings().copyWith({.provider = providerName}));
        }
        service->connect();
        drive.joinBrowser();
        const auto key = CloudBackupRecoveryKey::generate();
        service->saveRecoveryKey(key, key.exportText());
        return key;
    }

    // The staging folders ("work-...") left in the private root.
    std::vector<std::string> workFolders() const {
        std::vector<std::string> out;
        if (!std::filesystem::exists(privateRoot)) return out;
        for (const auto& entry : std::filesystem::directory_iterator(privateRoot)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("work-")) out.push_back(name);
        }
        return out;
    }
};

}  // namespace shelvora::testing
