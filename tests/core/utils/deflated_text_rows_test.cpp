#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/utils/deflated_text_rows.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Table = std::vector<std::vector<std::string>>;

DeflatedTextRows deflatedOf(std::size_t width, const Table& table) {
    DeflatedTextRows rows(width);
    for (const auto& row : table) {
        for (const auto& cell : row) rows.appendCell(cell);
        rows.endRow();
    }
    return rows;
}

// The row as read; cells past the width are not kept and missing ones read empty.
std::vector<std::string> readBack(const DeflatedTextRows& rows, std::size_t row) {
    std::vector<std::string> cells;
    rows.readRow(row, [&](std::size_t column, std::string_view text) {
        EXPECT_EQ(column, cells.size());
        cells.emplace_back(text);
    });
    return cells;
}

std::vector<std::string> expectedRow(std::size_t width, std::vector<std::string> row) {
    row.resize(width);
    return row;
}

// Rows over many blocks: repeated and distinct texts, empty cells and rows, cells longer than a
// block, bytes of every value, short rows and rows longer than the width.
Table awkwardTable(std::size_t rows) {
    Table table;
    std::mt19937 random(7);
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        std::vector<std::string> row = {"Title " + n, "", "Main Library", "ACC-" + n};
        if (i % 97 == 5) row = {};
        if (i % 89 == 3) row.resize(2);
        if (i % 83 == 1) row.push_back("beyond the width");
        if (row.empty()) {
            table.push_back(std::move(row));
            continue;
        }
        if (i % 500 == 7) row[0] = std::string(150'000 + i, static_cast<char>('a' + i % 26));
        if (i % 61 == 2) {
            std::string bytes;
            for (int b = 0; b < 300; ++b) bytes += static_cast<char>(random() % 256);
            row[0] = bytes;
        }
        if (i % 71 == 4) row[0] = "\xe0\xa6\xac\xe0\xa6\xbe\xe0\xa6\x82\xe0\xa6\xb2\xe0\xa6\xbe \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a";
        table.push_back(std::move(row));
    }
    return table;
}

TEST(DeflatedTextRowsTest, RowsReadAsTheyWereAppendedInAnyOrder) {
    const Table table = awkwardTable(6'000);
    const DeflatedTextRows rows = deflatedOf(4, table);
    ASSERT_EQ(rows.size(), table.size());
    std::vector<std::size_t> order(table.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (std::size_t i = 0; i < table.size(); ++i) ASSERT_EQ(readBack(rows, i), expectedRow(4, table[i])) << i;
    std::reverse(order.begin(), order.end());
    for (const std::size_t i : order) ASSERT_EQ(readBack(rows, i), expectedRow(4, table[i])) << i;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    order.resize(1'000);
    for (const std::size_t i : order) {
        for (std::size_t c = 0; c < 4; ++c) ASSERT_EQ(rows.cell(i, c), expectedRow(4, table[i])[c]) << i << "," << c;
    }
    EXPECT_THROW(readBack(rows, table.size()), std::out_of_range);
    EXPECT_THROW(rows.cell(0, 4), std::out_of_range);

    // Narrow and empty widths, and rows read while more are appended (the open block).
    for (const std::size_t width : {0u, 1u}) {
        DeflatedTextRows growing(width);
        for (std::size_t i = 0; i < 3'000; ++i) {
            growing.appendCell(table[i].empty() ? "" : table[i][0]);
            growing.endRow();
            ASSERT_EQ(readBack(growing, i), expectedRow(width, table[i].empty() ? std::vector<std::string>{""} : table[i]));
            ASSERT_EQ(readBack(growing, i / 2), expectedRow(width, table[i / 2].empty() ? std::vector<std::string>{""} : table[i / 2]));
        }
    }
}

TEST(DeflatedTextRowsTest, AThreadsKeptBlockNeverStandsForAnotherObjectsRows) {
    // Same shapes, different texts: a block kept for one must not answer for the other.
    Table first;
    Table second;
    for (int i = 0; i < 4'000; ++i) {
        first.push_back({"first " + std::to_string(i), "x"});
        second.push_back({"other " + std::to_string(i), "y"});
    }
    DeflatedTextRows a = deflatedOf(2, first);
    DeflatedTextRows b = deflatedOf(2, second);
    for (std::size_t i = 0; i < first.size(); i += 7) {
        ASSERT_EQ(readBack(a, i), first[i]);
        ASSERT_EQ(readBack(b, i), second[i]);
    }
    // A copy keeps the rows; assigned over, an object reads its new rows, not the block kept before.
    const DeflatedTextRows copy = a;
    EXPECT_EQ(readBack(copy, 10), first[10]);
    EXPECT_EQ(readBack(a, 10), first[10]);
    a = b;
    EXPECT_EQ(readBack(a, 10), second[10]);
    EXPECT_EQ(readBack(a, first.size() - 1), second.back());
    DeflatedTextRows moved = std::move(b);
    EXPECT_EQ(readBack(moved, 10), second[10]);
    b = deflatedOf(2, first);
    EXPECT_EQ(readBack(b, 10), first[10]);
    EXPECT_EQ(readBack(moved, 10), second[10]);
}

TEST(DeflatedTextRowsTest, ThreadsReadTheSameRowsAtOnce) {
    const Table table = awkwardTable(3'000);
    const DeflatedTextRows rows = deflatedOf(4, table);
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            for (std::size_t k = 0; k < table.size(); ++k) {
                const std::size_t i = t % 2 ? table.size() - 1 - k : (k * 7 + static_cast<std::size_t>(t)) % table.size();
                if (readBack(rows, i) != expectedRow(4, table[i])) ++mismatches[static_cast<std::size_t>(t)];
            }
        });
    }
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
