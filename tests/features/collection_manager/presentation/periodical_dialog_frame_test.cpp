#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "features/collection_manager/presentation/periodical_register/periodical_register_dialogs.h"
#include "features/collection_manager/presentation/periodicals/periodical_archive_dialog.h"
#include "features/collection_manager/presentation/periodicals/periodical_batch_dialogs.h"
#include "features/collection_manager/presentation/periodicals/periodical_dialog_frame.h"
#include "features/collection_manager/presentation/periodicals/periodical_receive_dialog.h"
#include "support/dialog_on_screen.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(PeriodicalDialogFrame, ATallDialogLiesInsideTheWindowsScreenAfterShowInBothDirectionsAndItsBodyScrolls) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        QApplication::setLayoutDirection(direction);
        QWidget window;
        const QRect screen = window.screen()->availableGeometry();
        window.setGeometry(screen);
        window.show();
        PeriodicalDialogFrame frame(QStringLiteral("Record Arrival"), QStringLiteral("The Daily Star"), 600, &window);
        // Far taller than any screen: forty fields.
        for (int i = 0; i < 40; ++i)
            frame.body()->addWidget(new PeriodicalDialogField(QStringLiteral("Field %1").arg(i), 260, false, &frame));
        frame.show();
        QApplication::processEvents();
        EXPECT_TRUE(screen.contains(frame.frameGeometry())) << "dialog at " << frame.frameGeometry().top() << ".."
                                                            << frame.frameGeometry().bottom() << " on a screen to "
                                                            << screen.bottom();
        EXPECT_LE(frame.width(), 600);
        frame.close();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class PeriodicalDialogsOnScreenTest : public UiStateFixture {};

}  // namespace

TEST_F(PeriodicalDialogsOnScreenTest, EveryDialogOfThePeriodicalsPageAndTheRegisterLiesInsideTheScreen) {
    SessionCollectionRow title;
    title.id = "lc-1";
    title.title = "The Daily Star: a newspaper of record for the capital and the districts around it";
    title.copyFields = {{"standard", Json::array({Json{{"key", "accessionNumber"}, {"visible", true}},
                                                  Json{{"key", "barcode"}, {"visible", true}},
                                                  Json{{"key", "shelfLocation"}, {"visible", true}}})}};
    std::vector<Library> libraries;
    for (int i = 1; i <= 12; ++i) {
        Library library;
        library.id = "L" + std::to_string(i);
        library.name = "Branch library " + std::to_string(i);
        libraries.push_back(library);
    }
    Json copies = Json::array();
    for (int i = 0; i < 60; ++i) {
        copies.push_back(Json{{"id", "c-" + std::to_string(i)}, {"accessionNumber", "ACC-" + std::to_string(i)},
                              {"issueDate", "2026-03-01"}, {"status", "available"}});
    }
    Json accessions = Json::array();
    for (int i = 0; i < 60; ++i) accessions.push_back("ACC-" + std::to_string(i));
    const Json issue{{"id", "lc-1::k1"},        {"title", title.title},        {"volumeNumber", "12"},
                     {"issueNumber", "3"},       {"issueDate", "2026-03-01"},   {"publicationDate", "2026-03-01"},
                     {"arrivalDate", "2026-03-02"}, {"copyCount", 60},         {"accessionNumbers", accessions},
                     {"accessionNumber", "ACC-0"}, {"libraryName", "Branch library 1"}, {"status", "received"},
                     {"vendor", "Hawker"}};
    Json events = Json::array();
    for (int i = 0; i < 40; ++i) {
        events.push_back(Json{{"label", "Copy details edited"}, {"occurredAt", "2026-03-02T10:00:00Z"}, {"actor", "Rahim Uddin"}});
    }
    expectDialogsInsideTheScreen({
        {"record arrival",
         [&](QWidget* window) {
             return std::make_unique<PeriodicalReceiveDialog>(title, libraries, "L1", "2026-03-05",
                                                              PeriodicalReceiveDialog::ShelfLoader{}, window);
         }},
        {"archive", [&](QWidget* window) { return std::make_unique<PeriodicalArchiveDialog>(title, copies, window); }},
        {"batch update", [](QWidget* window) { return std::make_unique<PeriodicalBatchUpdateDialog>(window); }},
        {"batch transfer",
         [&](QWidget* window) { return std::make_unique<PeriodicalBatchTransferDialog>(libraries, window); }},
        {"batch delete",
         [](QWidget* window) {
             return std::make_unique<PeriodicalBatchDeleteDialog>(
                 12, [](const PeriodicalBatchDeleteDialog::Progress&) { return CollectionBatchDeleteResult{}; }, window);
         }},
        {"register details",
         [&](QWidget* window) {
             return std::unique_ptr<QDialog>(makePeriodicalRegisterDetailDialog(issue, "d/m/Y", window));
         }},
        {"register history",
         [&](QWidget* window) {
             return std::unique_ptr<QDialog>(makePeriodicalRegisterTimelineDialog(QStringLiteral("Issue history"), events, window));
         }},
        {"register copies",
         [&](QWidget* window) { return std::unique_ptr<QDialog>(makePeriodicalRegisterCopiesDialog(issue, window)); }},
        {"register edit",
         [&](QWidget* window) {
             return std::make_unique<PeriodicalRegisterEditDialog>(issue, "d/m/Y", PeriodicalRegisterEditDialog::Save{},
                                                                   QDate(2026, 3, 5), window);
         }},
        {"register delete",
         [](QWidget* window) {
             return std::make_unique<PeriodicalRegisterDeleteDialog>("DELETE", PeriodicalRegisterDeleteDialog::Confirm{},
                                                                     window);
         }},
    });
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
