#include "core/database/sqlite/encrypted_temp_files.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/encrypted_temp_file.h"
#include "core/database/sqlite/engine_settings.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "opened_vfs_file.h"
#include "store_test_support.h"
#include "support/test_environment.h"
#include "temp_file_probe.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

constexpr int kScratchFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE;

sqlite3_vfs* programFileSystem() {
    sqlite::prepareEngine();
    return sqlite3_vfs_find(nullptr);
}

TEST(EncryptedTempFilesTest, IsTheDefaultFileSystemAndOffersNoMappingOfTemporaryFiles) {
    sqlite3_vfs* vfs = programFileSystem();
    ASSERT_NE(vfs, nullptr);
    EXPECT_STREQ(vfs->zName, sqlite::kEncryptedTempFilesName);
    for (const int kind : {SQLITE_OPEN_TEMP_DB, SQLITE_OPEN_TEMP_JOURNAL, SQLITE_OPEN_SUBJOURNAL, SQLITE_OPEN_TRANSIENT_DB}) {
        OpenedFile file(vfs, nullptr, kind | kScratchFlags);
        ASSERT_EQ(file.rc(), SQLITE_OK) << kind;
        EXPECT_EQ(file.file()->pMethods->iVersion, 1) << kind;
        EXPECT_EQ(file.file()->pMethods->xFetch, nullptr) << kind;
    }
}

// A database file's bytes pass through as they are: nothing comes between the engine (and the
// store's cipher) and what the file holds.
TEST(EncryptedTempFilesTest, PassesDatabasesThroughAsTheyAre) {
    sqlite3_vfs* vfs = programFileSystem();
    sqlite3_vfs* base = sqlite3_vfs_find("unix");
    ASSERT_NE(base, nullptr);
    const TemporaryDirectory folder;
    const std::string path = (folder.path() / "plain.db").string();
    OpenedFile through(vfs, path.c_str(), SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_EQ(through.rc(), SQLITE_OK);
    OpenedFile direct(base, path.c_str(), SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE);
    ASSERT_EQ(direct.rc(), SQLITE_OK);
    ASSERT_EQ(through.write("written as it is", 0), SQLITE_OK);
    std::string back;
    ASSERT_EQ(direct.read(back, 16, 0), SQLITE_OK);
    EXPECT_EQ(back, "written as it is");
}

constexpr int kInMemory = static_cast<int>(sqlite::EncryptedTempFile::kInMemoryBytes);

// Writes and cuts of any length at any place, holes and reads past the end, on both sides of the
// part kept in memory, against a plain copy of what the file should hold: the engine sees exactly
// its bytes, with zeros past the end and a short read reported as such.
TEST(EncryptedTempFilesTest, ReadsBackWhatWasWrittenAcrossPartialBlocksHolesAndCuts) {
    OpenedFile file(programFileSystem(), nullptr, SQLITE_OPEN_TEMP_JOURNAL | kScratchFlags);
    ASSERT_EQ(file.rc(), SQLITE_OK);
    std::mt19937 random(20261229);
    std::string model;
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Around the end of the part in memory, and now and then from the start.
    auto place = [&](int span) { return between(0, 19) == 0 ? between(0, span) : kInMemory - 20000 + between(0, span); };
    for (int step = 0; step < 1500; ++step) {
        const int action = between(0, 9);
        if (action < 7) {
            const int offset = place(40000);
            std::string bytes(static_cast<std::size_t>(between(1, 9000)), '\0');
            for (auto& byte : bytes) byte = static_cast<char>(between(1, 255));
            ASSERT_EQ(file.write(bytes, offset), SQLITE_OK) << step;
            if (model.size() < offset + bytes.size()) model.resize(offset + bytes.size(), '\0');
            std::copy(bytes.begin(), bytes.end(), model.begin() + offset);
        } else {
            const int size = between(0, 29) == 0 ? 0 : place(45000);
            ASSERT_EQ(file.file()->pMethods->xTruncate(file.file(), size), SQLITE_OK) << step;
            model.resize(static_cast<std::size_t>(size), '\0');
        }
        ASSERT_EQ(file.size(), static_cast<sqlite3_int64>(model.size())) << step;
        const int offset = place(46000);
        const int amount = between(1, 9000);
        std::string back;
        const int rc = file.read(back, amount, offset);
        std::string expected(static_cast<std::size_t>(amount), '\0');
        if (static_cast<std::size_t>(offset) < model.size()) {
            const auto held = std::min<std::size_t>(amount, model.size() - offset);
            std::copy_n(model.begin() + offset, held, expected.begin());
        }
        const bool past = static_cast<std::size_t>(offset) + amount > model.size();
        ASSERT_EQ(rc, past ? SQLITE_IOERR_SHORT_READ : SQLITE_OK) << step;
        ASSERT_EQ(back, expected) << step;
    }
    std::string whole;
    EXPECT_EQ(file.read(whole, static_cast<int>(model.size()), 0), SQLITE_OK);
    EXPECT_EQ(whole, model);
}

// A file that stays within its memory never reaches the disk; past it, what the engine writes
// reaches the disk only encrypted, under a key of the file's own: the same text written to two
// files at the same place differs on disk.
TEST(EncryptedTempFilesTest, KeepsTheTextOffTheDiskUnderAKeyPerFile) {
    const std::string text = "a borrower's name and address, never on disk in the clear";
    std::string page;
    while (page.size() < 3 * 4096 + 100) page += text;
    OpenedFile first(programFileSystem(), nullptr, SQLITE_OPEN_SUBJOURNAL | kScratchFlags);
    OpenedFile second(programFileSystem(), nullptr, SQLITE_OPEN_TEMP_DB | kScratchFlags);
    ASSERT_EQ(first.rc(), SQLITE_OK);
    ASSERT_EQ(second.rc(), SQLITE_OK);
    ASSERT_EQ(first.write(page, 0), SQLITE_OK);
    ASSERT_EQ(second.write(page, 0), SQLITE_OK);
    EXPECT_TRUE(openTemporaryFileBytes().empty());
    ASSERT_EQ(first.write(page, kInMemory), SQLITE_OK);
    ASSERT_EQ(second.write(page, kInMemory), SQLITE_OK);
    // Kept back until the work moves to another block: the last one is written in part.
    ASSERT_EQ(first.file()->pMethods->xSync(first.file(), SQLITE_SYNC_NORMAL), SQLITE_OK);
    ASSERT_EQ(second.file()->pMethods->xSync(second.file(), SQLITE_SYNC_NORMAL), SQLITE_OK);
    const auto files = openTemporaryFileBytes();
    ASSERT_EQ(files.size(), 2u);
    for (const auto& bytes : files) {
        // Whole blocks only, past the part in memory.
        EXPECT_EQ(bytes.size(), kInMemory + 4u * 4096);
        EXPECT_EQ(bytes.find(text.substr(0, 16)), std::string::npos);
    }
    EXPECT_NE(files[0].substr(kInMemory, 4096), files[1].substr(kInMemory, 4096));
}

// The store's own file is still the cipher's: it opens and reads with its key, and its bytes on
// disk hold none of its text.
TEST(EncryptedTempFilesTest, LeavesTheStoreToItsCipher) {
    const TemporaryDirectory folder;
    const auto path = folder.path() / "store.db";
    {
        auto db = sqlite::Connection::open(path);
        db.key(kKeyA);
        db.execute("CREATE TABLE notes (body TEXT)");
        db.execute("INSERT INTO notes VALUES ('a note kept under the key')");
    }
    auto db = sqlite::Connection::open(path, sqlite::Connection::OpenMode::ReadWrite);
    db.key(kKeyA);
    EXPECT_EQ(db.queryValue("SELECT body FROM notes")->toJson(), "a note kept under the key");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("a note kept"), std::string::npos);
    EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos);
    auto unkeyed = sqlite::Connection::open(path, sqlite::Connection::OpenMode::ReadOnly);
    EXPECT_FALSE(unkeyed.isReadable());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
