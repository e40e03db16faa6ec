#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QTest>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QAccessible>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "features/collection_manager/domain/collection_copies_dialog_rows.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/presentation/copies/collection_copies_dialog.h"
#include "features/collection_manager/presentation/copies/copy_deletion_confirm_dialog.h"
#include "features/collection_manager/presentation/copies/copy_information_model.h"
#include "features/collection_manager/presentation/copies/copy_information_table.h"
#include "features/collection_manager/presentation/copies/periodical_issue_location_dialog.h"
#include "features/collection_manager/presentation/copies/periodical_issue_views.h"
#include "features/collection_manager/presentation/copy_rows/accession_settings_dialog.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"
#include "features/collection_manager/presentation/copy_rows/numbering_dialog_parts.h"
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
    SessionCollectionRow lastRecord;
    std::string saveFailure;
    // Accession previews: each call takes the next answer; a call waits while `holdPreviews`.
    std::vector<std::vector<std::string>> previewAnswers;
    int previews = 0;
    bool holdPreviews = false;
    std::condition_variable released;
    // Organization mode saves: (mode, revision) asked.
    std::vector<std::pair<std::string, std::int64_t>> modeSaves;

    void releasePreviews() {
        {
            std::lock_guard lock(mutex);
            holdPreviews = false;
        }
        released.notify_all();
    }
    std::optional<CollectionCopyDeletionRequest> lastDeletion;

    SessionCollectionRow answer(const SessionCollectionRow& record, const Json& rows) {
        std::lock_guard lock(mutex);
        if (!saveFailure.empty()) throw std::runtime_error(saveFailure);
        ++saves;
        lastSaved = rows;
        lastRecord = record;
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
        result.previewAccessionNumbers = [this](const std::string&, const Json&, const Json&) {
            std::unique_lock lock(mutex);
            const std::size_t call = static_cast<std::size_t>(previews++);
            released.wait(lock, [this] { return !holdPreviews; });
            return call < previewAnswers.size() ? previewAnswers[call] : std::vector<std::string>{};
        };
        result.saveGlobalAccessionMode = [this](const std::string& mode, std::int64_t revision) {
            std::lock_guard lock(mutex);
            modeSaves.emplace_back(mode, revision);
            return std::optional<CollectionAccessionModeState>(CollectionAccessionModeState{"org", mode, revision + 1});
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

    std::unique_ptr<CollectionCopiesDialog> openDialog(bool canDelete = false, std::string mode = "manual") {
        CollectionCopiesDialog::Options options;
        options.globalAccessionMode = std::move(mode);
        options.globalAccessionRevision = 4;
        options.canManageAccessionSettings = true;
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
    table->model()->setData(table->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    table->model()->setData(table->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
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

namespace shelvora {
namespace SHELVORA_UNIT_ID {

TEST_F(CollectionCopiesDialogTest, TwoQuickAddCopiesApplyOnlyTheSecondPreviewAndASaveDropsALateOne) {
    auto dialog = openDialog(false, "auto");
    opener.previewAnswers = {{"FIRST-1"}, {"SECOND-1", "SECOND-2"}, {"LATE-1", "LATE-2", "LATE-3"}};
    opener.holdPreviews = true;
    dialog->addCopies();
    dialog->addCopies();
    // Until the store answers, the added rows show locally built numbers.
    EXPECT_EQ(dialog->rows().rows()[3]["accessionNumber"], "GEN-00001");
    EXPECT_EQ(dialog->rows().rows()[4]["accessionNumber"], "GEN-00002");
    int answered = 0;
    QObject::connect(dialog.get(), &CollectionCopiesDialog::accessionPreviewFinished, dialog.get(), [&] { ++answered; });
    opener.releasePreviews();
    ASSERT_TRUE(processEventsUntil([&] { return answered == 1 && QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    testing::processEventsFor(20);
    EXPECT_EQ(answered, 1);  // the first answer was stale and dropped
    EXPECT_EQ(dialog->rows().rows()[3]["accessionNumber"], "SECOND-1");
    EXPECT_EQ(dialog->rows().rows()[4]["accessionNumber"], "SECOND-2");

    // A third copy's preview is still running when "Save" starts: its answer is ignored, and the
    // added rows go without numbers for the store to assign.
    opener.holdPreviews = true;
    dialog->addCopies();
    for (std::size_t i = 3; i < 6; ++i) dialog->changeCell(i, "shelfLocation", "R-9");
    std::optional<bool> saved;
    QObject::connect(dialog.get(), &CollectionCopiesDialog::saveFinished, dialog.get(), [&](bool ok) { saved = ok; });
    dialog->save();
    opener.releasePreviews();
    ASSERT_TRUE(processEventsUntil([&] { return saved.has_value() && QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    testing::processEventsFor(20);
    EXPECT_TRUE(*saved) << dialog->errorMessage().toStdString();
    EXPECT_EQ(answered, 1);
    ASSERT_EQ(opener.lastSaved.size(), 6U);
    for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(opener.lastSaved[i]["accessionNumber"], "") << i;
    EXPECT_EQ(opener.lastRecord.accessionSettings["mode"], "auto");
}

TEST_F(CollectionCopiesDialogTest, ModeChangesFollowTheOrganizationAndAskANewPreview) {
    auto dialog = openDialog();
    dialog->addCopies();
    dialog->changeCell(3, "accessionNumber", "TYPED-4");
    EXPECT_EQ(opener.previews, 0);  // manual: nothing asked
    opener.previewAnswers = {{"AUTO-4"}};
    int answered = 0;
    QObject::connect(dialog.get(), &CollectionCopiesDialog::accessionPreviewFinished, dialog.get(), [&] { ++answered; });
    dialog->applyAccessionModeState({"org", "auto", 9});
    ASSERT_TRUE(processEventsUntil([&] { return answered == 1; }));
    EXPECT_EQ(dialog->accessionRevision(), 9);
    EXPECT_EQ(dialog->rows().rows()[3]["accessionNumber"], "AUTO-4");
    // Back to manual: the number shown stays and would be saved as typed.
    dialog->applyAccessionModeState({"org", "manual", 10});
    EXPECT_EQ(dialog->rows().rows()[3]["accessionNumber"], "AUTO-4");
    EXPECT_FALSE(dialog->rows().accessionGenerated());
}

TEST_F(CollectionCopiesDialogTest, AccessionSettingsSaveTheModeWithTheCheckedRowsAndRestoreItWhenTheRowsFail) {
    auto dialog = openDialog();
    dialog->startEditing();
    // The shortcut in the accession column's heading opens the settings once.
    ASSERT_NE(dialog->editTable()->accessionHeadingButton(), nullptr);
    dialog->editTable()->accessionHeadingButton()->click();
    dialog->openAccessionSettings();
    AccessionSettingsDialog* settings = dialog->accessionSettingsDialog();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(dialog->findChildren<AccessionSettingsDialog*>().size(), 1);

    // A repeated barcode stops the settings save as it stops "Save".
    dialog->changeCell(1, "barcode", "b-1");
    settings->modeSelector()->segment(1)->click();
    ASSERT_TRUE(settings->draft().autoGenerate);
    settings->startSave();
    ASSERT_TRUE(processEventsUntil([&] { return !settings->isSaving(); }));
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(dialog->errorMessage(), "Barcode / QR Code b-1 is already used in another copy row.");
    EXPECT_TRUE(opener.modeSaves.empty());

    // The store refusing the rows puts the previous mode back.
    dialog->changeCell(1, "barcode", "B-20");
    opener.saveFailure = "The store is read-only.";
    settings->startSave();
    ASSERT_TRUE(processEventsUntil([&] { return !settings->isSaving(); }));
    ASSERT_EQ(opener.modeSaves.size(), 2U);
    EXPECT_EQ(opener.modeSaves[0], (std::pair<std::string, std::int64_t>{"auto", 4}));
    EXPECT_EQ(opener.modeSaves[1], (std::pair<std::string, std::int64_t>{"manual", 5}));
    EXPECT_TRUE(settings->errorBanner()->text().contains("The store is read-only."));

    // Saved: the edited row goes with the new settings, and the dialog stays in edit mode.
    opener.saveFailure.clear();
    opener.modeSaves.clear();
    settings->startSave();
    ASSERT_TRUE(processEventsUntil([&] { return dialog->accessionSettingsDialog() == nullptr; }));
    EXPECT_EQ(opener.lastSaved[1]["barcode"], "B-20");
    EXPECT_EQ(opener.lastRecord.accessionSettings["mode"], "auto");
    EXPECT_TRUE(dialog->rows().accessionGenerated());
    EXPECT_TRUE(dialog->editing());
    EXPECT_EQ(dialog->successMessage(), "Copy information saved.");
}

TEST_F(CollectionCopiesDialogTest, TheShortcutWaitsWhileBusyAndTicksWorkInEditMode) {
    opener.saveFailure.clear();
    auto dialog = openDialog(true);
    dialog->startEditing();
    auto* tick = dialog->editTable()->tickBox(2);
    ASSERT_NE(tick, nullptr);
    tick->click();
    EXPECT_EQ(dialog->selectedRowIndexes(), (std::set<std::size_t>{2}));
    dialog->editTable()->tickAllBox()->click();
    EXPECT_EQ(dialog->selectedRowIndexes(), (std::set<std::size_t>{0, 1, 2}));
    EXPECT_EQ(button(*dialog, "copy-information-delete-selected")->text(), "Delete selected (3)");

    // While a save runs the shortcut is off.
    opener.holdPreviews = false;
    dialog->changeCell(0, "shelfLocation", "R-77");
    {
        std::lock_guard lock(opener.mutex);
        dialog->save();
        EXPECT_FALSE(dialog->editTable()->accessionHeadingButton()->isEnabled());
        dialog->openAccessionSettings();
        EXPECT_EQ(dialog->accessionSettingsDialog(), nullptr);
    }
    ASSERT_TRUE(processEventsUntil([&] { return !dialog->busy(); }));
    EXPECT_TRUE(dialog->viewTable()->accessionHeadingButton()->isEnabled());
}

// The view table offers a clipboard button by accession numbers, barcodes and shelf locations that
// are set, never by "Not set" or a status; a click copies the cell's text.
TEST(CopyInformationTableTest, ClipboardButtonsStandByIdentifierAndShelfValuesOnly) {
    CopyInformationTable table;
    table.resize(1800, 400);
    table.show();
    const std::vector<Json> columns{Json{{"key", "accessionNumber"}, {"label", "Accession Number"}, {"type", "Text"}},
                                    Json{{"key", "status"}, {"label", "Status"}, {"type", "Dropdown"}},
                                    Json{{"key", "shelfLocation"}, {"label", "Shelf Location"}, {"type", "Text"}},
                                    Json{{"key", "barcode"}, {"label", "Barcode"}, {"type", "Text"}}};
    const Json rows = Json::parse(R"([{"accessionNumber": "ACC-0042", "status": "available", "shelfLocation": "R-1", "barcode": ""}])");
    table.setEntries(columns, rows, {0}, false, {});
    testing::processEventsFor(20);
    EXPECT_EQ(table.view()->columnWidth(0), 128);
    EXPECT_EQ(table.view()->columnWidth(1), 336);
    EXPECT_FALSE(table.copyButtonRect(0, 1).isEmpty());
    EXPECT_TRUE(table.copyButtonRect(0, 2).isEmpty());
    EXPECT_FALSE(table.copyButtonRect(0, 3).isEmpty());
    EXPECT_TRUE(table.copyButtonRect(0, 4).isEmpty());  // "Not set"
    EXPECT_EQ(table.model()->index(0, 1).data(CopyInformationModel::kCopyTooltipRole).toString(),
              QStringLiteral("Copy: Accession Number"));
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {}, table.copyButtonRect(0, 3).center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("R-1"));
    EXPECT_TRUE(table.model()->index(0, 3).data(CopyInformationModel::kCopiedRole).toBool());
    // A click on the text beside it copies nothing.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(table.view()->viewport(), Qt::LeftButton, {},
                      table.view()->visualRect(table.model()->index(0, 1)).topLeft() + QPoint(4, 4));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

namespace {

Json numberedCopies(int count) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        rows.push_back(Json{{"accessionNumber", "ACC-" + std::to_string(i)}, {"status", "available"}});
    }
    return rows;
}

std::vector<std::size_t> allIndexes(const Json& rows) {
    std::vector<std::size_t> indexes(rows.size());
    for (std::size_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
    return indexes;
}

}  // namespace

// The rows take their own height (76 each) up to 360 under a 48-high heading; a place shorter
// than that cuts the rows, never the heading.
TEST(CopyInformationTableTest, RowsTakeTheirHeightUpToTheCapUnderTheHeading) {
    const std::vector<Json> columns{Json{{"key", "accessionNumber"}, {"label", "Accession Number"}, {"type", "Text"}},
                                    Json{{"key", "status"}, {"label", "Status"}, {"type", "Dropdown"}}};
    struct Case {
        int rows;
        int placeHeight;
        int body;
    };
    for (const Case c : {Case{0, 700, 58}, Case{1, 700, 76}, Case{3, 700, 228}, Case{4, 700, 304}, Case{5, 700, 360},
                         Case{40, 700, 360}, Case{40, 250, 250 - 48}, Case{4, 250, 250 - 48}}) {
        SCOPED_TRACE(c.rows);
        CopyInformationTable table;
        // Wider than the table: no horizontal bar or gutter under the rows.
        table.resize(1800, c.placeHeight);
        table.show();
        const Json rows = numberedCopies(c.rows);
        table.setEntries(columns, rows, allIndexes(rows), false, {});
        testing::processEventsFor(10);
        auto* view = table.view();
        EXPECT_EQ(view->horizontalHeader()->height(), 48);
        EXPECT_EQ(table.stickyViewport()->height(), 48 + c.body);
        EXPECT_EQ(view->viewport()->height(), c.body);
        // Rows that do not fit show the vertical bar.
        EXPECT_EQ(view->verticalScrollBar()->isVisible(), c.rows * 76 > c.body);
    }
}

TEST(CopyInformationTableTest, TheHeadingStaysInSightWhileTheRowsScroll) {
    CopyInformationTable table;
    table.resize(1040, 700);
    table.show();
    const std::vector<Json> columns{Json{{"key", "accessionNumber"}, {"label", "Accession Number"}, {"type", "Text"}},
                                    Json{{"key", "barcode"}, {"label", "Barcode"}, {"type", "Text"}},
                                    Json{{"key", "status"}, {"label", "Status"}, {"type", "Dropdown"}}};
    const Json rows = numberedCopies(30);
    table.setEntries(columns, rows, allIndexes(rows), true, {});
    testing::processEventsFor(10);
    auto* view = table.view();
    // Narrower than the table: the horizontal bar and its 12 gutter come under the rows.
    EXPECT_EQ(table.stickyViewport()->height(), 48 + 360 + view->horizontalScrollBar()->height() + 12);
    QHeaderView* header = view->horizontalHeader();
    const QPoint headingAt = header->mapTo(&table, QPoint(0, 0));
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    const int sideways = view->horizontalScrollBar()->maximum();
    ASSERT_GT(sideways, 0);
    view->horizontalScrollBar()->setValue(sideways);
    testing::processEventsFor(10);
    EXPECT_EQ(view->rowAt(view->viewport()->height() - 1), 29);
    EXPECT_GT(view->rowAt(0), 20);
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(header->mapTo(&table, QPoint(0, 0)), headingAt);
    // Sideways the heading moves with the rows, its controls included.
    EXPECT_EQ(header->offset(), sideways);
    EXPECT_NEAR(table.accessionHeadingButton()->parentWidget()->geometry().center().x() + sideways,
                header->sectionPosition(1) + header->sectionSize(1) / 2, 1);
    EXPECT_TRUE(table.tickAllBox()->isVisible());
}

// The clipboard actions are one Tab stop: the arrows walk them, Enter and Space copy with the
// same check mark and read-out as a click, and Enter never closes the dialog.
TEST_F(CollectionCopiesDialogTest, TheKeyboardReachesAndRunsTheClipboardActions) {
    auto dialog = openDialog();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    CopyInformationTable* table = dialog->viewTable();
    QWidget* view = table->view();
    dialog->searchField()->setFocus();
    for (int tab = 0; tab < 12 && QApplication::focusWidget() != view; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), view);
    QModelIndex action = table->keyboardAction();
    ASSERT_TRUE(action.isValid());
    EXPECT_EQ(action.data().toString(), "A-1");
    QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(cells, nullptr);
    ASSERT_NE(cells->tableInterface(), nullptr);
    auto cell = [&](const QModelIndex& index) { return cells->tableInterface()->cellAt(index.row(), index.column()); };
    EXPECT_EQ(cell(action)->text(QAccessible::Name), "A-1");
    EXPECT_EQ(cell(action)->text(QAccessible::Description), "Copy: Accession Number");

    QTest::keyClick(view, Qt::Key_Down);
    action = table->keyboardAction();
    EXPECT_EQ(action.data().toString(), "A-2");
    // Right goes on to the row's next action, past values that have none (library, status).
    QTest::keyClick(view, Qt::Key_Right);
    action = table->keyboardAction();
    EXPECT_EQ(action.row(), 1);
    EXPECT_TRUE(action.data().toString() == "B-2" || action.data().toString() == "R-2") << action.data().toString().toStdString();

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), action.data().toString());
    EXPECT_TRUE(action.data(CopyInformationModel::kCopiedRole).toBool());
    EXPECT_EQ(cell(action)->text(QAccessible::Description), "Information copied to clipboard");
    EXPECT_TRUE(dialog->isVisible());

    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "A-1");
    // Left at the first action has nowhere to go: it stays.
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(table->keyboardAction().data().toString(), "A-1");

    // Tab leaves the table at once, whatever the number of rows.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), view);
    EXPECT_TRUE(dialog->isVisible());
}

// With deletion allowed the rows' tick boxes join the table's Tab stop: the arrows reach them,
// Space (or Enter) toggles them as a click would, and each reads out as its copy with its state.
TEST_F(CollectionCopiesDialogTest, TheKeyboardTicksRowsAndTheSelectionCountFollows) {
    auto dialog = openDialog(true);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    CopyInformationTable* table = dialog->viewTable();
    OperationalTableView* view = table->view();
    dialog->searchField()->setFocus();
    for (int tab = 0; tab < 12 && QApplication::focusWidget() != view; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), view);
    // The first stop in reading order is the first row's tick box.
    EXPECT_EQ(table->keyboardAction(), view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Down);
    const QModelIndex tick = table->keyboardAction();
    ASSERT_EQ(tick, view->model()->index(1, 0));

    QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(cells, nullptr);
    ASSERT_NE(cells->tableInterface(), nullptr);
    QAccessibleInterface* cell = cells->tableInterface()->cellAt(1, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "Copy #2");
    EXPECT_TRUE(cell->state().checkable);
    EXPECT_FALSE(cell->state().checked);

    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(dialog->selectedRowIndexes(), (std::set<std::size_t>{1}));
    EXPECT_TRUE(cell->state().checked);
    QPushButton* remove = button(*dialog, "copy-information-delete-selected");
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->isVisible());
    EXPECT_EQ(remove->text(), "Delete selected (1)");
    // Right goes on from the tick box to the row's first clipboard action.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(table->keyboardAction().data().toString(), "A-2");
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(dialog->selectedRowIndexes(), (std::set<std::size_t>{0, 1}));
    EXPECT_EQ(remove->text(), "Delete selected (2)");
    QTest::keyClick(view, Qt::Key_Space);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(dialog->selectedRowIndexes().empty());
    EXPECT_FALSE(remove->isVisible());
    // Enter toggles it too and never reaches the dialog's buttons.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(dialog->selectedRowIndexes(), (std::set<std::size_t>{1}));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(CollectionCopiesDialogTest, HeaderShowsTheAuthorAndTheToolbarStacksWhenNarrow) {
    auto dialog = openDialog();
    auto* author = dialog->findChild<QLabel*>(QStringLiteral("copy-information-item-author"));
    ASSERT_NE(author, nullptr);
    EXPECT_EQ(author->text(), "Author not available");
    EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("copy-information-item-cover")), nullptr);
    dialog->resize(1000, 700);
    testing::processEventsFor(20);
    EXPECT_FALSE(dialog->toolbarStacked());
    dialog->resize(640, 700);
    testing::processEventsFor(20);
    EXPECT_TRUE(dialog->toolbarStacked());
    // The status select filters by exact status.
    dialog->chooseStatus(QStringLiteral("lost"));
    EXPECT_EQ(dialog->viewTable()->rowCount(), 1);
    EXPECT_EQ(dialog->viewTable()->rowIndexAt(0), 2U);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

const char* kIssueCopies = R"([
    {"copyId": "p-1", "libraryId": "L1", "issueDate": "2025-03-01", "volumeNumber": "12", "issueNumber": "3", "shelfLocation": "P-1", "status": "available"},
    {"copyId": "p-2", "libraryId": "L1", "issueDate": "2025-02-01", "volumeNumber": "12", "issueNumber": "2", "shelfLocation": "P-1", "status": "damaged"},
    {"copyId": "p-3", "libraryId": "L1", "issueDate": "2025-02-01", "volumeNumber": "12", "issueNumber": "2", "shelfLocation": "P-1", "status": "available"},
    {"copyId": "p-4", "libraryId": "L1", "issueDate": "2025-01-01", "volumeNumber": "12", "issueNumber": "1", "shelfLocation": "P-2", "periodicalArrivalState": "no_arrival"}])";

}  // namespace

class CollectionCopiesPeriodicalTest : public CollectionCopiesDialogTest {
protected:
    std::unique_ptr<CollectionCopiesDialog> openPeriodical(bool dueToday, bool withArrival = false) {
        opener.stored = Json::parse(kIssueCopies);
        CollectionCopiesDialog::Options options;
        options.row.id = "news-1";
        options.row.title = "The Daily Star";
        options.row.typeKey = "newspaper";
        options.row.copies = 4;
        options.libraries = {{"L1", "Main"}};
        options.periodicalDueToday = dueToday;
        if (withArrival) options.onRecordArrival = [this] { ++arrivals; };
        options.callbacks = opener.callbacks();
        auto dialog = std::make_unique<CollectionCopiesDialog>(std::move(options));
        dialog->show();
        EXPECT_TRUE(processEventsUntil([&] { return !dialog->busy(); }));
        return dialog;
    }
    int arrivals = 0;
};

TEST_F(CollectionCopiesPeriodicalTest, ScopesCountArrivedCopiesAndTheDueDayEmptiesTheCurrentIssue) {
    auto dialog = openPeriodical(false, true);
    ASSERT_TRUE(dialog->periodicalMode());
    // Current: March (1); past: February (2) and January, whose only copy never arrived (0).
    EXPECT_EQ(dialog->periodicalCounts(), (std::array<std::int64_t, 4>{1, 2, 0, 3}));
    EXPECT_EQ(dialog->shownIssueGroups().size(), 1U);
    EXPECT_FALSE(button(*dialog, "periodical-record-arrival")->isVisibleTo(dialog.get()));
    EXPECT_EQ(button(*dialog, "copy-information-add")->text(), "Add Copy");
    // Each scope's count stands in bold after its label; the button is named by both.
    auto* controls = dialog->issueControls();
    EXPECT_EQ(controls->scopeText("past")->text(), QStringLiteral("Past issues <b>2</b>"));
    EXPECT_EQ(controls->scopeButton("archived")->accessibleName(), QStringLiteral("Archived issues 0"));
    EXPECT_TRUE(controls->scopeButton("archived")->isEnabled());
    // The list is 2240 wide, 2320 with the tick column of the past issues.
    EXPECT_EQ(dialog->issueTable()->contentWidth(), 2240);
    EXPECT_EQ(dialog->issueTable()->horizontalHeader()->height(), 42);
    dialog->choosePeriodicalScope("past");
    EXPECT_EQ(dialog->issueTable()->contentWidth(), 2320);
    for (int line = 0; line < dialog->issueTable()->rowCount(); ++line) {
        EXPECT_GE(dialog->issueTable()->rowHeight(line), 58);
        EXPECT_LE(dialog->issueTable()->rowHeight(line), 72);
    }
    dialog->choosePeriodicalScope("archived");
    auto* empty = dialog->issueEmptyState();
    EXPECT_TRUE(empty->isVisibleTo(dialog.get()));
    EXPECT_EQ(empty->title(), "No Archived Issues Available");
    // One live region: announced once when shown, named by the title and the line, with no
    // inner texts of its own.
    EXPECT_EQ(empty->announcements(), 1);
    EXPECT_EQ(empty->accessibleName(),
              QStringLiteral("No Archived Issues Available. There are currently no records logged under this section."));
    EXPECT_TRUE(empty->findChildren<QLabel*>().isEmpty());
    EXPECT_GE(empty->height(), 224);
    // A search text shows the empty list instead of the panel.
    dialog->searchField()->setText("zzz");
    EXPECT_FALSE(empty->isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->issueTable()->isVisibleTo(dialog.get()));

    auto due = openPeriodical(true, true);
    EXPECT_EQ(due->periodicalCounts()[0], 0);
    EXPECT_EQ(due->periodicalCounts()[1], 3);
    auto* arrival = button(*due, "periodical-record-arrival");
    ASSERT_TRUE(arrival->isVisibleTo(due.get()));
    arrival->click();
    EXPECT_EQ(arrivals, 1);
}

TEST_F(CollectionCopiesPeriodicalTest, ArchiveThenRestoreKeepsTheDamagedCopyDamaged) {
    auto dialog = openPeriodical(false);
    dialog->choosePeriodicalScope("past");
    ASSERT_EQ(dialog->shownIssueGroups().size(), 2U);
    const std::string february = dialog->shownIssueGroups().front().issueGroupKey;
    // Ticking in the list: the button counts the ticked issues.
    auto* table = dialog->issueTable();
    ASSERT_TRUE(table->hasTickColumn());
    table->item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog->tickedIssueKeys(), std::set<std::string>{february});
    auto* archive = button(*dialog, "periodical-archive");
    ASSERT_TRUE(archive->isVisibleTo(dialog.get()));
    EXPECT_EQ(archive->text(), "Archive");
    archive->click();
    auto* ask = dialog->issueLocationDialog();
    ASSERT_NE(ask, nullptr);
    EXPECT_FALSE(ask->submitButton()->isEnabled());
    ask->remarksField()->setText("  shelf full ");
    ask->submit();  // a blank location does nothing
    EXPECT_NE(dialog->issueLocationDialog(), nullptr);
    ask->setLocation("  Basement ");
    std::optional<bool> saved;
    QObject::connect(dialog.get(), &CollectionCopiesDialog::saveFinished, dialog.get(), [&](bool ok) { saved = ok; });
    ask->submitButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return saved.has_value(); }));
    ASSERT_TRUE(*saved) << dialog->errorMessage().toStdString();
    EXPECT_EQ(dialog->successMessage(), "Selected issues archived.");
    ASSERT_EQ(opener.lastSaved.size(), 4U);
    const Json damaged = opener.lastSaved[1];
    EXPECT_EQ(damaged["status"], "archived");
    EXPECT_EQ(damaged["shelfLocation"], "Basement");
    EXPECT_EQ(damaged["archiveRemarks"], "shelf full");
    EXPECT_EQ(damaged["previousShelfLocation"], "P-1");
    EXPECT_EQ(damaged["archivedAt"].get<std::string>().back(), 'Z');
    EXPECT_EQ(opener.lastSaved[0]["status"], "available");  // other issues untouched

    dialog->choosePeriodicalScope("archived");
    ASSERT_EQ(dialog->shownIssueGroups().size(), 1U);
    dialog->tickIssueGroup(dialog->shownIssueGroups().front().issueGroupKey, true);
    dialog->restoreSelectedArchivedIssues();
    ask = dialog->issueLocationDialog();
    ASSERT_NE(ask, nullptr);
    ask->setLocation("P-9");
    saved.reset();
    ask->submit();
    ASSERT_TRUE(processEventsUntil([&] { return saved.has_value(); }));
    ASSERT_TRUE(*saved) << dialog->errorMessage().toStdString();
    EXPECT_EQ(opener.lastSaved[1]["status"], "damaged");
    EXPECT_EQ(opener.lastSaved[2]["status"], "available");
    EXPECT_EQ(opener.lastSaved[1]["shelfLocation"], "P-9");
    EXPECT_EQ(opener.lastSaved[1]["previousArchiveLocation"], "Basement");
    EXPECT_FALSE(opener.lastSaved[1].contains("archivedAt"));
}

TEST_F(CollectionCopiesPeriodicalTest, AddCopyJoinsTheTargetIssueAndCancelRestoresTheRows) {
    auto dialog = openPeriodical(false);
    const Json before = dialog->rows().rows();
    ASSERT_FALSE(dialog->rows().hasUnsavedChanges());
    button(*dialog, "copy-information-add")->click();
    EXPECT_TRUE(dialog->editing());
    EXPECT_EQ(dialog->periodicalView(), "copies");
    ASSERT_EQ(dialog->rows().rows().size(), 5U);
    const Json& added = dialog->rows().rows()[4];
    EXPECT_EQ(added["issueDate"], "2025-03-01");
    EXPECT_EQ(added["volumeNumber"], "12");
    EXPECT_EQ(added["status"], "available");
    EXPECT_EQ(added["periodicalStatus"], "received");
    EXPECT_EQ(added["issueGroupKey"], dialog->rows().rows()[0]["issueGroupKey"]);
    EXPECT_NE(added["periodicalIssueKey"], dialog->rows().rows()[0]["periodicalIssueKey"]);
    ASSERT_NE(dialog->editTable(), nullptr);
    EXPECT_EQ(dialog->editTable()->rowCount(), 2U);  // the March issue's copies only
    dialog->cancelOrClose();
    EXPECT_FALSE(dialog->editing());
    EXPECT_EQ(dialog->periodicalView(), "issues");
    EXPECT_EQ(dialog->rows().rows(), before);

    // Editing an issue pins its key, which is no change by itself.
    button(*dialog, "copy-information-edit")->click();
    EXPECT_TRUE(dialog->editing());
    EXPECT_FALSE(dialog->rows().hasUnsavedChanges());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
