#include "features/collection_manager/domain/material_category_presets.h"

#include <gtest/gtest.h>

#include "support/golden_json.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Json values(const char* json) { return Json::parse(json); }

TEST(MaterialCategoryPresetsTest, PresetTableMatchesTheGoldenFile) {
    testing::expectMatchesGolden("material_types/category_presets.json", materialTypeCategoryPresets());
    EXPECT_EQ(materialTypeCategoryPresets().size(), 23u);
    EXPECT_EQ(educationalMaterialCategories().size(), 15u);
    const auto& presets = materialTypeCategoryPresets();
    for (const auto& [key, list] : presets.items()) {
        EXPECT_EQ(list.size(), list == educationalMaterialCategories() ? 15u : 10u) << key;
    }
}

TEST(MaterialCategoryPresetsTest, DefaultConfigUsesTheLowerCasedKeyElseCustom) {
    const Json journal = defaultMaterialTypeCategoryConfig("Journal");
    const std::string start = R"({"enabled":true,"label":"Category","values":[{"code":"SCI","name":"Science")";
    EXPECT_EQ(journal.dump().substr(0, start.size()), start);
    EXPECT_EQ(journal["values"], materialTypeCategoryPresets()["journal"]);
    EXPECT_EQ(defaultMaterialTypeCategoryConfig("lab_kits")["values"], materialTypeCategoryPresets()["custom"]);
}

TEST(MaterialCategoryPresetsTest, ResolveLaysSavedEntriesOverTheDefault) {
    const Json presetList = materialTypeCategoryPresets()["map"];
    EXPECT_EQ(resolveMaterialTypeCategoryConfig("map", nullptr), defaultMaterialTypeCategoryConfig("map"));

    const Json disabled = resolveMaterialTypeCategoryConfig("map", values(R"({"enabled": false, "extra": 1})"));
    EXPECT_EQ(disabled["enabled"], false);
    EXPECT_EQ(disabled["label"], "Category");
    EXPECT_EQ(disabled["values"], presetList);
    EXPECT_EQ(disabled.dump().substr(0, 44), R"({"enabled":false,"label":"Category","values")");
    EXPECT_EQ(disabled["extra"], 1);

    EXPECT_EQ(resolveMaterialTypeCategoryConfig("map", values(R"({"label": ""})"))["label"], "");
    EXPECT_EQ(resolveMaterialTypeCategoryConfig("map", values(R"({"values": "x"})"))["values"], presetList);
    EXPECT_EQ(resolveMaterialTypeCategoryConfig("map", values(R"({"values": []})"))["values"], Json::array());
}

TEST(MaterialCategoryPresetsTest, SavedValuesStandForTheDefaultsOnlyWhenTheirSignatureMatches) {
    const Json preset = materialTypeCategoryPresets()["map"];
    Json renamedCodes = preset;
    for (auto& value : renamedCodes) {
        value["code"] = "X";
        value["default"] = false;
    }
    Json reordered = preset;
    std::swap(reordered[0], reordered[1]);
    Json shorter = preset;
    shorter.erase(shorter.size() - 1);

    struct Case {
        const char* name;
        Json saved;
        bool usesDefaults;
    };
    const std::vector<Case> cases = {
        {"stock objects", values(R"([{"name":"General"},{"name":"Reference"},{"name":"Textbook"}])"), true},
        {"stock texts, case and spacing", values(R"([" GENERAL ", "reference", "Text Book"])"), true},
        {"stock by label and code", values(R"([{"label":"Journal"},{"code":"magazine"},"Newspaper"])"), true},
        {"preset names, other codes", renamedCodes, true},
        {"preset reordered", reordered, false},
        {"preset one fewer", shorter, false},
        {"empty list", Json::array(), false},
        {"empty name hides label", values(R"([{"name":"","label":"General"},"Reference","Textbook"])"), false},
        {"Bengali names", values(R"([{"name":"সাধারণ"},{"name":"বিজ্ঞান"}])"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shouldUseDefaultCategoryValues(c.saved, preset), c.usesDefaults) << c.name;
        const Json resolved = resolveMaterialTypeCategoryConfig("map", Json{{"values", c.saved}});
        EXPECT_EQ(resolved["values"], c.usesDefaults ? preset : c.saved) << c.name;
    }
    EXPECT_EQ(categoryValuesSignature(values(R"([{"name":"Language & Literature"}, null, 7])")), "languageliterature|7");
    EXPECT_EQ(categoryValuesSignature(values(R"([{"name":"সাধারণ"}])")), "");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
