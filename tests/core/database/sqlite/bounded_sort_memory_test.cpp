#include "core/database/sqlite/bounded_sort_memory.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/database/sqlite/sort_helper_thread.h"
#include "core/database/sqlite/temporary_storage_on_files.h"
#include "store_test_support.h"
#include "support/test_environment.h"
#include "temp_file_probe.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;
using sqlite::BoundedSortMemory;
using sqlite::SortHelperThread;
using sqlite::TemporaryStorageOnFiles;

long long number(sqlite::Connection& db, const std::string& pragma) {
    return db.queryValue("PRAGMA " + pragma)->toJson().get<long long>();
}

const std::string kMarker = "plaintext-marker-of-a-catalogue-title";

// The cache comes down while changed pages keep their spill point, and both go back; with the
// temporary storage in memory (where a sort never writes runs out) nothing changes.
TEST(BoundedSortMemoryTest, LowersTheCacheButNotItsSpillPointOnlyWithTemporaryFiles) {
    const TemporaryDirectory folder;
    auto db = sqlite::Connection::open(folder.path() / "store.db");
    db.key(kKeyA);
    db.execute("PRAGMA cache_size = -16384");
    const long long spill = number(db, "cache_spill");
    {
        const BoundedSortMemory sorts(db, 1024);
        EXPECT_EQ(number(db, "cache_size"), -16384);
    }
    {
        TemporaryStorageOnFiles storage(db, 1024);
        {
            const BoundedSortMemory sorts(db, 1024);
            EXPECT_EQ(number(db, "cache_size"), -1024);
            EXPECT_EQ(number(db, "cache_spill"), spill);
        }
        EXPECT_EQ(number(db, "cache_size"), -16384);
        EXPECT_EQ(number(db, "cache_spill"), spill);
        // The spill point follows the cache again.
        db.execute("PRAGMA cache_size = -32768");
        EXPECT_GT(number(db, "cache_spill"), spill);
        db.execute("PRAGMA cache_size = -16384");
        // A cache already under the bound stays.
        const BoundedSortMemory sorts(db, 65536);
        EXPECT_EQ(number(db, "cache_size"), -16384);
    }
}

// A sort several times the bound writes sorted runs to encrypted files and merges them: the index
// and the ordered rows come out whole and in order, and the runs hold none of the text. With a
// helper thread, the runs it writes go through the same cipher.
class SortThroughRunsTest : public ::testing::TestWithParam<bool> {};

TEST_P(SortThroughRunsTest, SortsMoreThanTheBoundThroughEncryptedRuns) {
    const bool withHelper = GetParam();
    const TemporaryDirectory folder;
    auto db = sqlite::Connection::open(folder.path() / "store.db");
    db.key(kKeyA);
    db.execute("PRAGMA cache_size = -16384");
    db.execute("CREATE TABLE titles (id INTEGER PRIMARY KEY, body TEXT)");
    // Bodies in an order of their own: id * 7919 mod 30011 visits every value below 30011 once.
    db.execute(
        "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 30010) "
        "INSERT INTO titles SELECT n, ? || printf('%08d', n * 7919 % 30011) || printf('%.200c', 'z') FROM k",
        {kMarker});
    TemporaryStorageOnFiles storage(db, 1024);
    db.execute("BEGIN");
    {
        std::optional<SortHelperThread> helper;
        if (withHelper) helper.emplace(db);
        const BoundedSortMemory sorts(db, withHelper ? 512 : 1024);
        db.execute("CREATE INDEX titles_body ON titles (body)");
        sqlite::Statement ordered(db, "SELECT body FROM titles ORDER BY substr(body, length(?) + 1, 8) DESC");
        ordered.bind({kMarker});
        ASSERT_TRUE(ordered.step());
        // The merge of the runs is under way: they are on disk now.
        const auto scan = scanTemporaryFiles(kMarker);
        EXPECT_GT(scan.bytes, 2u * 1024 * 1024);
        EXPECT_FALSE(scan.holdsText);
        long long rows = 1;
        std::string previous = ordered.columnText(0);
        bool descending = true;
        while (ordered.step()) {
            const std::string body = ordered.columnText(0);
            descending = descending && body < previous;
            previous = body;
            ++rows;
        }
        EXPECT_EQ(rows, 30010);
        EXPECT_TRUE(descending);
    }
    db.execute("COMMIT");
    EXPECT_EQ(db.queryValue("PRAGMA integrity_check")->toJson(), "ok");
    EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM titles INDEXED BY titles_body WHERE body > ''")->toJson(), 30010);
}

INSTANTIATE_TEST_SUITE_P(BoundedSortMemoryTest, SortThroughRunsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithHelperThread" : "AloneOnTheConnection"; });

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
