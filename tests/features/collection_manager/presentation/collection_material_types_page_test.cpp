#include "features/collection_manager/presentation/material_types/collection_material_types_page.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/localization/app_localizations.h"
#include "core/errors/errors.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/ui_timer.h"
#include "core/widgets/operational_table_view.h"
#include "features/collection_manager/domain/material_type_editor_state.h"
#include "features/collection_manager/domain/material_type_merge.h"
#include "features/collection_manager/domain/material_types_page_rules.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_opener.h"
#include "features/collection_manager/presentation/material_types/material_type_overview_dialog.h"
#include "features/collection_manager/presentation/material_types/material_types_page_controls.h"
#include "support/app_config_fakes.h"
#include "support/fake_cloud_api.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;
using testing::processEventsUntil;

// The editor stand-in: records each request and answers what the test's function makes of it.
class ScriptedEditor final : public MaterialTypeEditorOpener {
public:
    std::function<std::optional<MaterialTypeEditorResult>(MaterialTypeEditorState&)> answer;
    std::vector<MaterialTypeEditorRequest> requests;

    std::optional<MaterialTypeEditorResult> open(QWidget*, const MaterialTypeEditorRequest& request) override {
        requests.push_back(request);
        if (!answer) return std::nullopt;
        MaterialTypeEditorState state(request);
        return answer(state);
    }
};

class PageFixture {
public:
    PageFixture() {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
    }
    ~PageFixture() {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(10);
        config.reset();
    }

    CollectionMaterialTypesPage& open(std::shared_ptr<CollectionMaterialTypeSettingsRepository> repository) {
        CollectionMaterialTypesPageServices services;
        services.repository = std::move(repository);
        services.editor = editor;
        services.confirmDelete = [this](QWidget*, const QString&, const QString& question) {
            questions.push_back(question);
            return confirm;
        };
        services.showOverview = [this](QWidget*, const CollectionMaterialTypePreset& type,
                                       const CollectionMaterialTypeSettings&) { overviews.push_back(type.key); };
        services.hasPermission = [this](std::string_view permission) {
            return std::find(denied.begin(), denied.end(), std::string(permission)) == denied.end();
        };
        page = std::make_unique<CollectionMaterialTypesPage>(*config, std::move(services));
        page->resize(1280, 900);
        page->show();
        settle();
        return *page;
    }

    // Waits until every background call has answered.
    void settle() {
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(5);
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(5);
    }

    int rowOf(const std::string& key) const {
        const auto types = page->filteredTypes();
        for (std::size_t index = 0; index < types.size(); ++index) {
            if (types[index].key == key) return static_cast<int>(index);
        }
        return -1;
    }
    CollectionMaterialTypePreset typeOf(const std::string& key) const {
        for (const auto& type : page->allTypes()) {
            if (type.key == key) return type;
        }
        throw std::runtime_error("no type " + key);
    }
    MaterialVisibilityToggle* toggleOf(const std::string& key) const {
        QWidget* cell = page->cellWidget(rowOf(key), 0);
        return cell ? qobject_cast<MaterialVisibilityToggle*>(cell) : nullptr;
    }
    MaterialDefaultRadio* radioOf(const std::string& key) const {
        QWidget* cell = page->cellWidget(rowOf(key), 2);
        return cell ? cell->findChild<MaterialDefaultRadio*>() : nullptr;
    }
    std::vector<QString> actionsOf(const std::string& key) const {
        std::vector<QString> labels;
        if (auto* menu = TableActionMenu::fromWidget(page->cellWidget(rowOf(key), 6))) {
            for (const auto& item : presentTableActions(menu->items())) labels.push_back(item.label);
        }
        return labels;
    }
    void runAction(const std::string& key, const QString& label) {
        auto* menu = TableActionMenu::fromWidget(page->cellWidget(rowOf(key), 6));
        ASSERT_NE(menu, nullptr);
        for (const auto& item : presentTableActions(menu->items())) {
            if (item.label == label) {
                item.onSelected();
                settle();
                return;
            }
        }
        FAIL() << "no action " << label.toStdString() << " on " << key;
    }

    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<ScriptedEditor> editor = std::make_shared<ScriptedEditor>();
    std::unique_ptr<CollectionMaterialTypesPage> page;
    std::vector<QString> questions;
    std::vector<std::string> overviews;
    std::vector<std::string> denied;
    bool confirm = true;
};

class CollectionMaterialTypesPageTest : public testing::StaffStoreTest, public PageFixture {
protected:
    std::shared_ptr<CollectionMaterialTypeSettingsRepository> localRepository() {
        MaterialTypeBackend backend;
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        return std::make_shared<CollectionMaterialTypeSettingsRepository>(backend);
    }
    CollectionMaterialTypeSettings stored() {
        Keys keys;
        for (const auto& type : mergeCollectionMaterialTypes(localRepository()->loadCustomTypes())) keys.push_back(type.key);
        return localRepository()->load(keys, defaultCatalogingMaterialTypeKeys());
    }
};

}  // namespace

TEST_F(CollectionMaterialTypesPageTest, TheDefaultStaysVisibleAndAHiddenTypeMadeDefaultIsShown) {
    auto& page = open(localRepository());
    EXPECT_EQ(page.countLabel()->text(), QString::number(builtInCollectionMaterialTypes().size()));
    EXPECT_EQ(page.settings().defaultKey, "book");

    // The default's switch is locked: clicks do nothing and nothing is written.
    auto* bookSwitch = toggleOf("book");
    ASSERT_NE(bookSwitch, nullptr);
    EXPECT_TRUE(bookSwitch->isLocked());
    EXPECT_NE(bookSwitch->graphicsEffect(), nullptr);
    QTest::mouseClick(bookSwitch, Qt::LeftButton);
    settle();
    EXPECT_TRUE(page.notice().isEmpty());
    EXPECT_TRUE(page.error().isEmpty());

    // Clicking the current default's marker writes nothing.
    QTest::mouseClick(radioOf("book"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(page.notice().isEmpty());

    // A hidden type made default becomes visible, and the old default can now be hidden.
    std::string hidden;
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (hidden.empty() && !material_page::hasKey(page.settings().visibleKeys, type.key)) hidden = type.key;
    }
    ASSERT_FALSE(hidden.empty());
    QTest::mouseClick(radioOf(hidden), Qt::LeftButton);
    EXPECT_EQ(page.busyKey(), hidden + ":default");
    EXPECT_TRUE(radioOf(hidden)->isLocked());
    settle();
    EXPECT_EQ(page.settings().defaultKey, hidden);
    EXPECT_TRUE(material_page::hasKey(page.settings().visibleKeys, hidden));
    EXPECT_EQ(page.notice(), QStringLiteral("Material type settings saved."));
    EXPECT_EQ(stored().defaultKey, hidden);
    EXPECT_TRUE(toggleOf(hidden)->isLocked());
    EXPECT_FALSE(toggleOf("book")->isLocked());

    // A second click while a save runs is ignored.
    QTest::mouseClick(toggleOf("book"), Qt::LeftButton);
    EXPECT_EQ(page.busyKey(), "book:visible");
    page.toggleVisible(typeOf("ebook"));
    page.setDefault(typeOf("ebook"));
    settle();
    EXPECT_TRUE(page.busyKey().empty());
    EXPECT_FALSE(material_page::hasKey(stored().visibleKeys, "book"));
    EXPECT_EQ(stored().visibleKeys == page.settings().visibleKeys, true);
    EXPECT_EQ(stored().defaultKey, hidden);

    // Hiding the default from the code path is refused with its sentence.
    page.toggleVisible(typeOf(hidden));
    EXPECT_EQ(page.error(), QStringLiteral("The default material type must stay visible during cataloging."));
}

TEST_F(CollectionMaterialTypesPageTest, SearchAndNatureFilterKeepTheCountAndSayWhenNothingMatches) {
    auto& page = open(localRepository());
    const QString count = page.countLabel()->text();
    // The search hides rows rather than remaking the table: the first row's cells come back.
    QPointer<QWidget> table = page.table();
    QPointer<QWidget> firstCell = page.cellWidget(0, 1);
    ASSERT_FALSE(firstCell.isNull());
    QTest::keyClicks(page.searchField(), QStringLiteral("  SERIAL "));
    const auto serial = page.filteredTypes();
    page.searchField()->setText(QStringLiteral("serial"));
    EXPECT_EQ(material_page::keysOf(page.filteredTypes()), material_page::keysOf(serial));
    EXPECT_FALSE(serial.empty());
    EXPECT_EQ(page.countLabel()->text(), count);
    EXPECT_EQ(page.table()->shownRowCount(), static_cast<int>(serial.size()));

    page.searchField()->setText(QStringLiteral("zzz nothing"));
    EXPECT_TRUE(page.table()->showsEmptyState());
    auto* empty = page.table()->findChild<QLabel*>(QStringLiteral("catalogue-table-empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No material types match the current search."));
    EXPECT_EQ(page.countLabel()->text(), count);

    page.searchField()->clear();
    EXPECT_EQ(page.table(), table.data());
    EXPECT_EQ(page.table()->shownRowCount(), static_cast<int>(page.allTypes().size()));
    EXPECT_EQ(page.cellWidget(0, 1), firstCell.data());  // kept while hidden
    page.natureFilter()->setValue(std::string("Digital"));
    page.natureFilter()->setOnChanged({});
    for (const auto& type : page.filteredTypes()) EXPECT_EQ(type.nature, "Digital");
}

TEST_F(CollectionMaterialTypesPageTest, ConfiguringABuiltInCreatesItOnceThenSavesIt) {
    auto& page = open(localRepository());
    editor->answer = [](MaterialTypeEditorState& state) {
        state.description = state.description + " (local)";
        return state.save();
    };
    EXPECT_EQ(actionsOf("book"),
              (std::vector<QString>{QStringLiteral("View 360"), QStringLiteral("Configure Type"), QStringLiteral("Copy")}));
    runAction("book", QStringLiteral("Configure Type"));
    ASSERT_EQ(editor->requests.size(), 1u);
    EXPECT_TRUE(editor->requests[0].configureOnly);
    EXPECT_TRUE(editor->requests[0].initialShowInCataloging);
    EXPECT_EQ(page.notice(), QStringLiteral("Material type created."));
    EXPECT_EQ(rowOf("book"), 0);
    EXPECT_EQ(page.countLabel()->text(), QString::number(builtInCollectionMaterialTypes().size()));
    EXPECT_TRUE(typeOf("book").id.has_value());

    runAction("book", QStringLiteral("Configure Type"));
    EXPECT_EQ(page.notice(), QStringLiteral("Material type settings saved."));
    EXPECT_EQ(rowOf("book"), 0);
    EXPECT_EQ(localRepository()->loadCustomTypes().size(), 1u);

    // Cancelling the editor changes nothing.
    editor->answer = {};
    runAction("book", QStringLiteral("Configure Type"));
    EXPECT_EQ(page.notice(), QStringLiteral("Material type settings saved."));
    EXPECT_TRUE(page.busyKey().empty());
}

TEST_F(CollectionMaterialTypesPageTest, AddingCopyingHidingAndDeletingCustomTypes) {
    auto& page = open(localRepository());
    editor->answer = [](MaterialTypeEditorState& state) {
        state.name = "Rare Maps";
        state.showInCataloging = false;
        return state.save();
    };
    page.addButton()->click();
    settle();
    EXPECT_EQ(page.notice(), QStringLiteral("Material type created."));
    const std::string key = page.allTypes().back().key;
    EXPECT_EQ(page.allTypes().back().name, "Rare Maps");
    EXPECT_FALSE(material_page::hasKey(page.settings().visibleKeys, key));
    EXPECT_EQ(actionsOf(key), (std::vector<QString>{QStringLiteral("View 360"), QStringLiteral("Edit Material Type"),
                                                    QStringLiteral("Delete Material Type")}));

    // A blank name is refused before anything is sent.
    editor->answer = [](MaterialTypeEditorState& state) {
        auto result = state.save();
        if (result) result->name = "   ";
        return result;
    };
    runAction("book", QStringLiteral("Copy"));
    EXPECT_EQ(page.error(), QStringLiteral("Enter a material type name."));
    EXPECT_FALSE(editor->requests.back().type);
    EXPECT_EQ(editor->requests.back().copyFrom->key, "book");

    // Made default (which shows it), then deleted: "book" is the default again.
    page.setDefault(typeOf(key));
    settle();
    EXPECT_EQ(page.settings().defaultKey, key);
    confirm = false;
    runAction(key, QStringLiteral("Delete Material Type"));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], QStringLiteral("Delete Rare Maps? This removes it from cataloging choices."));
    EXPECT_EQ(page.allTypes().back().key, key);
    confirm = true;
    runAction(key, QStringLiteral("Delete Material Type"));
    EXPECT_EQ(page.notice(), QStringLiteral("Material type settings saved."));
    EXPECT_EQ(page.settings().defaultKey, "book");
    EXPECT_FALSE(material_page::hasKey(page.settings().visibleKeys, key));
    EXPECT_EQ(stored().defaultKey, "book");
    EXPECT_TRUE(localRepository()->loadCustomTypes().empty());

    runAction("dvd", QStringLiteral("View 360"));
    EXPECT_EQ(overviews, Keys{"dvd"});
}

TEST_F(CollectionMaterialTypesPageTest, ActionsWithoutTheirPermissionAreHidden) {
    denied = {"collection_material_types.create", "collection_material_types.delete"};
    auto& page = open(localRepository());
    EXPECT_EQ(page.addButton(), nullptr);
    // Configuring a never-configured built-in is a create.
    EXPECT_EQ(actionsOf("book"), std::vector<QString>{QStringLiteral("View 360")});
    denied = {"collection_material_types.settings"};
    page.refresh();
    settle();
    EXPECT_TRUE(toggleOf("ebook")->isLocked());
    EXPECT_TRUE(radioOf("ebook")->isLocked());
}

TEST_F(CollectionMaterialTypesPageTest, AFailedLoadKeepsEverySaveOffUntilALoadSucceeds) {
    MaterialTypeBackend broken;
    broken.localDatabase = []() -> SqliteDatabase& { throw StateError("The store is closed."); };
    auto& page = open(std::make_shared<CollectionMaterialTypeSettingsRepository>(broken));
    EXPECT_TRUE(page.loadFailed());
    EXPECT_FALSE(page.error().isEmpty());
    EXPECT_EQ(page.inlineNotice()->objectName(), QStringLiteral("material-types-error-notice"));
    EXPECT_TRUE(toggleOf("ebook")->isLocked());
    EXPECT_TRUE(radioOf("ebook")->isLocked());
    EXPECT_FALSE(page.addButton()->isEnabled());
    EXPECT_EQ(actionsOf("book"), std::vector<QString>{QStringLiteral("View 360")});
    page.toggleVisible(typeOf("ebook"));
    page.setDefault(typeOf("ebook"));
    EXPECT_TRUE(page.busyKey().empty());
    EXPECT_EQ(stored().defaultKey, "book");
}

TEST_F(CollectionMaterialTypesPageTest, RefreshReadsTheStoreAgainOnce) {
    auto& page = open(localRepository());
    // The store changes behind the page; a refresh reads it again, and a second refresh while the
    // first runs is refused.
    localRepository()->saveDefault(material_page::keysOf(page.allTypes()), page.settings(),
                                   defaultCatalogingMaterialTypeKeys(), "dvd");
    page.refresh();
    page.refresh();  // refused while refreshing
    settle();
    EXPECT_FALSE(page.isLoading());
    EXPECT_EQ(page.settings().defaultKey, "dvd");
    EXPECT_EQ(page.notice(), QStringLiteral("Material type settings refreshed."));
}

TEST(CollectionMaterialTypesPageCloudTest, ARefusedCloudCreateShowsItsMessageOrTheFixedSentence) {
    testing::FakeCloudApi cloud;
    cloud.signIn();
    cloud.server.on("GET", "/collection/material-types",
                    testing::FakeHttpResponse::json(200, R"({"material_types": [], "settings": {"default_key": "book"}})"));
    MaterialTypeBackend backend;
    backend.mode = AppMode::Cloud;
    backend.tenantId = "Org 1";
    backend.cloudApi = cloud.client();
    PageFixture fixture;
    auto& page = fixture.open(std::make_shared<CollectionMaterialTypeSettingsRepository>(backend));
    ASSERT_FALSE(page.loadFailed()) << page.error().toStdString();
    fixture.editor->answer = [](MaterialTypeEditorState& state) {
        state.name = "Lab";
        return state.save();
    };
    cloud.server.on("POST", "/collection/material-types",
                    testing::FakeHttpResponse::json(422, R"({"message": "  Quota reached.  "})"));
    page.addButton()->click();
    fixture.settle();
    EXPECT_EQ(page.error(), QStringLiteral("Quota reached."));
    // Without a message of the service's the page shows its fixed sentence.
    const auto& en = lookupAppLocalizations("en");
    using Failure = CollectionMaterialTypeCreateFailure;
    const auto shown = [&](std::exception_ptr failure) {
        return CollectionMaterialTypesPage::createFailureMessage(en, failure).toStdString();
    };
    const std::string fixed = "Unable to save material type settings.";
    EXPECT_EQ(shown(std::make_exception_ptr(CollectionMaterialTypeCreateException(Failure::remote, "   "))), fixed);
    EXPECT_EQ(shown(std::make_exception_ptr(CollectionMaterialTypeCreateException(Failure::remote))), fixed);
    EXPECT_EQ(shown(std::make_exception_ptr(CollectionMaterialTypeCreateException(Failure::unknown))), fixed);
    EXPECT_EQ(shown(std::make_exception_ptr(std::runtime_error("boom"))), fixed);
    EXPECT_EQ(shown(std::make_exception_ptr(CollectionMaterialTypeCreateException(Failure::duplicateName))),
              "A material type with this name already exists.");
    EXPECT_EQ(shown(std::make_exception_ptr(CollectionMaterialTypeCreateException(Failure::duplicateKey))),
              "A material type with this key already exists.");
    EXPECT_EQ(shown(std::make_exception_ptr(CollectionMaterialTypeCreateException(Failure::nameRequired))),
              "Enter a material type name.");
    EXPECT_TRUE(page.busyKey().empty());
}

TEST(MaterialTypeInlineNoticeTest, ClosesTenSecondsAfterTheLatestDifferentMessage) {
    ManualUiTimeSource clock;
    int dismissed = 0;
    MaterialTypeInlineNotice notice(QStringLiteral("Close"), [&] { ++dismissed; });
    notice.present(QStringLiteral("Saved."), false);
    EXPECT_EQ(notice.objectName(), QStringLiteral("material-types-success-notice"));
    clock.advance(6000);
    notice.present(QStringLiteral("Failed."), true);
    EXPECT_EQ(notice.objectName(), QStringLiteral("material-types-error-notice"));
    clock.advance(6000);
    EXPECT_EQ(dismissed, 0);
    notice.present(QStringLiteral("Failed."), true);  // the same message keeps its timer
    clock.advance(4000);
    EXPECT_EQ(dismissed, 1);

    // Shown again after removal: a new timer; the close button dismisses once and stops it.
    notice.withdraw();
    notice.present(QStringLiteral("Failed."), true);
    EXPECT_TRUE(notice.timerRunning());
    notice.closeButton()->click();
    EXPECT_EQ(dismissed, 2);
    EXPECT_FALSE(notice.timerRunning());
    clock.advance(20000);
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(notice.closeButton()->toolTip(), QStringLiteral("Close"));
}

TEST(MaterialTypePageControlsTest, LockedControlsAreDimmedAndInertAndTheSelectedMarkerStillAnswers) {
    int toggles = 0;
    int selects = 0;
    MaterialVisibilityToggle locked(true, true, [&] { ++toggles; });
    MaterialVisibilityToggle open(false, false, [&] { ++toggles; });
    locked.resize(120, 30);
    open.resize(120, 30);
    QTest::mouseClick(&locked, Qt::LeftButton);
    QTest::mouseClick(&open, Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    EXPECT_NE(locked.graphicsEffect(), nullptr);
    EXPECT_EQ(open.graphicsEffect(), nullptr);
    EXPECT_EQ(open.accessibleName(), QStringLiteral("Hidden"));

    MaterialDefaultRadio lockedRadio(false, true, [&] { ++selects; });
    MaterialDefaultRadio selected(true, false, [&] { ++selects; });
    QTest::mouseClick(&lockedRadio, Qt::LeftButton);
    QTest::mouseClick(&selected, Qt::LeftButton);
    EXPECT_EQ(selects, 1);
    EXPECT_TRUE(selected.isChecked());
    EXPECT_NE(lockedRadio.graphicsEffect(), nullptr);
}

TEST(MaterialTypeOverviewCardTest, LabelsTilesAndGroups) {
    const auto tileValues = [](const MaterialTypeOverviewCard& card) {
        std::vector<QString> values;
        for (auto* label : card.findChildren<QLabel*>(QStringLiteral("material-360-tile-value"))) values.push_back(label->text());
        return values;
    };
    CollectionMaterialTypePreset dvd;
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.key == "dvd") dvd = type;
    }
    const CollectionMaterialTypeSettings settings{"book", {"book"}};
    for (const char* language : {"en", "ar"}) {
        LocalizationScope::setLanguage(language);
        MaterialTypeOverviewCard card(dvd, settings);
        EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("material-360-subtitle"))->text(), QStringLiteral("DVD")) << language;
        EXPECT_EQ(tileValues(card).front(), QStringLiteral("DVD")) << language;
    }
    LocalizationScope::setLanguage("en");

    auto custom = CollectionMaterialTypePreset::fromJson(
        Json{{"key", "custom_book"}, {"name", "book"}, {"nature", "Serial"}, {"recordFlow", "Non-periodical"},
             {"catalogingConfig", Json::object()}, {"fieldGroups", Json::array({"odd", "digital"})}});
    custom.userDefined = true;
    custom.format = "";
    custom.identifiers = "";
    custom.workflow = "";
    custom.storedRecordFlow = "Non-periodical";
    MaterialTypeOverviewCard card(custom, settings);
    const auto values = tileValues(card);
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(values[0], QStringLiteral("book"));
    EXPECT_EQ(values[2], QStringLiteral("Periodical"));
    EXPECT_EQ(values[3], QStringLiteral("-"));
    EXPECT_EQ(values[4], QStringLiteral("-"));
    EXPECT_EQ(values[5], QStringLiteral("-"));
    EXPECT_EQ(values[6], QStringLiteral("simple"));
    EXPECT_EQ(values[7], QStringLiteral("Available"));
    std::vector<QString> pills;
    for (auto* label : card.findChildren<QLabel*>()) {
        if (label->objectName().startsWith(QStringLiteral("material-status-pill")) ||
            label->objectName() == QStringLiteral("material-type-pill")) {
            pills.push_back(label->text());
        }
    }
    EXPECT_NE(std::find(pills.begin(), pills.end(), QStringLiteral("Hidden")), pills.end());
    EXPECT_NE(std::find(pills.begin(), pills.end(), QStringLiteral("-")), pills.end());
    EXPECT_NE(std::find(pills.begin(), pills.end(), QStringLiteral("User Defined")), pills.end());
    EXPECT_NE(std::find(pills.begin(), pills.end(), QStringLiteral("Bibliographic")), pills.end());
    EXPECT_NE(std::find(pills.begin(), pills.end(), QStringLiteral("Digital")), pills.end());

    auto advanced = custom;
    advanced.catalogingConfig = std::make_shared<const Json>(Json{{"method", "advanced"}});
    MaterialTypeOverviewCard advancedCard(advanced, settings);
    EXPECT_EQ(tileValues(advancedCard)[6], QStringLiteral("advanced"));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
