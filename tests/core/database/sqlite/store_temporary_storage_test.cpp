#include <sqlcipher/sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/database/sqlite/encrypted_temp_files.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/temporary_storage_on_files.h"
#include "store_test_support.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"
#include "temp_file_probe.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

const std::string kMarker = "plaintext-marker-of-a-member-record";

long long tempStore(sqlite::Connection& db) { return db.queryValue("PRAGMA temp_store")->toJson().get<long long>(); }

// A sort far larger than the store's page cache spills to files as it runs: every temporary file
// the process holds open then is one of the encrypting layer's, free of the sorted text.
TEST(StoreTemporaryStorage, ASortBeyondTheCacheLeavesNoReadableTextInItsFiles) {
    IsolatedDataFolder data;
    const auto file = data.root() / "store.sqlite";
    seedMigratedStore(file, kKeyA);
    SqliteDatabase store(storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA)));
    store.init();
    store.withConnection([&](sqlite::Connection& db) {
        EXPECT_EQ(tempStore(db), 1);
        db.execute("CREATE TABLE scratch_notes (n INTEGER PRIMARY KEY, body TEXT)");
        db.execute(
            "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 40000) "
            "INSERT INTO scratch_notes SELECT n, ? || n || printf('%.200c', 'x') FROM k",
            {kMarker});
        db.execute("PRAGMA cache_size = -512");
        auto sorted = db.prepare("SELECT body FROM scratch_notes ORDER BY body DESC");
        ASSERT_TRUE(sorted.step());
        const auto scan = scanTemporaryFiles(kMarker);
        EXPECT_GT(scan.files, 0u);
        EXPECT_GT(scan.bytes, 1u * 1024 * 1024);
        EXPECT_FALSE(scan.holdsText);
    });
}

// Without the encrypting layer the engine's own temporary files would hold the text in clear: the
// scratch data stays in memory.
TEST(StoreTemporaryStorage, WithoutTheEncryptingLayerScratchDataStaysInMemory) {
    const TemporaryDirectory folder;
    sqlite3_vfs* encrypting = sqlite3_vfs_find(sqlite::kEncryptedTempFilesName);
    ASSERT_NE(encrypting, nullptr);
    ASSERT_EQ(sqlite3_vfs_register(sqlite3_vfs_find("unix"), 1), SQLITE_OK);
    {
        auto db = openDirect(folder.path() / "plain.db", kKeyA);
        EXPECT_FALSE(sqlite::temporaryFilesEncrypted(db));
        EXPECT_EQ(sqlite::settleTemporaryStorage(db), 2);
        EXPECT_EQ(tempStore(db), 2);
    }
    ASSERT_EQ(sqlite3_vfs_register(encrypting, 1), SQLITE_OK);
    auto db = openDirect(folder.path() / "encrypted.db", kKeyA);
    EXPECT_EQ(sqlite::settleTemporaryStorage(db), 1);
    EXPECT_EQ(tempStore(db), 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
