// A window showing the accession register page with sample rows, its gap finder with an answer,
// or Accession 360 of one copy, for looking at them and for screenshots. Not a test.
//   accession_register_gallery [--scene register|gaps|timeline] [--theme light|dark]
//                              [--lang en|bn|ar] [--width 1400] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>

#include <memory>

#include <nlohmann/json.hpp>

#include "gallery_grab.h"

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/presentation/accession_register/accession_register_dialogs.h"
#include "features/collection_manager/presentation/accession_register/accession_register_page.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

namespace {

AccessionRegisterPageAnswer galleryRegisterPage(int limit, int offset) {
    static const char* titles[] = {"The Silent Atlas", "Rivers of Bengal", "Principles of Cataloguing",
                                   "A History of Paper", "Ocean Letters"};
    static const char* statuses[] = {"available", "issued", "available", "damaged", "available"};
    AccessionRegisterPageAnswer answer{Json::array(), 137};
    for (int i = offset; i < std::min(offset + limit, 137); ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "ACC-%05d", i + 1);
        answer.items.push_back(Json{{"id", "copy-" + std::to_string(i)},
                                    {"accessionNumber", number},
                                    {"title", titles[i % 5]},
                                    {"libraryName", "Main Library"},
                                    {"shelfLocation", "A-" + std::to_string(10 + i % 7)},
                                    {"status", statuses[i % 5]},
                                    {"materialType", "book"},
                                    {"barcode", "BC" + std::to_string(400100 + i)},
                                    {"rfidUid", i % 3 == 0 ? "E2000017221101441890" : ""},
                                    {"acquisitionSource", i % 2 ? "Purchase" : "Donation"},
                                    {"vendor", i % 2 ? "Book House Ltd" : ""},
                                    {"price", i % 2 ? "450.00" : ""},
                                    {"numberOfPages", std::to_string(180 + i)},
                                    {"lastTransaction", "2026-12-1" + std::to_string(i % 9) + " 10:42"}});
    }
    return answer;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "register, gaps or timeline", "scene", "register"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "window width", "width", "1400"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    Library main;
    main.id = "L1";
    main.name = "Main Library";
    std::unique_ptr<QWidget> shown;
    const QString scene = parser.value("scene");
    if (scene == QLatin1String("gaps")) {
        auto dialog = std::make_unique<AccessionGapDialog>(
            std::vector<Library>{main}, "L1",
            [](const std::string&, const std::string&, const std::optional<std::string>&,
               const std::optional<std::string>&) {
                return Json{{"items", Json::array({Json{{"accessionNumber", "ACC-00004"}, {"previous", "ACC-00003"},
                                                        {"next", "ACC-00006"}},
                                                   Json{{"accessionNumber", "ACC-00005"}, {"previous", "ACC-00003"},
                                                        {"next", "ACC-00006"}},
                                                   Json{{"accessionNumber", "ACC-00019"}, {"previous", "ACC-00018"},
                                                        {"next", "ACC-00020"}}})}};
            });
        dialog->prefixField()->setText(QStringLiteral("ACC-"));
        dialog->run();
        shown = std::move(dialog);
    } else if (scene == QLatin1String("timeline")) {
        const Json events = Json::parse(R"([
            {"label": "Reported damaged", "eventSubtype": "condition_reported", "actor": "Nadia Rahman",
             "occurredAt": "2026-12-14T09:12:00Z", "source": "accession_register"},
            {"label": "Returned", "eventType": "return", "actor": "Front desk", "occurredAt": "2026-11-30T15:02:00Z",
             "source": "circulation"},
            {"label": "Issued", "eventType": "issue", "actor": "Front desk", "occurredAt": "2026-11-02T11:40:00Z",
             "source": "circulation"},
            {"label": "Copy created", "eventType": "created", "occurredAt": "2026-01-05T08:00:00Z"}])");
        shown.reset(makeAccessionTimelineDialog(QStringLiteral("ACC-00042"), events, nullptr));
    } else {
        AccessionRegisterServices services;
        services.listRegister = [](const AccessionRegisterQuery&, const std::string&, int limit, int offset) {
            return galleryRegisterPage(limit, offset);
        };
        services.loadLibraries = [main] { return std::vector<Library>{main}; };
        services.activeLibraryId = [] { return std::string("L1"); };
        services.hasPermission = [](std::string_view) { return true; };
        services.findGaps = [](const std::string&, const std::string&, const std::optional<std::string>&,
                               const std::optional<std::string>&) { return Json::object(); };
        shown = std::make_unique<AccessionRegisterPage>(std::move(services));
    }
    shown->resize(parser.value("width").toInt(), scene == QLatin1String("register") ? 1000 : 640);
    shown->show();
    if (!parser.isSet("grab")) return app.exec();
    gallery::grabAndQuit(app, shown.get(), parser.value("grab"), 800);
    return app.exec();
}
