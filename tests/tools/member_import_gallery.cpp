// The member import dialog and its nested dialogs with sample data, for looking at them and for
// screenshots. Not a test; files go to a temporary folder.
//   member_import_gallery [--scene empty|validated|importing|finished|fix|date|cancel] [--theme light|dark]
//                         [--lang en|bn|ar] [--width 1120] [--host] [--grab out.png]
#include <memory>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <fstream>
#include <thread>

#include "core/theme/app_theme.h"
#include "core/widgets/dialog_fit.h"
#include "core/widgets/localization_scope.h"
#include "features/members/presentation/member_import_cancel_dialog.h"
#include "features/members/presentation/member_import_date_format_dialog.h"
#include "features/members/presentation/member_import_dialog.h"
#include "support/member_import_samples.h"
#include "support/test_environment.h"

using namespace shelvora;

namespace {

QString grabPath;

void grab(QWidget& widget) {
    QApplication::processEvents();
    QPixmap shot(widget.size());
    shot.fill(widget.palette().color(QPalette::Window));
    QPainter painter(&shot);
    widget.render(&painter, {}, {}, QWidget::DrawChildren);
    painter.end();
    shot.save(grabPath);
}

void waitFor(const std::function<bool()>& done, int milliseconds = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "empty, validated, importing, finished, fix, date or cancel", "scene", "validated"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "width of the import dialog", "pixels", "1120"},
                       {"host", "open the dialog over a window filling the screen, placed as the application places it"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    const QString scene = parser.value("scene");
    grabPath = parser.value("grab");
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);
    testing::IsolatedDataFolder folder;

    if (scene == QLatin1String("date") || scene == QLatin1String("cancel")) {
        std::unique_ptr<QDialog> shown;
        if (scene == QLatin1String("date")) {
            MemberImportDateDecision decision;
            decision.needsDecision = true;
            decision.organizationFormat = "d/m/Y";
            decision.options = memberImportDateCandidates("d/m/Y");
            decision.samples = {{4, "Date of Birth", "05/06/2012"}, {9, "Date of Birth", "07/08/2011"}};
            shown = std::make_unique<MemberImportDateFormatDialog>(decision, "d/m/Y");
        } else {
            shown = std::make_unique<MemberImportCancelDialog>(nullptr, [] { return 417; });
        }
        shown->show();
        if (grabPath.isEmpty()) return app.exec();
        settle(800);
        grab(*shown);
        return 0;
    }

    MemberImportDialogInputs inputs;
    inputs.memberTypes = testing::memberImportSampleTypes();
    inputs.membershipPlans = testing::memberImportSamplePlans();
    inputs.libraries = testing::memberImportSampleLibraries(2);
    inputs.country = Country{"Bangladesh", "BD", "+880"};
    const bool holding = scene == QLatin1String("importing");
    inputs.onImport = [holding](MemberImport import) {
        if (holding) {
            import.onProgress(23, 22, 1);
            std::this_thread::sleep_for(std::chrono::seconds(20));
        }
        auto result = testing::memberImportSampleSuccess(import.rows);
        for (std::size_t index = 4; index < result.results.size(); index += 17) {
            result.results[index].success = false;
            result.results[index].message = "Email already used by another member";
            --result.success;
            ++result.failed;
        }
        return result;
    };
    inputs.onImageUpdate = [](const std::string&, const std::string&) {};
    MemberImportDialogPlatform platform;
    platform.imageRoot = folder.root();
    platform.askDateFormat = [](QWidget*, const MemberImportDateDecision&, const std::string&) {
        return std::optional<std::string>("d/m/Y");
    };
    if (scene == QLatin1String("fix")) {
        platform.execDialog = [](QDialog& dialog) {
            dialog.resize(720, 640);
            dialog.show();
            settle(800);
            if (!grabPath.isEmpty()) {
                grab(dialog);
                std::quick_exit(0);
            }
            return dialog.exec();
        };
    }
    std::unique_ptr<QWidget> host;
    if (parser.isSet("host")) {
        // A window filling the screen, as the application's: the dialog places itself over it.
        host = std::make_unique<QWidget>();
        host->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        host->show();
        QApplication::processEvents();
    }
    MemberImportDialog dialog(inputs, platform, host.get());
    if (host) {
        fitAndPlaceDialog(&dialog, host.get(), QSize(1120, 900));
    } else {
        dialog.resize(parser.value("width").toInt(), 860);
    }
    dialog.show();
    if (scene != QLatin1String("empty")) {
        std::string csv = testing::memberImportSampleCsv(60, 7);
        // A few rows with more than one problem, so the fix dialog has several cards.
        const auto swap = [&](const std::string& from, const std::string& to) { csv.replace(csv.find(from), from.size(), to); };
        swap("student3@example.org", "student3-at-example");
        swap("01711000003", "+8801711000003");
        swap("Main Library,active,M9,", "Harbour Library,active,M9,");
        const auto zip = folder.root() / "photos.zip";
        std::ofstream(zip, std::ios::binary) << testing::memberImportSamplePhotoZip(1, 48);
        const auto sheet = folder.root() / "term-2026-students.csv";
        std::ofstream(sheet, std::ios::binary) << csv;
        dialog.chooseZip(zip.string());
        waitFor([&] { return !dialog.isBusy(); });
        dialog.chooseSpreadsheet(sheet.string());
        dialog.validate();
        waitFor([&] { return !dialog.isBusy(); });
    }
    if (scene == QLatin1String("importing") || scene == QLatin1String("finished")) {
        dialog.importValidRows();
        if (scene == QLatin1String("finished")) waitFor([&] { return !dialog.isBusy(); });
    }
    if (scene == QLatin1String("fix")) dialog.showRowIssues(4);
    if (grabPath.isEmpty()) return app.exec();
    settle(1200);
    grab(dialog);
    std::quick_exit(0);
}
