#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/collection_copies_dialog_rows.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/presentation/copies/collection_copies_dialog.h"
#include "features/collection_manager/presentation/copies/copy_deletion_confirm_dialog.h"
#include "features/collection_manager/presentation/copies/copy_information_table.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_table.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

// The opener's side of the dialog, kept in memory: what was stored and what each call received.
struct FakeCopiesOpener {
    std::mutex mutex;
    Json stored = Json::parse(R"([
        {"copyId": "c-1", "libraryId": "L1", "accessionNumber": "A-1", "barcode": "B-1", "shelfLocation": "R-1", "status": "available"},
        {"copyId": "c-2", "libraryId": "L1", "accessionNumber": "A-2", "barcode": "B-2", "shelfLocation": "R-2", "status": "available"},
        {"copyId": "c-3", "libraryId": "L1", "accessionNumber": "A-3", "barcode": "B-3", "shelfLocation": "R-3", "status": "lost"}])");
    Json preview = Json{{"affected", 2}, {"skippedCopyIds", Json::array()}};
    std::string previewFailure;
    int saves = 0;
    Json lastSaved;
    std::optional<CollectionCopyDeletionRequest> lastDeletion;

    SessionCollectionRow answer(const SessionCollectionRow& record, const Json& rows) {
        std::lock_guard lock(mutex);
        ++saves;
        lastSaved = rows;
        Json stored = Json::array();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Json row = rows[i];
            if (row.value("copyId", "").empty()) row["copyId"] = "new-" + std::to_string(i);
            stored.push_back(row);
        }
        this->stored = stored;
        SessionCollectionRow saved = record;
        saved.copyRows = stored;
        saved.copies = static_cast<long long>(stored.size());
        return saved;
    }

    CollectionCopiesCallbacks callbacks() {
        CollectionCopiesCallbacks result;
        result.loadCopyRows = [this](const SessionCollectionRow&) {
            std::lock_guard lock(mutex);
            return stored;
        };
        result.saveCopyRows = [this](const SessionCollectionRow& record, const Json& rows, const Json&) {
            return answer(record, rows);
        };
        result.previewCopyDeletion = [this](const std::vector<std::string>&) {
            std::lock_guard lock(mutex);
            if (!previewFailure.empty()) throw std::runtime_error(previewFailure);
            return preview;
        };
        result.saveCopyRowsWithDeletion = [this](const SessionCollectionRow& record, const Json& rows, const Json&,
                                                 const CollectionCopyDeletionRequest& deletion) {
            {
                std::lock_guard lock(mutex);
                lastDeletion = deletion;
            }
            return answer(record, rows);
        };
        return result;
    }
};

class CollectionCopiesDialogTest : public ::testing::Test {
protected:
    ~CollectionCopiesDialogTest() override {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<CollectionCopiesDialog> openDialog(bool canDelete = false) {
        CollectionCopiesDialog::Options options;
        options.row.id = "item-1";
        options.row.title = "Gitanjali";
        options.row.typeKey = "book";
        options.row.copies = 3;
        options.libraries = {{"L1", "Main"}};
        options.canDeleteCopies = canDelete;
        options.callbacks = opener.callbacks();
        auto dialog = std::make_unique<CollectionCopiesDialog>(std::move(options));
        dialog->show();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->busy(); }));
        return dialog;
    }

    static bool saveAndWait(CollectionCopiesDialog& dialog) {
        std::optional<bool> result;
        QObject::connect(&dialog, &CollectionCopiesDialog::saveFinished, &dialog, [&](bool saved) { result = saved; });
        dialog.save();
        EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    static QPushButton* button(const QWidget& dialog, const char* name) {
        return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    FakeCopiesOpener opener;
};

}  // namespace

TEST_F(CollectionCopiesDialogTest, CloseWithoutASaveAnswersNothingAndCancelRestoresTheRows) {
    auto dialog = openDialog();
    EXPECT_EQ(dialog->viewTable()->rowCount(), 3);
    dialog->startEditing();
    // A status that differs only in case is no change: "Save" stays off.
    dialog->changeCell(0, "status", "Available");
    EXPECT_FALSE(button(*dialog, "copy-information-save")->isEnabled());
    dialog->changeCell(0, "status", "damaged");
    EXPECT_TRUE(button(*dialog, "copy-information-save")->isEnabled());
    dialog->cancelOrClose();
    EXPECT_FALSE(dialog->editing());
    EXPECT_EQ(dialog->rows().rows()[0]["status"], "available");
    dialog->cancelOrClose();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->savedRow());
    EXPECT_EQ(opener.saves, 0);
}

TEST_F(CollectionCopiesDialogTest, ARepeatedBarcodeIsShownOnItsRowUntilEditedThenTheSaveGoesThrough) {
    auto dialog = openDialog();
    dialog->startEditing();
    dialog->changeCell(2, "barcode", "b-1");
    EXPECT_FALSE(saveAndWait(*dialog));
    EXPECT_EQ(dialog->errorMessage(), "Barcode / QR Code b-1 is already used in another copy row.");
    ASSERT_NE(dialog->editTable(), nullptr);
    auto* cell = dialog->editTable()->cell(2, QStringLiteral("barcode"));
    ASSERT_NE(cell, nullptr);
    auto* frame = qobject_cast<CopyFieldValidation*>(cell->parentWidget()->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->message(), dialog->errorMessage());
    EXPECT_EQ(opener.saves, 0);

    dialog->changeCell(2, "barcode", "B-30");
    frame = qobject_cast<CopyFieldValidation*>(dialog->editTable()->cell(2, QStringLiteral("barcode"))->parentWidget()->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->message().isEmpty());

    dialog->addCopies();
    EXPECT_EQ(dialog->rows().rows().size(), 4U);
    dialog->changeCell(3, "accessionNumber", "A-4");
    EXPECT_TRUE(saveAndWait(*dialog));
    EXPECT_FALSE(dialog->editing());
    EXPECT_EQ(dialog->successMessage(), "Copy information saved.");
    ASSERT_TRUE(dialog->savedRow());
    EXPECT_EQ(dialog->savedRow()->copies, 4);
    EXPECT_EQ(opener.lastSaved[2]["barcode"], "B-30");
    EXPECT_EQ(dialog->rows().rows()[3]["copyId"], "new-3");
}

TEST_F(CollectionCopiesDialogTest, DeletionNeedsAFullPreviewAReasonAndTheShownCode) {
    auto dialog = openDialog(true);
    auto* table = dialog->viewTable();
    table->item(0, 0)->setCheckState(Qt::Checked);
    table->item(2, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog->selectedRowIndexes(), (std::set<std::size_t>{0, 2}));
    auto* deleteButton = button(*dialog, "copy-information-delete-selected");
    EXPECT_EQ(deleteButton->text(), "Delete selected (2)");
    const auto& texts = copiesDialogTextsEnglish();

    // A preview that leaves a copy out stops before any confirmation; so does a failing one, with its own text.
    opener.preview = Json{{"affected", 1}};
    dialog->requestSelectedCopyDeletion();
    EXPECT_TRUE(processEventsUntil([&] { return !dialog->busy(); }));
    EXPECT_EQ(dialog->errorMessage().toStdString(), texts.cannotDelete);
    EXPECT_EQ(dialog->findChild<CopyDeletionConfirmDialog*>(), nullptr);
    opener.previewFailure = "The server cannot be reached.";
    dialog->requestSelectedCopyDeletion();
    EXPECT_TRUE(processEventsUntil([&] { return !dialog->busy(); }));
    EXPECT_EQ(dialog->errorMessage(), "The server cannot be reached.");

    opener.previewFailure.clear();
    opener.preview = Json{{"affected", 2}, {"skippedCopyIds", Json::array()}};
    dialog->requestSelectedCopyDeletion();
    CopyDeletionConfirmDialog* confirm = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (confirm = dialog->findChild<CopyDeletionConfirmDialog*>()); }));
    EXPECT_FALSE(confirm->confirmButton()->isEnabled());
    confirm->reasonField()->setText("   ");
    confirm->codeField()->setText(QString::fromStdString(confirm->code()));
    EXPECT_FALSE(confirm->confirmButton()->isEnabled());
    confirm->reasonField()->setText("  water damage ");
    EXPECT_TRUE(confirm->confirmButton()->isEnabled());
    confirm->codeField()->setText(QStringLiteral("12a45"));
    EXPECT_LE(confirm->codeField()->text().size(), 4);
    EXPECT_FALSE(confirm->confirmButton()->isEnabled());
    confirm->codeField()->setText(QString::fromStdString(confirm->code()));
    const std::string code = confirm->code();
    confirm->confirmButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->busy() && opener.saves == 1; }));
    ASSERT_TRUE(opener.lastDeletion);
    EXPECT_EQ(opener.lastDeletion->copyIds, (std::vector<std::string>{"c-1", "c-3"}));
    EXPECT_EQ(opener.lastDeletion->reason, "water damage");
    EXPECT_EQ(opener.lastDeletion->confirmationCode, code);
    EXPECT_EQ(opener.lastSaved.size(), 1U);
    EXPECT_EQ(dialog->successMessage(), "2 copies deleted.");
    EXPECT_TRUE(dialog->selectedRowIndexes().empty());
    EXPECT_EQ(dialog->viewTable()->rowCount(), 1);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
