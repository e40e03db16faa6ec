#include <gtest/gtest.h>

#include "features/collection_manager/domain/periodicals_page_rules.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace periodicals;
using Keys = std::vector<std::string>;

}  // namespace

TEST(PeriodicalsPageRulesTest, SavedColumnOrdersAreCleaned) {
    EXPECT_EQ(periodicalColumnOrderFromPreference(Json(formerDefaultPeriodicalColumnOrder())), defaultPeriodicalColumnOrder());
    EXPECT_EQ(periodicalColumnOrderFromPreference(Json("title,copies")), defaultPeriodicalColumnOrder());
    EXPECT_EQ(periodicalColumnOrderFromPreference(Json::object()), defaultPeriodicalColumnOrder());
    EXPECT_EQ(periodicalColumnOrderFromPreference(Json::array({" ", ""})), defaultPeriodicalColumnOrder());
    EXPECT_EQ(normalizePersistedPeriodicalColumnOrder({" status ", "libraryAccess", "status", "currentShelfLocation", "title"}),
              (Keys{"status", "currentShelfLocation", "title"}));
}

TEST(PeriodicalsPageRulesTest, ShownColumnsKeepTitleFirstAndActionsLast) {
    EXPECT_EQ(orderedPeriodicalColumns({}), defaultPeriodicalColumnOrder());
    const Keys shown = orderedPeriodicalColumns({"status", "actions", "unknown", "title", "copies"});
    EXPECT_EQ(shown.front(), "title");
    EXPECT_EQ(shown.back(), "actions");
    EXPECT_EQ((Keys{shown[1], shown[2], shown[3]}), (Keys{"status", "copies", "recordArrival"}));
    EXPECT_EQ(shown.size(), defaultPeriodicalColumnOrder().size());
    // A column the saved order lacks comes after the saved ones, before "actions".
    Keys withoutFrequency = defaultPeriodicalColumnOrder();
    withoutFrequency.erase(withoutFrequency.begin() + 4);
    const Keys placed = orderedPeriodicalColumns(withoutFrequency);
    EXPECT_EQ(placed[placed.size() - 2], "frequency");
}

TEST(PeriodicalsPageRulesTest, TheStoreMatchesTitlesAndAllDataAndThePageNarrowsTheRest) {
    struct Case {
        std::string field;
        std::string mode;
        std::string sentField;
        std::string sentMode;
        bool narrows;
    };
    const std::vector<Case> cases = {
        {"title", "exact", "title", "exact", false},   {"all", "starts", "all", "starts", false},
        {"title", "contains", "title", "contains", false}, {"vendor", "exact", "all", "contains", true},
        {"publicationType", "contains", "all", "contains", true},
    };
    for (const auto& c : cases) {
        PeriodicalsQuery query;
        query.search = "daily";
        query.searchField = c.field;
        query.matchMode = c.mode;
        EXPECT_EQ(periodicalRepositorySearchField(c.field), c.sentField) << c.field;
        EXPECT_EQ(periodicalRepositoryMatchMode(query), c.sentMode) << c.field << c.mode;
        EXPECT_EQ(periodicalSearchNarrowsOnPage(query), c.narrows) << c.field;
    }
    PeriodicalsQuery blank;
    blank.searchField = "vendor";
    EXPECT_FALSE(periodicalSearchNarrowsOnPage(blank));
}

TEST(PeriodicalsPageRulesTest, RowsMatchOnTheirFieldText) {
    SessionCollectionRow row;
    row.title = "Daily Star";
    row.typeKey = "newspaper";
    row.copyFields = Json{{"vendor", "Hawker One"}};
    row.dataFields = Json{{"copy", {{"vendor", "News Agency"}}}};
    row.copyRows = Json::array({Json{{"vendor", "Street Stall"}}, Json{{"issueDate", "2024-01-01"}}});
    EXPECT_TRUE(periodicalRowMatches(row, "title", "exact", "daily star"));
    EXPECT_FALSE(periodicalRowMatches(row, "title", "exact", "daily"));
    EXPECT_TRUE(periodicalRowMatches(row, "title", "starts", "DAILY"));
    EXPECT_EQ(periodicalSearchValue(row, "publicationType"), "newspaper");
    EXPECT_EQ(periodicalSearchValue(row, "vendor"), "Hawker One News Agency Street Stall");
    EXPECT_TRUE(periodicalRowMatches(row, "vendor", "contains", "agency"));
    EXPECT_FALSE(periodicalRowMatches(row, "vendor", "contains", "daily"));
}

TEST(PeriodicalsPageRulesTest, FiltersLibrariesAndLayout) {
    PeriodicalsQuery query;
    query.materialType = "magazine";
    query.status = "missing";
    EXPECT_EQ(periodicalActiveFilterCount(query), 2);
    EXPECT_EQ(periodicalFallbackLibraryId(""), "main-library");
    EXPECT_EQ(periodicalFallbackLibraryId(" branch "), "branch");
    EXPECT_EQ(periodicalEffectiveLibraryId(" ", "main"), "main");
    EXPECT_EQ(periodicalEffectiveLibraryId("b2", "main"), "b2");
    for (const auto& [width, columns] : std::vector<std::pair<int, int>>{{459, 1}, {460, 2}, {719, 2}, {720, 3}, {1000, 4}}) {
        EXPECT_EQ(periodicalGridColumnCount(width), columns) << width;
    }
    EXPECT_TRUE(periodicalSearchBarStacks(899));
    EXPECT_FALSE(periodicalSearchBarStacks(900));
    EXPECT_EQ(periodicalSearchBoxWidth(900), 394);
    EXPECT_EQ(periodicalSearchBoxWidth(1400), 894);
}

TEST(PeriodicalsPageRulesTest, PeriodicalTypesComeNewspaperMagazineJournalFirst) {
    std::vector<CollectionMaterialTypePreset> all = builtInCollectionMaterialTypes();
    CollectionMaterialTypePreset bulletin;
    bulletin.key = "bulletin";
    bulletin.name = "Bulletin";
    bulletin.nature = "Serial";
    all.insert(all.begin(), bulletin);
    const auto types = periodicalMaterialTypesOf(all);
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[0].key, "newspaper");
    EXPECT_EQ(types[1].key, "magazine");
    EXPECT_EQ(types[2].key, "journal");
    for (const auto& type : types) EXPECT_TRUE(type.isPeriodical()) << type.key;
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
