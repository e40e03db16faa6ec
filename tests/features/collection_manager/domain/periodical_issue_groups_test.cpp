#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/periodical_issue_groups.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace periodicals;

std::vector<IssueEntry> issueEntries(const char* rows) {
    std::vector<IssueEntry> entries;
    const Json list = Json::parse(rows);
    for (std::size_t i = 0; i < list.size(); ++i) entries.emplace_back(i, list[i]);
    return entries;
}

std::vector<std::string> issueKeys(const std::vector<PeriodicalIssueGroup>& groups) {
    std::vector<std::string> keys;
    for (const auto& group : groups) keys.push_back(group.issueGroupKey);
    return keys;
}

}  // namespace

TEST(PeriodicalIssueGroupsTest, RowsWithoutKeysGroupByTheirIssueFieldsAndByPosition) {
    const auto groups = buildPeriodicalIssueGroups(issueEntries(R"([
        {"issueDate": "2025-01-05", "volumeNumber": "3", "status": "available"},
        {"issueDate": "2025-01-05", "volumeNumber": "3", "status": "available"},
        {"status": "available"}])"), {}, true);
    ASSERT_EQ(groups.size(), 2U);
    EXPECT_EQ(groups[0].entries.size(), 2U);
    EXPECT_EQ(groups[0].title, "2025-01-05 / Vol 3");
    EXPECT_EQ(groups[1].issueGroupKey, "issue-3");
    EXPECT_EQ(groups[1].title, "Not set");
    EXPECT_EQ(groups[1].shelfLocation, "Not set");
    // The dated issue is the newest, so it is the current one.
    EXPECT_TRUE(groups[0].current);
    EXPECT_FALSE(groups[1].current);
}

TEST(PeriodicalIssueGroupsTest, ScopesCountArrivedCopiesAndDueTodayMakesEveryIssuePast) {
    const char* rows = R"([
        {"issueGroupKey": "jan", "issueDate": "2025-01-05", "status": "available"},
        {"issueGroupKey": "jan", "issueDate": "2025-01-05", "periodicalArrivalState": "no_arrival"},
        {"issueGroupKey": "feb", "issueDate": "2025-02-05", "status": "available"},
        {"issueGroupKey": "dec", "issueDate": "2024-12-05", "status": "archived", "archived": true},
        {"issueGroupKey": "nov", "issueDate": "2024-11-05", "status": "archived"},
        {"issueGroupKey": "nov", "issueDate": "2024-11-05", "status": "available"}])";
    const auto groups = buildPeriodicalIssueGroups(issueEntries(rows), {}, true);
    const auto count = [&groups](const char* scope) { return periodicalGroupsCopyCount(filterPeriodicalIssueGroups(groups, scope)); };
    EXPECT_EQ(issueKeys(filterPeriodicalIssueGroups(groups, "current")), std::vector<std::string>{"feb"});
    // A partly archived issue is a past issue; a copy that never arrived is not counted.
    EXPECT_EQ(issueKeys(sortPeriodicalIssueGroups(filterPeriodicalIssueGroups(groups, "past"), "newest")),
              (std::vector<std::string>{"jan", "nov"}));
    EXPECT_EQ(issueKeys(filterPeriodicalIssueGroups(groups, "archived")), std::vector<std::string>{"dec"});
    EXPECT_EQ(count("current"), 1);
    EXPECT_EQ(count("past"), 3);
    EXPECT_EQ(count("archived"), 1);
    EXPECT_EQ(count("all"), 5);

    const auto dueToday = buildPeriodicalIssueGroups(issueEntries(rows), {}, false);
    EXPECT_EQ(periodicalGroupsCopyCount(filterPeriodicalIssueGroups(dueToday, "current")), 0);
    EXPECT_EQ(filterPeriodicalIssueGroups(dueToday, "past").size(), 3U);
}

TEST(PeriodicalIssueGroupsTest, OrdersByDateOrByVolumeAndIssueNumberValue) {
    const auto groups = buildPeriodicalIssueGroups(issueEntries(R"([
        {"issueGroupKey": "a", "volumeNumber": "10", "issueNumber": "1"},
        {"issueGroupKey": "b", "volumeNumber": "9", "issueNumber": "12", "issueDate": "2025-03-01"},
        {"issueGroupKey": "c", "volumeNumber": "9", "issueNumber": "2", "issueDate": "2025-01-01"},
        {"issueGroupKey": "d", "volumeNumber": "", "issueNumber": "5", "issueDate": "2025-02-01"}])"), {}, true);
    EXPECT_EQ(issueKeys(sortPeriodicalIssueGroups(groups, "issue")), (std::vector<std::string>{"d", "c", "b", "a"}));
    EXPECT_EQ(issueKeys(sortPeriodicalIssueGroups(groups, "newest")), (std::vector<std::string>{"b", "d", "c", "a"}));
    EXPECT_EQ(issueKeys(sortPeriodicalIssueGroups(groups, "oldest")), (std::vector<std::string>{"a", "c", "d", "b"}));
}

TEST(PeriodicalIssueGroupsTest, ArchiveThenRestoreKeepsADamagedCopyDamagedAndWritesUtcTimes) {
    Json row = Json::parse(R"({"shelfLocation": " R-7 ", "status": "damaged", "archiveRemarks": "old"})");
    Json archived = archivePeriodicalRow(row, "Basement", "", "2025-03-01T10:00:00Z");
    EXPECT_EQ(archived["previousShelfLocation"], "R-7");
    EXPECT_EQ(archived["shelfLocation"], "Basement");
    EXPECT_EQ(archived["archiveLocation"], "Basement");
    EXPECT_EQ(archived["archiveRemarks"], "old");
    EXPECT_EQ(archived["status"], "archived");
    EXPECT_EQ(archived["archivedAt"], "2025-03-01T10:00:00Z");
    EXPECT_TRUE(periodicalCopyIsArchived(archived));

    Json restored = restorePeriodicalRow(archived, "R-1", "back", "2025-04-01T08:00:00Z");
    EXPECT_EQ(restored["status"], "damaged");
    EXPECT_EQ(restored["previousArchiveLocation"], "Basement");
    EXPECT_EQ(restored["archiveLocation"], "");
    EXPECT_EQ(restored["restoreRemarks"], "back");
    EXPECT_EQ(restored["restoredAt"], "2025-04-01T08:00:00Z");
    EXPECT_FALSE(restored.contains("archivedAt"));
    EXPECT_FALSE(restored.contains("statusBeforeArchive"));
    EXPECT_FALSE(periodicalCopyIsArchived(restored));

    // A row archived without a kept status (by an older version) comes back available.
    Json legacy = Json::parse(R"({"archiveLocation": "Attic", "status": "archived", "archived": true})");
    Json back = restorePeriodicalRow(legacy, "R-2", "", "2025-04-01T08:00:00Z");
    EXPECT_EQ(back["status"], "available");
    EXPECT_EQ(back["previousArchiveLocation"], "Attic");
    EXPECT_FALSE(back.contains("previousShelfLocation"));
}

TEST(PeriodicalIssueGroupsTest, OnlyTickedIssuesAmongTheShownOnesAreActedOn) {
    const auto groups = buildPeriodicalIssueGroups(issueEntries(R"([
        {"issueGroupKey": "a"}, {"issueGroupKey": "b"}, {"issueGroupKey": "a"}])"), {}, false);
    const std::vector<PeriodicalIssueGroup> shown{groups[0]};
    const std::set<std::string> ticked{"a", "b"};
    // "b" is ticked but hidden by the search: neither counted nor changed.
    EXPECT_EQ(periodicalTickedGroupCount(shown, ticked), 1U);
    EXPECT_EQ(periodicalTickedRowIndexes(shown, ticked), (std::vector<std::size_t>{0, 2}));
}

TEST(PeriodicalIssueGroupsTest, PeriodicalFieldsAlwaysHaveARequiredShelfLocation) {
    const std::vector<Json> fields{Json{{"key", "issueDate"}, {"type", "Date"}}, Json{{"key", "barcode"}},
                                   Json{{"key", "location"}, {"label", "Where"}}, Json{{"key", "currentLocation"}}};
    const auto periodical = periodicalCopyDialogFields(fields);
    ASSERT_EQ(periodical.size(), 3U);
    EXPECT_EQ(periodical[2]["key"], "shelfLocation");
    EXPECT_EQ(periodical[2]["required"], true);
    const auto inserted = periodicalCopyDialogFields({Json{{"key", "coverDate"}}, Json{{"key", "edition"}}});
    ASSERT_EQ(inserted.size(), 3U);
    EXPECT_EQ(inserted[1]["key"], "shelfLocation");

    // The copy rows view: the cover date leads and hides the publication date.
    const std::vector<Json> viewer{Json{{"key", "libraryId"}}, Json{{"key", "publicationDate"}}, Json{{"key", "coverDate"}},
                                   Json{{"key", "shelfLocation"}}, Json{{"key", "accessionNumber"}}, Json{{"key", "rfidUid"}}};
    const auto columns = periodicalCopyViewerFields(viewer, inserted, true);
    std::vector<std::string> keys;
    for (const auto& column : columns) keys.push_back(column["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"coverDate", "accessionNumber", "shelfLocation", "libraryId"}));
}

TEST(PeriodicalIssueGroupsTest, CustomSerialTypesAndKnownKeysArePeriodicals) {
    SessionCollectionRow row;
    row.typeKey = " Magazine ";
    EXPECT_TRUE(isPeriodicalCopyDialogRow(row, {}));
    CollectionMaterialTypePreset serial;
    serial.key = "zine";
    serial.name = "Zine";
    serial.nature = "Serial";
    row.typeKey = "zine";
    EXPECT_TRUE(isPeriodicalCopyDialogRow(row, {serial}));
    row.typeKey = "book";
    EXPECT_FALSE(isPeriodicalCopyDialogRow(row, {serial}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
