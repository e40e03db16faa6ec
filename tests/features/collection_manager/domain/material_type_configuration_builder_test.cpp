#include <gtest/gtest.h>

#include "core/localization/app_localizations.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/material_type_configuration_builder.h"
#include "features/collection_manager/domain/material_type_configuration_compare.h"
#include "features/collection_manager/domain/material_type_configuration_fields.h"
#include "features/collection_manager/domain/material_types_texts.h"

#include "support/material_type_test_values.h"
namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
namespace mc = material_config;

MaterialTypeEditorResult resultNamed(const std::string& name) {
    MaterialTypeEditorResult result;
    result.name = name;
    result.nature = "Physical";
    result.recordFlow = "Non-periodical";
    return result;
}



}  // namespace

TEST(MaterialTypeConfigurationBuilderTest, KeysOfNewTypesFollowTheirNames) {
    EXPECT_FALSE(mc::buildCustomMaterialType(resultNamed("   "), {}, {}, {}, {}).has_value());
    EXPECT_EQ(mc::slugifyMaterialType("Maps & Atlases  Old"), "custom_maps_atlases_old");
    EXPECT_EQ(mc::slugifyMaterialType("মানচিত্র"), "custom_material_type");
    const Strings taken{"book", "custom_maps", "custom_maps_2"};
    EXPECT_EQ(mc::buildCustomMaterialType(resultNamed(" Maps "), taken, {}, {}, {})->key, "custom_maps_3");
    EXPECT_EQ(mc::uniqueMaterialTypeKey("custom_maps", taken, std::string("custom_maps")), "custom_maps");
}

TEST(MaterialTypeConfigurationBuilderTest, ATypeSavedOverKeepsItsKey) {
    // A renamed custom type keeps its key, so its catalogue records keep their type.
    const auto renamed = mc::buildCustomMaterialType(resultNamed("Atlases"), {"book", "custom_maps"}, {},
                                                     std::string("7"), std::string("custom_maps"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->key, "custom_maps");
    EXPECT_EQ(renamed->id, "7");
    EXPECT_EQ(renamed->name, "Atlases");
    // A built-in keeps its key whatever the name says.
    const auto book = mc::buildCustomMaterialType(resultNamed("My books"), {"book"}, std::string(" book "),
                                                  std::string("3"), std::string("book"));
    EXPECT_EQ(book->key, "book");
}

TEST(MaterialTypeConfigurationBuilderTest, BuiltTypeTakesTheDefaultsOfBlankTexts) {
    MaterialTypeEditorResult result = resultNamed(" Serial things ");
    result.recordFlow = "Periodical";
    result.nature = "Physical";
    result.behavior = " Copies,, Labels , ";
    result.description = "  ";
    result.iconKey = " ";
    const auto type = mc::buildCustomMaterialType(result, {}, {}, {}, {});
    ASSERT_TRUE(type);
    EXPECT_EQ(type->name, "Serial things");
    EXPECT_EQ(type->nature, "Serial");
    EXPECT_EQ(type->recordFlow(), "Periodical");
    EXPECT_EQ(type->format, "Print");
    EXPECT_EQ(type->identifiers, "Accession, Barcode/QR");
    EXPECT_EQ(type->workflow, "Catalog record with item copies");
    EXPECT_EQ(type->behavior, (Strings{"Copies", "Labels"}));
    EXPECT_FALSE(type->description.has_value());
    EXPECT_FALSE(type->iconKey.has_value());
    EXPECT_TRUE(type->userDefined);
    EXPECT_FALSE(type->showByDefault);
    EXPECT_EQ(type->fieldGroups, defaultMaterialTypeFieldGroups("Periodical", "Physical"));
    EXPECT_EQ((*type->advancedConfig)["accessionPattern"], "SER-{0000}");
    EXPECT_EQ((*type->categoryConfig)["values"].size(), 10u);
    MaterialTypeEditorResult other = resultNamed("x");
    other.recordFlow = "periodical";
    other.nature = " ";
    const auto plain = mc::buildCustomMaterialType(other, {}, {}, {}, {});
    EXPECT_EQ(plain->recordFlow(), "Non-periodical");
    EXPECT_EQ(plain->nature, "Physical");
}

TEST(MaterialTypeConfigurationBuilderTest, ACopyOfABuiltInKeepsOnlyTheGenericSystemFields) {
    const auto& thesis = testing::builtInMaterialType("thesis");
    MaterialTypeEditorResult result = resultNamed("Thesis Copy");
    result.nature = thesis.nature;
    result.recordFlow = thesis.recordFlow();
    result.dataFields = mc::normalizeDataFields(thesis.dataFields ? *thesis.dataFields : Json(), thesis.recordFlow(), thesis.nature, "thesis");
    result.dataFields["custom"] = Json::array({Json{{"key", "mine"}, {"label", "Mine"}}});
    result.fieldGroups = {"bibliographic", "preservation"};
    const auto copy = mc::buildCustomMaterialType(result, {"thesis"}, {}, {}, {});
    EXPECT_EQ(copy->key, "custom_thesis_copy");
    auto sortedKeys = [](const Json& list) {
        Strings keys = testing::materialFieldKeys(list);
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const Json generic = mc::normalizeDataFields(nullptr, thesis.recordFlow(), thesis.nature, "custom_thesis_copy");
    for (const char* group : {"basic", "classification", "publication"}) {
        EXPECT_EQ(sortedKeys((*copy->dataFields)[group]), sortedKeys(generic[group])) << group;
    }
    EXPECT_EQ(testing::materialFieldKeys((*copy->dataFields)["custom"]), (Strings{"mine"}));
    EXPECT_EQ(copy->fieldGroups, (Strings{"bibliographic", "preservation"}));
}

TEST(MaterialTypeConfigurationBuilderTest, IconKeysByKeyAndNature) {
    EXPECT_EQ(mc::iconKeyForMaterialType(nullptr), "document");
    CollectionMaterialTypePreset type;
    const struct {
        const char* key;
        const char* nature;
        const char* icon;
    } cases[] = {{"custom_x", "Serial", "periodical"}, {"custom_x", "Academic", "academic"}, {"custom_x", "Media", "media"},
                 {"custom_x", "Asset", "asset"},       {"custom_x", "Archive", "archive"},   {"custom_x", "Physical", "document"},
                 {"custom_x", "Digital", "document"},  {"custom_x", "Special", "document"},  {"toy", "Physical", "document"},
                 {"journal", "Physical", "periodical"}, {"map", "Physical", "map"},          {"photograph", "Physical", "image"},
                 {"book", "Physical", "book"},         {"rare_book", "Physical", "archive"}};
    for (const auto& c : cases) {
        type.key = c.key;
        type.nature = c.nature;
        EXPECT_EQ(mc::iconKeyForMaterialType(&type), c.icon) << c.key << " " << c.nature;
    }
    type.iconKey = " map ";
    EXPECT_EQ(mc::iconKeyForMaterialType(&type), "map");
    EXPECT_EQ(mc::materialTypeGlyph("rare_book"), mc::MaterialTypeGlyph::Book);
    EXPECT_EQ(mc::materialTypeGlyph("anything"), mc::MaterialTypeGlyph::Document);
    EXPECT_EQ(mc::materialTypeGlyph("dvd"), mc::MaterialTypeGlyph::Disc);
    EXPECT_EQ(mc::materialTypeGlyph("archive_box"), mc::MaterialTypeGlyph::ArchiveBox);
}

TEST(MaterialTypeConfigurationBuilderTest, IconAndNatureLabels) {
    const AppLocalizations& en = lookupAppLocalizations("en");
    const AppLocalizations& bn = lookupAppLocalizations("bn");
    EXPECT_EQ(iconLabel(en, "equipment"), "Equipment");
    EXPECT_EQ(iconLabel(en, "rocket"), "Book");
    EXPECT_EQ(iconLabel(bn, "rocket"), iconLabel(bn, "book"));
    EXPECT_NE(iconLabel(bn, "map"), "Map");
    EXPECT_EQ(materialNatureLabel(en, "Special"), "Special");
    EXPECT_EQ(materialNatureLabel(bn, "Whatever"), "Whatever");
    EXPECT_NE(materialNatureLabel(lookupAppLocalizations("ar"), "Digital"), "Digital");
}

TEST(MaterialTypeConfigurationBuilderTest, StableTextsCompareMapsWithoutKeyOrder) {
    EXPECT_EQ(mc::stableMapString(Json{{"b", 1}, {"a", Json::array({true, nullptr, "x"})}}), "{a:[true,null,x],b:1}");
    EXPECT_TRUE(mc::sameMap(Json{{"a", 1}, {"b", 2}}, Json{{"b", 2}, {"a", 1}}));
    EXPECT_TRUE(mc::sameMap(Json{{"a", 1}}, Json{{"a", "1"}}));
    EXPECT_FALSE(mc::sameMap(Json::array({1, 2}), Json::array({2, 1})));
    EXPECT_TRUE(mc::sameStringSet({"a", "b", "a"}, {"b", "a"}));
    EXPECT_FALSE(mc::sameStringSet({"a"}, {"a", "b"}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
