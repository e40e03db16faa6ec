#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/select_field_choice.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/material_type_configuration_builder.h"
#include "features/collection_manager/presentation/material_types/material_field_config_row.h"
#include "features/collection_manager/presentation/material_types/material_field_config_section.h"
#include "features/collection_manager/presentation/material_types/material_type_behaviors_tab.h"
#include "features/collection_manager/presentation/material_types/material_type_category_tab.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_controls.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_dialog.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_opener.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_tab_bar.h"
#include "features/collection_manager/presentation/material_types/material_type_field_tabs.h"
#include "features/collection_manager/presentation/material_types/material_type_general_tab.h"

#include "support/material_type_test_values.h"
namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;


CollectionMaterialTypePreset editorCustomType() {
    CollectionMaterialTypePreset type = testing::builtInMaterialType("book");
    type.id = "42";
    type.key = "custom_maps";
    type.name = "Maps";
    type.userDefined = true;
    return type;
}

MaterialTypeEditorRequest editRequest(const CollectionMaterialTypePreset& type, bool configureOnly = false) {
    return MaterialTypeEditorRequest{type, std::nullopt, true, configureOnly};
}

void chooseValue(AppSelectField<std::string>* field, const std::string& value) { testing::chooseSelectValue(field, value); }

void typeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

Strings customKeys(const MaterialTypeEditorDialog& dialog, const char* config = "dataFields") {
    const Json& fields = std::string(config) == "dataFields" ? dialog.state().dataFields : dialog.state().copyFields;
    Strings keys;
    for (const auto& field : fields["custom"]) keys.push_back(field["key"].get<std::string>());
    return keys;
}

MaterialFieldConfigRow* rowOf(MaterialFieldsEditorTab* tab, const std::string& group, const std::string& key) {
    for (auto* row : tab->section(group)->rows()) {
        if (row->field()["key"] == key) return row;
    }
    return nullptr;
}

}  // namespace

TEST(MaterialTypeEditorDialogUi, AddOffersSaveWithTheFirstNameAndAnswersTheResult) {
    MaterialTypeEditorDialog dialog(MaterialTypeEditorRequest{});
    dialog.show();
    EXPECT_EQ(dialog.titleLabel()->text(), "Add Material Type");
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    QLineEdit* name = dialog.generalTab()->nameEdit();
    typeInto(name, "   ");
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    QTest::keyClicks(name, "Globes");
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    (dialog.saveButton())->click();
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->name, "   Globes");
    EXPECT_EQ(dialog.result()->dataFields.begin().key(), "basic");
    EXPECT_TRUE(dialog.result()->showInCataloging);
}

TEST(MaterialTypeEditorDialogUi, ACopyOfBookIsNamedAndSavableAtOnce) {
    MaterialTypeEditorDialog dialog(MaterialTypeEditorRequest{std::nullopt, testing::builtInMaterialType("book"), true, false});
    dialog.show();
    EXPECT_EQ(dialog.titleLabel()->text(), "Add Material Type");
    EXPECT_EQ(dialog.generalTab()->nameEdit()->text(), "Book Copy");
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
}

TEST(MaterialTypeEditorDialogUi, EditCountsOnlyRealChanges) {
    MaterialTypeEditorDialog dialog(editRequest(editorCustomType()));
    dialog.show();
    EXPECT_EQ(dialog.titleLabel()->text(), "Edit Material Type");
    QLineEdit* name = dialog.generalTab()->nameEdit();
    typeInto(name, "  Maps  ");
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    typeInto(name, "Atlas");
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    typeInto(name, "Maps");
    EXPECT_FALSE(dialog.saveButton()->isEnabled());

    // A field group ticked and unticked leaves Save off.
    dialog.selectTab("behaviors");
    MaterialEditorChip* digital = dialog.behaviorsTab()->selector()->chip("digital");
    (digital)->click();
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    (dialog.behaviorsTab()->selector()->chip("digital"))->click();
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    (dialog.behaviorsTab()->selector()->chip("bibliographic"))->click();
    EXPECT_FALSE(dialog.saveButton()->isEnabled());

    // Moving a data field is a change.
    dialog.selectTab("dataFields");
    MaterialFieldConfigRow* author = rowOf(dialog.fieldsTab(), "basic", "author");
    ASSERT_NE(author, nullptr);
    (author->moveDownButton())->click();
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    EXPECT_EQ(dialog.state().dataFields["basic"][6]["key"], "author");

    // Cancel and Close answer nothing.
    (dialog.cancelButton())->click();
    EXPECT_FALSE(dialog.result());
}

TEST(MaterialTypeEditorDialogUi, BlankCategoryRowsAreRefusedWhileCategoriesAreOn) {
    MaterialTypeEditorDialog dialog(editRequest(editorCustomType()));
    dialog.show();
    dialog.selectTab("category");
    MaterialTypeCategoryTab* tab = dialog.categoryTab();
    const int rows = tab->rowCount();
    (tab->addButton())->click();
    ASSERT_EQ(dialog.categoryTab()->rowCount(), rows + 1);
    (dialog.saveButton())->click();
    EXPECT_EQ(dialog.errorLabel()->text(), "Enter a code and name for every category row.");
    EXPECT_FALSE(dialog.result());
    EXPECT_TRUE(dialog.isVisible());
    (dialog.categoryTab()->header()->chip())->click();
    EXPECT_EQ(dialog.categoryTab()->header()->chip()->text(), "Disabled");
    (dialog.saveButton())->click();
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->categoryConfig["enabled"], false);
}

TEST(MaterialTypeEditorDialogUi, CategoryCodesAreSanitisedAndEditsClearTheDefaultMark) {
    MaterialTypeEditorDialog dialog(editRequest(editorCustomType()));
    dialog.show();
    dialog.selectTab("category");
    QLineEdit* code = dialog.categoryTab()->codeField(0)->lineEdit();
    typeInto(code, "ab-cd1");
    EXPECT_EQ(dialog.state().categoryConfig["values"][0]["code"], "ABCD");
    EXPECT_EQ(dialog.state().categoryConfig["values"][0]["default"], false);
    EXPECT_EQ(dialog.categoryTab()->codeField(0)->text(), "ABCD");
    (dialog.categoryTab()->removeButton(1))->click();
    EXPECT_EQ(dialog.state().categoryConfig["values"][1]["code"], "SPCO");
}

TEST(MaterialTypeEditorDialogUi, CatalogingMethodsSetTheMarcFlags) {
    MaterialTypeEditorDialog dialog(editRequest(editorCustomType()));
    dialog.show();
    dialog.selectTab("cataloging");
    auto* method = static_cast<AppSelectField<std::string>*>(dialog.catalogingTab()->methodSelect());
    EXPECT_EQ(method->shownText(), "Simple (Recommended)");
    chooseValue(method, "advanced");
    EXPECT_EQ(dialog.state().catalogingConfig.dump(),
              R"({"method":"advanced","allowMarcEditing":true,"showMarcTags":true,"allowMarcImportExport":true})");
    EXPECT_EQ(method->shownText(), "MARC");
    chooseValue(method, "simple");
    EXPECT_EQ(dialog.state().catalogingConfig["showMarcTags"], false);
}

TEST(MaterialTypeEditorDialogUi, RecordTypeAndNatureGoTogetherAndResetOnlyOnARealChange) {
    MaterialTypeEditorDialog dialog(editRequest(editorCustomType()));
    dialog.show();
    dialog.selectTab("dataFields");
    (dialog.fieldsTab()->section("custom")->addButton())->click();
    ASSERT_EQ(customKeys(dialog).size(), 1u);
    dialog.selectTab("general");
    // The value already shown changes nothing.
    chooseValue(dialog.generalTab()->recordTypeSelect(), "Non-periodical");
    chooseValue(dialog.generalTab()->natureSelect(), "Physical");
    EXPECT_EQ(customKeys(dialog).size(), 1u);
    chooseValue(dialog.generalTab()->recordTypeSelect(), "Periodical");
    EXPECT_EQ(dialog.state().nature(), "Serial");
    EXPECT_EQ(dialog.generalTab()->natureSelect()->value(), std::optional<std::string>("Serial"));
    EXPECT_TRUE(customKeys(dialog).empty());
    chooseValue(dialog.generalTab()->recordTypeSelect(), "Non-periodical");
    EXPECT_EQ(dialog.state().nature(), "Serial");
}

TEST(MaterialTypeEditorDialogUi, ConfigureOnlyLocksNameRecordTypeNatureAndFormat) {
    MaterialTypeEditorDialog dialog(editRequest(testing::builtInMaterialType("book"), true));
    dialog.show();
    EXPECT_EQ(dialog.titleLabel()->text(), "Edit Material Type");
    MaterialTypeGeneralTab* general = dialog.generalTab();
    EXPECT_FALSE(general->nameEdit()->isEnabled());
    EXPECT_FALSE(general->recordTypeSelect()->isEnabled());
    EXPECT_FALSE(general->natureSelect()->isEnabled());
    EXPECT_FALSE(general->formatEdit()->isEnabled());
    EXPECT_TRUE(general->descriptionEdit()->isEnabled());
    EXPECT_TRUE(general->iconSelect()->isEnabled());
    EXPECT_TRUE(general->workflowEdit()->isEnabled());
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    general->showInCatalogingCheck()->click();
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
}

TEST(MaterialTypeEditorDialogUi, CountOnlyHidesAndRestoresTheCopyFields) {
    MaterialTypeEditorDialog dialog(editRequest(testing::builtInMaterialType("book")));
    dialog.show();
    dialog.selectTab("copyFields");
    ASSERT_NE(dialog.fieldsTab(), nullptr);
    const Json copies = dialog.state().copyFields;
    chooseValue(dialog.copyTrackingSelect(), "countOnly");
    EXPECT_EQ(dialog.fieldsTab(), nullptr);
    ASSERT_NE(dialog.countOnlyNotice(), nullptr);
    EXPECT_EQ(dialog.countOnlyNotice()->label()->text(), "Count only");
    chooseValue(dialog.copyTrackingSelect(), "detailed");
    ASSERT_NE(dialog.fieldsTab(), nullptr);
    EXPECT_EQ(dialog.state().copyFields.dump(), copies.dump());
}

TEST(MaterialTypeEditorDialogUi, UseClassificationTogglesTheSetting) {
    MaterialTypeEditorDialog dialog(editRequest(testing::builtInMaterialType("dvd")));
    dialog.show();
    dialog.selectTab("classification");
    ASSERT_NE(dialog.classificationHeader(), nullptr);
    EXPECT_TRUE(dialog.classificationHeader()->isOn());
    (dialog.classificationHeader()->chip())->click();
    EXPECT_FALSE(dialog.classificationHeader()->isOn());
    EXPECT_EQ(dialog.classificationHeader()->chip()->text(), "Disabled");
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    EXPECT_EQ(dialog.fieldsTab()->section("classification")->rows().size(), 7u);
}

TEST(MaterialTypeEditorDialogUi, FieldRowsShowLocksMovesAndOptions) {
    MaterialTypeEditorDialog dialog(editRequest(testing::builtInMaterialType("journal")));
    dialog.show();
    dialog.selectTab("copyFields");
    MaterialFieldConfigSection* standard = dialog.fieldsTab()->section("standard");
    ASSERT_TRUE(standard->isExpanded());
    const auto& rows = standard->rows();
    EXPECT_FALSE(rows.front()->moveUpButton()->isEnabled());
    EXPECT_TRUE(rows.front()->moveDownButton()->isEnabled());
    EXPECT_FALSE(rows.back()->moveDownButton()->isEnabled());
    EXPECT_EQ(rows.front()->deleteButton(), nullptr);
    EXPECT_EQ(rows.front()->labelEdit(), nullptr);
    MaterialFieldConfigRow* shelf = rowOf(dialog.fieldsTab(), "standard", "shelfLocation");
    ASSERT_NE(shelf, nullptr);
    EXPECT_TRUE(shelf->visibleCheck()->isChecked());
    EXPECT_FALSE(shelf->visibleCheck()->isEnabled());
    EXPECT_TRUE(shelf->requiredCheck()->isChecked());
    EXPECT_FALSE(shelf->requiredCheck()->isEnabled());
    EXPECT_TRUE(shelf->searchableCheck()->isEnabled());
    MaterialFieldConfigRow* issue = rowOf(dialog.fieldsTab(), "standard", "issueNumber");
    EXPECT_FALSE(issue->visibleCheck()->isEnabled());
    EXPECT_TRUE(issue->requiredCheck()->isEnabled());
    EXPECT_FALSE(dialog.fieldsTab()->section("custom")->isExpanded());
}

TEST(MaterialTypeEditorDialogUi, StatusOptionsAreChipsAndLostCanBeDeselected) {
    MaterialTypeEditorDialog dialog(editRequest(testing::builtInMaterialType("book")));
    dialog.show();
    dialog.selectTab("copyFields");
    MaterialFieldConfigRow* status = rowOf(dialog.fieldsTab(), "standard", "status");
    ASSERT_NE(status, nullptr);
    ASSERT_NE(status->settings(), nullptr);
    MaterialEditorChip* lost = nullptr;
    int selected = 0;
    for (auto* chip : status->settings()->findChildren<MaterialEditorChip*>()) {
        if (chip->property("option").toString() == "Lost") lost = chip;
        if (chip->isSelected()) ++selected;
    }
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(selected, 9);
    EXPECT_EQ(lost->text(), "Lost");
    (lost)->click();
    QCoreApplication::processEvents();
    Json statusField;
    for (const auto& field : dialog.state().copyFields["standard"]) {
        if (field["key"] == "status") statusField = field;
    }
    EXPECT_EQ(statusField["options"].get<Strings>(),
              (Strings{"Available", "Issued", "Damaged", "Retired", "Withdrawn", "Donated", "Under Repair", "Archived"}));
    EXPECT_EQ(statusField["defaultValue"], "Available");
}

TEST(MaterialTypeEditorDialogUi, CustomFieldsTakeTypesOptionsAndDefaultsAndKeysNeverRepeat) {
    MaterialTypeEditorDialog dialog(editRequest(editorCustomType()));
    dialog.show();
    dialog.selectTab("dataFields");
    MaterialFieldConfigSection* custom = dialog.fieldsTab()->section("custom");
    custom->setExpanded(true);
    (custom->addButton())->click();
    (custom->addButton())->click();
    (custom->addButton())->click();
    EXPECT_EQ(customKeys(dialog), (Strings{"custom_field_1", "custom_field_2", "custom_field_3"}));
    (custom->rows()[0]->deleteButton())->click();
    QCoreApplication::processEvents();
    (custom->addButton())->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(customKeys(dialog), (Strings{"custom_field_2", "custom_field_3", "custom_field_3_2"}));

    // Renaming keeps the key.
    MaterialFieldConfigRow* row = custom->rows()[0];
    EXPECT_EQ(row->labelEdit()->objectName(), "field-label-custom_field_2-0");
    row->labelEdit()->setFocus();
    row->labelEdit()->selectAll();
    QInputMethodEvent typed;
    typed.setCommitString(QString::fromUtf8("বিভাগ"));
    QApplication::sendEvent(row->labelEdit(), &typed);
    EXPECT_EQ(dialog.state().dataFields["custom"][0]["key"], "custom_field_2");
    EXPECT_EQ(dialog.state().dataFields["custom"][0]["label"], "বিভাগ");

    // A Dropdown takes its options one per line and comma.
    chooseValue(row->typeSelect(), "Dropdown");
    ASSERT_NE(row->settings(), nullptr);
    const auto areas = row->settings()->findChildren<QPlainTextEdit*>();
    ASSERT_EQ(areas.size(), 1u);
    areas[0]->setPlainText("Red, Green\n\n Blue ,");
    const Json dropdown = dialog.state().normalizedDataFields()["custom"][0];
    EXPECT_EQ(dropdown["options"].get<Strings>(), (Strings{"Red", "Green", "Blue"}));

    // A Checkbox shows only its default check.
    MaterialFieldConfigRow* second = custom->rows()[1];
    chooseValue(second->typeSelect(), "Checkbox");
    ASSERT_NE(second->settings(), nullptr);
    const auto checks = second->settings()->findChildren<QCheckBox*>();
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0]->text(), "Default Checked");
    checks[0]->click();
    EXPECT_EQ(dialog.state().normalizedDataFields()["custom"][1]["defaultValue"], true);
    EXPECT_EQ(custom->rows()[2]->settings(), nullptr);  // a Text field has no settings
}

TEST(MaterialTypeEditorDialogUi, ImageIsOfferedToAtMostTwoCustomFields) {
    MaterialTypeEditorDialog dialog(editRequest(editorCustomType()));
    dialog.show();
    dialog.selectTab("dataFields");
    MaterialFieldConfigSection* custom = dialog.fieldsTab()->section("custom");
    (custom->header()->findChild<QLabel*>())->setFocus();
    QTest::mouseClick(custom->header(), Qt::LeftButton);
    ASSERT_TRUE(custom->isExpanded());
    for (int i = 0; i < 3; ++i) (custom->addButton())->click();
    chooseValue(custom->rows()[0]->typeSelect(), "Image");
    chooseValue(custom->rows()[1]->typeSelect(), "Image");
    auto offersImage = [](MaterialFieldConfigRow* row) {
        for (const auto& item : row->typeSelect()->items()) {
            if (item.value == "Image") return true;
        }
        return false;
    };
    EXPECT_TRUE(offersImage(custom->rows()[0]));
    EXPECT_TRUE(offersImage(custom->rows()[1]));
    EXPECT_FALSE(offersImage(custom->rows()[2]));
}

TEST(MaterialTypeEditorDialogUi, ArabicRunsRightToLeft) {
    LocalizationScope::setLanguage("ar");
    QApplication::setLayoutDirection(Qt::RightToLeft);
    {
        MaterialTypeEditorDialog dialog(MaterialTypeEditorRequest{});
        dialog.show();
        EXPECT_EQ(dialog.titleLabel()->text(), QString::fromUtf8("إضافة نوع مادة"));
        EXPECT_EQ(dialog.layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(dialog.tabBar()->chip("general")->text(), QString::fromUtf8("عام"));
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
    LocalizationScope::setLanguage("en");
}

TEST(MaterialTypeEditorDialogUi, TheOpenerAnswersTheSavedResultOrNothing) {
    DialogMaterialTypeEditorOpener opener;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<MaterialTypeEditorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->generalTab()->nameEdit(), "Globes");
        (dialog->saveButton())->click();
    });
    const auto saved = opener.open(nullptr, MaterialTypeEditorRequest{});
    ASSERT_TRUE(saved);
    const auto built = material_config::buildCustomMaterialType(*saved, {"book"}, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(built->key, "custom_globes");

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<MaterialTypeEditorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        (dialog->closeButton())->click();
    });
    EXPECT_FALSE(opener.open(nullptr, editRequest(editorCustomType())));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
