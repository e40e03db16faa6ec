#include <QListView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/background_executor.h"
#include "core/widgets/app_autocomplete_field.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/app_select_menu.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/required_field_label.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_repository_values.h"
#include "features/collection_manager/presentation/add_item/collection_add_item_dialog.h"
#include "features/collection_manager/presentation/add_item/digital_access_card.h"
#include "features/collection_manager/presentation/add_item/material_type_picker.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_card.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_table.h"
#include "features/collection_manager/presentation/entry_forms/required_field_navigator.h"
#include "features/collection_manager/presentation/entry_forms/dynamic_entry_field.h"
#include "features/collection_manager/presentation/entry_forms/entry_form_view.h"
#include "features/collection_manager/presentation/entry_forms/entry_section_card.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

CollectionMaterialTypePreset dialogTestType(const std::string& key) {
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.key == key) return type;
    }
    return CollectionMaterialTypePreset::fromJson(Json{{"key", key}, {"name", key}, {"nature", "Physical"}});
}

// Waits for the background save or preview to hand its answer back.
template <typename Done>
bool waitUntil(Done done) {
    for (int i = 0; i < 400 && !done(); ++i) {
        QThreadPool::globalInstance()->waitForDone(10);
        QCoreApplication::processEvents();
    }
    return done();
}

// Types into a field of the form as the cataloguer does.
void typeInto(CollectionAddItemDialog& dialog, const QString& sectionKey, const QString& fieldKey, const QString& text) {
    EntrySectionCard* card = dialog.form()->card(sectionKey);
    ASSERT_NE(card, nullptr);
    for (DynamicEntryField* field : card->fields()) {
        if (field->key() != fieldKey) continue;
        field->focusTarget()->setFocus();
        QTest::keyClicks(field->focusTarget(), text);
        return;
    }
    FAIL() << "no field " << fieldKey.toStdString();
}

void typeTitle(CollectionAddItemDialog& dialog, const QString& title) { typeInto(dialog, "basic", "title", title); }

CollectionAddItemDialog::Options dialogTestOptions() {
    CollectionAddItemDialog::Options options;
    options.materialTypes = {dialogTestType("book"), dialogTestType("thesis")};
    options.initialMaterialTypeKey = "book";
    options.libraries = {{"L1", "Main Library"}};
    options.activeLibraryId = "L1";
    // Numbers are generated: the store's preview answers one number per copy.
    options.globalAccessionMode = "auto";
    options.previewNumbers = [](const AddItemCopyRows::PreviewRequest& request) {
        std::vector<std::string> numbers;
        const Json rows = request.values.value("copyRows", Json::array());
        for (std::size_t i = 0; i < std::max<std::size_t>(rows.size(), 1); ++i) numbers.push_back("ACC-" + std::to_string(i + 1));
        return numbers;
    };
    return options;
}

}  // namespace

TEST(CollectionAddItemDialogUi, PickerSwitchesTypeAndNarrowDialogUsesTheSelect) {
    CollectionAddItemDialog dialog(dialogTestOptions());
    dialog.resize(1100, 700);
    dialog.show();
    EXPECT_TRUE(dialog.picker()->isVisible());
    EXPECT_FALSE(dialog.typeSelect()->isVisible());
    EXPECT_TRUE(dialog.picker()->button("book")->isChecked());
    dialog.picker()->button("thesis")->click();
    EXPECT_EQ(dialog.selectedType().key, "thesis");
    EXPECT_TRUE(dialog.picker()->button("thesis")->isChecked());
    EXPECT_FALSE(dialog.picker()->button("book")->isChecked());
    dialog.resize(800, 700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.picker()->isVisible());
    EXPECT_TRUE(dialog.typeSelect()->isVisible());
    // The narrow dialog's select field shows the chosen type and changes it from the keyboard.
    EXPECT_EQ(dialog.typeSelect()->value(), std::optional<QString>("thesis"));
    EXPECT_EQ(dialog.typeSelect()->options().label, "Select Material Type");
    QTest::keyClick(dialog.typeSelect()->box(), Qt::Key_Space);
    ASSERT_TRUE(dialog.typeSelect()->isMenuOpen());
    QListView* list = dialog.typeSelect()->menu()->list();
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(dialog.selectedType().key, "book");
    EXPECT_EQ(dialog.typeSelect()->value(), std::optional<QString>("book"));
    EXPECT_TRUE(dialog.picker()->button("book")->isChecked());
    // Narrower than 600, the footer's messages stand above its buttons.
    EXPECT_FALSE(dialog.footerStacked());
    dialog.resize(560, 700);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.footerStacked());
}

// Without a title the save is refused with the field named; without any library nothing can be
// saved at all.
TEST(CollectionAddItemDialogUi, SaveStaysOffUntilTheRequiredFieldsAndALibraryAreThere) {
    CollectionAddItemDialog dialog(dialogTestOptions());
    dialog.show();
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    EXPECT_TRUE(dialog.feedbackLabel()->text().startsWith("Complete these fields to save:"));
    dialog.save();
    EXPECT_TRUE(dialog.errorMessage().startsWith("Enter ")) << dialog.errorMessage().toStdString();

    auto options = dialogTestOptions();
    options.libraries.clear();
    options.activeLibraryId.reset();
    CollectionAddItemDialog noLibrary(std::move(options));
    noLibrary.show();
    typeTitle(noLibrary, "Dune");
    waitUntil([&] { return !noLibrary.copyRows().previewLoading(); });
    EXPECT_FALSE(noLibrary.saveEnabled());
}

// The digital card puts the library first, stands in two columns from 680 wide, and keeps a long
// text on its own row; hidden fields alone leave no card.
TEST(CollectionAddItemDialogUi, DigitalAccessCardLaysOutByWidth) {
    const std::vector<Json> fields = {Json{{"key", "url"}, {"label", "URL"}, {"type", "Text"}},
                                      Json{{"key", "notes"}, {"label", "Notes"}, {"type", "Long Text"}},
                                      Json{{"key", "secret"}, {"type", "Text"}, {"visible", false}}};
    EXPECT_TRUE(DigitalAccessCard::visibleFields({fields[2]}).empty());
    std::vector<std::pair<QString, Json>> changes;
    DigitalAccessCard card("Digital Access", fields, {{"L1", "Main Library"}}, Json{{"libraryId", "L1"}}, nullptr,
                           [&](const QString& key, const Json& value) { changes.emplace_back(key, value); });
    ASSERT_EQ(card.cells().size(), 3u);
    EXPECT_EQ(card.cells()[0]->key(), "libraryId");
    card.resize(679, 400);
    card.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(card.columnCount(), 1);
    card.resize(680, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(card.columnCount(), 2);
    QTest::keyClicks(card.cells()[1]->focusTarget(), "h");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().first, "url");
}

// A failed save keeps the entries and shows a clean sentence; a store sentence that is plain is
// shown as it is.
TEST(CollectionAddItemDialogUi, SaveFailureShowsACleanMessageAndKeepsTheEntries) {
    auto options = dialogTestOptions();
    std::atomic<int> calls{0};
    options.save = [&calls](const Json&) -> Json {
        ++calls;
        throw std::runtime_error("SQLSTATE[HY000]: INSERT INTO collection_items failed");
    };
    CollectionAddItemDialog dialog(std::move(options));
    dialog.show();
    typeTitle(dialog, "Dune");
    QTest::keyClicks(dialog.copyRowsCard()->sharedCell("shelfLocation")->shelfField()->input(), "A-12");
    ASSERT_TRUE(waitUntil([&] { return dialog.saveEnabled(); })) << dialog.feedbackLabel()->text().toStdString();
    dialog.save();
    ASSERT_TRUE(waitUntil([&] { return !dialog.saving(); }));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(dialog.errorMessage().startsWith("The item was not added"));
    EXPECT_FALSE(dialog.errorMessage().contains("SQLSTATE"));
    EXPECT_EQ(dialog.values()["dataFields"]["basic"]["title"], "Dune");
}

// A save the engine refuses for a full disk says so, without "Retry once", keeps the entries, and
// the same dialog saves once there is room again.
TEST(CollectionAddItemDialogUi, AFullDiskIsSaidPlainlyAndTheSameDialogSavesOnceThereIsRoom) {
    auto options = dialogTestOptions();
    std::atomic<int> calls{0};
    std::atomic<bool> full{true};
    options.save = [&](const Json& payload) -> Json {
        ++calls;
        if (full) throw sqlite::TransactionAbortedError(13, 13, "database or disk is full");
        return Json{{"id", "saved"}, {"title", payload["dataFields"]["basic"]["title"]}};
    };
    CollectionAddItemDialog dialog(std::move(options));
    dialog.show();
    typeTitle(dialog, "Dune");
    QTest::keyClicks(dialog.copyRowsCard()->sharedCell("shelfLocation")->shelfField()->input(), "A-12");
    ASSERT_TRUE(waitUntil([&] { return dialog.saveEnabled(); })) << dialog.feedbackLabel()->text().toStdString();
    dialog.save();
    ASSERT_TRUE(waitUntil([&] { return !dialog.saving(); }));
    EXPECT_EQ(dialog.errorMessage().toStdString(),
              "The item was not saved because the disk holding the library database is full. Free some space, then "
              "save again; your entries are kept.");
    EXPECT_EQ(dialog.values()["dataFields"]["basic"]["title"], "Dune");

    full = false;
    ASSERT_TRUE(waitUntil([&] { return dialog.saveEnabled(); })) << dialog.feedbackLabel()->text().toStdString();
    dialog.save();
    ASSERT_TRUE(waitUntil([&] { return !dialog.saving(); }));
    EXPECT_EQ(calls.load(), 2);
    EXPECT_TRUE(dialog.errorMessage().isEmpty()) << dialog.errorMessage().toStdString();
}

// The same barcode twice among the rows stops the save before the store: the later cell carries
// the sentence; the notice closes itself later.
TEST(CollectionAddItemDialogUi, RepeatedBarcodesStopTheSaveAndMarkTheLaterCell) {
    auto options = dialogTestOptions();
    options.globalAccessionMode = "manual";
    std::atomic<int> calls{0};
    options.save = [&calls](const Json&) -> Json {
        ++calls;
        return Json::object();
    };
    CollectionAddItemDialog dialog(std::move(options));
    dialog.show();
    typeTitle(dialog, "Dune");
    dialog.copyRows().updateCopyDefaults("shelfLocation", "A-1", true);
    dialog.copyRows().updateCopyCount(2);
    dialog.copyRows().updateCopyRow(0, "accessionNumber", "A1");
    dialog.copyRows().updateCopyRow(1, "accessionNumber", "A2");
    dialog.copyRows().updateCopyRow(0, "barcode", "X1");
    dialog.copyRows().updateCopyRow(1, "barcode", " x1 ");
    dialog.copyRowsCard()->refresh();
    dialog.save();
    EXPECT_EQ(calls.load(), 0);
    EXPECT_EQ(dialog.errorMessage(), QStringLiteral("Barcode / QR Code x1 is already used in another copy row."));
    EXPECT_EQ(dialog.copyRows().copyFieldErrors().count("1.barcode"), 1u);
    EXPECT_TRUE(dialog.feedbackClosing());
}

// The store refuses a barcode: the sentence names the copy and field, the cell shows the
// message, and the entries stay.
TEST(CollectionAddItemDialogUi, AStoreRefusalOfABarcodeMarksItsCell) {
    auto options = dialogTestOptions();
    options.globalAccessionMode = "manual";
    options.save = [](const Json&) -> Json {
        throw collection_repository::CollectionCopyValidationException("UNIQUE constraint failed: copy_identifiers.value", 0, "barcode");
    };
    CollectionAddItemDialog dialog(std::move(options));
    dialog.show();
    typeTitle(dialog, "Dune");
    dialog.copyRows().updateCopyDefaults("shelfLocation", "A-1", true);
    dialog.copyRows().updateCopyRow(0, "accessionNumber", "A1");
    dialog.copyRows().updateCopyRow(0, "barcode", "B-1");
    dialog.copyRowsCard()->refresh();
    ASSERT_TRUE(waitUntil([&] { return dialog.saveEnabled(); })) << dialog.feedbackLabel()->text().toStdString();
    dialog.save();
    ASSERT_TRUE(waitUntil([&] { return !dialog.saving(); }));
    EXPECT_TRUE(dialog.errorMessage().startsWith(QStringLiteral("Fix the following field: Copy # 1 - ")))
        << dialog.errorMessage().toStdString();
    EXPECT_TRUE(dialog.errorMessage().endsWith(QStringLiteral("Check the highlighted copy fields and save again.")));
    ASSERT_EQ(dialog.copyRows().copyFieldErrors().count("0.barcode"), 1u);
    EXPECT_EQ(dialog.values()["copyRows"][0]["barcode"], "B-1");
    EXPECT_EQ(dialog.values()["dataFields"]["basic"]["title"], "Dune");
}

// A failed accession preview keeps "Save Item" off and offers a retry, which confirms the numbers.
TEST(CollectionAddItemDialogUi, AFailedPreviewIsRetriedFromTheFooter) {
    auto options = dialogTestOptions();
    auto failing = std::make_shared<std::atomic<bool>>(true);
    options.previewNumbers = [failing](const AddItemCopyRows::PreviewRequest&) -> std::vector<std::string> {
        if (*failing) throw std::runtime_error("offline");
        return {"ACC-1"};
    };
    CollectionAddItemDialog dialog(std::move(options));
    dialog.show();
    typeTitle(dialog, "Dune");
    dialog.copyRows().updateCopyDefaults("shelfLocation", "A-1", true);
    ASSERT_TRUE(waitUntil([&] { return dialog.copyRows().previewFailed(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.retryPreviewButton()->isVisible());
    EXPECT_FALSE(dialog.saveEnabled());
    *failing = false;
    dialog.retryPreviewButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog.saveEnabled(); })) << dialog.feedbackLabel()->text().toStdString();
    EXPECT_FALSE(dialog.retryPreviewButton()->isVisible());
}

// Ctrl+Tab visits the copy section's required cells too: the shared shelf location and the
// accession number of the first row (numbers typed by hand).
TEST(CollectionAddItemDialogUi, CtrlTabReachesTheRequiredCopyCells) {
    auto options = dialogTestOptions();
    options.globalAccessionMode = "manual";
    CollectionAddItemDialog dialog(std::move(options));
    dialog.resize(1180, 760);
    dialog.show();
    QCoreApplication::processEvents();
    ASSERT_NE(dialog.copyRowsCard(), nullptr);
    CompactCopyField* shelf = dialog.copyRowsCard()->sharedCell(QStringLiteral("shelfLocation"));
    CompactCopyField* accession = dialog.copyRowsCard()->table()->cell(0, QStringLiteral("accessionNumber"));
    ASSERT_NE(shelf, nullptr);
    ASSERT_NE(accession, nullptr);
    const auto targets = dialog.form()->navigator()->visibleTargets();
    EXPECT_NE(std::find(targets.begin(), targets.end(), shelf->focusTarget()), targets.end());
    EXPECT_NE(std::find(targets.begin(), targets.end(), accession->focusTarget()), targets.end());
}

// The road of cataloguing an item: the add-item dialog over the real local store saves a book with
// two copies, and the store holds the item with two numbered copies.
class CatalogueAnItemRoad : public testing::ItemCreationStoreTest {};

TEST_F(CatalogueAnItemRoad, BookWithTwoCopiesReachesTheStore) {
    setAccessionModeAuto();
    CollectionRepositoryBackend backend;
    backend.mode = [] { return AppMode::Local; };
    backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
    backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
    backend.background = std::make_shared<ManualBackgroundExecutor>();
    backend.hasPermission = [](std::string_view) { return true; };
    CollectionItemRepository repository(std::move(backend));

    auto options = dialogTestOptions();
    options.save = [&repository](const Json& payload) { return repository.create(payload); };
    options.previewNumbers = [&repository](const AddItemCopyRows::PreviewRequest& request) {
        return repository.previewAccessionNumbers(request.libraryId, request.accessionSettings, request.values);
    };
    CollectionAddItemDialog dialog(std::move(options));
    dialog.resize(1180, 760);
    dialog.show();
    typeTitle(dialog, "Dune");
    ASSERT_EQ(dialog.values()["dataFields"]["basic"]["title"], "Dune");
    // A book's copies need a shelf location; the shared value reaches every copy.
    AppAutocompleteField* shelf = dialog.copyRowsCard()->sharedCell("shelfLocation")->shelfField();
    ASSERT_NE(shelf, nullptr);
    QTest::keyClicks(shelf->input(), "A-12");
    QLineEdit* count = dialog.copyRowsCard()->countField();
    count->setFocus();
    count->selectAll();
    QTest::keyClicks(count, "2");
    QTest::keyClick(count, Qt::Key_Return);
    ASSERT_EQ(dialog.copyRows().copyCount(), 2);
    ASSERT_TRUE(waitUntil([&] { return dialog.saveButton()->isEnabled(); })) << dialog.feedbackLabel()->text().toStdString();
    dialog.saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !dialog.saving() && !dialog.successMessage().isEmpty(); }))
        << dialog.errorMessage().toStdString();
    EXPECT_EQ(dialog.successMessage(), "Item added successfully.");
    EXPECT_EQ(dialog.values()["dataFields"]["basic"].value("title", ""), "");  // ready for the next item

    const auto page = repository.list("L1", 10, 0, "Dune");
    ASSERT_EQ(page.items.size(), 1u);
    const std::string id = page.items[0]["id"].get<std::string>();
    const auto copies = repository.listCopies(id, 0).items;
    ASSERT_EQ(copies.size(), 2u);
    for (const Json& copy : copies) EXPECT_FALSE(copy.value("accessionNumber", std::string()).empty());
    EXPECT_NE(copies[0]["accessionNumber"], copies[1]["accessionNumber"]);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

namespace shelvora {
namespace SHELVORA_UNIT_ID {

// Every select of the form names itself, chosen or not: an empty one shows its caption where the
// value goes ("Category", "Acquisition Source"), in every language.
TEST(CollectionAddItemDialogUi, EverySelectShowsItsCaptionEvenWithoutAValue) {
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        LocalizationScope::setLanguage(language);
        CollectionAddItemDialog dialog(dialogTestOptions());
        dialog.resize(1180, 760);
        dialog.show();
        QCoreApplication::processEvents();
        int empty = 0;
        for (AppSelectFieldBase* select : dialog.findChildren<AppSelectFieldBase*>()) {
            if (!select->isVisibleTo(&dialog)) continue;
            const QString caption = select->options().label;
            EXPECT_FALSE(caption.trimmed().isEmpty()) << select->parentWidget()->objectName().toStdString();
            if (select->hasSelection()) continue;
            ++empty;
            bool shown = false;
            for (RequiredFieldLabel* label : select->box()->findChildren<RequiredFieldLabel*>()) {
                if (label->text() == caption && label->isVisibleTo(&dialog) &&
                    !label->displayedText(label->width()).trimmed().isEmpty()) {
                    shown = true;
                }
            }
            EXPECT_TRUE(shown) << caption.toStdString() << " " << select->parentWidget()->objectName().toStdString();
        }
        EXPECT_GE(empty, 2);
    }
    LocalizationScope::setLanguage("en");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
