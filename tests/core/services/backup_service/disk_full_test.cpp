#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backup_test_support.h"
#include "core/errors/errors.h"
#include "core/services/backup_service/backup_archive.h"
#include "core/services/backup_service/backup_files.h"
#include "core/services/caller_failure_text.h"
#include "core/services/storage_failure.h"
#include "support/small_disk.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using testing::BackupWorld;
using testing::SmallDisk;

constexpr std::size_t kMiB = 1024 * 1024;

long long countBooks(SqliteDatabase& store) {
    long long books = -1;
    store.executeTransaction([&](sqlite::Connection& db) {
        books = db.queryValue("SELECT COUNT(*) FROM books")->toJson().get<long long>();
    });
    return books;
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

TEST(DiskFullTest, AFullDiskRefusesSavesWithItsSentenceAndTheStoreSavesAgainOnceThereIsRoom) {
    testing::IsolatedDataFolder folder;
    SmallDisk disk(folder.root() / "disk", 48 * kMiB);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    const fs::path file = disk.folder() / "shelvora.sqlite";
    testing::seedMigratedStore(file, testing::kKeyA, nullptr, testing::StorePreparation::migrated);
    long long committed = 0;
    {
        SqliteDatabase store(testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
        store.init();
        store.executeTransaction(
            [](sqlite::Connection& db) { db.execute("CREATE TABLE books (id INTEGER PRIMARY KEY, title TEXT)"); });
        disk.fill();
        const std::string title(4000, 't');
        std::exception_ptr refused;
        for (int i = 0; i < 100000 && !refused; ++i) {
            try {
                store.executeTransaction([&](sqlite::Connection& db) {
                    db.execute("INSERT INTO books (title) VALUES (?)", {title + std::to_string(i)});
                });
                ++committed;
            } catch (...) {
                refused = std::current_exception();
            }
        }
        ASSERT_TRUE(refused) << "the disk never filled";
        EXPECT_TRUE(isDiskFull(refused));
        EXPECT_EQ(callerFailureText(refused, "Test"), kDatabaseDiskFullText);

        // Room again: the same store, in the same process, saves.
        ASSERT_TRUE(disk.grow(160 * kMiB));
        store.executeTransaction(
            [&](sqlite::Connection& db) { db.execute("INSERT INTO books (title) VALUES (?)", {std::string("after")}); });
        ++committed;
        EXPECT_EQ(countBooks(store), committed);
        store.close();
    }
    SqliteDatabase reopened(testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
    reopened.init();
    EXPECT_EQ(countBooks(reopened), committed);
    std::string integrity;
    reopened.executeTransaction([&](sqlite::Connection& db) {
        integrity = db.queryValue("PRAGMA integrity_check")->toJson().get<std::string>();
    });
    EXPECT_EQ(integrity, "ok");
    reopened.close();
}

TEST(DiskFullTest, ABackupChecksTheRoomOfEveryDiskItWritesToBeforeItStartsAndKeepsThePreviousArchive) {
    BackupWorld world;
    SmallDisk destination(world.backups, 64 * kMiB);
    if (!destination.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine);
    const BackupRecord good = engine->backupNow("manual");
    ASSERT_EQ(good.status, BackupStatus::Completed);

    destination.fill();
    try {
        engine->backupNow("manual");
        FAIL() << "a backup onto a full disk ran";
    } catch (const StateError& refused) {
        EXPECT_STREQ(refused.what(), BackupMessages::kNoFreeSpace);
    }
    ASSERT_TRUE(good.path);
    EXPECT_NO_THROW(backup_archive::verifyArchive(*good.path, std::nullopt));
    for (const auto& file : filesIn(world.backups)) {
        EXPECT_FALSE(backup_files::isPartialName(file.filename().string())) << file;
    }
}

TEST(DiskFullTest, AFullTemporaryBackupFolderIsFoundBeforeAnythingIsWritten) {
    BackupWorld world;
    SmallDisk work(world.host->privateRoot, 2 * kMiB);
    if (!work.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    work.fill();
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine);
    try {
        engine->backupNow("manual");
        FAIL() << "a backup with no room for its snapshot ran";
    } catch (const StateError& refused) {
        EXPECT_STREQ(refused.what(), BackupMessages::kNoFreeSpace);
    }
    EXPECT_TRUE(filesIn(world.backups).empty());
    for (const auto& file : filesIn(world.host->privateRoot)) EXPECT_EQ(file.filename(), "filler.bin");
}

TEST(DiskFullTest, ABackupThatCannotRecordItselfSaysTheLibraryDataDiskIsFull) {
    BackupWorld world;
    auto engine = world.service();
    engine->initialize();
    world.configured(*engine);
    // The data folder's disk fills up; the open store keeps working from its open files.
    SmallDisk data(world.localData, 1 * kMiB);
    if (!data.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
    data.fill();
    try {
        engine->backupNow("manual");
        FAIL() << "a backup that could not be recorded ran";
    } catch (const StateError& refused) {
        EXPECT_STREQ(refused.what(), BackupMessages::kHistoryDiskFull);
    }
    EXPECT_TRUE(filesIn(world.backups).empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
