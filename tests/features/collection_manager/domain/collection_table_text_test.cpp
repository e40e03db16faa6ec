#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/collection_manager/domain/collection_table_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Runs = std::vector<CollectionTextRun>;

}  // namespace

// Where a cell cuts a long text, and whether its "..." carries the search match.
TEST(CollectionTableText, LongTextsAreCutAndMarkedExpandable) {
    struct Case {
        std::string text;
        std::string search;
        std::string shown;
        bool expandable;
        bool queryInFullText;
    };
    const std::string fortyEight(48, 'a');
    const std::string fortyNine(49, 'a');
    const std::string longText = std::string(109, 'b') + "   " + std::string(90, 'c') + " needle";
    const std::vector<Case> cases{
        {"  " + fortyEight + "  ", "", fortyEight, false, false},
        {fortyNine, "", fortyNine, true, false},
        // 110 characters, the blanks at the cut removed.
        {longText, "", std::string(109, 'b'), true, false},
        // Four short lines: one line of blanks where the breaks were.
        {"one\ntwo\r\nthree\nfour", "", "one two three four", true, false},
        // Three lines stay as they are.
        {"one\ntwo\nthree", "", "one\ntwo\nthree", false, false},
        // A match only past the cut is carried by the "...".
        {longText, "NEEDLE", std::string(109, 'b'), true, true},
        {"", "x", "", false, false},
    };
    for (const auto& c : cases) {
        const auto parts = collectionTableTextParts(c.text, c.search);
        EXPECT_EQ(parts.displayText, c.shown) << c.text;
        EXPECT_EQ(parts.expandable, c.expandable) << c.text;
        EXPECT_EQ(parts.queryInFullText, c.queryInFullText) << c.text;
    }
    // Characters, not bytes: 40 Bengali letters (three bytes each) are a short text.
    std::string bengali;
    for (int i = 0; i < 40; ++i) bengali += "\u0995";
    EXPECT_FALSE(collectionTableTextParts(bengali, "").expandable);
    std::string longBengali;
    for (int i = 0; i < 120; ++i) longBengali += "\u0995";
    const auto cut = collectionTableTextParts(longBengali, "");
    EXPECT_TRUE(cut.expandable);
    EXPECT_EQ(cut.displayText.size(), 110u * 3u);
}

TEST(CollectionTableText, MatchesAreHighlightedInTheTextsOwnCase) {
    EXPECT_EQ(collectionHighlightRuns("Abab", "ab"), (Runs{{"Ab", true}, {"ab", true}}));
    EXPECT_EQ(collectionHighlightRuns("The Dune saga", " dune "), (Runs{{"The ", false}, {"Dune", true}, {" saga", false}}));
    EXPECT_EQ(collectionHighlightRuns("aaa", "aa"), (Runs{{"aa", true}, {"a", false}}));
    EXPECT_EQ(collectionHighlightRuns("Emma", "  "), (Runs{{"Emma", false}}));
    EXPECT_EQ(collectionHighlightRuns("Emma", "dune"), (Runs{{"Emma", false}}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
