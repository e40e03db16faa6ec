#include <gtest/gtest.h>

#include "features/collection_manager/domain/material_type_configuration_fields.h"
#include "features/collection_manager/domain/material_type_editor_edits.h"

#include "support/material_type_test_values.h"
namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
namespace mc = material_config;

const mc::FieldTabScope kData{false, "Non-periodical", "Physical", "book"};
const mc::FieldTabScope kCopies{true, "Non-periodical", "Physical", "book"};


std::vector<int> ordersOf(const Json& list) {
    std::vector<int> orders;
    for (const auto& field : list) orders.push_back(field["order"].get<int>());
    return orders;
}


}  // namespace

TEST(MaterialTypeEditorEditsTest, MovesRenumberAndStopAtTheEnds) {
    const Json config = kData.normalize(nullptr);
    EXPECT_FALSE(mc::moveConfiguredField(kData, config, "basic", 0, -1));
    const int last = static_cast<int>(config["basic"].size()) - 1;
    EXPECT_FALSE(mc::moveConfiguredField(kData, config, "basic", last, 1));
    // Past the head of the basic group (image, isbn, title, ...), which the layout keeps in place.
    const Json moved = *mc::moveConfiguredField(kData, config, "basic", 7, 1);
    EXPECT_EQ(moved["basic"][8]["key"], config["basic"][7]["key"]);
    std::vector<int> expected(config["basic"].size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i) + 1;
    EXPECT_EQ(ordersOf(moved["basic"]), expected);
    // The moved order survives the next normalisation.
    EXPECT_EQ(testing::materialFieldKeys(kData.normalize(moved)["basic"]), testing::materialFieldKeys(moved["basic"]));
}

TEST(MaterialTypeEditorEditsTest, NewFieldKeysNeverRepeat) {
    Json config = kData.normalize(nullptr);
    config = mc::addCustomConfiguredField(kData, config, {}, "Custom Field");
    config = mc::addCustomConfiguredField(kData, config, {}, "Custom Field");
    config = mc::addCustomConfiguredField(kData, config, {}, "Custom Field");
    EXPECT_EQ(testing::materialFieldKeys(config["custom"]), (Strings{"custom_field_1", "custom_field_2", "custom_field_3"}));
    const Json& third = config["custom"][2];
    EXPECT_EQ(third["label"], "Custom Field");
    EXPECT_EQ(third["order"], 3);
    // Delete the first, add again: the count gives 3 again, which is taken.
    config = mc::deleteCustomConfiguredField(kData, config, 0);
    EXPECT_EQ(ordersOf(config["custom"]), (std::vector<int>{2, 3}));
    config = mc::addCustomConfiguredField(kData, config, {}, "Custom Field");
    EXPECT_EQ(testing::materialFieldKeys(config["custom"]), (Strings{"custom_field_2", "custom_field_3", "custom_field_3_2"}));
    // Keys of the other configuration count too.
    const Json copies = mc::addCustomConfiguredField(kCopies, kCopies.normalize(nullptr), {"custom_copy_field_1"},
                                                     "Custom Copy Field");
    EXPECT_EQ(testing::materialFieldKeys(copies["custom"]), (Strings{"custom_copy_field_1_2"}));
}

TEST(MaterialTypeEditorEditsTest, UpdatesWriteOverOneField) {
    const Json config = kData.normalize(nullptr);
    const Json changed = mc::updateConfiguredField(kData, config, "publication", 0, Json{{"searchable", true}});
    EXPECT_EQ(changed["publication"][0]["searchable"], true);
    EXPECT_EQ(changed["publication"][0]["label"], config["publication"][0]["label"]);
    EXPECT_EQ(changed["basic"].dump(), config["basic"].dump());
}

TEST(MaterialTypeEditorEditsTest, LabelEditsKeepTheKey) {
    EXPECT_EQ(mc::fieldLabelChanges(Json{{"key", "custom_field_1"}}, "Shelf Mark").dump(),
              R"({"label":"Shelf Mark","key":"custom_field_1"})");
    EXPECT_EQ(mc::fieldLabelChanges(Json{{"key", ""}}, "Shelf Mark")["key"], "shelf_mark");
}

TEST(MaterialTypeEditorEditsTest, ImageIsOfferedWhileFewerThanTwoExist) {
    const Json text{{"type", "Text"}};
    const Json image{{"type", "Image"}};
    auto offersImage = [](const Strings& types) { return std::count(types.begin(), types.end(), "Image") == 1; };
    EXPECT_TRUE(offersImage(mc::offeredFieldTypes(text, 1)));
    EXPECT_FALSE(offersImage(mc::offeredFieldTypes(text, 2)));
    EXPECT_TRUE(offersImage(mc::offeredFieldTypes(image, 2)));
    EXPECT_FALSE(mc::fieldTypeChanges(text, "Image", 2));
    EXPECT_EQ(mc::fieldTypeChanges(Json{{"key", "x"}, {"defaultValue", "yes"}}, "Checkbox", 0)->dump(),
              R"({"type":"Checkbox","defaultValue":false})");
}

TEST(MaterialTypeEditorEditsTest, StatusOptionsToggleInTheirStockOrder) {
    const Json copies = kCopies.normalize(nullptr);
    const Json& status = testing::materialFieldNamed(copies["standard"], "status");
    const auto choices = mc::systemFieldOptionChoices(status);
    ASSERT_TRUE(choices.configurable);
    const auto withoutLost = mc::systemFieldOptionToggle(status, "Lost", false);
    ASSERT_TRUE(withoutLost);
    Strings expected = choices.active;
    expected.erase(std::find(expected.begin(), expected.end(), "Lost"));
    EXPECT_EQ((*withoutLost)["options"].get<Strings>(), expected);
    Json narrowed = status;
    narrowed["options"] = Json::array({"Lost", "Available"});
    narrowed["defaultValue"] = "Lost";
    const auto dropped = mc::systemFieldOptionToggle(narrowed, "Lost", false);
    EXPECT_EQ((*dropped)["defaultValue"], "Available");
    const auto added = mc::systemFieldOptionToggle(narrowed, "Issued", true);
    EXPECT_EQ((*added)["options"].get<Strings>(), (Strings{"Available", "Issued", "Lost"}));
    EXPECT_EQ((*added)["defaultValue"], "Lost");
    narrowed["options"] = Json::array({"Lost"});
    EXPECT_FALSE(mc::systemFieldOptionToggle(narrowed, "Lost", false));
    EXPECT_TRUE(mc::systemFieldOptionChoices(Json{{"type", "Text"}, {"key", "status"}}).all.empty());
    EXPECT_FALSE(mc::systemFieldOptionChoices(Json{{"type", "Dropdown"}, {"key", "frequency"}}).configurable);
}

TEST(MaterialTypeEditorEditsTest, FieldGroupsKeepBibliographicAndTheirFixedOrder) {
    EXPECT_EQ(mc::toggledFieldGroups({"physical", "odd"}, "periodical", true),
              (Strings{"bibliographic", "physical", "periodical"}));
    EXPECT_EQ(mc::toggledFieldGroups({"bibliographic", "physical"}, "bibliographic", false),
              (Strings{"bibliographic", "physical"}));
    EXPECT_EQ(mc::toggledFieldGroups({"bibliographic", "physical"}, "physical", false), (Strings{"bibliographic"}));
}

TEST(MaterialTypeEditorEditsTest, CategoryRowsAreEditedAsWholeLists) {
    const Json config{{"enabled", true},
                      {"label", "Category"},
                      {"values", Json::array({Json{{"code", "SCI"}, {"name", "Science"}, {"default", true}},
                                              Json{{"code", "X"}, {"label", "Only label"}, {"extra", 1}}, "plain",
                                              Json{{"code", "Z"}, {"name", "Zed"}}})}};
    const Json rows = mc::categoryTabRows(config);
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].dump(), R"({"code":"X","name":"Only label","default":false})");
    const Json changed = mc::withCategoryRowChanged(config, 0, Json{{"code", "SCIE"}});
    EXPECT_EQ(changed["values"][0].dump(), R"({"code":"SCIE","name":"Science","default":false})");
    EXPECT_EQ(changed["label"], "Category");
    const Json removed = mc::withCategoryRowRemoved(config, 1);
    EXPECT_EQ(removed["values"][1]["code"], "Z");
    EXPECT_EQ(mc::withCategoryRowAdded(Json{{"values", "x"}})["values"].dump(),
              R"([{"code":"","name":"","default":false}])");
}

TEST(MaterialTypeEditorEditsTest, CatalogingMethodsSetTheirFlags) {
    const Json config{{"method", "simple"}, {"extra", 1}};
    EXPECT_EQ(mc::nextCatalogingConfig(config, "advanced").dump(),
              R"({"method":"advanced","extra":1,"allowMarcEditing":true,"showMarcTags":true,"allowMarcImportExport":true})");
    EXPECT_EQ(mc::nextCatalogingConfig(config, "other")["allowMarcEditing"], false);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
