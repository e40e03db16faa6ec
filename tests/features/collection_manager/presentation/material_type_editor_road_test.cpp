#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/select_field_choice.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "core/widgets/app_select_field.h"
#include "features/collection_manager/domain/material_type_configuration_builder.h"
#include "features/collection_manager/presentation/material_types/material_field_config_row.h"
#include "features/collection_manager/presentation/material_types/material_field_config_section.h"
#include "features/collection_manager/presentation/material_types/material_type_category_tab.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_controls.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_dialog.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_opener.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_tab_bar.h"
#include "features/collection_manager/presentation/material_types/material_type_field_tabs.h"
#include "features/collection_manager/presentation/material_types/material_type_general_tab.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// Runs `steps` on the editor once the opener has shown it.
void whenEditorOpens(std::function<void(MaterialTypeEditorDialog&)> steps) {
    QTimer::singleShot(0, [steps = std::move(steps)] {
        auto* dialog = qobject_cast<MaterialTypeEditorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        steps(*dialog);
    });
}

void pick(AppSelectField<std::string>* field, const std::string& value) { testing::chooseSelectValue(field, value); }

void openTab(MaterialTypeEditorDialog& dialog, const char* key) { dialog.tabBar()->chip(key)->click(); }

}  // namespace

// A librarian adds a material type with a custom field and a category of its own, saves it, then
// renames it: the renamed type keeps its key, so the records catalogued under it keep their type.
TEST(MaterialTypeEditorRoad, AddATypeWithItsOwnFieldAndCategoryThenRenameIt) {
    DialogMaterialTypeEditorOpener opener;
    whenEditorOpens([](MaterialTypeEditorDialog& dialog) {
        QTest::keyClicks(dialog.generalTab()->nameEdit(), "Field Guides");
        pick(dialog.generalTab()->natureSelect(), "Special");
        openTab(dialog, "dataFields");
        MaterialFieldConfigSection* custom = dialog.fieldsTab()->section("custom");
        QTest::mouseClick(custom->header(), Qt::LeftButton);
        custom->addButton()->click();
        MaterialFieldConfigRow* row = custom->rows().back();
        QTest::keyClicks(row->labelEdit(), " Habitat");
        pick(row->typeSelect(), "Dropdown");
        row->settings()->findChild<QPlainTextEdit*>()->setPlainText("Forest, Wetland\nCoast");
        openTab(dialog, "category");
        MaterialTypeCategoryTab* category = dialog.categoryTab();
        category->addButton()->click();
        const int last = dialog.categoryTab()->rowCount() - 1;
        QTest::keyClicks(dialog.categoryTab()->codeField(last)->lineEdit(), "fg-01");
        QTest::keyClicks(dialog.categoryTab()->nameField(last)->lineEdit(), "Field guides");
        dialog.saveButton()->click();
    });
    const auto added = opener.open(nullptr, MaterialTypeEditorRequest{});
    ASSERT_TRUE(added);
    const auto stored = material_config::buildCustomMaterialType(*added, {"book", "map"}, std::nullopt,
                                                                 std::nullopt, std::nullopt);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->key, "custom_field_guides");
    EXPECT_EQ(stored->nature, "Special");
    const Json& field = (*stored->dataFields)["custom"][0];
    EXPECT_EQ(field["key"], "custom_field_1");
    EXPECT_EQ(field["label"], "Custom Field Habitat");
    EXPECT_EQ(field["options"].dump(), R"(["Forest","Wetland","Coast"])");
    const Json& rows = (*stored->categoryConfig)["values"];
    EXPECT_EQ(rows.back().dump(), R"({"code":"FG01","name":"Field guides","default":false})");

    CollectionMaterialTypePreset saved = *stored;
    saved.id = "7";
    whenEditorOpens([](MaterialTypeEditorDialog& dialog) {
        QLineEdit* name = dialog.generalTab()->nameEdit();
        name->selectAll();
        QTest::keyClicks(name, "Nature Guides");
        dialog.saveButton()->click();
    });
    const auto renamed = opener.open(nullptr, MaterialTypeEditorRequest{saved, std::nullopt, true, false});
    ASSERT_TRUE(renamed);
    const auto restored = material_config::buildCustomMaterialType(*renamed, {"book", "map", saved.key}, std::nullopt,
                                                                   saved.id, saved.key);
    EXPECT_EQ(restored->name, "Nature Guides");
    EXPECT_EQ(restored->key, "custom_field_guides");
    EXPECT_EQ((*restored->dataFields)["custom"][0]["options"].dump(), R"(["Forest","Wetland","Coast"])");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
