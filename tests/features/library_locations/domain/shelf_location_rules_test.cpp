#include <gtest/gtest.h>

#include <stdexcept>

#include "features/library_locations/domain/shelf_location_rules.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelf_locations;
using Json = nlohmann::ordered_json;

Json location(const std::string& id, Json canDelete, Json references) {
    Json map{{"id", id}, {"code", "C-" + id}, {"canDelete", canDelete}};
    if (!references.is_null()) map["referenceCount"] = references;
    return map;
}

}  // namespace

TEST(ShelfLocationRulesTest, OnlyEmptyLocationsMarkedDeletableCount) {
    struct Case {
        Json location;
        long long references;
        bool deletable;
    };
    const std::vector<Case> cases = {
        {location("1", true, 3), 3, false},    {location("2", false, 0), 0, false},
        {location("3", true, "0"), 0, true},   {location("4", true, nullptr), 0, true},
        {location("5", true, "x"), 0, true},   {location("6", "true", 0), 0, false},
        {location("7", true, " 2 "), 2, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(referenceCount(c.location), c.references) << c.location.dump();
        EXPECT_EQ(isDeletable(c.location), c.deletable) << c.location.dump();
    }
}

TEST(ShelfLocationRulesTest, SelectionTakesAnyLocationButDeletesOnlyEmptyOnes) {
    const std::vector<Json> page = {location("1", true, 0), location("2", true, 3), location("3", true, 0)};
    LocationSelection selection;
    selection.toggle(page[1]);
    EXPECT_EQ(selection.ids(), (std::set<std::string>{"2"}));
    EXPECT_TRUE(selection.deletableTargets(page).empty());
    selection.toggle(page[1]);
    EXPECT_TRUE(selection.ids().empty());
    selection.toggle(page[0]);
    EXPECT_FALSE(selection.allSelected(page));
    selection.toggleAll(page);
    EXPECT_EQ(selection.ids(), (std::set<std::string>{"1", "3"}));
    EXPECT_TRUE(selection.allSelected(page));
    selection.toggleAll(page);
    EXPECT_TRUE(selection.ids().empty());
    const std::vector<Json> none = {location("2", true, 3)};
    EXPECT_FALSE(selection.allSelected(none));
    selection.toggleAll(none);
    EXPECT_TRUE(selection.ids().empty());
}

TEST(ShelfLocationRulesTest, TheDeleteCodeIsFourDigitsAndTypedWithAnyBlanks) {
    for (int i = 0; i < 200; ++i) {
        const std::string code = drawDeleteCode();
        ASSERT_EQ(code.size(), 4u);
        EXPECT_GE(std::stoi(code), 1000);
    }
    EXPECT_TRUE(matchesDeleteCode(" 4 8\t1 2 ", "4812"));
    EXPECT_FALSE(matchesDeleteCode("4813", "4812"));
    EXPECT_FALSE(matchesDeleteCode("", "4812"));
}

TEST(ShelfLocationRulesTest, ARetriedBulkRunSkipsWhatTheFailedRunDeleted) {
    const std::vector<Json> targets = {location("1", true, 0), location("2", true, 0), location("3", true, 0)};
    BulkLocationDeletion deletion(targets);
    std::vector<std::string> asked;
    bool failSecond = true;
    const auto deleteOne = [&](const Json& target) {
        asked.push_back(locationId(target));
        if (failSecond && locationId(target) == "2") throw std::runtime_error("Location is busy.");
    };
    EXPECT_THROW(deletion.run(deleteOne), std::runtime_error);
    EXPECT_EQ(deletion.deletedCount(), 1u);
    failSecond = false;
    deletion.run(deleteOne);
    EXPECT_EQ(asked, (std::vector<std::string>{"1", "2", "2", "3"}));
    EXPECT_EQ(deletion.deletedCount(), 3u);
}

TEST(ShelfLocationRulesTest, TheFormSavesOnlyARealChangeWithACode) {
    const Json stored{{"code", "A-1"}, {"name", "East"}, {"description", nullptr}};
    struct Case {
        std::optional<Json> location;
        LocationFormState state;
        bool canSave;
    };
    const std::vector<Case> cases = {
        {stored, {"A-1", "East", ""}, false},
        {stored, {" A-1 ", "East  ", " "}, false},
        {stored, {"A-2", "East", ""}, true},
        {stored, {"A-1", "East", "", true, false}, true},
        {stored, {"A-1", "East", "", false, true}, true},
        {stored, {"  ", "West", ""}, false},
        {std::nullopt, {"", "Only a name", ""}, false},
        {std::nullopt, {" B ", "", ""}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(locationFormCanSave(c.location, c.state), c.canSave) << c.state.code;
}

TEST(ShelfLocationRulesTest, GridColumnsFollowTheWidthAtEachStep) {
    const std::pair<int, int> cases[] = {{0, 1}, {479, 1}, {480, 2}, {759, 2}, {760, 3}, {1099, 3}, {1100, 4}, {2400, 4}};
    for (const auto& [width, columns] : cases) EXPECT_EQ(locationGridColumns(width), columns) << width;
    EXPECT_EQ(locationGridCardHeight(246), 300);
    EXPECT_EQ(locationGridCardHeight(-5), 0);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
