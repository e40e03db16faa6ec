#include "features/collection_manager/domain/material_types_page_rules.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/localization/app_localizations.h"
#include "features/collection_manager/domain/material_type_merge.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;
using namespace material_page;

const AppLocalizations& en() { return lookupAppLocalizations("en"); }

CollectionMaterialTypePreset custom(const std::string& key, const std::string& name, const std::string& id = "") {
    auto type = CollectionMaterialTypePreset::fromJson(Json{{"key", key}, {"name", name}, {"nature", "Physical"}});
    type.userDefined = true;
    if (!id.empty()) type.id = id;
    return type;
}

Keys filteredKeys(std::string_view search, std::string_view nature = "All", const Types& stored = {}) {
    return keysOf(filterMaterialTypes(mergeCollectionMaterialTypes(stored), search, nature, en()));
}

TEST(MaterialTypesPageRulesTest, SearchIsTrimmedFoldedAndLooksInEveryText) {
    const Types stored{custom("custom_lab", "Lab Kit")};
    EXPECT_EQ(filteredKeys("  SERIAL  ", "All", stored), filteredKeys("serial", "All", stored));
    // "Serial" is the nature of the periodicals; every passing type names it somewhere.
    const Keys serial = filteredKeys("Serial");
    ASSERT_FALSE(serial.empty());
    for (const auto& type : mergeCollectionMaterialTypes({})) {
        const bool names = searchTextOf(type, en()).find("serial") != std::string::npos;
        EXPECT_EQ(hasKey(serial, type.key), names) << type.key;
    }
    EXPECT_EQ(filteredKeys("", "All", stored).size(), builtInCollectionMaterialTypes().size() + 1);
    EXPECT_EQ(filteredKeys("lab kit", "All", stored), Keys{"custom_lab"});
    EXPECT_EQ(filteredKeys("dvd"), Keys{"dvd"});
    EXPECT_TRUE(filteredKeys("no such words").empty());
    EXPECT_TRUE(filteredKeys("", "Nothing like this").empty());
    for (const auto& type : filterMaterialTypes(mergeCollectionMaterialTypes({}), "", "Digital", en())) {
        EXPECT_EQ(type.nature, "Digital");
    }
}

TEST(MaterialTypesPageRulesTest, TogglingAddsAtTheEndOrRemoves) {
    const CollectionMaterialTypeSettings settings{"book", {"book", "ebook"}};
    EXPECT_EQ(visibleKeysAfterToggle(settings, "ebook"), (Keys{"book"}));
    EXPECT_EQ(visibleKeysAfterToggle(settings, "dvd"), (Keys{"book", "ebook", "dvd"}));
}

TEST(MaterialTypesPageRulesTest, EditorSavesFollowKeysVisibilityAndTheDefault) {
    const CollectionMaterialTypeSettings settings{"custom_lab", {"book", "custom_lab"}};
    const auto lab = custom("custom_lab", "Lab", "7");
    const Types stored{lab};

    // A create appends; show-in-cataloguing off hides the new key.
    auto created = afterEditorSave(stored, settings, std::nullopt, custom("custom_maps", "Maps", "8"), false, false);
    EXPECT_EQ(keysOf(created.storedTypes), (Keys{"custom_lab", "custom_maps"}));
    EXPECT_EQ(created.settings.visibleKeys, (Keys{"book", "custom_lab"}));

    // A rename whose key changed keeps visibility and the default under the new key.
    auto renamed = afterEditorSave(stored, settings, lab, custom("custom_lab_2", "Lab 2", "7"), true, true);
    EXPECT_EQ(keysOf(renamed.storedTypes), Keys{"custom_lab_2"});
    EXPECT_EQ(renamed.settings.defaultKey, "custom_lab_2");
    EXPECT_EQ(renamed.settings.visibleKeys, (Keys{"book", "custom_lab_2"}));

    // Show-in-cataloguing off never hides the default.
    auto hidden = afterEditorSave(stored, settings, lab, lab, false, true);
    EXPECT_EQ(hidden.settings.visibleKeys, (Keys{"book", "custom_lab"}));
    const CollectionMaterialTypeSettings bookDefault{"book", {"book", "custom_lab"}};
    EXPECT_EQ(afterEditorSave(stored, bookDefault, lab, lab, false, true).settings.visibleKeys, Keys{"book"});

    EXPECT_FALSE(editorSaveIsUpdate(std::nullopt));
    EXPECT_FALSE(editorSaveIsUpdate(builtInCollectionMaterialTypes().front()));
    EXPECT_FALSE(editorSaveIsUpdate(custom("x", "X", " ")));
    EXPECT_TRUE(editorSaveIsUpdate(lab));
}

TEST(MaterialTypesPageRulesTest, OverviewFieldGroupLabels) {
    const auto& ar = lookupAppLocalizations("ar");
    EXPECT_EQ(overviewFieldGroupLabel(en(), "physical"), "Physical");
    EXPECT_EQ(overviewFieldGroupLabel(en(), "periodical"), "Periodical");
    EXPECT_EQ(overviewFieldGroupLabel(en(), "bibliographic"), "Bibliographic");
    EXPECT_EQ(overviewFieldGroupLabel(en(), "something-else"), "Bibliographic");
    EXPECT_EQ(overviewFieldGroupLabel(ar, "something-else"), overviewFieldGroupLabel(ar, "bibliographic"));
    EXPECT_EQ(availableKeysOf({custom("custom_lab", "Lab")}).back(), "custom_lab");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
