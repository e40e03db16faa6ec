// The "Copy Information" dialog with sample copies, for looking at it and for screenshots. Not a
// test.
//   copies_dialog_gallery [--scene view|scrolled|edit|delete|issues|empty|archive] [--theme light|dark]
//                         [--lang en|bn|ar] [--width 1040] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QKeyEvent>
#include <QScrollBar>
#include <QLineEdit>
#include <QThreadPool>
#include <QTimer>

#include <memory>

#include <nlohmann/json.hpp>

#include "gallery_grab.h"

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/presentation/copies/collection_copies_dialog.h"
#include "core/widgets/operational_table_view.h"
#include "features/collection_manager/presentation/copies/copy_deletion_confirm_dialog.h"
#include "features/collection_manager/presentation/copies/copy_information_table.h"
#include "features/collection_manager/presentation/copies/periodical_issue_location_dialog.h"
#include "features/collection_manager/presentation/copies/periodical_issue_views.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

namespace {

Json galleryBookCopies() {
    return Json::parse(R"([
        {"copyId": "c-1", "libraryId": "main", "accessionNumber": "LIB-SCI-0007", "barcode": "BC-000042",
         "shelfLocation": "A-12", "status": "available", "condition": "Good", "acquisitionDate": "2024-03-05",
         "createdAt": "2024-03-05T10:12:00Z"},
        {"copyId": "c-2", "libraryId": "main", "accessionNumber": "LIB-SCI-0008", "barcode": "BC-000043",
         "shelfLocation": "A-12", "status": "available", "condition": "Good", "acquisitionDate": "2024-03-05",
         "createdAt": "2024-03-05T10:12:00Z", "loanMemberName": "Nadia Rahman", "loanMemberId": "M-0001",
         "loanDueAt": "2026-12-30T17:59:59.000Z"},
        {"copyId": "c-3", "libraryId": "branch", "accessionNumber": "LIB-SCI-0009", "barcode": "BC-000044",
         "shelfLocation": "B-07", "status": "damaged", "condition": "Fair", "acquisitionDate": "2024-02-30",
         "createdAt": "2024-06-11T08:40:00Z"}])");
}

Json galleryIssueCopies() {
    return Json::parse(R"([
        {"copyId": "p-1", "libraryId": "main", "issueDate": "2025-03-01", "volumeNumber": "12", "issueNumber": "3",
         "shelfLocation": "P-1", "status": "available", "vendor": "Daily Star", "pricePerCopy": "15"},
        {"copyId": "p-2", "libraryId": "main", "issueDate": "2025-03-01", "volumeNumber": "12", "issueNumber": "3",
         "shelfLocation": "P-1", "status": "available", "vendor": "Daily Star", "pricePerCopy": "15"},
        {"copyId": "p-3", "libraryId": "main", "issueDate": "2025-02-01", "volumeNumber": "12", "issueNumber": "2",
         "shelfLocation": "P-1", "status": "damaged", "vendor": "Daily Star", "pricePerCopy": "15"},
        {"copyId": "p-4", "libraryId": "main", "issueDate": "2025-01-01", "volumeNumber": "12", "issueNumber": "1",
         "shelfLocation": "P-2", "status": "available", "vendor": "Daily Star", "pricePerCopy": "15"},
        {"copyId": "p-5", "libraryId": "main", "issueDate": "2024-12-01", "volumeNumber": "11", "issueNumber": "12",
         "shelfLocation": "Basement", "status": "archived", "archived": true, "vendor": "Daily Star"}])");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "view, scrolled, edit, delete, issues, empty or archive", "scene", "view"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "window width", "width", "1040"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);
    const QString scene = parser.value("scene");
    const bool periodical =
        scene == QLatin1String("issues") || scene == QLatin1String("empty") || scene == QLatin1String("archive");

    CollectionCopiesDialog::Options options;
    options.row.id = "item-1";
    options.row.title = periodical ? "The Daily Star" : "The Left Hand of Darkness";
    options.row.typeKey = periodical ? "newspaper" : "book";
    options.row.type = periodical ? "Newspaper" : "Book";
    options.row.dataFields = Json{{"basic", Json{{"author", "Ursula K. Le Guin"}}}};
    if (periodical) options.row.dataFields = Json::object();
    Json copies = periodical ? galleryIssueCopies() : galleryBookCopies();
    if (scene == QLatin1String("scrolled")) {
        // Enough copies to fill the table's height, so its rows scroll under the heading.
        for (int i = 10; i < 34; ++i) {
            Json copy = copies[static_cast<std::size_t>(i % 3)];
            copy["copyId"] = "c-" + std::to_string(i);
            copy["accessionNumber"] = "LIB-SCI-00" + std::to_string(i);
            copy["barcode"] = "BC-0000" + std::to_string(i);
            copies.push_back(copy);
        }
    }
    options.row.copies = static_cast<long long>(copies.size());
    options.libraries = {{"main", "Main Library"}, {"branch", "Riverside Branch"}};
    options.canDeleteCopies = true;
    options.globalAccessionMode = "auto";
    options.callbacks.loadCopyRows = [copies, scene](const SessionCollectionRow&) {
        if (scene != QLatin1String("empty")) return copies;
        // Nothing archived yet: the archived scope shows its empty panel.
        Json kept = Json::array();
        for (const Json& copy : copies) {
            if (copy.value("status", "") != "archived") kept.push_back(copy);
        }
        return kept;
    };
    options.callbacks.previewCopyDeletion = [](const std::vector<std::string>& ids) {
        return Json{{"affected", ids.size()}, {"skippedCopyIds", Json::array()}};
    };
    auto dialog = std::make_unique<CollectionCopiesDialog>(std::move(options));
    dialog->resize(parser.value("width").toInt(), 720);
    dialog->show();
    while (dialog->busy()) {
        QThreadPool::globalInstance()->waitForDone(5);
        QApplication::processEvents();
    }
    QWidget* shown = dialog.get();
    if (scene == QLatin1String("edit")) {
        dialog->startEditing();
        dialog->changeCell(2, "barcode", "bc-000042");
        dialog->save();
    } else if (scene == QLatin1String("scrolled")) {
        // Rows scrolled part way, the keyboard on an accession number's clipboard action just used.
        QApplication::setActiveWindow(dialog.get());
        CopyInformationTable* table = dialog->viewTable();
        table->view()->verticalScrollBar()->setValue(table->view()->verticalScrollBar()->maximum() / 2);
        QApplication::processEvents();
        table->view()->setFocus(Qt::TabFocusReason);
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(table->view(), &press);
        }
    } else if (scene == QLatin1String("delete")) {
        dialog->setRowSelected(0, true);
        dialog->setRowSelected(2, true);
        dialog->requestSelectedCopyDeletion();
        while (!dialog->findChild<CopyDeletionConfirmDialog*>()) {
            QThreadPool::globalInstance()->waitForDone(5);
            QApplication::processEvents();
        }
        shown = dialog->findChild<CopyDeletionConfirmDialog*>();
        static_cast<CopyDeletionConfirmDialog*>(shown)->reasonField()->setText(QStringLiteral("Water damage"));
        shown->resize(520, shown->sizeHint().height());
    } else if (scene == QLatin1String("issues")) {
        dialog->choosePeriodicalScope("past");
        dialog->issueTable()->item(0, 0)->setCheckState(Qt::Checked);
    } else if (scene == QLatin1String("empty")) {
        dialog->choosePeriodicalScope("archived");
    } else if (scene == QLatin1String("archive")) {
        dialog->choosePeriodicalScope("past");
        for (const auto& group : dialog->shownIssueGroups()) dialog->tickIssueGroup(group.issueGroupKey, true);
        dialog->archiveSelectedPastIssues();
        shown = dialog->issueLocationDialog();
        static_cast<PeriodicalIssueLocationDialog*>(shown)->setLocation(QStringLiteral("Basement store"));
    }
    if (!parser.isSet("grab")) return app.exec();
    gallery::grabAndQuit(app, shown, parser.value("grab"), 400);
    return app.exec();
}
