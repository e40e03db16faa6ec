// The MARC21 import dialog over a temporary local store with a sample MARC file (accents, an
// invalid ISBN, a kept link, a record without title), in one of its phases, for looking at it and
// for screenshots. Not a test.
//   marc_import_gallery [--scene choosing|preview|importing|finished|details] [--theme light|dark]
//                       [--lang en|bn|ar] [--host] [--grab out.png]
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "gallery_grab.h"

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/theme/app_theme.h"
#include "core/utils/background_executor.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/marc_import_repository.h"
#include "features/collection_manager/presentation/marc_import/marc_details_dialog.h"
#include "features/collection_manager/presentation/marc_import/marc_import_dialog.h"
#include "support/marc_record_writer.h"
#include "support/test_environment.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;
using shelvora::testing::marcDataField;
using shelvora::testing::marcIsoRecord;

namespace {

class MarcGalleryStore : public shelvora::testing::ItemCreationStoreTest {
public:
    void TestBody() override {}
    using ItemCreationStoreTest::store;
};

std::string galleryMarcFile(int copiesOfSample) {
    std::string file;
    for (int round = 0; round < copiesOfSample; ++round) {
        const std::string n = std::to_string(round + 1);
        file += marcIsoRecord({{"001", "a" + n},
                               {"020", marcDataField("  ", {{'a', "0-306-40615-2 (pbk.)"}})},
                               {"100", marcDataField("1 ", {{'a', "Garc\xE2" "ia M\xE2" "arquez, Gabriel,"}, {'d', "1927-2014."}})},
                               {"245", marcDataField("10", {{'a', "Cien a\xE4" "nos de soledad /"}, {'c', "Gabriel Garc\xE2" "ia M\xE2" "arquez."}})},
                               {"260", marcDataField("  ", {{'a', "Buenos Aires :"}, {'b', "Sudamericana,"}, {'c', "1967."}})}});
        file += marcIsoRecord({{"001", "b" + n},
                               {"020", marcDataField("  ", {{'a', "12345"}})},
                               {"245", marcDataField("10", {{'a', "Caf\xE2" "e society :"}, {'b', "a history /"}})},
                               {"856", marcDataField("40", {{'u', "www.example.org/cafe"}})}});
        file += marcIsoRecord({{"001", "c" + n}, {"100", marcDataField("1 ", {{'a', "Anonymous"}})}});
        for (int i = 1; i <= 7; ++i) {
            file += shelvora::testing::marcBookRecord("d" + n + "-" + std::to_string(i),
                                                      "Les mis\xE2" "erables, tome " + std::to_string(i));
        }
    }
    return file;
}

void waitUntilIdle(QApplication& app, MarcImportDialog& dialog) {
    QElapsedTimer clock;
    clock.start();
    while ((dialog.busy() || dialog.loadingPage()) && clock.elapsed() < 120000) {
        app.processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    app.processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "choosing, preview, importing, finished or details", "scene", "preview"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"host", "open the dialog over a window filling the screen, placed as the application places it"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);
    const QString scene = parser.value("scene");

    auto seed = std::make_shared<MarcGalleryStore>();
    static shelvora::testing::TemporaryDirectory folder;
    const auto path = folder.path() / "catalogue.mrc";
    std::ofstream(path, std::ios::binary) << galleryMarcFile(scene == QLatin1String("importing") ? 300 : 3);

    CollectionRepositoryBackend backend;
    backend.mode = [] { return AppMode::Local; };
    backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
    backend.localDatabase = [seed]() -> SqliteDatabase& { return seed->store(); };
    backend.background = std::make_shared<ManualBackgroundExecutor>();
    backend.hasPermission = [](std::string_view) { return true; };

    MarcImportDialogServices services;
    services.repository = std::make_shared<MarcImportRepository>(backend);
    services.chooseFile = [path](QWidget*) -> std::optional<std::string> { return path.string(); };
    std::unique_ptr<MarcDetailsDialog> details;
    services.showDetails = [&details](QWidget* parent, const Json& dataFields, const Json& record) {
        details = std::make_unique<MarcDetailsDialog>(dataFields, record, parent);
        details->show();
    };
    std::vector<CollectionMaterialTypePreset> types(2);
    types[0].key = "book";
    types[0].name = "Book";
    types[1].key = "rare_book";
    types[1].name = "Rare Book";
    std::vector<Library> libraries(2);
    libraries[0].id = "L1";
    libraries[0].name = "Main";
    libraries[1].id = "L2";
    libraries[1].name = "Branch";

    std::unique_ptr<QWidget> host;
    if (parser.isSet("host")) {
        // A window filling the screen, as the application's: the dialog places itself over it.
        host = std::make_unique<QWidget>();
        host->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        host->show();
        QApplication::processEvents();
    }
    auto* dialog = new MarcImportDialog(std::move(services), types, libraries, host.get());
    if (!host) dialog->resize(1100, 860);
    dialog->show();
    dialog->fileButton()->click();
    dialog->chooseMaterialType("book");
    dialog->chooseLibrary("L1");
    QWidget* shown = dialog;
    if (scene != QLatin1String("choosing")) {
        dialog->prepare();
        waitUntilIdle(app, *dialog);
    }
    if (scene == QLatin1String("importing") || scene == QLatin1String("finished")) {
        dialog->setConfirmed(true);
        dialog->startImport();
        if (scene == QLatin1String("finished")) {
            waitUntilIdle(app, *dialog);
        } else {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 1500) app.processEvents(QEventLoop::AllEvents, 20);
        }
    }
    if (scene == QLatin1String("details")) {
        dialog->showRecordDetails(1);
        QElapsedTimer clock;
        clock.start();
        while (!details && clock.elapsed() < 10000) app.processEvents(QEventLoop::AllEvents, 20);
        if (details) shown = details.get();
    }
    if (parser.isSet("grab")) gallery::grabAndQuit(app, shown, parser.value("grab"), 600);
    const int code = app.exec();
    // A grab in the middle of an import leaves its run behind: end without waiting for it.
    if (scene == QLatin1String("importing")) std::_Exit(code);
    QThreadPool::globalInstance()->waitForDone();
    return code;
}
