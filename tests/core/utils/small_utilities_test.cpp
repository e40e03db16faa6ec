#include <gtest/gtest.h>

#include "core/utils/collection_category_filter.h"
#include "core/utils/import_issue_navigation.h"
#include "core/utils/text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(SmallUtilitiesImportIssueNavigation, StepsToIssueRowsWrappingAround) {
  const std::vector<int> rows = {2, 3, 4, 5, 6, 7, 8, 9};
  const std::set<int> issues = {3, 7};
  struct Case {
    int current;
    bool forward;
    std::optional<int> expected;
  };
  const std::vector<Case> cases = {
      {7, true, 3},   // wraps past the end
      {3, false, 7},  // wraps before the start
      {5, true, 7},
      {5, false, 3},
      {3, true, 7},
      {2, false, 7},
      {9, true, 3},
      {10, true, std::nullopt},  // not a listed row
  };
  for (const auto& c : cases) {
    EXPECT_EQ(adjacentImportIssueRowNumber(c.current, c.forward, issues, rows), c.expected)
        << c.current << (c.forward ? " forward" : " backward");
  }
}

TEST(SmallUtilitiesImportIssueNavigation, NeverAnswersTheCurrentRow) {
  const std::vector<int> rows = {2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(adjacentImportIssueRowNumber(5, true, {5}, rows), std::nullopt);
  EXPECT_EQ(adjacentImportIssueRowNumber(5, false, {5}, rows), std::nullopt);
  EXPECT_EQ(adjacentImportIssueRowNumber(5, true, {5}, {5}), std::nullopt);
  EXPECT_EQ(adjacentImportIssueRowNumber(5, true, {5}, {}), std::nullopt);
}

TEST(SmallUtilitiesImportIssueNavigation, FollowsDisplayOrderNotNumericOrder) {
  const std::vector<int> rows = {9, 4, 7, 2};
  EXPECT_EQ(adjacentImportIssueRowNumber(4, true, {2, 9}, rows), 2);
  EXPECT_EQ(adjacentImportIssueRowNumber(4, false, {2, 7}, rows), 2);
}

TEST(SmallUtilitiesCategoryFilter, DecodesAJsonStringForASpecificMaterialType) {
  EXPECT_EQ(decodeCollectionCategoryFilter(R"(" Fiction ")", "book"), "Fiction");
  EXPECT_EQ(decodeCollectionCategoryFilter(R"("Sci\u00e9nce")", " book "), "Sci\u00e9nce");
  EXPECT_EQ(decodeCollectionCategoryFilter(R"("")", "book"), "");
}

TEST(SmallUtilitiesCategoryFilter, NoFilterNeedsNoMaterialType) {
  EXPECT_EQ(decodeCollectionCategoryFilter("", "all"), std::nullopt);
  EXPECT_EQ(decodeCollectionCategoryFilter(std::nullopt, std::nullopt), std::nullopt);
}

TEST(SmallUtilitiesCategoryFilter, RequiresASpecificMaterialType) {
  for (const std::optional<std::string_view> materialType :
       {std::optional<std::string_view>("all"), std::optional<std::string_view>(" all "),
        std::optional<std::string_view>(" "), std::optional<std::string_view>()}) {
    try {
      decodeCollectionCategoryFilter(R"(" Fiction ")", materialType);
      ADD_FAILURE() << "accepted material type " << materialType.value_or("<none>");
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "A specific material type is required for category filtering.");
    }
  }
  // The material type is checked before the filter is parsed.
  EXPECT_THROW(decodeCollectionCategoryFilter("not json", "all"), std::invalid_argument);
}

TEST(SmallUtilitiesCategoryFilter, RejectsFiltersThatAreNotJsonStrings) {
  for (const char* filter : {"42", "null", R"(["Fiction"])", R"({"name": "Fiction"})"}) {
    try {
      decodeCollectionCategoryFilter(filter, "book");
      ADD_FAILURE() << "accepted " << filter;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Category must be a JSON string.") << filter;
    }
  }
  EXPECT_THROW(decodeCollectionCategoryFilter("Fiction", "book"), FormatError);
  EXPECT_THROW(decodeCollectionCategoryFilter(R"("Fiction)", "book"), FormatError);
}

TEST(SmallUtilitiesText, DistinctTrimmedKeepsTheFirstOfEachAndDropsBlanks) {
    using Texts = std::vector<std::string>;
    EXPECT_EQ(distinctTrimmed({" a ", "b", "a", "", "  ", "b ", "c"}), (Texts{"a", "b", "c"}));
    EXPECT_TRUE(distinctTrimmed({}).empty());
}

TEST(SmallUtilitiesText, TrimsAsciiSpaceAtBothEndsOnly) {
    EXPECT_EQ(trimView(" \t\v\f a b \r\n"), "a b");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trimView(""), "");
}

// Other scripts' spaces and the byte order mark are trimmed; a broken UTF-8 sequence stops the
// trim rather than being cut in half.
TEST(SmallUtilitiesText, TrimsUnicodeSpace) {
    const struct {
        std::string_view text;
        std::string_view trimmed;
    } cases[] = {
        {"\xEF\xBB\xBF PLN\xC2\xA0", "PLN"},                   // byte order mark, no-break space
        {"\xE3\x80\x80\xE0\xA6\x9F\xE0\xA6\xBE\xE3\x80\x80", "\xE0\xA6\x9F\xE0\xA6\xBE"},  // ideographic space around Bengali
        {" \xC2 x ", "\xC2 x"},                                  // lone lead byte kept
        {"\xE2\x80\x8B", "\xE2\x80\x8B"},                         // zero-width space is not white space
        {" \t ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trimUnicodeSpace(c.text), c.trimmed) << c.text;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
