// The periodicals page's receiving and batch dialogs with sample data, for looking at them and
// for screenshots. Not a test.
//   periodicals_receiving_gallery [--scene arrival|archive|update|transfer|delete] [--theme light|dark]
//                                 [--lang en|bn|ar] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>

#include <memory>

#include <nlohmann/json.hpp>

#include "gallery_grab.h"

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/presentation/periodicals/periodical_archive_dialog.h"
#include "features/collection_manager/presentation/periodicals/periodical_batch_dialogs.h"
#include "features/collection_manager/presentation/periodicals/periodical_receive_dialog.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "arrival, archive, update, transfer or delete", "scene", "arrival"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);
    const QString scene = parser.value("scene");

    SessionCollectionRow row;
    row.id = "lc-1";
    row.title = "The Daily Star";
    row.typeKey = "newspaper";
    row.libraryAccess = "Main Library";
    row.copyFields = {{"standard", Json::array({Json{{"key", "accessionNumber"}, {"visible", true}},
                                                Json{{"key", "barcode"}, {"visible", true}, {"required", true}}})}};
    Library main;
    main.id = "main";
    main.name = "Main Library";
    Library branch;
    branch.id = "branch";
    branch.name = "Riverside Branch";
    const std::vector<Library> libraries{main, branch};

    std::unique_ptr<QDialog> dialog;
    if (scene == QLatin1String("archive")) {
        const Json copies = Json::parse(R"([
            {"copyId": "p-1", "libraryName": "Main Library", "issueDate": "2026-03-01", "volumeNumber": "12",
             "issueNumber": "61", "shelfLocation": "NEWS-1", "status": "available", "vendor": "Hawker One",
             "pricePerCopy": "15", "accessionNumber": "PER-0101"},
            {"copyId": "p-2", "libraryName": "Main Library", "issueDate": "2026-02-28", "volumeNumber": "12",
             "issueNumber": "60", "shelfLocation": "NEWS-1", "status": "available", "accessionNumber": "PER-0100"},
            {"copyId": "p-3", "libraryId": "main", "issueDate": "2026-02-27", "shelfLocation": "Not received",
             "status": "missing", "remarks": "No arrival recorded"},
            {"copyId": "p-4", "issueDate": "2026-01-02", "status": "archived", "archived": true}])");
        dialog = std::make_unique<PeriodicalArchiveDialog>(row, copies);
    } else if (scene == QLatin1String("update")) {
        dialog = std::make_unique<PeriodicalBatchUpdateDialog>();
    } else if (scene == QLatin1String("transfer")) {
        dialog = std::make_unique<PeriodicalBatchTransferDialog>(libraries);
    } else if (scene == QLatin1String("delete")) {
        auto remove = std::make_unique<PeriodicalBatchDeleteDialog>(12, [](const PeriodicalBatchDeleteDialog::Progress&) {
            return CollectionBatchDeleteResult{};
        });
        remove->confirmationField()->setText(QStringLiteral("12"));
        dialog = std::move(remove);
    } else {
        auto receive = std::make_unique<PeriodicalReceiveDialog>(
            row, libraries, "main", "2026-03-05",
            [](const std::string&, const std::string&) { return std::vector<std::string>{"NEWS-1", "NEWS-2"}; });
        receive->field("shelfLocation")->setText(QStringLiteral("NEWS-1"));
        receive->field("volumeNumber")->setText(QStringLiteral("12"));
        receive->field("issueNumber")->setText(QStringLiteral("62"));
        receive->field("barcode")->setText(QStringLiteral("DS-2026-062"));
        dialog = std::move(receive);
    }
    dialog->show();
    if (parser.isSet("grab")) gallery::grabAndQuit(app, dialog.get(), parser.value("grab"), 300);
    return app.exec();
}
