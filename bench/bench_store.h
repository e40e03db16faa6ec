#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/dashboard_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "support/test_environment.h"

// Large benchmark stores take minutes to build, so each is built once with set-based inserts,
// kept in the temporary folder under its own name and copied for every run.
namespace shelvora::bench {

// Writes what the system still holds of `path` for the disk out to it and waits; a file missing
// is skipped.
inline void syncBenchFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Where this process builds the kept `file` before renaming it into place. The temporary folder
// is shared: two processes building one store under one name removed each other's half-built
// file, and the one that finished first renamed the other's empty one into place. Each process
// builds under its own number; a half-built file whose process has ended is removed here.
inline std::filesystem::path buildingPathFor(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".building-";
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), failed)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const std::string digits = name.substr(prefix.size(), name.find_first_not_of("0123456789", prefix.size()) -
                                                                  prefix.size());
        if (digits.empty() || digits.size() > 9) continue;
        const pid_t owner = static_cast<pid_t>(std::stol(digits));
        if (owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH) std::filesystem::remove(entry.path(), failed);
    }
    return file.string() + ".building-" + std::to_string(::getpid());
}

// An encrypted store under the tests' fixed key, with `actor` signed in as an administrator and
// the catalogue tables ready.
inline std::unique_ptr<SqliteDatabase> openBenchStore(const std::filesystem::path& file,
                                                     const std::string& actor = "bench-admin") {
    auto store = std::make_unique<SqliteDatabase>(
        testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
    store->init();
    store->setCurrentActorContext(true, {}, actor);
    store->withConnection([&](sqlite::Connection& db) { store->collectionItems().schema().ensureTables(db); });
    return store;
}

// The kept store called `name` (change the name when the seed changes), built by `seed` in one
// transaction. Never analysed: no installation runs ANALYZE, and a benchmark over figures the
// engine never has in the field measures plans no librarian gets. A half-built store is never
// kept: it is built aside and renamed.
inline std::filesystem::path pristineBenchStore(const std::string& name,
                                                const std::function<void(sqlite::Connection&)>& seed,
                                                const std::string& actor = "bench-admin") {
    const auto file = std::filesystem::temp_directory_path() / name;
    if (std::filesystem::exists(file)) {
        // A kept store from an older build is brought up to date once here, so that no run
        // times (or waits for) a one-time migration over the whole fixture on its copy.
        openBenchStore(file, actor)->close();
        return file;
    }
    const auto building = buildingPathFor(file);
    std::filesystem::remove(building);
    {
        auto store = openBenchStore(building, actor);
        store->withConnection([&](sqlite::Connection& db) {
            sqlite::Transaction transaction(db);
            seed(db);
            // The seed writes rows as an older build would have: the catalogue step's repairs and
            // backfills run over them once more, at the next opening, as at an upgrade.
            db.execute("DELETE FROM sys_metadata WHERE key = ?", {std::string(CollectionSchema::kRevisionKey)});
            transaction.commit();
        });
        store->close();
        openBenchStore(building, actor)->close();
    }
    std::filesystem::rename(building, file);
    // Gigabytes just written would otherwise reach the disk during the first timed run.
    syncBenchFile(file);
    return file;
}

// The store of this run: a copy of a kept store in an isolated data folder, without statistics
// (those a kept store of an older build holds, or that its closing left, are dropped).
struct BenchStoreCopy {
    testing::IsolatedDataFolder data;
    std::unique_ptr<SqliteDatabase> store;

    explicit BenchStoreCopy(const std::filesystem::path& pristine, const std::string& actor = "bench-admin") {
        std::filesystem::create_directories(file().parent_path());
        std::filesystem::copy_file(pristine, file());
        store = openBenchStore(file(), actor);
        store->withConnection([](sqlite::Connection& db) {
            db.execute("DROP TABLE IF EXISTS sqlite_stat1");
            db.execute("DROP TABLE IF EXISTS sqlite_stat4");
        });
    }

    // Reads the dashboard overview of `library` once, as a librarian's first screen after signing
    // in does: its tallies' triggers are in place from then on, and every later write pays them.
    void readDashboardOnce(const std::string& tenant, const std::string& library) {
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, tenant);
        store->dashboard().getDashboardOverviewData(std::nullopt, library, "daily");
    }

    std::filesystem::path file() const { return data.root() / "store" / "bench.sqlite"; }

    // Writes the copy and what the run's setup added to it out to the disk (untimed). Otherwise
    // the timed part's first checkpoint, whose sync writes every page of the file still waiting
    // in the system's cache, also writes the whole copy.
    void flushToDisk() {
        store->withConnection([](sqlite::Connection& db) { db.query("PRAGMA wal_checkpoint(TRUNCATE)"); });
        for (const auto& path : {file(), std::filesystem::path(file().string() + "-wal")}) syncBenchFile(path);
    }
};

}  // namespace shelvora::bench
