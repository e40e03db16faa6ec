#pragma once

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/portable_backup_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/backup_service/backup_archive.h"
#include "features/cloud_backup/data/portable_backup_service.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

namespace shelvora::testing {

// A machine with a live "local" folder of `books` rows titled with `label`, a private backup root,
// and a source installation whose data an archive carries (titles "New").
struct PortableRestoreWorld {
    IsolatedDataFolder folder;
    std::filesystem::path data = folder.root() / "Data";
    std::filesystem::path local = data / "local";
    std::filesystem::path privateRoot = folder.root() / "private";
    std::filesystem::path source = folder.root() / "source";

    std::string liveKey;

    explicit PortableRestoreWorld(std::string key = kKeyA) : liveKey(std::move(key)) {
        std::filesystem::create_directories(local / "covers");
        std::filesystem::create_directories(source);
        fillStore(local / "shelvora.sqlite", "Old", 20, liveKey);
        writeFile(local / "covers" / "old.jpg", "old cover");
        writeFile(local / ".backup-history.json", "[]");
    }

    static void writeFile(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    static void fillStore(const std::filesystem::path& file, const std::string& label, int books,
                          const std::string& key = kKeyA) {
        if (!std::filesystem::exists(file)) seedMigratedStore(file, key);
        SqliteDatabase store(storeOptions(file, std::make_shared<FixedKeyProvider>(key)));
        store.init();
        store.executeTransaction([&](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO tenants (id, name) VALUES ('local-organization', 'Org')");
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name) VALUES ('lib-1', 'local-organization', 'Main')");
            db.execute("CREATE TABLE IF NOT EXISTS books (id INTEGER PRIMARY KEY, title TEXT)");
            for (int i = 0; i < books; ++i) db.execute("INSERT INTO books (title) VALUES (?)", {label + std::to_string(i)});
        });
    }

    // The titles of "local"'s database, joined ("" when it cannot be read).
    std::string localTitles() const {
        try {
            auto db = openDirect(local / "shelvora.sqlite", liveKey);
            const auto value = db.queryValue("SELECT group_concat(title, ',') FROM (SELECT title FROM books ORDER BY id)");
            return value ? value->toJson().get<std::string>() : "";
        } catch (const std::exception&) {
            return "";
        }
    }

    // The service as start-up makes it: over a store that has not opened its database.
    std::unique_ptr<SqliteDatabase> unopenedStore() const {
        return std::make_unique<SqliteDatabase>(
            storeOptions(local / "shelvora.sqlite", std::make_shared<FixedKeyProvider>(liveKey)));
    }
    PortableBackupService::Options serviceOptions(std::function<void(std::string_view)> crashPoint = {}) const {
        return {.dataDirectory = [d = data] { return d; },
                .privateRoot = [p = privateRoot] { return p; },
                .crashPoint = std::move(crashPoint)};
    }
    PortableBackupService service(SqliteDatabase& store, std::function<void(std::string_view)> crashPoint = {}) const {
        return PortableBackupService(store, serviceOptions(std::move(crashPoint)));
    }
    // The service kept by a screen's flow, which holds it shared.
    std::shared_ptr<PortableBackupService> sharedService(SqliteDatabase& store) const {
        return std::make_shared<PortableBackupService>(store, serviceOptions());
    }

    // Writes "library-backup.zip" from a source store of 30 "New" books (and a cover for full
    // archives), as the backup side writes it: manifest first, entries sorted with size and SHA-256.
    // `alterSnapshot` changes the database before it is described; `extra` adds members (listed
    // in the manifest like the others).
    std::filesystem::path makeArchive(bool full, const std::function<void(const std::filesystem::path&)>& alterSnapshot = {},
                                      const std::map<std::string, std::filesystem::path>& extra = {}) {
        const auto file = source / "shelvora.sqlite";
        if (!std::filesystem::exists(file)) fillStore(file, "New", 30);
        SqliteDatabase store(storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA)));
        store.init();
        store.setCurrentActorContext(true, {}, "admin-1");
        const auto snapshot = source / "portable.sqlite";
        std::filesystem::remove(snapshot);
        store.portableBackup().createPortableBackupSnapshot(snapshot);
        if (alterSnapshot) alterSnapshot(snapshot);
        nlohmann::ordered_json description;
        try {
            description = store.portableBackup().inspectPortableBackupSnapshot(snapshot);
        } catch (const PortableBackupException&) {
            // A snapshot made unacceptable on purpose: described as the unchanged one was.
            description = {{"schema", "0"}, {"tenant", {{"id", "local-organization"}, {"name", "Org"}}},
                           {"tenantId", "local-organization"}, {"libraries", nlohmann::ordered_json::array()},
                           {"libraryIds", nlohmann::ordered_json::array({"lib-1"})}};
        }

        std::map<std::string, std::filesystem::path> members{{"database/portable.sqlite", snapshot}};
        for (const auto& [name, path] : extra) members[name] = path;
        if (full) {
            writeFile(source / "assets" / "covers" / "new.jpg", "new cover");
            members["assets/covers/new.jpg"] = source / "assets" / "covers" / "new.jpg";
        }
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        std::int64_t total = 0;
        for (const auto& [name, path] : members) {
            const auto entry = backup_archive::describeEntry(name, path);
            entries.push_back({{"path", name}, {"bytes", entry.sizeBytes}, {"sha256", entry.sha256}});
            total += entry.sizeBytes;
        }
        nlohmann::ordered_json manifest;
        manifest["contentFingerprint"] = "0";
        manifest["format"] = "shelvora-portable-backup";
        manifest["formatVersion"] = 1;
        manifest["backupType"] = full ? "full" : "database";
        manifest["createdAt"] = "2026-12-17T10:00:00.000Z";
        for (const char* key : {"schema", "tenant", "tenantId", "libraries", "libraryIds"}) manifest[key] = description[key];
        manifest["originalAssetRoot"] = (source / "local").string();
        manifest["entries"] = entries;
        manifest["totalBytes"] = total;
        const std::string manifestText = manifest.dump();

        const auto archive = source / "library-backup.zip";
        std::filesystem::remove(archive);
        int error = 0;
        zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
        zip_file_add(zip, "manifest.json", zip_source_buffer(zip, manifestText.data(), manifestText.size(), 0), 0);
        for (const auto& [name, path] : members) {
            zip_file_add(zip, name.c_str(), zip_source_file(zip, path.c_str(), 0, -1), 0);
        }
        if (zip_close(zip) != 0) throw std::runtime_error("test archive not written");
        return archive;
    }

    // Inspects and schedules the archive on this machine.
    void stageRestore(bool full, std::function<void(std::string_view)> crashPoint = {}) {
        stageRestore(makeArchive(full), std::move(crashPoint));
    }
    void stageRestore(const std::filesystem::path& archive, std::function<void(std::string_view)> crashPoint = {}) {
        auto store = unopenedStore();
        auto engine = service(*store, std::move(crashPoint));
        engine.scheduleRestore(engine.inspect(archive, engine.createStagingDirectory()));
    }

    // Copies the machine as it is now (its data folder and private root) aside under `name`;
    // restoreMachine(name) makes the machine that copy again. Cases that start from one prepared
    // machine copy it back instead of building their stores and archive again.
    void keepMachine(const std::string& name) const {
        const auto aside = folder.root() / ("machine-" + name);
        std::filesystem::remove_all(aside);
        std::filesystem::create_directories(aside);
        for (const auto& [from, to] : machineFolders(aside)) {
            if (std::filesystem::exists(from)) std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
        }
    }
    void restoreMachine(const std::string& name) const {
        for (const auto& [live, kept] : machineFolders(folder.root() / ("machine-" + name))) {
            std::filesystem::remove_all(live);
            if (std::filesystem::exists(kept)) std::filesystem::copy(kept, live, std::filesystem::copy_options::recursive);
        }
    }

private:
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> machineFolders(
        const std::filesystem::path& aside) const {
        return {{data, aside / "Data"}, {privateRoot, aside / "private"}};
    }
};

}  // namespace shelvora::testing
