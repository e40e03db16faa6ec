#include <gtest/gtest.h>

#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/material_category_presets.h"
#include "features/collection_manager/domain/material_config_defaults.h"
#include "core/domain/collection/material_data_field_profiles.h"
#include "features/collection_manager/domain/material_type_configuration_builder.h"
#include "features/collection_manager/domain/material_type_configuration_compare.h"
#include "features/collection_manager/domain/material_type_editor_edits.h"
#include "features/collection_manager/domain/material_type_editor_state.h"

#include "support/material_type_test_values.h"
namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
namespace mc = material_config;
using SaveError = MaterialTypeEditorState::SaveError;


CollectionMaterialTypePreset customType() {
    CollectionMaterialTypePreset type;
    type.id = "9";
    type.key = "custom_maps";
    type.name = "Maps";
    type.nature = "Physical";
    type.format = "Print";
    type.identifiers = "Accession, Barcode/QR";
    type.workflow = "Catalog record with item copies";
    type.behavior = {"Copies", "Labels"};
    type.userDefined = true;
    return type;
}

MaterialTypeEditorState editing(const CollectionMaterialTypePreset& type) {
    return MaterialTypeEditorState(MaterialTypeEditorRequest{type, std::nullopt, true, false});
}

mc::FieldTabScope dataScope(const MaterialTypeEditorState& state) {
    return {false, state.recordFlow(), state.nature(), state.fieldProfileKey()};
}

}  // namespace

TEST(MaterialTypeEditorStateTest, AddIsSavableWithTheFirstNameThatIsNotBlank) {
    MaterialTypeEditorState state(MaterialTypeEditorRequest{});
    EXPECT_EQ(state.name, "");
    EXPECT_EQ(state.fieldProfileKey(), "");
    EXPECT_EQ(state.iconKey, "document");
    EXPECT_EQ(state.behavior, "Copies, Labels");
    EXPECT_FALSE(state.canSave());
    state.name = "   ";
    EXPECT_FALSE(state.canSave());
    EXPECT_FALSE(state.save());
    EXPECT_EQ(state.error(), SaveError::NameRequired);
    state.clearError();
    state.name = "  M";
    EXPECT_TRUE(state.canSave());
    const auto result = state.save();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "  M");
    EXPECT_TRUE(result->showInCataloging);
}

TEST(MaterialTypeEditorStateTest, ACopyIsNamedAfterItsSourceAndSavableAtOnce) {
    MaterialTypeEditorState state(MaterialTypeEditorRequest{std::nullopt, testing::builtInMaterialType("book"), true, false});
    EXPECT_EQ(state.fieldProfileKey(), "book");
    state.applyCopyName("Book", "Copy");
    state.applyCopyName("Other", "Copy");
    EXPECT_EQ(state.name, "Book Copy");
    EXPECT_FALSE(state.editsExistingType());
    EXPECT_TRUE(state.canSave());
}

TEST(MaterialTypeEditorStateTest, EditCountsOnlyRealChanges) {
    MaterialTypeEditorState state = editing(customType());
    EXPECT_FALSE(state.isDirty());
    state.name = "  Maps ";
    EXPECT_FALSE(state.isDirty());
    state.name = "Atlas";
    EXPECT_TRUE(state.isDirty());
    state.name = "Maps";
    EXPECT_FALSE(state.isDirty());
    // A field group ticked and unticked again changes nothing.
    state.fieldGroups = mc::toggledFieldGroups(state.fieldGroups, "digital", true);
    EXPECT_TRUE(state.isDirty());
    state.fieldGroups = mc::toggledFieldGroups(state.fieldGroups, "digital", false);
    EXPECT_FALSE(state.isDirty());
    // Moving a field is a change.
    state.dataFields = *mc::moveConfiguredField(dataScope(state), state.dataFields, "basic", 7, 1);
    EXPECT_TRUE(state.isDirty());
    state = editing(customType());
    state.showInCataloging = false;
    EXPECT_TRUE(state.isDirty());
}

TEST(MaterialTypeEditorStateTest, UntouchedBuiltInsOpenUnchanged) {
    // Media and asset types keep classification on unless it was stored off.
    for (const auto& type : builtInCollectionMaterialTypes()) {
        MaterialTypeEditorState state(MaterialTypeEditorRequest{type, std::nullopt, true, true});
        EXPECT_FALSE(state.isDirty()) << type.key;
    }
}

TEST(MaterialTypeEditorStateTest, BlankCategoryRowsAreRefusedOnlyWhileCategoriesAreOn) {
    MaterialTypeEditorState state = editing(customType());
    state.categoryConfig = mc::withCategoryRowAdded(state.categoryConfig);
    EXPECT_FALSE(state.save());
    EXPECT_EQ(state.error(), SaveError::CategoryRowIncomplete);
    state.categoryConfig = mc::withCategoryEntry(state.categoryConfig, "enabled", false);
    state.clearError();
    EXPECT_TRUE(state.save());
    EXPECT_EQ(state.error(), SaveError::None);
}

TEST(MaterialTypeEditorStateTest, PeriodicalAndSerialGoTogether) {
    MaterialTypeEditorState state(MaterialTypeEditorRequest{});
    state.setRecordFlow("Periodical");
    EXPECT_EQ(state.nature(), "Serial");
    state.setRecordFlow("Non-periodical");
    EXPECT_EQ(state.nature(), "Serial");
    MaterialTypeEditorState other(MaterialTypeEditorRequest{});
    other.setNature("Serial");
    EXPECT_EQ(other.recordFlow(), "Periodical");
}

TEST(MaterialTypeEditorStateTest, DefaultsAreResetOnlyOnARealChangeWhileGroupsAreAtTheirDefaults) {
    MaterialTypeEditorState state = editing(customType());
    state.dataFields = mc::addCustomConfiguredField(dataScope(state), state.dataFields, {}, "Mine");
    state.categoryConfig = mc::withCategoryRowAdded(state.categoryConfig);
    state.setCopyTrackingMode("countOnly");
    state.catalogingConfig = mc::nextCatalogingConfig(state.catalogingConfig, "advanced");
    const Json customised = state.dataFields;

    // The value already shown changes nothing.
    state.setNature("Physical");
    state.setRecordFlow("Non-periodical");
    EXPECT_EQ(state.dataFields.dump(), customised.dump());
    EXPECT_TRUE(state.countOnly());

    state.setNature("Digital");
    EXPECT_EQ(state.fieldGroups, defaultMaterialTypeFieldGroups("Non-periodical", "Digital"));
    EXPECT_EQ(state.dataFields.dump(), defaultMaterialTypeDataFields("Non-periodical", "Digital", "custom_maps").dump());
    EXPECT_FALSE(state.countOnly());
    EXPECT_EQ(state.categoryConfig.dump(), defaultMaterialTypeCategoryConfig("custom_maps").dump());
    EXPECT_EQ(state.catalogingConfig["method"], "advanced");

    // With customised groups only the nature changes.
    state.fieldGroups = mc::toggledFieldGroups(state.fieldGroups, "preservation", true);
    state.dataFields = mc::addCustomConfiguredField(dataScope(state), state.dataFields, {}, "Mine");
    const Json again = state.dataFields;
    state.setNature("Media");
    EXPECT_EQ(state.nature(), "Media");
    EXPECT_EQ(state.dataFields.dump(), again.dump());
}

TEST(MaterialTypeEditorStateTest, CountOnlyKeepsTheCopyFields) {
    MaterialTypeEditorState state = editing(testing::builtInMaterialType("book"));
    const Json copies = state.copyFields;
    state.setCopyTrackingMode("countOnly");
    EXPECT_TRUE(state.countOnly());
    state.setCopyTrackingMode("detailed");
    EXPECT_FALSE(state.countOnly());
    EXPECT_EQ(state.copyFields.dump(), copies.dump());
    state.setClassificationEnabled(false);
    EXPECT_FALSE(state.classificationEnabled());
    EXPECT_TRUE(state.isDirty());
}

TEST(MaterialTypeEditorStateTest, ARenamedCustomTypeKeepsItsKey) {
    MaterialTypeEditorState state = editing(customType());
    state.name = "Atlases";
    const auto result = state.save();
    ASSERT_TRUE(result);
    const auto built = mc::buildCustomMaterialType(*result, {"book", "custom_maps", "custom_atlases"}, std::nullopt,
                                                   customType().id, customType().key);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->key, "custom_maps");
    EXPECT_EQ(built->name, "Atlases");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
