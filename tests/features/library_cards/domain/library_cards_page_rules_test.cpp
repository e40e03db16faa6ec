#include <gtest/gtest.h>

#include "features/library_cards/domain/card_starters.h"
#include "features/library_cards/domain/library_cards_page_rules.h"

namespace shelvora::library_cards {
namespace {

std::vector<std::string> names(const std::vector<Json>& lists) {
    std::vector<std::string> out;
    for (const auto& list : lists) out.push_back(recordText(list, "name"));
    return out;
}

std::string defaultId(const std::vector<CardTemplate>& templates) {
    std::string id;
    int marked = 0;
    for (const auto& card : templates) {
        if (card.isSelectedDefault) {
            id = card.id;
            ++marked;
        }
    }
    return marked == 1 ? id : "marked " + std::to_string(marked);
}

TEST(LibraryCardsPageRules, UserKeysAreMaskedForTheLog) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "missing"},
        {"   ", "missing"},
        {" abcd ", "abcd(len=4)"},
        {"abcdef", "abcdef(len=6)"},
        {"admin@school", "adm...ool(len=12)"},
        {"রাহুলদাসকুমার", "রাহ...মার(len=13)"},
    };
    for (const auto& [key, masked] : cases) EXPECT_EQ(maskedUserKey(key), masked) << key;
}

TEST(LibraryCardsPageRules, TheDefaultTemplateFollowsTheSettingsThenTheFlagThenTheFirst) {
    auto templates = starterCardTemplates();
    ASSERT_GE(templates.size(), 3u);
    const std::string second = templates[1].id;
    templates[2].isSelectedDefault = true;  // a stored row that says it is the default
    const std::string flagged = templates[2].id;
    EXPECT_EQ(defaultId(applySelectedDefaultTemplate(templates, second)), second);
    EXPECT_EQ(defaultId(applySelectedDefaultTemplate(templates, "  ")), flagged);
    EXPECT_EQ(defaultId(applySelectedDefaultTemplate(templates, std::nullopt)), flagged);
    // A deleted template named by the settings falls straight to the first.
    EXPECT_EQ(defaultId(applySelectedDefaultTemplate(templates, "deleted-id")), templates[0].id);
    EXPECT_TRUE(applySelectedDefaultTemplate({}, second).empty());
}

TEST(LibraryCardsPageRules, OneUnreadableStoredTemplateIsSkippedAndTheOthersKept) {
    const auto starters = starterCardTemplates();
    Json good = starters[0].copyAsUserDefined("own-1", "School Card").toMap();
    Json archived = starters[0].copyAsUserDefined("own-2", "Old Card").toMap();
    archived["status"] = "archived";
    const Json bad = Json::array({1, 2});
    std::vector<std::size_t> skipped;
    const auto templates = templatesFromRecords({bad, good, archived},
                                                [&](std::size_t index, const std::string&) { skipped.push_back(index); });
    EXPECT_EQ(skipped, std::vector<std::size_t>{0});
    EXPECT_EQ(templates.size(), starters.size() + 1);
    EXPECT_TRUE(std::any_of(templates.begin(), templates.end(), [](const auto& t) { return t.id == "own-1"; }));
    EXPECT_FALSE(std::any_of(templates.begin(), templates.end(), [](const auto& t) { return t.id == "own-2"; }));
    EXPECT_EQ(templatesFromRecords({bad}).size(), starters.size());
}

TEST(LibraryCardsPageRules, TheSelectionSurvivesALoadWhileItsTemplateExists) {
    auto templates = applySelectedDefaultTemplate(starterCardTemplates(), std::nullopt);
    EXPECT_EQ(selectionAfterLoad(templates, templates[3].id), templates[3].id);
    EXPECT_EQ(selectionAfterLoad(templates, std::string("gone")), templates[0].id);
    EXPECT_EQ(selectionAfterLoad({}, std::string("gone")), std::nullopt);
    EXPECT_EQ(selectedTemplate(templates, std::string("gone"))->id, templates[0].id);
    EXPECT_EQ(selectedTemplate({}, std::nullopt), nullptr);
}

TEST(LibraryCardsPageRules, ListsFilterByNameAndSortByTheirColumn) {
    const std::vector<Json> lists = {
        {{"id", "1"}, {"name", "Class Five"}, {"members_count", 3}, {"updated_at", "2026-01-02T10:00:00Z"}},
        {{"id", "2"}, {"name", "class six"}, {"members_count", "100"}, {"updated_at", "2026-03-01T10:00:00Z"}},
        {{"id", "3"}, {"name", "Staff"}, {"members_count", 20}, {"updated_at", "2026-02-01T10:00:00Z"}},
        {{"id", "4"}, {"members_count", 7}},
    };
    EXPECT_EQ(names(filteredCardLists(lists, "  CLASS ", {})), (std::vector<std::string>{"class six", "Class Five"}));
    EXPECT_EQ(names(filteredCardLists(lists, "", {})), (std::vector<std::string>{"class six", "Staff", "Class Five", ""}));
    EXPECT_EQ(names(filteredCardLists(lists, "", {"members_count", true})),
              (std::vector<std::string>{"Class Five", "", "Staff", "class six"}));
    EXPECT_EQ(names(filteredCardLists(lists, "", {"name", true})),
              (std::vector<std::string>{"", "Class Five", "Staff", "class six"}));

    CardListSort sort;
    sort = sortToggled(sort, "updated_at");
    EXPECT_TRUE(sort.ascending);
    sort = sortToggled(sort, "name");
    EXPECT_EQ(sort.column, "name");
    EXPECT_TRUE(sort.ascending);
    EXPECT_FALSE(sortToggled(sort, "name").ascending);
}

TEST(LibraryCardsPageRules, SelectionTotalsAndPruning) {
    const std::vector<Json> lists = {{{"id", 7}, {"members_count", "12"}},
                                     {{"id", "b"}, {"members_count", "x"}},
                                     {{"id", "c"}, {"members_count", 5}}};
    std::vector<std::string> ids;
    ids = toggledSelection(ids, "c");
    ids = toggledSelection(ids, "7");
    ids = toggledSelection(ids, "gone");
    EXPECT_EQ(ids, (std::vector<std::string>{"c", "7", "gone"}));
    const auto selected = selectedCardLists(lists, ids);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(recordText(selected[0], "id"), "7");  // the order of the lists, not of ticking
    EXPECT_EQ(totalCardListMembers(selected), 17);
    EXPECT_EQ(totalCardListMembers(lists), 17);
    EXPECT_EQ(prunedSelection(ids, lists), (std::vector<std::string>{"c", "7"}));
    EXPECT_EQ(toggledSelection(ids, "7"), (std::vector<std::string>{"c", "gone"}));
}

TEST(LibraryCardsPageRules, MembersAreFoundWhereverTheDetailKeepsThem) {
    const Json member = {{"name", "Ana"}};
    const std::vector<std::pair<Json, std::size_t>> cases = {
        {{{"members", {member, member}}}, 2},
        {{{"members", Json::array()}, {"items", {member, 3}}}, 1},
        {{{"members", Json::array()}, {"data", {{"members", {member}}}}}, 1},
        {{{"list", {{"items", {member}}}}}, 1},
        {{{"members", {1, "x"}}}, 0},
        {Json::array(), 0},
    };
    for (const auto& [detail, count] : cases) EXPECT_EQ(cardMembersFromDetail(detail).size(), count) << detail.dump();
}

TEST(LibraryCardsPageRules, LastModifiedShowsTheOrganizationsDate) {
    EXPECT_EQ(cardListDate("2026-03-16T22:30:00Z", "UTC"), "2026-03-16");
    EXPECT_EQ(cardListDate("2026-03-16T22:30:00Z", "Asia/Dhaka"), "2026-03-17");
    EXPECT_EQ(cardListDate("2026-03-16T22:30:00Z", "America/New_York"), "2026-03-16");
    EXPECT_EQ(cardListDate("2026-03-16", "Asia/Dhaka"), "2026-03-16");
    EXPECT_EQ(cardListDate("not a date", "UTC"), "-");
    EXPECT_EQ(cardListDate(Json(), "UTC"), "-");
}

TEST(LibraryCardsPageRules, GenerationStepsAndTexts) {
    const auto ten = generationTotals(10, true);
    EXPECT_EQ(ten.sides, 20);
    EXPECT_EQ(ten.reserved, 4);
    EXPECT_EQ(ten.total, 24);
    const auto hundred = generationTotals(100, true);
    EXPECT_EQ(hundred.sides, 200);
    EXPECT_EQ(hundred.reserved, 24);
    EXPECT_EQ(hundred.total, 224);
    EXPECT_EQ(generationTotals(50, false).reserved, 6);
    EXPECT_EQ(generationTotals(0, false).total, 4);

    EXPECT_EQ(initialOutputType({{"generate_cards_output_type", "png"}}), "png");
    EXPECT_EQ(initialOutputType({{"generate_cards_output_type", "print"}}), "print");
    EXPECT_EQ(initialOutputType({{"generate_cards_output_type", "docx"}}), "pdf");
    EXPECT_EQ(initialOutputType(Json::object()), "pdf");

    EXPECT_EQ(friendlyGenerationError("  Exception:  Bad state: No members available.  "), "No members available.");
    EXPECT_EQ(friendlyGenerationError("Disk full"), "Disk full");
    EXPECT_EQ(cardListName({{"id", "1"}}), "Card Member List");
    EXPECT_EQ(progressMemberName({{"full_name", ""}, {"library_card_number", "M-1"}}), "M-1");
    EXPECT_EQ(progressMemberName(Json::object()), "*");
}

}  // namespace
}  // namespace shelvora::library_cards
