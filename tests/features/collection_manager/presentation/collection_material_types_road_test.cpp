#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/domain/material_type_editor_state.h"
#include "features/collection_manager/domain/material_type_merge.h"
#include "features/collection_manager/presentation/add_item/collection_add_item_dialog.h"
#include "features/collection_manager/presentation/add_item/material_type_picker.h"
#include "features/collection_manager/presentation/entry_forms/entry_form_view.h"
#include "features/collection_manager/presentation/entry_forms/entry_section_card.h"
#include "features/collection_manager/presentation/entry_forms/dynamic_entry_field.h"
#include "features/collection_manager/presentation/material_types/collection_material_types_page.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_opener.h"
#include "support/app_config_fakes.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// Stands in for the editor's Save: the test says what the librarian changed in the working copy.
class LibrarianEditor final : public MaterialTypeEditorOpener {
public:
    std::function<void(MaterialTypeEditorState&)> edit;
    std::optional<MaterialTypeEditorResult> open(QWidget*, const MaterialTypeEditorRequest& request) override {
        MaterialTypeEditorState state(request);
        if (edit) edit(state);
        return state.save();
    }
};

void hideField(Json& value, const std::string& key) {
    if (value.is_object()) {
        if (value.contains("key") && value["key"] == key) value["visible"] = false;
        for (auto& [name, child] : value.items()) hideField(child, key);
    } else if (value.is_array()) {
        for (auto& child : value) hideField(child, key);
    }
}

class MaterialTypesRoad : public testing::StaffStoreTest {
protected:
    void SetUp() override {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
    }
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(10);
        config.reset();
    }
    CollectionMaterialTypeSettingsRepository repository() {
        MaterialTypeBackend backend;
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        return CollectionMaterialTypeSettingsRepository(backend);
    }
    void settle() {
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(5);
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(5);
    }
    void choose(int row, const QString& label) {
        auto* menu = TableActionMenu::fromWidget(page->cellWidget(row, 6));
        ASSERT_NE(menu, nullptr);
        for (const auto& item : presentTableActions(menu->items())) {
            if (item.label == label) {
                item.onSelected();
                settle();
                return;
            }
        }
        FAIL() << "no " << label.toStdString();
    }

    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::unique_ptr<CollectionMaterialTypesPage> page;
};

}  // namespace

TEST_F(MaterialTypesRoad, ConfigureBookWithoutSubtitleAndAddRareMapsThenCatalogueOffersThem) {
    auto editor = std::make_shared<LibrarianEditor>();
    CollectionMaterialTypesPageServices services;
    services.repository = std::make_shared<CollectionMaterialTypeSettingsRepository>(repository());
    services.editor = editor;
    page = std::make_unique<CollectionMaterialTypesPage>(*config, std::move(services));
    page->resize(1280, 900);
    page->show();
    settle();

    // Configure "Book": hide "Subtitle", save.
    editor->edit = [](MaterialTypeEditorState& state) { hideField(state.dataFields, "subtitle"); };
    choose(0, QStringLiteral("Configure Type"));
    EXPECT_EQ(page->notice(), QStringLiteral("Material type created."));

    // Add "Rare Maps", shown in cataloguing.
    editor->edit = [](MaterialTypeEditorState& state) {
        state.name = "Rare Maps";
        state.showInCataloging = true;
    };
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->notice(), QStringLiteral("Material type created."));
    ASSERT_EQ(page->allTypes().back().name, "Rare Maps");

    // The add-item dialog of the collections page reads the same store.
    const auto loaded = repository().loadAll(defaultCatalogingMaterialTypeKeys());
    CollectionAddItemDialog::Options options;
    options.materialTypes = activeCollectionMaterialTypes(loaded.customTypes, loaded.settings.visibleKeys);
    options.initialMaterialTypeKey = "book";
    options.libraries = {{"L1", "Main Library"}};
    options.activeLibraryId = "L1";
    bool offersRareMaps = false;
    for (const auto& type : options.materialTypes) offersRareMaps = offersRareMaps || type.name == "Rare Maps";
    EXPECT_TRUE(offersRareMaps);
    CollectionAddItemDialog dialog(options);
    dialog.resize(1100, 800);
    dialog.show();
    settle();
    EXPECT_EQ(dialog.selectedType().key, "book");
    ASSERT_NE(dialog.picker()->button(QString::fromStdString(page->allTypes().back().key)), nullptr);
    bool titleShown = false;
    for (EntrySectionCard* card : dialog.form()->cards()) {
        for (DynamicEntryField* field : card->fields()) {
            EXPECT_NE(field->key(), QStringLiteral("subtitle"));
            titleShown = titleShown || field->key() == QStringLiteral("title");
        }
    }
    EXPECT_TRUE(titleShown);
    dialog.hide();
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
