#include <gtest/gtest.h>

#include "core/domain/collection/periodical_copy_count.h"
#include "features/collection_manager/domain/periodical_issue_keys.h"
#include "features/collection_manager/domain/periodical_register_row.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace periodicals;

std::vector<std::string> issueKeys(const Json& rows) {
    std::vector<std::string> keys;
    for (const auto& row : rows) keys.push_back(row["periodicalIssueKey"].get<std::string>());
    return keys;
}

}  // namespace

TEST(PeriodicalIssueKeysTest, KeysSharedWithoutRegardToCaseAreAllReplaced) {
    const Json rows = Json::parse(R"([
        {"periodicalIssueKey": "A", "issueDate": "2024-05-01T00:00:00Z"},
        {"periodicalIssueKey": "a", "issueDate": "2024-05-01"},
        {"periodicalIssueKey": " B "}
    ])");
    const Json keyed = ensureUniquePeriodicalIssueKeys(rows, "The Daily Star!");
    EXPECT_EQ(issueKeys(keyed), (std::vector<std::string>{"THE-DAILY-ST-2024-05-01-01", "THE-DAILY-ST-2024-05-01-02",
                                                          "B"}));
    // The rows that shared a key stay one issue; the given rows are untouched.
    EXPECT_EQ(keyed[0]["issueGroupKey"], "a");
    EXPECT_EQ(keyed[1]["issueGroupKey"], "a");
    EXPECT_EQ(keyed[2]["issueGroupKey"], "b");
    EXPECT_EQ(rows[0]["periodicalIssueKey"], "A");
    EXPECT_FALSE(rows[0].contains("issueGroupKey"));
}

TEST(PeriodicalIssueKeysTest, TitleCodesAndDateTokens) {
    const std::vector<std::pair<std::string, std::string>> titles = {
        {"The Daily Star!", "THE-DAILY-ST"}, {"", "PERIODICAL"}, {"  ", "PERIODICAL"},
        {"\xe0\xa6\xaa\xe0\xa6\xa4\xe0\xa7\x8d\xe0\xa6\xb0\xe0\xa6\xbf\xe0\xa6\x95\xe0\xa6\xbe", "PERIODICAL"},
        {"--Nature--", "NATURE"}, {"time 2024", "TIME-2024"}};
    for (const auto& [title, code] : titles) EXPECT_EQ(periodicalTitleCode(title), code) << title;

    EXPECT_EQ(periodicalDateToken(Json{{"issueDate", "2024-05-01T00:00:00Z"}}), "2024-05-01");
    EXPECT_EQ(periodicalDateToken(Json{{"issueDate", " "}, {"date", "printed 1999-12-31"}}), "1999-12-31");
    EXPECT_EQ(periodicalDateToken(Json{{"issueDate", "May 2024"}}), "UNDATED");
    EXPECT_EQ(periodicalDateToken(Json::object()), "UNDATED");
}

TEST(PeriodicalIssueKeysTest, GeneratedNumbersContinueAfterTheHighestAndNeverCollide) {
    Json rows = Json::array();
    rows.push_back(Json{{"periodicalIssueKey", "Daily-UNDATED-07"}});
    rows.push_back(Json::object());
    rows.push_back(Json{{"periodicalIssueKey", ""}});
    // A single key of another base that a generated number would repeat is skipped over.
    rows.push_back(Json{{"periodicalIssueKey", "daily-undated-08"}, {"issueDate", "2024-01-01"}});
    const Json keyed = ensureUniquePeriodicalIssueKeys(rows, "Daily");
    EXPECT_EQ(issueKeys(keyed), (std::vector<std::string>{"Daily-UNDATED-07", "DAILY-UNDATED-09", "DAILY-UNDATED-10",
                                                          "daily-undated-08"}));
    // Keyless rows without a description are issues of their own position.
    EXPECT_EQ(keyed[1]["issueGroupKey"], "issue-2");

    Json many = Json::array();
    for (int i = 0; i < 100; ++i) many.push_back(Json{{"issueDate", "2024-01-01"}});
    const Json numbered = ensureUniquePeriodicalIssueKeys(many, "X");
    EXPECT_EQ(numbered[0]["periodicalIssueKey"], "X-2024-01-01-01");
    EXPECT_EQ(numbered[9]["periodicalIssueKey"], "X-2024-01-01-10");
    EXPECT_EQ(numbered[99]["periodicalIssueKey"], "X-2024-01-01-100");
}

TEST(PeriodicalIssueKeysTest, GroupKeyFallsBackFromKeysToTheIssueDescription) {
    EXPECT_EQ(periodicalIssueGroupKey(Json{{"issueGroupKey", " Vol-1 "}, {"issueKey", "x"}}, 0), "vol-1");
    EXPECT_EQ(periodicalIssueGroupKey(Json{{"issueGroupKey", nullptr}, {"issueKey", "K"}}, 0), "k");
    // An empty key stops the fallback and the description is used.
    EXPECT_EQ(periodicalIssueGroupKey(Json{{"issueGroupKey", ""}, {"issueKey", "K"}, {"volume", "3"}, {"issue", "Q2"}},
                                      4),
              "3|q2");
    EXPECT_EQ(periodicalIssueGroupKey(Json{{"coverDate", "2024-06"}, {"edition", "Eve"}, {"section", "Sport"}}, 0),
              "2024-06|eve|sport");
    EXPECT_EQ(periodicalIssueGroupKey(Json::object(), 4), "issue-5");
}

TEST(PeriodicalCopyCountTest, NoArrivalMarkingsAndCounting) {
    const Json notArrived = Json{{"periodicalArrivalState", "NO_ARRIVAL"}};
    const Json oldMarking = Json{{"status", "Missing"}, {"shelfLocation", "Not Received"}, {"remarks", "No arrival recorded"}};
    const Json fallbackStatus = Json{{"status", nullptr}, {"periodicalStatus", "missing"},
                                     {"shelfLocation", "not received"}, {"remarks", "no arrival recorded"}};
    const Json otherRemarks = Json{{"status", "missing"}, {"shelfLocation", "not received"}, {"remarks", "late"}};
    EXPECT_TRUE(isPeriodicalNoArrivalRow(notArrived));
    EXPECT_TRUE(isPeriodicalNoArrivalRow(oldMarking));
    EXPECT_TRUE(isPeriodicalNoArrivalRow(fallbackStatus));
    EXPECT_TRUE(isPeriodicalNoArrivalRow(Json{{"copy", notArrived}}));
    EXPECT_FALSE(isPeriodicalNoArrivalRow(otherRemarks));
    EXPECT_FALSE(isPeriodicalNoArrivalRow(Json("no_arrival")));
    const std::vector<Json> groups = {Json::array({notArrived, otherRemarks}), Json::array({Json::object(), oldMarking}),
                                      Json::array()};
    EXPECT_EQ(countPeriodicalCopyRows(groups), 2);
}

TEST(PeriodicalCopyCountTest, TypedCountsAreReadSafelyAndCapped) {
    const std::vector<std::pair<Json, std::int64_t>> counts = {
        {Json(3), 3},        {Json("3"), 3},        {Json(0), 1},      {Json(-2), 1},
        {Json("word"), 1},   {Json(nullptr), 1},    {Json(""), 1},     {Json(5000), 1000},
        {Json("5000"), 1000}, {Json("99999999999999999999"), 1}, {Json(" 7 "), 7}, {Json("2.5"), 1}};
    for (const auto& [value, expected] : counts) {
        EXPECT_EQ(normalizePeriodicalCopyCount(value), expected) << value.dump();
    }
    const std::vector<std::pair<std::string, std::int64_t>> increments = {
        {"4", 5}, {"-1", 1}, {"", 1}, {"0", 1}, {"word", 1}, {"5000", 1000}, {"999", 1000},
        {"99999999999999999999", 1}};
    for (const auto& [text, expected] : increments) EXPECT_EQ(incrementPeriodicalCopyCount(text), expected) << text;
}

TEST(PeriodicalRegisterRowTest, OptionalColumnsBecomeEmptyTextsAndOthersStay) {
    const Json row = Json::parse(R"({"id": "x::1", "vendor": " Acme ", "pricePerCopy": "null", "issueDate": null,
                                      "issueNumber": "  ", "volumeNumber": 4, "title": null})");
    const Json normalized = normalizePeriodicalRegisterRow(row);
    EXPECT_EQ(normalized["vendor"], " Acme ");
    EXPECT_EQ(normalized["volumeNumber"], 4);
    EXPECT_TRUE(normalized["title"].is_null());
    for (const char* key : {"pricePerCopy", "issueDate", "issueNumber", "acquisitionSource", "publicationDate",
                            "arrivalDate"}) {
        EXPECT_EQ(normalized[key], "") << key;
    }
    EXPECT_EQ(row["pricePerCopy"], "null");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
