#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/periodical_register_export.h"
#include "features/collection_manager/domain/periodical_register_rules.h"
#include "features/collection_manager/domain/periodical_register_texts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
namespace reg = periodical_register;

const PeriodicalRegisterTexts& english() { return periodicalRegisterTextsEnglish(); }

Json issueRows(int count, bool accessionEnabled = true) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        rows.push_back(Json{{"id", "item-" + std::to_string(i) + "::issue"},
                            {"title", "Weekly Review"},
                            {"accessionEnabled", accessionEnabled},
                            {"accessionNumbers", Json::array({"P-" + std::to_string(i)})},
                            {"copyCount", 1},
                            {"libraryName", "Main"},
                            {"status", "received"}});
    }
    return rows;
}

TEST(PeriodicalRegisterRowsTest, ListsAreTrimmedAndAccessionsShowUnlessEveryRowHidesThem) {
    const Json row{{"accessionNumbers", Json::array({" A-1 ", "", nullptr, "A-2"})}, {"copyIds", Json::array({"c1", "  "})}};
    EXPECT_EQ(reg::accessions(row), (std::vector<std::string>{"A-1", "A-2"}));
    EXPECT_EQ(reg::copyIds(row), std::vector<std::string>{"c1"});
    EXPECT_TRUE(reg::accessions(Json::object()).empty());
    EXPECT_TRUE(reg::accessionEnabled(Json::object()));
    EXPECT_FALSE(reg::accessionEnabled(Json{{"accessionEnabled", false}}));

    // No rows: the accessions field stays; every row hiding them drops it and shifts "Library" to 7.
    EXPECT_TRUE(reg::showAccessions(Json::array()));
    Json mixed = issueRows(2, false);
    mixed[1]["accessionEnabled"] = true;
    EXPECT_TRUE(reg::showAccessions(mixed));
    EXPECT_FALSE(reg::showAccessions(issueRows(3, false)));
    EXPECT_EQ(reg::searchFieldKeys(false), (std::vector<std::string>{"all", "title", "issue", "library"}));
    EXPECT_EQ(reg::searchFieldKeys(true), (std::vector<std::string>{"all", "title", "issue", "accession", "library"}));
    const auto wide = reg::columnWidths(true);
    const auto narrow = reg::columnWidths(false);
    EXPECT_EQ(std::accumulate(wide.begin(), wide.end(), 0), 1720);
    EXPECT_EQ(std::accumulate(narrow.begin(), narrow.end(), 0), 1540);
    EXPECT_EQ(reg::sortColumn("library", false), 7);
    EXPECT_EQ(reg::sortColumn("library", true), 8);
    EXPECT_EQ(reg::sortColumn("arrivalDate", true), 5);
    EXPECT_EQ(reg::columnSortKey(7, false), "library");
    EXPECT_EQ(reg::columnSortKey(7, true), "");
}

TEST(PeriodicalRegisterRowsTest, IssueTextsAndDates) {
    struct Case {
        Json row;
        std::string issue;
        std::string slashed;
    };
    const std::vector<Case> cases{
        {Json{{"volumeNumber", "3"}}, "Volume Number: 3", "3"},
        {Json{{"volumeNumber", " 3 "}, {"issueNumber", "12"}}, "Volume Number: 3 \u00B7 Issue: 12", "3 / 12"},
        {Json{{"volumeNumber", ""}, {"issueNumber", 7}}, "Issue: 7", "7"},
        {Json{{"volumeNumber", "  "}}, "N/A", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reg::issue(c.row, english()), c.issue) << c.row.dump();
        EXPECT_EQ(reg::volumeSlashIssue(c.row), c.slashed) << c.row.dump();
    }
    const Json row{{"issueDate", "2024-03-05T00:00:00Z"}, {"arrivalDate", " "}};
    EXPECT_EQ(reg::date(row, "issueDate", "d/m/Y", "N/A"), "05/03/2024");
    EXPECT_EQ(reg::date(row, "arrivalDate", "d/m/Y", "N/A"), "N/A");
    EXPECT_EQ(reg::copyCountText(Json::object()), "0");
}

TEST(PeriodicalRegisterRowsTest, StatusVocabularyAndColours) {
    struct Case {
        std::string status;
        std::string key;
        std::uint32_t light;
        std::uint32_t dark;
        std::string label;
    };
    const std::vector<Case> cases{{"", "received", 0x047857, 0x6EE7B7, "Received"},
                                  {"Missing ", "missing", 0xB91C1C, 0xFCA5A5, "Missing"},
                                  {"pending", "pending", 0x92400E, 0xFCD34D, "Pending"},
                                  {"DELAYED", "delayed", 0xC2410C, 0xFDBA74, "Delayed"},
                                  {"archived", "archived", 0x1D4ED8, 0x93C5FD, "Archived"},
                                  {"no_arrival", "no_arrival", 0x64748B, 0x94A3B8, "Received"},
                                  {"on hold", "on_hold", 0x64748B, 0x94A3B8, "Received"}};
    for (const auto& c : cases) {
        const auto style = reg::statusStyle(c.status, english());
        EXPECT_EQ(style.key, c.key) << c.status;
        EXPECT_EQ(style.light, c.light) << c.status;
        EXPECT_EQ(style.dark, c.dark) << c.status;
        EXPECT_EQ(style.label, c.label) << c.status;
    }
}

TEST(PeriodicalRegisterRequestTest, SortGenerationAndSelection) {
    reg::RegisterRequest request;
    request.page = 3;
    // The first view sorts by arrival, newest first: pressing "Received Date" flips to ascending.
    request.toggleSort("arrivalDate");
    EXPECT_TRUE(request.sortAscending);
    EXPECT_EQ(request.page, 0);
    request.toggleSort("arrivalDate");
    EXPECT_FALSE(request.sortAscending);
    request.toggleSort("title");
    EXPECT_EQ(request.sortKey, "title");
    EXPECT_TRUE(request.sortAscending);
    EXPECT_EQ(request.activeFilterCount(), 0);
    request.libraryId = "L1";
    EXPECT_EQ(request.activeFilterCount(), 1);

    reg::LoadGeneration loads;
    const auto older = loads.start();
    const auto newer = loads.start();
    EXPECT_FALSE(loads.isNewest(older));
    EXPECT_TRUE(loads.isNewest(newer));
    loads.invalidate();
    EXPECT_FALSE(loads.isNewest(newer));

    const Json rows = issueRows(25);
    reg::RegisterSelection selection;
    EXPECT_EQ(selection.exportRows(rows).size(), 25u);
    for (int i : {2, 7, 19}) selection.tick(reg::text(rows[i], "id"), true);
    const Json kept = selection.exportRows(rows);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[1]["id"], rows[7]["id"]);
    EXPECT_FALSE(selection.allTicked(rows));
    selection.tickAll(rows, true);
    EXPECT_TRUE(selection.allTicked(rows));
    selection.tickAll(rows, false);
    EXPECT_TRUE(selection.empty());
    EXPECT_FALSE(selection.allTicked(Json::array()));
}

TEST(PeriodicalRegisterActionsTest, MenuByPermission) {
    using A = reg::RowAction;
    const Json row{{"accessionEnabled", true}};
    const Json hidden{{"accessionEnabled", false}};
    const auto holding = [](std::set<std::string> keys) {
        return [keys](std::string_view key) { return keys.contains(std::string(key)); };
    };
    const std::set<std::string> all{"audit_logs.view", "collections.update", "collections.delete", "circulation.return"};
    struct Case {
        const char* name;
        Json row;
        std::set<std::string> keys;
        bool admin;
        std::vector<A> expected;
    };
    const std::vector<Case> cases{
        {"administrator", row, all, true,
         {A::ViewDetails, A::ViewIssueHistory, A::ViewHistory, A::CopyAccession, A::CopyInformation, A::EditCopyDetails,
          A::ReportLost, A::ReportDamaged, A::DeleteEntry}},
        {"no audit key", row, {"collections.update"}, false,
         {A::ViewDetails, A::ViewIssueHistory, A::CopyAccession, A::CopyInformation, A::EditCopyDetails}},
        {"not an administrator", row, all, false,
         {A::ViewDetails, A::ViewIssueHistory, A::ViewHistory, A::CopyAccession, A::CopyInformation, A::EditCopyDetails,
          A::ReportLost, A::ReportDamaged}},
        {"accessions disabled, no update key", hidden, {"audit_logs.view"}, false,
         {A::ViewDetails, A::ViewIssueHistory, A::ViewHistory}},
        {"nothing held", row, {}, false, {A::ViewDetails, A::ViewIssueHistory, A::CopyAccession, A::CopyInformation}},
    };
    for (const auto& c : cases) EXPECT_EQ(reg::rowActions(c.row, holding(c.keys), c.admin), c.expected) << c.name;
    EXPECT_TRUE(reg::isDestructive(A::ReportLost));
    EXPECT_FALSE(reg::isDestructive(A::EditCopyDetails));
    EXPECT_EQ(reg::actionLabel(A::DeleteEntry, english()), "Delete Entry");
}

TEST(PeriodicalRegisterEditTest, ChangeTestAndOnlyTheChangedValues) {
    const Json row{{"volumeNumber", "12"},           {"issueNumber", "3"},
                   {"vendor", "Acme"},               {"pricePerCopy", "9.50"},
                   {"issueDate", "2024-03-05T00:00:00Z"}, {"publicationDate", "05/03/2024"}};
    const Json opened = reg::openedIssueValues(row);
    EXPECT_EQ(opened["issueDate"], "2024-03-05");
    EXPECT_EQ(opened["acquisitionSource"], "");
    EXPECT_FALSE(periodicalRegisterIssueDraftChanged(opened, opened, "d/m/Y"));

    Json edited = opened;
    edited["vendor"] = "Acme ";  // a trailing blank is not a change
    EXPECT_FALSE(periodicalRegisterIssueDraftChanged(opened, edited, "d/m/Y"));
    // Picking the dates the row already holds: the stored 05/03/2024 under d/m/Y is 5 March 2024.
    edited["issueDate"] = "2024-03-05";
    edited["publicationDate"] = "2024-03-05";
    EXPECT_FALSE(periodicalRegisterIssueDraftChanged(opened, edited, "d/m/Y"));
    EXPECT_TRUE(periodicalRegisterIssueDraftChanged(opened, edited, "m/d/Y"));
    EXPECT_EQ(reg::changedIssueValues(opened, edited, "d/m/Y"), Json::object());

    edited["vendor"] = "Other";
    EXPECT_TRUE(periodicalRegisterIssueDraftChanged(opened, edited, "d/m/Y"));
    edited["vendor"] = "Acme";
    EXPECT_FALSE(periodicalRegisterIssueDraftChanged(opened, edited, "d/m/Y"));

    // Only the volume changed: no copy loses its own vendor or price to the row's.
    edited["volumeNumber"] = " 13 ";
    EXPECT_EQ(reg::changedIssueValues(opened, edited, "d/m/Y"), (Json{{"volumeNumber", "13"}}));
    edited["publicationDate"] = "2024-03-06";
    EXPECT_EQ(reg::changedIssueValues(opened, edited, "d/m/Y"),
              (Json{{"volumeNumber", "13"}, {"publicationDate", "2024-03-06"}}));
}

TEST(PeriodicalRegisterEditTest, OutcomeMessagesAndDeleteConfirmation) {
    const Json fiveSkippingTwo{{"affected", 3}, {"skippedCopyIds", Json::array({"a", "b"})}};
    auto outcome = reg::editOutcome(fiveSkippingTwo, 5, english());
    EXPECT_EQ(outcome.message, "Periodicals refreshed. 2 skipped because they are unavailable or outside your access.");
    EXPECT_FALSE(outcome.error);
    outcome = reg::editOutcome(Json{{"affected", 0}}, 3, english());
    EXPECT_EQ(outcome.message, "3 skipped because they are unavailable or outside your access.");
    EXPECT_TRUE(outcome.error);
    EXPECT_EQ(reg::editOutcome(Json{{"affected", "2"}}, 2, english()).message, "Periodicals refreshed.");
    EXPECT_EQ(reg::deleteOutcome(Json{{"affected", 2}}, english()).message, "2 copies deleted.");
    EXPECT_TRUE(reg::deleteOutcome(Json{{"affected", "x"}}, english()).error);

    const std::string word = reg::deleteConfirmText(Json{{"title", "Weekly Review"}, {"volumeNumber", "12"}, {"issueNumber", 3}});
    EXPECT_EQ(word, "Weekly Review 12 3");
    struct Case {
        std::string typed;
        bool matches;
    };
    for (const auto& c : std::vector<Case>{{"Weekly Review 12 3", true},
                                           {"  Weekly Review 12 3 ", true},
                                           {"weekly review 12 3", false},
                                           {"Weekly Review 12", false}}) {
        EXPECT_EQ(reg::deleteConfirmMatches(word, c.typed), c.matches) << c.typed;
    }
    EXPECT_EQ(reg::deleteConfirmText(Json::object()), "");
    EXPECT_FALSE(reg::deleteConfirmMatches("", ""));
}

TEST(PeriodicalRegisterExportTest, PayloadColumnsAndNames) {
    Json rows = issueRows(2);
    rows[0]["volumeNumber"] = "";
    rows[0]["issueNumber"] = "7";
    rows[0]["accessionNumbers"] = Json::array({"P-1", "P-2"});
    rows[0]["issueDate"] = "2024-03-05";
    rows[1]["status"] = "";
    const Json payload = reg::exportPayload(rows, true, english(), "d/m/Y", "en");
    EXPECT_EQ(payload["title"], "Periodical Register");
    EXPECT_EQ(payload["locale"], "en");
    EXPECT_EQ(payload["text"], Json::object());
    std::vector<std::string> keys;
    for (const auto& column : payload["columns"]) keys.push_back(column["key"]);
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "issue", "issueDate", "publicationDate", "arrivalDate",
                                              "copyCount", "accessions", "library", "status"}));
    EXPECT_EQ(payload["columns"][1]["label"], "Volume / issue");
    EXPECT_EQ(payload["rows"][0]["issue"], "7");
    EXPECT_EQ(payload["rows"][0]["accessions"], "P-1 | P-2");
    EXPECT_EQ(payload["rows"][0]["issueDate"], "05/03/2024");
    EXPECT_EQ(payload["rows"][0]["publicationDate"], "N/A");
    EXPECT_EQ(payload["rows"][1]["status"], "Received");

    const Json hidden = reg::exportPayload(issueRows(2, false), false, english(), "d/m/Y", "ar");
    for (const auto& column : hidden["columns"]) EXPECT_NE(column["key"], "accessions");
    EXPECT_FALSE(hidden["rows"][0].contains("accessions"));

    EXPECT_EQ(reg::exportFileName("xlsx"), "periodical-register.xlsx");
    EXPECT_EQ(reg::builderFormat("xlsx"), "excel");
    EXPECT_EQ(reg::builderFormat("pdf"), "pdf");
}

TEST(PeriodicalRegisterTextsTest, EveryLanguageFillsEveryText) {
    for (const auto* texts : {&periodicalRegisterTextsEnglish(), &periodicalRegisterTextsBengali(),
                              &periodicalRegisterTextsArabic()}) {
        EXPECT_FALSE(texts->title.empty());
        EXPECT_FALSE(texts->reportFailed.empty());
        EXPECT_NE(texts->skipped.find("{count}"), std::string_view::npos);
        EXPECT_NE(texts->reportConfirm.find("{label}"), std::string_view::npos);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
