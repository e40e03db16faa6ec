#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/derived_row_support.h"
#include "core/utils/text.h"

namespace shelvora::collection {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(CopySummaryValues, StatusTokenCollapsesBlanksAndReplacesBars) {
    const std::vector<std::pair<Json, std::string>> cases{
        {"Available", "available"},
        {"  Under   Repair ", "under repair"},
        {"under\trepair", "under repair"},
        {"Lost|Found", "lost found"},
        {"a | b", "a   b"},
        {nullptr, ""},
        {"   ", ""},
    };
    for (const auto& [value, token] : cases) EXPECT_EQ(copyStatusToken(value), token) << value.dump();
}

TEST(CopySummaryValues, StatusSummaryRule) {
    struct Case {
        std::vector<std::string> values;
        std::int64_t available;
        std::int64_t total;
        std::string summary;
    };
    const std::vector<Case> cases{
        {{"Lost"}, 0, 0, "no_copies"},
        {{"Lost", " lost"}, 0, 3, "lost"},
        {{"Under  Repair"}, 0, 1, "under repair"},
        {{"Available"}, 0, 2, "unavailable"},
        {{"Available"}, 1, 2, "available"},
        {{"Available", "Damaged"}, 1, 2, "available"},
        {{"Lost", "Damaged"}, 0, 2, "unavailable"},
        {{"", "  "}, 1, 1, "available"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusSummaryFromValues(c.values, c.available, c.total), c.summary) << c.summary;
    }
}

TEST(CopySummaryValues, StatusSummaryTextListsEachTokenOnceBetweenBars) {
    EXPECT_EQ(statusSummaryTextFromValues({"Lost", "lost ", "Under  Repair", "Available"}),
              "|lost|under repair|available|");
    EXPECT_EQ(statusSummaryTextFromValues({"", " "}), std::nullopt);
    EXPECT_EQ(statusSummaryTextFromValues({}), std::nullopt);
}

TEST(CopySummaryValues, IsbnNormalisationAndSplit) {
    EXPECT_EQ(normalizeIsbn("978-0-306-40615-7"), "9780306406157");
    EXPECT_EQ(normalizeIsbn("0-8044-2957-x"), "080442957X");
    EXPECT_EQ(normalizeIsbn(Json(9780306406157LL)), "9780306406157");
    EXPECT_EQ(normalizeIsbn("12345678901"), std::nullopt);
    EXPECT_EQ(normalizeIsbn(nullptr), std::nullopt);

    auto split = splitIsbn("978-0-306-40615-7");
    EXPECT_EQ(split.isbn10, std::nullopt);
    EXPECT_EQ(split.isbn13, "9780306406157");
    split = splitIsbn(Json{{"clean", "0306406152"}});
    EXPECT_EQ(split.isbn10, "0306406152");
    EXPECT_EQ(split.isbn13, std::nullopt);
    // The first non-null of clean, input and value decides.
    split = splitIsbn(Json{{"clean", nullptr}, {"input", "bad"}, {"value", "0306406152"}});
    EXPECT_FALSE(split.isbn10 || split.isbn13);
    // Either length is accepted whichever key holds it.
    split = splitIsbn(Json{{"isbn10", "9780306406157"}, {"clean", "0306406152"}});
    EXPECT_EQ(split.isbn10, "9780306406157");
}

TEST(CopySummaryValues, SearchTextFlattensValuesOnly) {
    EXPECT_EQ(jsonSearchText(R"({"a":" x ","b":[1,true,null,""],"c":{"d":"y"}})"), "x 1 true y");
    EXPECT_EQ(jsonSearchText("not json {"), "not json {");
    EXPECT_EQ(jsonSearchText("   "), std::nullopt);
    EXPECT_EQ(jsonSearchText(nullptr), std::nullopt);
    EXPECT_EQ(jsonSearchText(R"({"a":{}})"), std::nullopt);
    EXPECT_EQ(flattenSearchText(Json::array({"a", Json::array({"b"})})), "a b");
}

// The text is read without building a document; the result is the decoded document's flattening
// (or the trimmed text when it does not decode), also for repeated keys, numbers and escapes.
TEST(CopySummaryValues, SearchTextOfATextEqualsTheDecodedDocuments) {
    const std::vector<std::string> texts{
        R"({"condition":"Good","remarks":"Copy 12","lendingRestriction":"Reference Only"})",
        R"({"b":"2","a":"1","c":{"z":["x",{"y":" deep "}],"e":[]}})",
        R"({"a":"first","b":"middle","a":"last"})",
        R"([{"k":1,"k":{"k":"inner"}},"tail"])",
        R"({"n":[0,-7,18446744073709551615,9223372036854775807,1.0,1e5,-0.0,2.5e-8,123456789012345678901234]})",
        R"({"u":"caf\u00e9 \"quoted\" \ud83d\ude00","t":"\t tab \n"})",
        R"("  scalar  ")", "42", "true", "null", "{}", "[[],{}]", R"({"a":null,"b":""})",
        "  {\"padded\":\"x\"}  ", R"({"a":1} trailing)", R"({"a":)", "plain words", "{'single':'quotes'}",
    };
    for (const auto& text : texts) {
        std::optional<std::string> expected;
        if (const auto document = Json::parse(trim(text), nullptr, false); document.is_discarded()) {
            expected = trim(text);
        } else {
            expected = flattenSearchText(document);
        }
        EXPECT_EQ(jsonSearchText(Json(text)), expected) << text;
    }
    EXPECT_EQ(jsonSearchText(R"({"a":"first","b":"middle","a":"last"})"), "last middle");
}

// The local metadata is decoded once for both its data fields and its search text: the catalogue
// part still holds exactly the text's own search text, whatever form the text takes.
TEST(CopySummaryValues, CatalogPartHoldsTheLocalMetadatasSearchText) {
    const std::vector<Json> values{
        R"({"dataFields":{"basic":{"title":"Own","isbn":"0-441-17271-7"}},"legacy_category":" Fiction "})",
        R"({"a":"first","dataFields":{"basic":{}},"a":"last"})",
        R"({"n":[1e5,-0,1.50,18446744073709551615],"t":"\t tab \n"})",
        "\v {\"padded\":\"x\"} \n", R"({"a":1} trailing)", R"(["p",{"q":"r"}])", "{}", "  ", "42", "plain words",
        Json{{"dataFields", {{"basic", {{"title", "Given as a map"}}}}}}, Json(7), nullptr,
    };
    for (const auto& value : values) {
        derived::CatalogColumns columns;
        columns.localMetadataJson = value;
        EXPECT_EQ(derived::catalogSearchParts(columns).catalogPart, jsonSearchText(value).value_or("")) << value.dump();
    }
}

TEST(CopySummaryValues, IdentifierTextKeepsOrderAndSkipsBlanks) {
    EXPECT_EQ(identifierText("0306406152", std::nullopt, " 1234-5678 ", "  "), "ISBN-10 0306406152 ISSN 1234-5678");
    EXPECT_EQ(identifierText(std::nullopt, std::nullopt, std::nullopt, std::nullopt), "");
}

TEST(CopySummaryValues, RestrictedReadsTheLendingRestrictionOnly) {
    EXPECT_TRUE(isRestrictedLendingRestriction(Json{{"lendingRestriction", "Reference Only"}}));
    EXPECT_TRUE(isRestrictedLendingRestriction(Json{{"lending_restriction", " special approval "}}));
    EXPECT_TRUE(isRestrictedLendingRestriction(Json{{"lendingRestriction", " "}, {"lendingrestriction", "RESTRICTED"}}));
    EXPECT_FALSE(isRestrictedLendingRestriction(Json{{"lendingRestriction", "No Restriction"}}));
    EXPECT_FALSE(isRestrictedLendingRestriction(Json{{"remarks", "Restricted access"}}));
    EXPECT_FALSE(isRestrictedLendingRestriction(Json{{"accessPermission", "Restricted"}}));
}

TEST(PeriodicalIssueCount, CurrentIssueIsTheNewestNotArchived) {
    const Json newest{{"issueDate", "2026-03-01"}, {"createdAt", "2026-03-02T00:00:00Z"}};
    Json noArrival = newest;
    noArrival["periodicalArrivalState"] = " No_Arrival ";
    Json copies = Json::array({
        Json{{"issueDate", "2026-01-01"}},
        Json{{"issueDate", "2026-01-01"}},
        Json{{"issueDate", "2026-01-01"}},
        Json{{"issueDate", "2026-02-01"}},
        newest,
        newest,
        noArrival,
    });
    EXPECT_EQ(periodicalCurrentIssueCount(copies), 2);

    // Every copy of the newest issue archived: the next newest one counts.
    for (std::size_t i = 4; i < copies.size(); ++i) copies[i]["archived"] = true;
    EXPECT_EQ(periodicalCurrentIssueCount(copies), 1);
    copies[6]["archived"] = "yes";  // only the boolean true archives
    EXPECT_EQ(periodicalCurrentIssueCount(copies), 2);
    copies[6]["status"] = "Archived copy";
    EXPECT_EQ(periodicalCurrentIssueCount(copies), 1);
    EXPECT_EQ(periodicalCurrentIssueCount(Json::array()), 0);
}

TEST(PeriodicalIssueCount, CopiesWithoutIssueFieldsAreIssuesOfTheirOwn) {
    // The copy created later is the current issue; it never arrived, so nothing is received.
    const Json copies = Json::array({
        Json{{"createdAt", "2026-01-02T00:00:00Z"}, {"periodicalArrivalState", "no_arrival"}},
        Json{{"createdAt", "2026-01-01T00:00:00Z"}},
    });
    EXPECT_EQ(periodicalIssueCountKey(copies[0], 0), "copy-0");
    EXPECT_EQ(periodicalIssueCountKey(copies[1], 1), "copy-1");
    EXPECT_EQ(periodicalCurrentIssueCount(copies), 0);
    // Undated issues: the later position is current; dated ones come before undated.
    const Json undated = Json::array({Json::object(), Json{{"issueNumber", "7"}}, Json{{"issueNumber", "7"}}});
    EXPECT_EQ(periodicalCurrentIssueCount(undated), 2);
    const Json mixed = Json::array({Json{{"issueDate", "2020-01-01"}}, Json{{"issueNumber", "9"}},
                                    Json{{"issueNumber", "9"}}});
    EXPECT_EQ(periodicalCurrentIssueCount(mixed), 1);
}

TEST(PeriodicalIssueCount, IssueKeyAndSortDate) {
    EXPECT_EQ(periodicalIssueCountKey(Json{{"issueKey", " Vol-3 "}, {"issueDate", "2026-01-01"}}, 4), "vol-3");
    // A blank issueDate is present and hides coverDate.
    EXPECT_EQ(periodicalIssueCountKey(Json{{"issueDate", " "}, {"coverDate", "2026-01-01"}, {"volume", "V2"},
                                           {"issue", "3"}, {"section", "Sport"}},
                                      0),
              "v2|3|sport");
    EXPECT_EQ(periodicalIssueCountKey(Json{{"issueDate", ""}}, 5), "copy-5");

    // Unparseable dates are passed over; zones compare as instants.
    const auto later = periodicalIssueCountSortDate(Json{{"issueDate", "March"}, {"coverDate", "2026-03-01T10:00:00+05:00"}});
    const auto earlier = periodicalIssueCountSortDate(Json{{"publicationDate", "2026-03-01T04:59:59Z"}});
    ASSERT_TRUE(later && earlier);
    EXPECT_LT(*earlier, *later);
    EXPECT_FALSE(periodicalIssueCountSortDate(Json{{"issueDate", "2026-13-01"}}));
    EXPECT_TRUE(periodicalIssueCountSortDate(Json{{"createdAt", "2026-03-01 10:00"}}));
}

TEST(PeriodicalIssueCount, NoArrivalCopies) {
    EXPECT_TRUE(isPeriodicalNoArrivalCopy(
        Json{{"status", " Missing"}, {"shelfLocation", "Not Received"}, {"remarks", "No arrival recorded "}}));
    EXPECT_TRUE(isPeriodicalNoArrivalCopy(
        Json{{"periodicalStatus", "missing"}, {"shelfLocation", "not received"}, {"remarks", "no arrival recorded"}}));
    EXPECT_FALSE(isPeriodicalNoArrivalCopy(Json{{"status", "missing"}, {"shelfLocation", "not received"}}));
    EXPECT_TRUE(isPeriodicalMaterialType(" Magazine "));
    EXPECT_FALSE(isPeriodicalMaterialType("book"));
    EXPECT_FALSE(isPeriodicalMaterialType(std::nullopt));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::collection
