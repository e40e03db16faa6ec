#include "core/database/sqlite/sqlite_value_order.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace shelvora::sqlite {
namespace SHELVORA_UNIT_ID {
namespace {

// Values of every kind, put in order by ORDER BY in the engine and by compareForOrder: the two
// orders are the same under both collations, ties included.
TEST(SqliteValueOrderTest, ValuesComeInTheOrderOfOrderBy) {
    auto db = Connection::openInMemory();
    db.execute("CREATE TABLE v (n INTEGER PRIMARY KEY, x)");
    const std::vector<Value> values = {
        nullptr, 3, -7, 2.5, 3.0, -7.25, 9007199254740993LL, 9007199254740992.0, 9223372036854775807LL,
        1e300, -1e300, 0, "", "a", "A", "ab", "aB", "b", "B", "Shelf 10", "shelf 9", "SHELF 10", "zeta", "Zeta ",
        "ä", "Ä", "3", "a\xE2\x82\xAC", Blob{"\x01\x02"}, Blob{""}, Blob{"\x01"}, nullptr, "b", 3};
    for (std::size_t i = 0; i < values.size(); ++i) {
        db.execute("INSERT INTO v (n, x) VALUES (?, ?)", {static_cast<long long>(i), values[i]});
    }
    for (const auto collation : {Collation::Binary, Collation::NoCase}) {
        SCOPED_TRACE(collation == Collation::NoCase ? "nocase" : "binary");
        const std::string sql = std::string("SELECT n FROM v ORDER BY x") +
                                (collation == Collation::NoCase ? " COLLATE NOCASE" : "") + ", n";
        std::vector<long long> engine;
        for (const auto& row : db.query(sql)) engine.push_back(row.at("n").get<long long>());
        std::vector<long long> ours(values.size());
        for (std::size_t i = 0; i < ours.size(); ++i) ours[i] = static_cast<long long>(i);
        std::sort(ours.begin(), ours.end(), [&](long long a, long long b) {
            const int c = compareForOrder(values[a], values[b], collation);
            return c != 0 ? c < 0 : a < b;
        });
        EXPECT_EQ(ours, engine);
        // Ties in the engine are ties here.
        for (std::size_t i = 0; i < values.size(); ++i) {
            for (std::size_t j = 0; j < values.size(); ++j) {
                const auto tie = db.queryValue(std::string("SELECT (SELECT x FROM v WHERE n = ?) = (SELECT x FROM v WHERE n = ?)") +
                                                   (collation == Collation::NoCase ? " COLLATE NOCASE" : ""),
                                               {static_cast<long long>(i), static_cast<long long>(j)});
                const bool engineTies = tie && !tie->isNull() && tie->toJson() == 1;
                const bool bothNull = values[i].isNull() && values[j].isNull();
                EXPECT_EQ(compareForOrder(values[i], values[j], collation) == 0, engineTies || bothNull) << i << " " << j;
            }
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::sqlite
