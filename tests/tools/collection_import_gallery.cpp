// The collection import dialog and its issue fix dialog with sample rows, for looking at them and
// for screenshots. Not a test.
//   collection_import_gallery [--scene empty|issues|importing|completed|fix] [--theme light|dark]
//                             [--lang en|bn|ar] [--host] [--grab out.png]
// --host opens the dialog over a window filling the screen, placed as the application places it
// (for whole-screen shots at a given screen size); without it the dialog is shown on its own.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThreadPool>

#include <deque>
#include <memory>

#include "gallery_grab.h"

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/presentation/collection_import/collection_import_dialog.h"
#include "features/collection_manager/presentation/collection_import/collection_import_fix_dialog.h"

using namespace shelvora;

namespace {

struct GalleryFiles : CollectionImportFiles {
    std::deque<std::optional<CollectionImportPickedFile>> picks;
    std::optional<CollectionImportPickedFile> pickFile(QWidget*, const QString&, const std::vector<std::string>&,
                                                       bool) override {
        if (picks.empty()) return std::nullopt;
        auto answer = picks.front();
        picks.pop_front();
        return answer;
    }
    std::optional<std::string> chooseSavePath(QWidget*, const QString&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    bool openUrl(const std::string&) override { return true; }
};

std::string galleryCsv(bool withIssues) {
    const char* titles[] = {"Dune", "Emma", "Ulysses", "Middlemarch", "Beloved", "Invisible Man", "Things Fall Apart",
                            "The Trial", "Gitanjali", "Season of Migration to the North", "Pather Panchali"};
    std::string csv = "Title,Author,ISBN,Copy Count,Shelf,Library\n";
    for (int i = 0; i < 60; ++i) {
        std::string isbn = i % 3 == 0 ? "9780441013593" : "";
        std::string library = "Main Library";
        if (withIssues && i % 9 == 4) isbn = "12345";
        if (withIssues && i % 13 == 7) library = "Annex";
        csv += std::string(titles[i % 11]) + " " + std::to_string(i / 11 + 1) + ",Author " + std::to_string(i) + "," +
               isbn + "," + std::to_string(1 + i % 3) + ",S-" + std::to_string(i % 7) + "," + library + "\n";
    }
    return csv;
}

void waitIdle(const CollectionImportDialog& dialog) {
    do {
        QThreadPool::globalInstance()->waitForDone(5);
        QApplication::processEvents();
    } while (dialog.busy() || QThreadPool::globalInstance()->activeThreadCount() > 0);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "empty, issues, importing, completed or fix", "scene", "empty"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"host", "open the dialog over a window filling the screen"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);
    const QString scene = parser.value("scene");

    auto files = std::make_shared<GalleryFiles>();
    CollectionImportRequest request;
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.key == "book" || type.key == "ebook" || type.key == "thesis") request.materialTypes.push_back(type);
    }
    Library main;
    main.id = "main";
    main.name = "Main Library";
    Library branch;
    branch.id = "branch";
    branch.name = "Riverside Branch";
    request.libraries = {main, branch};
    request.initialMaterialTypeKey = "book";
    request.globalAccessionMode = "auto";
    request.onImportRows = [scene](CollectionImportRunRequest run) {
        const long long total = static_cast<long long>(run.rows.size());
        CollectionImportProgress progress = CollectionImportProgress::start(total, "importing");
        progress.queued = total;
        progress.processed = scene == QLatin1String("completed") ? total : total * 2 / 5;
        progress.imported = progress.processed - 2;
        progress.duplicates = 2;
        progress.elapsedMilliseconds = 65'432;
        progress.rowsPerSecond = 9.96;
        run.onProgress(progress);
        if (scene == QLatin1String("completed")) {
            progress.phase = "completed";
            progress.completed = true;
            run.onProgress(progress);
            run.done(nlohmann::ordered_json{{"processed", total}}, nullptr);
        }
    };
    CollectionImportDialogEnvironment environment;
    environment.files = files;
    environment.localDataDirectory = QDir::tempPath().toStdString();
    // Each reading of the clock is a little later, so the panel shows a time taken.
    environment.nowMilliseconds = [] {
        static long long now = 0;
        return now += 21'811;
    };
    QWidget* fixShown = nullptr;
    environment.presentFixDialog = [&](CollectionImportFixDialog& fix) -> std::optional<std::string> {
        fix.resize(720, 760);
        fix.show();
        QApplication::processEvents();
        fixShown = &fix;
        QPixmap shot(fix.size());
        shot.fill(fix.palette().color(QPalette::Window));
        QPainter painter(&shot);
        fix.render(&painter, {}, {}, QWidget::DrawChildren);
        painter.end();
        if (parser.isSet("grab")) shot.save(parser.value("grab"));
        return std::nullopt;
    };
    std::unique_ptr<QWidget> host;
    if (parser.isSet("host")) {
        host = std::make_unique<QWidget>();
        host->setWindowTitle(QStringLiteral("Shelvora"));
        host->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        host->show();
        QApplication::processEvents();
    }
    CollectionImportDialog dialog(std::move(request), environment, host.get());
    dialog.show();
    if (!host) {
        dialog.setMaximumSize(1400, 1000);
        dialog.resize(1280, 900);
    }
    QApplication::processEvents();
    if (scene != QLatin1String("empty")) {
        CollectionImportPickedFile file;
        file.name = "collection-titles.csv";
        file.bytes = galleryCsv(scene == QLatin1String("issues") || scene == QLatin1String("fix"));
        file.size = static_cast<long long>(file.bytes->size());
        files->picks.push_back(file);
        dialog.pickSpreadsheet();
        waitIdle(dialog);
        dialog.validate();
        waitIdle(dialog);
        dialog.setPlanExpanded(scene == QLatin1String("issues"));
        if (scene == QLatin1String("importing") || scene == QLatin1String("completed")) {
            dialog.importValidRows();
            QApplication::processEvents();
        }
        if (scene == QLatin1String("fix")) {
            for (const auto& row : dialog.previewRows()) {
                if (row.issues.size() >= 2 || (!row.issues.empty() && row.rowNumber > 10)) {
                    dialog.showRowIssues(row.rowNumber);
                    break;
                }
            }
            return 0;
        }
    }
    if (!parser.isSet("grab")) return app.exec();
    gallery::grabAndQuit(app, &dialog, parser.value("grab"), 400);
    return app.exec();
}
