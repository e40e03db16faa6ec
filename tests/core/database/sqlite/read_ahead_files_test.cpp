#include "core/database/sqlite/read_ahead_files.h"

#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/read_ahead_windows.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "store_test_support.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using sqlite::Connection;
using sqlite::ReadAheadWindows;

constexpr std::int64_t kPage = 4096;

struct WindowsCase {
    const char* name;
    std::vector<std::int64_t> reads;     // pages, in the order read
    std::vector<std::int64_t> askedAt;   // the pages whose read asks for a span
};

// Spans of 8 pages, from a read at most 16 pages after an earlier one.
TEST(ReadAheadWindows, OnlyAReadThatFollowsAnEarlierOneAsksForTheSpanAfterIt) {
    const std::vector<WindowsCase> cases = {
        {"lookups far apart", {100, 500, 20, 900, 300}, {}},
        {"a run a few pages apart, once per span", {100, 103, 106, 110, 112, 115, 121}, {103, 112, 121}},
        {"a read before an earlier one", {100, 95, 90}, {}},
        {"a read beyond the reach of any earlier one", {100, 117, 134}, {}},
        {"two runs read in turn keep their spans", {100, 5000, 103, 5004, 105, 5006, 108, 5010}, {103, 5004}},
    };
    for (const auto& c : cases) {
        ReadAheadWindows windows(8 * kPage, 16 * kPage);
        std::vector<std::int64_t> asked;
        for (const auto page : c.reads) {
            if (const auto span = windows.onRead(page * kPage)) {
                EXPECT_EQ(span->offset, page * kPage) << c.name;
                EXPECT_EQ(span->length, 8 * kPage) << c.name;
                asked.push_back(page);
            }
        }
        EXPECT_EQ(asked, c.askedAt) << c.name;
    }
}

std::int64_t number(Connection& db, const std::string& sql) {
    return db.queryValue(sql)->toJson().get<std::int64_t>();
}

// An encrypted store in the log's mode whose table `a` has its pages a few apart, between those
// of `b` (written in turn), checkpointed, then one more row of `a` left in the log.
void writeInterleavedStore(const std::filesystem::path& file) {
    auto db = Connection::open(file);
    db.key(kKeyA);
    db.execute("PRAGMA journal_mode = WAL");
    db.execute("CREATE TABLE a (payload BLOB); CREATE TABLE b (payload BLOB)");
    db.execute("BEGIN");
    for (int row = 0; row < 3000; ++row) {
        db.execute("INSERT INTO a (payload) VALUES (randomblob(900))");
        db.execute("INSERT INTO b (payload) VALUES (randomblob(900))");
    }
    db.execute("COMMIT");
    db.query("PRAGMA wal_checkpoint(TRUNCATE)");
    db.execute("PRAGMA wal_autocheckpoint = 0");
    db.execute("INSERT INTO a (payload) VALUES (randomblob(900))");
}

TEST(ReadAheadFiles, AReaderThroughThemAsksForSpansAlongATableAndReadsWhatTheDefaultReads) {
    const char* name = sqlite::readAheadFileSystem();
    ASSERT_NE(name, nullptr);
    EXPECT_NE(sqlite3_vfs_find(name), nullptr);
    EXPECT_NE(sqlite3_vfs_find(nullptr), sqlite3_vfs_find(name)) << "never the default";

    TemporaryDirectory folder;
    const auto file = folder.path() / "interleaved.sqlite";
    writeInterleavedStore(file);
    const std::string walk = "SELECT COUNT(*) || ':' || SUM(length(payload)) || ':' || SUM(unicode(hex(payload))) FROM a";
    auto plain = Connection::open(file, Connection::OpenMode::ReadWrite);
    plain.key(kKeyA);
    const auto expected = plain.queryValue(walk)->toJson().get<std::string>();

    auto reader = Connection::open(file, Connection::OpenMode::ReadWrite, name);
    reader.key(kKeyA);
    reader.execute("PRAGMA cache_size = 8");
    const auto before = sqlite::readAheadBytesAsked();
    EXPECT_EQ(reader.queryValue(walk)->toJson().get<std::string>(), expected);
    EXPECT_EQ(number(reader, "SELECT COUNT(*) FROM a"), 3001) << "the row in the log is read through the layer";
    // The table's 750 leaves lie two pages apart: about one span per 16 of them.
    const auto asked = sqlite::readAheadBytesAsked() - before;
    EXPECT_GE(asked, 20 * 128 * 1024);
    EXPECT_LE(asked, 200 * 128 * 1024);
    // A sort larger than the cache goes to the engine's temporary files as usual.
    EXPECT_EQ(number(reader, "SELECT COUNT(*) FROM (SELECT payload FROM a ORDER BY hex(payload))"), 3001);

    const auto plainBefore = sqlite::readAheadBytesAsked();
    plain.queryValue(walk);
    EXPECT_EQ(sqlite::readAheadBytesAsked(), plainBefore) << "the default asks for nothing";
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
