#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/utils/background_executor.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/catalog_edit_dialog_texts.h"
#include "features/collection_manager/presentation/catalog_edit/catalog_edit_opener.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "features/collection_manager/presentation/entry_forms/dynamic_entry_field.h"
#include "features/collection_manager/presentation/entry_forms/entry_form_view.h"
#include "features/collection_manager/presentation/entry_forms/entry_section_card.h"
#include "features/collection_manager/presentation/entry_forms/field_search_button.h"
#include "features/collection_manager/presentation/entry_forms/image_entry_field.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

const CatalogEditDialogTexts& editTexts() { return catalogEditDialogTextsEnglish(); }

CollectionMaterialTypePreset catalogEditBook() {
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.key == "book") return type;
    }
    return {};
}

QWidget* catalogEditFieldTarget(CatalogEditDialog& dialog, const QString& fieldKey) {
    EntrySectionCard* card = dialog.form()->card(QStringLiteral("basic"));
    if (!card) return nullptr;
    for (DynamicEntryField* field : card->fields()) {
        if (field->key() == fieldKey) return field->focusTarget();
    }
    return nullptr;
}

bool waitForDialog(const std::function<bool()>& done) {
    return processEventsUntil([&] {
        QThreadPool::globalInstance()->waitForDone(5);
        return done();
    });
}

// A book of library L1 in the real local store, opened through the collections page's opener.
class CatalogEditDialogTest : public testing::ItemCreationStoreTest {
protected:
    CatalogEditDialogTest() {
        // Fetched covers are shown without going outside, whatever an earlier test left set.
        CoverPreviewFrame::setRemoteLoader(
            [](QObject*, const QString&, std::function<void(QByteArray)> done) { done(QByteArray()); });
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backend.background = std::make_shared<ManualBackgroundExecutor>();
        backend.hasPermission = [](std::string_view) { return true; };
        repository = std::make_shared<CollectionItemRepository>(std::move(backend));
        const Json stored = repository->create(payload("Dune", {"L1"}, copyRows(1, "Dune-")));
        row = sessionRowFromPersisted(stored);
    }
    ~CatalogEditDialogTest() override { QThreadPool::globalInstance()->waitForDone(); }

    CatalogEditDialog::Options options(bool editable = true) {
        return catalogEditDialogOptions(CollectionCatalogRequest{row, {catalogEditBook()}, editable, repository});
    }

    std::shared_ptr<CollectionItemRepository> repository;
    SessionCollectionRow row;
};

TEST_F(CatalogEditDialogTest, EditingTheTitleSavesTheRecordAndClosesWithTheSavedRow) {
    CatalogEditDialog dialog(options());
    dialog.show();
    ASSERT_NE(dialog.saveButton(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(editTexts().editCatalog.data()));
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    QWidget* title = catalogEditFieldTarget(dialog, QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    title->setFocus();
    // Blanks after the title are no change.
    QTest::keyClicks(title, QStringLiteral("  "));
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    QTest::keyClicks(title, QStringLiteral("Messiah"));
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.saving());
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
    ASSERT_TRUE(waitForDialog([&] { return !dialog.saving(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.errorMessage().toStdString();
    ASSERT_TRUE(dialog.savedRow());
    EXPECT_EQ(dialog.savedRow()->id, row.id);
    EXPECT_EQ(dialog.savedRow()->title, "Dune  Messiah");
    const SessionCollectionRow stored = sessionRowFromPersisted(repository->fetchExactCatalog(row.id, "L1"));
    EXPECT_EQ(stored.title, "Dune  Messiah");
    EXPECT_EQ(stored.copies, 1);
}

TEST_F(CatalogEditDialogTest, UnchangedOrIncompleteRecordsAreNotSentAndFailuresAreShownCleaned) {
    auto options = this->options();
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto failure = std::make_shared<std::string>();
    options.save = [calls, failure](const SessionCollectionRow& saved, const CollectionMaterialTypePreset&,
                                    const Json&) -> SessionCollectionRow {
        ++*calls;
        if (!failure->empty()) throw std::runtime_error(*failure);
        return saved;
    };
    CatalogEditDialog dialog(std::move(options));
    dialog.show();
    dialog.save();  // unchanged
    EXPECT_FALSE(dialog.saving());
    // Changing the title back to its opening value disables Save again.
    dialog.updateField("basic", "title", "Other");
    EXPECT_TRUE(dialog.isDirty());
    dialog.updateField("basic", "title", " Dune ");
    EXPECT_FALSE(dialog.isDirty());
    EXPECT_FALSE(dialog.saveButton()->isEnabled());

    dialog.updateField("basic", "title", "   ");
    dialog.save();
    EXPECT_FALSE(dialog.saving());
    EXPECT_TRUE(dialog.errorMessage().startsWith(QStringLiteral("Enter "))) << dialog.errorMessage().toStdString();
    EXPECT_TRUE(dialog.errorMessage().endsWith(QStringLiteral(" before saving.")));
    EXPECT_TRUE(dialog.messageLabel()->isVisibleTo(&dialog));
    EXPECT_EQ(*calls, 0);

    struct Case {
        std::string thrown;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"SQLSTATE[23000]: constraint failed: INSERT INTO library_catalog ...\n#0 update()",
         std::string(editTexts().saveFailed)},
        {"Exception: Collection item not found.", "Collection item not found."},
    };
    dialog.updateField("basic", "title", "Dune II");
    for (const auto& c : cases) {
        *failure = c.thrown;
        dialog.save();
        ASSERT_TRUE(waitForDialog([&] { return !dialog.saving(); }));
        EXPECT_EQ(dialog.errorMessage().toStdString(), c.shown);
        EXPECT_EQ(dialog.values()["dataFields"]["basic"]["title"], "Dune II");
        EXPECT_TRUE(dialog.saveButton()->isEnabled());
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(*calls, 2);
}

TEST_F(CatalogEditDialogTest, ViewModeShowsTheRecordReadOnlyAndEscapeCloses) {
    CatalogEditDialog dialog(options(false));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(editTexts().view360.data()));
    EXPECT_EQ(dialog.saveButton(), nullptr);
    EXPECT_EQ(dialog.cancelButton()->text(), QString::fromUtf8(editTexts().close.data()));
    dialog.updateField("basic", "title", "Changed");
    EXPECT_EQ(dialog.values()["dataFields"]["basic"]["title"], "Dune");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.savedRow());
}

TEST_F(CatalogEditDialogTest, CoverByIsbnTakesOnlyHttpsAddressesAndAsksBeforeReplacing) {
    auto options = this->options();
    auto answer = std::make_shared<std::optional<std::string>>();
    auto asked = std::make_shared<int>(0);
    options.findCover = [answer](const std::string& isbn) -> std::optional<std::string> {
        if (isbn != "9780306406157") throw std::runtime_error("unexpected ISBN " + isbn);
        return *answer;
    };
    options.confirmReplaceCover = [asked](QWidget*) {
        ++*asked;
        return false;
    };
    CatalogEditDialog dialog(std::move(options));
    dialog.show();
    // The cover fetch is the dialog's only lookup: no field offers a search button.
    EXPECT_TRUE(dialog.findChildren<FieldSearchButton*>().isEmpty());
    const auto images = dialog.findChildren<ImageEntryField*>();
    ASSERT_FALSE(images.isEmpty());
    EXPECT_NE(images.front()->fetchButton(), nullptr);
    dialog.updateField("basic", "isbn", "12345");
    dialog.fetchCoverByIsbn();
    EXPECT_EQ(dialog.errorMessage().toStdString(), editTexts().checkIsbn);

    dialog.updateField("basic", "isbn", "978-0-306-40615-7");
    *answer = "http://covers.example/dune.jpg";
    dialog.fetchCoverByIsbn();
    EXPECT_TRUE(dialog.fetchingCover());
    ASSERT_TRUE(waitForDialog([&] { return !dialog.fetchingCover(); }));
    EXPECT_EQ(dialog.errorMessage().toStdString(), editTexts().coverNotFound);

    *answer = "https://covers.example/dune.jpg";
    dialog.fetchCoverByIsbn();
    ASSERT_TRUE(waitForDialog([&] { return !dialog.fetchingCover(); }));
    EXPECT_EQ(dialog.noticeMessage().toStdString(), editTexts().coverApplied);
    EXPECT_TRUE(dialog.errorMessage().isEmpty());
    EXPECT_EQ(dialog.values()["dataFields"]["basic"]["coverImage"]["url"], "https://covers.example/dune.jpg");
    EXPECT_TRUE(dialog.saveButton()->isEnabled());

    // With a cover chosen, "Cancel" in the question changes nothing and says nothing.
    const Json before = dialog.values();
    dialog.updateField("basic", "title", "Dune");  // clears the notice
    dialog.fetchCoverByIsbn();
    EXPECT_EQ(*asked, 1);
    EXPECT_FALSE(dialog.fetchingCover());
    EXPECT_EQ(dialog.values(), before);
    EXPECT_TRUE(dialog.noticeMessage().isEmpty());
    EXPECT_TRUE(dialog.errorMessage().isEmpty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
