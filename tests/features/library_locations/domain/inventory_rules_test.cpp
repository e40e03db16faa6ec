#include <gtest/gtest.h>

#include "features/library_locations/domain/inventory_rules.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace inventory;
using Json = nlohmann::ordered_json;

const InventoryTexts& english() { return inventoryTexts(AppLanguage::English); }

}  // namespace

TEST(InventoryRulesTest, SessionCodesComeFromTheListElseTheOneCode) {
    EXPECT_EQ(sessionLocationCodes(Json{{"locationCodes", {"A-1", 7}}, {"locationCode", "Z"}}),
              (std::vector<std::string>{"A-1", "7"}));
    EXPECT_EQ(sessionLocationCodes(Json{{"locationCode", "B-2"}}), (std::vector<std::string>{"B-2"}));
    EXPECT_EQ(sessionLocationCodes(Json{{"locationCodes", nullptr}, {"locationCode", "B-2"}}),
              (std::vector<std::string>{"B-2"}));
    EXPECT_TRUE(sessionLocationCodes(Json{{"name", "x"}}).empty());
}

TEST(InventoryRulesTest, ResultLabelsFollowTheVocabularyAndUnknownKeysReadAll) {
    std::vector<std::string> labels;
    for (auto key : kResultKeys) labels.emplace_back(resultLabel(english(), key));
    EXPECT_EQ(labels, (std::vector<std::string>{"All", "Scanned", "Pending", "Missing", "Misplaced", "In circulation",
                                                "Unknown", "Found"}));
    EXPECT_EQ(resultLabel(english(), "lost_in_space"), "All");
    EXPECT_EQ(resultLabel(english(), ""), "All");
    // A completed check's Result carries its missing and misplaced counts; an open one says so.
    EXPECT_EQ(sessionResultText(english(), Json{{"status", "completed"}, {"missingCount", 3}, {"misplacedCount", "1"}}),
              "Completed · Missing 3 · Misplaced 1");
    EXPECT_EQ(sessionResultText(english(), Json{{"status", "active"}, {"missingCount", 3}}), "Open");
}

TEST(InventoryRulesTest, CountsAndPagesArriveAsTextOrNumbers) {
    struct Case {
        Json value;
        long long fallback;
        long long read;
    };
    const std::vector<Case> cases = {{12, 0, 12},      {"12", 0, 12},   {" 7 ", 0, 7},  {12.0, 0, 12},
                                     {"+3", 0, 3},     {"-2", 0, -2},   {"1.5", 0, 0},  {1.5, 1, 1},
                                     {"abc", 1, 1},    {"", 0, 0},      {nullptr, 1, 1}, {true, 0, 0},
                                     {"12abc", 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(wholeNumber(c.value, c.fallback), c.read) << c.value.dump();

    EXPECT_EQ(count(Json{{"missingCount", "4"}}, "missingCount"), 4);
    EXPECT_EQ(count(Json::object(), "missingCount"), 0);
    EXPECT_EQ(count(Json{{"missingCount", "many"}}, "missingCount"), 0);

    PageReading first = readPagination(Json{{"pagination", {{"currentPage", "3"}, {"last_page", "9"}}}});
    EXPECT_EQ(first.page, 3);
    EXPECT_EQ(first.pages, 9);
    PageReading preferred = readPagination(Json{{"pagination", {{"page", 2}, {"current_page", 5}, {"pages", "4"}}}});
    EXPECT_EQ(preferred.page, 2);
    EXPECT_EQ(preferred.pages, 4);
    PageReading unreadable = readPagination(Json{{"pagination", {{"page", "x"}}}});
    EXPECT_EQ(unreadable.page, 1);
    EXPECT_EQ(unreadable.pages, 1);
    EXPECT_EQ(readPagination(Json::object()).pages, 1);
}

TEST(InventoryRulesTest, TileActionsDependOnTheCopyTheScanAndTheSession) {
    using A = TileAction;
    const Json pending{{"id", "1"}, {"copyId", "c1"}, {"result", "pending"}, {"scannedAt", nullptr}};
    const Json misplaced{{"id", "2"},           {"copyId", "c2"},  {"result", "misplaced"},
                         {"observedLocation", "B"}, {"scannedAt", "2026-01-01T00:00:00Z"}};
    const Json unknown{{"id", "3"}, {"copyId", nullptr}, {"result", "unknown"}, {"observedLocation", "B"}};
    struct Case {
        Json item;
        bool active, busy;
        std::vector<A> actions;
        bool menu;
    };
    const std::vector<Case> cases = {
        {pending, true, false, {A::MarkAsFound, A::MarkItemFound, A::MarkItemMissing, A::Ignore}, true},
        {pending, true, true, {A::MarkItemFound, A::MarkItemMissing, A::Ignore}, false},
        {pending, false, false, {A::MarkItemFound, A::MarkItemMissing, A::Ignore}, false},
        {misplaced, true, false, {A::MarkItemFound, A::MarkItemMissing, A::MoveHere, A::Ignore}, true},
        {unknown, true, false, {A::Ignore}, true},
    };
    for (const Case& c : cases) {
        const auto actions = tileActions(c.item, c.active, c.busy);
        EXPECT_EQ(actions, c.actions) << c.item.dump();
        EXPECT_EQ(tileHasMenu(c.item, actions), c.menu) << c.item.dump();
    }
    EXPECT_EQ(resolutionAction(A::MoveHere), "move_here");
    EXPECT_EQ(resolutionAction(A::MarkAsFound), std::nullopt);
}

TEST(InventoryRulesTest, CollectingReadsEveryPageUntilThePageCount) {
    std::vector<long long> asked;
    const auto items = collectItems([&](long long page) {
        asked.push_back(page);
        Json list = Json::array();
        for (long long i = 0; i < (page < 3 ? 100 : 50); ++i) list.push_back({{"identifier", std::to_string(page * 1000 + i)}});
        return Json{{"items", list}, {"pagination", {{"page", page}, {"pages", "3"}}}};
    });
    EXPECT_EQ(asked, (std::vector<long long>{1, 2, 3}));
    ASSERT_EQ(items.size(), 250u);
    EXPECT_EQ(items.front()["identifier"], "1000");
    EXPECT_EQ(items.back()["identifier"], "3049");

    int calls = 0;
    EXPECT_TRUE(collectItems([&](long long) {
                    ++calls;
                    return Json{{"items", nullptr}};
                }).empty());
    EXPECT_EQ(calls, 1);
}

TEST(InventoryRulesTest, TheChecklistTicksWhatIsOnTheShelfAndDashesWhatIsOut) {
    const Json session{{"name", "Spring check"},  {"locationCodes", {"A-1", "B-2"}}, {"expectedCount", "40"},
                       {"scannedCount", 12},       {"inCirculationCount", 3}};
    const std::vector<Json> items = {
        {{"identifier", "ACC-1"}, {"title", "Gitanjali"}, {"expectedLocation", "A-1"}, {"observedLocation", nullptr},
         {"result", "pending"}, {"inCirculation", false}},
        {{"identifier", "ACC-2"}, {"title", "Loaned"}, {"expectedLocation", "A-1"}, {"result", "in_circulation"},
         {"inCirculation", true}, {"resolution", "ignore"}},
    };
    const PrintedReport checklist = printedReport(english(), session, items, true, "A-1", "19/12/2026");
    EXPECT_EQ(checklist.heading, "Spring check — Print checklist");
    EXPECT_EQ(checklist.shelvesLine, "A-1 · 19/12/2026");
    EXPECT_EQ(checklist.countsLine, "Expected: 40 · Scanned: 12 · In circulation: 3");
    EXPECT_FALSE(checklist.note.empty());
    EXPECT_EQ(checklist.header.size(), 9u);
    EXPECT_EQ(checklist.rows[0], (std::vector<std::string>{"ACC-1", "Gitanjali", "A-1", "-", "Pending", "-", "-", "[ ]",
                                                           "[ ]"}));
    EXPECT_EQ(checklist.rows[1], (std::vector<std::string>{"ACC-2", "Loaned", "A-1", "-", "In circulation",
                                                           "In circulation", "ignore", "—", "—"}));

    const PrintedReport report = printedReport(english(), session, items, false, "A-1", "19/12/2026");
    EXPECT_EQ(report.heading, "Spring check — Generate report");
    EXPECT_EQ(report.shelvesLine, "A-1, B-2 · 19/12/2026");
    EXPECT_TRUE(report.note.empty());
    EXPECT_EQ(report.header, (std::vector<std::string>{"Item", "Collections", "Expected location", "Observed location",
                                                       "Result", "In circulation", "Resolution"}));
    EXPECT_EQ(report.rows[0].size(), 7u);
    // A checklist without a shelf names the session's shelves.
    EXPECT_EQ(printedReport(english(), session, {}, true, "", "d").shelvesLine, "A-1, B-2 · d");
}

TEST(InventoryRulesTest, FillingPlacesEachArgumentOnce) {
    EXPECT_EQ(fill("%1 — %2", {"50%2 off", "report"}), "50%2 off — report");
    EXPECT_EQ(fill("%1 and %3", {"a"}), "a and %3");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
