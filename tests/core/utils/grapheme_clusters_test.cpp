#include <gtest/gtest.h>

#include "core/utils/grapheme_clusters.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(GraphemeClusters, CountsUserPerceivedCharacters) {
    struct Row {
        const char* text;
        std::size_t count;
    };
    const Row rows[] = {
        {"", 0},
        {"Anya Roy", 8},
        {"e\xCC\x81", 1},          // e and a combining acute
        {"\r\n", 1},
        {"ক্ষমা", 2},               // a conjunct and a letter with its vowel sign
        {"শ্রাবন্তী", 3},
        {"عمّان", 4},               // the shadda stays with its letter
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},  // a thumb with its skin tone
        {"a\xFF" "b", 3},          // an ill-formed byte is a character of its own
        {"्क", 2},                  // a linker with nothing before it joins nothing
    };
    for (const auto& row : rows) EXPECT_EQ(graphemeCount(row.text), row.count) << row.text;
}

TEST(GraphemeClusters, PrefixesEndOnBoundaries) {
    EXPECT_EQ(graphemePrefix("ক্ষমা রায়", 1), "ক্ষ");
    EXPECT_EQ(graphemePrefix("abc", 2), "ab");
    EXPECT_EQ(graphemePrefix("abc", 9), "abc");
    EXPECT_EQ(graphemeBoundaries("ab"), (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
