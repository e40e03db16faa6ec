#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/backup_service/backup_host.h"
#include "core/services/backup_service/local_backup_service.h"
#include "core/utils/one_shot_timer.h"
#include "support/fake_clock.h"
#include "support/manual_one_shot_timer.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora::testing {

// The application as the backup engine sees it, set field by field.
class FakeBackupHost final : public BackupHost {
public:
    bool localMode = true;
    std::string zone = "UTC";
    std::optional<std::string> savedLocation;
    std::optional<std::set<std::string>> allowedKeys;  // unset: everything allowed
    std::filesystem::path localData;
    std::vector<std::filesystem::path> guarded;
    std::filesystem::path privateRoot;

    bool isLocalMode() const override { return localMode; }
    std::string timezone() const override { return zone; }
    std::optional<std::string> backupLocation() const override { return savedLocation; }
    void setBackupLocation(const std::string& folder) override { savedLocation = folder; }
    std::optional<std::string> tenantId() const override { return "local-organization"; }
    std::vector<std::string> sessionLibraryIds() const override { return {"lib-1"}; }
    bool allows(std::string_view key) const override {
        return !allowedKeys || allowedKeys->contains(std::string(key));
    }
    std::filesystem::path localDataDirectory() const override { return localData; }
    std::vector<std::filesystem::path> protectedPaths() const override { return guarded; }
    std::filesystem::path privateBackupRoot() const override {
        std::filesystem::create_directories(privateRoot);
        return privateRoot;
    }
};

// A real encrypted store in a temporary data folder, a backup folder beside it and the engine
// over both.
struct BackupWorld {
    IsolatedDataFolder folder;
    std::filesystem::path localData = folder.root() / "Data" / "local";
    std::filesystem::path backups = folder.root() / "Backups";
    std::shared_ptr<FakeBackupHost> host = std::make_shared<FakeBackupHost>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<ManualOneShotTimer> timer = std::make_shared<ManualOneShotTimer>();
    std::unique_ptr<SqliteDatabase> store;

    // A world whose store is used as the program uses it seeds it with the catalogue's tables made.
    explicit BackupWorld(StorePreparation preparation = StorePreparation::migrated) {
        std::filesystem::create_directories(localData);
        host->localData = localData;
        host->guarded = {folder.root() / "Data", localData, localData / "shelvora.sqlite"};
        host->privateRoot = folder.root() / "private";
        seedMigratedStore(localData / "shelvora.sqlite", kKeyA, nullptr, preparation);
        store = std::make_unique<SqliteDatabase>(
            storeOptions(localData / "shelvora.sqlite", std::make_shared<FixedKeyProvider>(kKeyA)));
        store->init();
        store->executeTransaction([](sqlite::Connection& db) {
            db.execute("CREATE TABLE IF NOT EXISTS books (id INTEGER PRIMARY KEY, title TEXT)");
            for (int i = 0; i < 20; ++i) db.execute("INSERT INTO books (title) VALUES (?)", {"Title " + std::to_string(i)});
        });
    }

    std::unique_ptr<LocalBackupService> service(std::function<void(std::string_view)> crashPoint = nullptr) {
        return std::make_unique<LocalBackupService>(
            host, *store, LocalBackupService::Options{.clock = clock, .timer = timer, .crashPoint = std::move(crashPoint)});
    }

    // Saves a configuration with the backup folder and the given changes.
    BackupConfiguration configured(LocalBackupService& engine, const std::function<void(BackupConfiguration&)>& edit = {}) {
        BackupConfiguration c = engine.configuration();
        c.location = backups.string();
        if (edit) edit(c);
        engine.saveConfiguration(c);
        return engine.configuration();
    }
};

}  // namespace shelvora::testing
