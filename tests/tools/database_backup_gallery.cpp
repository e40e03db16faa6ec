// The Database page with sample data, for looking at it in each theme, language and state.
//   database_backup_gallery [--theme light|dark] [--lang en|bn|ar] [--scene SCENE] [--grab out.png]
// SCENE: idle, running, history, settings (the settings dialog), confirm (Backup now), delete,
// cloud (cloud mode). Without --grab the window stays open.
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QPainter>
#include <QTimer>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_action_menu.h"
#include "features/settings/presentation/backup_history_card.h"
#include "features/settings/presentation/database_backup_page.h"
#include "support/app_config_fakes.h"
#include "support/fake_backup_service.h"
#include "support/test_environment.h"

using namespace shelvora;

namespace {

QImage galleryComposite(QWidget& window, QWidget* dialog) {
    QImage image = window.grab().toImage();
    if (!dialog) return image;
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0, 0, 0, 120));
    const QImage front = dialog->grab().toImage();
    painter.drawImage(QPoint((image.width() - front.width()) / 2, (image.height() - front.height()) / 2), front);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"grab", "PNG to write", "file"},
                       {"scene", "idle, running, history, settings, confirm, delete or cloud", "scene", "idle"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    const QString scene = parser.value("scene");
    const bool dark = parser.value("theme") == QLatin1String("dark");
    AppTheme::apply(app, dark ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    AppConfig config(fakes.dependencies());
    config.initialize();
    if (scene == QLatin1String("cloud")) config.setMode(AppMode::Cloud);
    config.setSessionUser({.userId = "1", .name = "Rahim Uddin", .email = "rahim@city-lib.org", .role = "admin"});

    testing::FakeBackupService service;
    const auto now = std::chrono::system_clock::now();
    service.config.frequency = BackupFrequency::Daily;
    service.config.location = "/home/librarian/Backups";
    service.config.nextRunAtUtc = now + std::chrono::hours(9);
    if (scene != QLatin1String("idle")) service.records = testing::sampleBackupHistory(now - std::chrono::hours(15));
    if (scene == QLatin1String("running")) {
        service.running = BackupProgress{.step = "Packaging database",
                                         .processedBytes = 30 << 20,
                                         .totalBytes = 48 << 20,
                                         .processedFiles = 1,
                                         .totalFiles = 2,
                                         .completedSteps = 2,
                                         .totalSteps = 5};
    }

    auto* page = new DatabaseBackupPage(config, service, {.onBack = [] {}});
    page->resize(1240, scene == QLatin1String("history") ? 1080 : 820);
    page->setWindowTitle(QStringLiteral("Database page gallery"));
    page->show();
    if (scene == QLatin1String("history")) page->toggleHistory();
    if (scene == QLatin1String("settings")) page->openSettings();
    if (scene == QLatin1String("confirm")) page->confirmBackup();
    QDialog* dialog = nullptr;
    if (scene == QLatin1String("delete")) {
        // The delete question of the newest row, as its menu opens it.
        page->toggleHistory();
        auto* card = page->findChild<BackupHistoryCard*>();
        card->rowActions(service.records.front()).back().onSelected();
    }

    if (parser.isSet("grab")) {
        QTimer::singleShot(900, [&] {
            if (!dialog) dialog = page->findChild<QDialog*>();
            galleryComposite(*page, dialog).save(parser.value("grab"));
            app.quit();
        });
    }
    const int code = app.exec();
    delete page;
    return code;
}
