#include <gtest/gtest.h>

#include "core/database/sqlite/rowid_ranges.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using sqlite::RowidRange;

// Every rowid falls in exactly one range, no range holds more than asked, and the ranges come in
// rowid order whatever order the rowids came in.
TEST(RowidRangesTest, CutsRowidsIntoOrderedRangesOfAtMostTheRowsAsked) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> rowids;
        std::size_t rows;
        std::vector<RowidRange> ranges;
    };
    for (const auto& c : std::vector<Case>{
             {"none", {}, 3, {}},
             {"one", {7}, 3, {{7, 7}}},
             {"exactly one batch", {3, 1, 2}, 3, {{1, 3}}},
             {"unordered with gaps", {40, 2, 9, 31, 5}, 2, {{2, 5}, {9, 31}, {40, 40}}},
             {"a repeated rowid counts once", {4, 4, 1, 9}, 2, {{1, 4}, {9, 9}}},
             {"zero rows is one each", {6, 5}, 0, {{5, 5}, {6, 6}}},
         }) {
        EXPECT_EQ(sqlite::rowidRanges(c.rowids, c.rows), c.ranges) << c.name;
    }

    auto db = sqlite::Connection::openInMemory();
    db.execute("CREATE TABLE t (x TEXT)");
    for (int i = 0; i < 5; ++i) db.execute("INSERT INTO t (x) VALUES (?)", {i % 2 ? "odd" : "even"});
    EXPECT_EQ(sqlite::rowidRanges(db, "SELECT rowid FROM t WHERE x = 'even' ORDER BY rowid DESC", 2),
              (std::vector<RowidRange>{{1, 3}, {5, 5}}));
    EXPECT_EQ(sqlite::rowidBetween("d.rowid", {4, 9}), "d.rowid BETWEEN 4 AND 9");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
