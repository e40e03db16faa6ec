// The cloud backup panel over a real service and the fake Google Drive on 127.0.0.1, for looking
// at it in each theme, language and state.
//   cloud_backup_gallery [--theme light|dark] [--lang en|bn|ar] [--scene SCENE] [--grab out.png]
// SCENE: disconnected, connected (with history), backing-up (an upload held half way),
// create-key, view-key, restore-check, restore-review, page (the panel on the Database page).
// Without --grab the window stays open.
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <thread>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_action_menu.h"
#include "features/cloud_backup/data/cloud_backup_installation.h"
#include "features/cloud_backup/presentation/cloud_backup_dialog.h"
#include "features/cloud_backup/presentation/cloud_backup_panel.h"
#include "features/settings/presentation/database_backup_page.h"
#include "support/app_config_fakes.h"

using namespace shelvora;

namespace {

QImage cloudGalleryComposite(QWidget& window, QWidget* dialog) {
    QImage image = window.grab().toImage();
    if (!dialog) return image;
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0, 0, 0, 120));
    const QImage front = dialog->grab().toImage();
    painter.drawImage(QPoint((image.width() - front.width()) / 2, std::max(16, (image.height() - front.height()) / 3)), front);
    return image;
}

CloudBackupDialog* cloudGalleryDialog(QWidget* root) {
    CloudBackupDialog* shown = nullptr;
    for (auto* dialog : root->findChildren<CloudBackupDialog*>()) {
        if (dialog->isVisible()) shown = dialog;
    }
    return shown;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"grab", "PNG to write", "file"},
                       {"scene", "disconnected, connected, backing-up, create-key, view-key, restore-check, restore-review, page",
                        "scene", "connected"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    const QString scene = parser.value("scene");
    const bool dark = parser.value("theme") == QLatin1String("dark");
    AppTheme::apply(app, dark ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    testing::FakeCloudDrive drive(testing::FakeCloudDrive::Kind::google);
    drive.switches().accountEmail = "rahim@city-lib.org";
    testing::CloudBackupInstallation installation(drive, "Book", 40);
    if (scene == QLatin1String("backing-up")) {
        // Enough data for an upload of several chunks.
        installation.store->executeTransaction([](sqlite::Connection& db) {
            db.execute("CREATE TABLE IF NOT EXISTS bulk (id INTEGER PRIMARY KEY, payload BLOB)");
            for (int i = 0; i < 12; ++i) db.execute("INSERT INTO bulk (payload) VALUES (randomblob(1048576))");
        });
    }
    auto& service = *installation.service;
    if (scene != QLatin1String("disconnected")) {
        installation.ready("googleDrive");
        service.saveSettings(service.settings().copyWith({.fullBackup = false, .scheduleEnabled = true, .intervalHours = 12}));
    }
    if (scene == QLatin1String("connected") || scene.startsWith(QLatin1String("restore")) || scene == QLatin1String("page")) {
        for (int i = 0; i < 2; ++i) {
            service.backupNow();
            installation.clock->advance(std::chrono::hours(12));
            installation.store->executeTransaction([i](sqlite::Connection& db) {
                db.execute("INSERT INTO books (title) VALUES (?)", {"Added " + std::to_string(i)});
            });
        }
        service.backupNow();
    }

    CloudBackupPanel::Options options;
    options.confirmationCode = [] { return 407215; };
    options.showRestartScreen = [](QWidget* screen) { screen->show(); };
    QWidget* window = nullptr;
    CloudBackupPanel* panel = nullptr;
    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    AppConfig config(fakes.dependencies());
    testing::FakeBackupService local;
    if (scene == QLatin1String("page")) {
        config.initialize();
        config.setSessionUser({.userId = "1", .name = "Rahim Uddin", .email = "rahim@city-lib.org", .role = "admin"});
        DatabaseBackupPageOptions pageOptions{.onBack = [] {}};
        pageOptions.cloudBackupPanel = [&](QWidget* parent) { return panel = new CloudBackupPanel(service, options, parent); };
        window = new DatabaseBackupPage(config, local, std::move(pageOptions));
        window->resize(1240, 1400);
    } else {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(24, 24, 24, 24);
        panel = new CloudBackupPanel(service, options, holder);
        layout->addWidget(panel);
        layout->addStretch();
        scroll->setWidget(holder);
        scroll->resize(980, scene == QLatin1String("connected") || scene == QLatin1String("backing-up") ? 1320 : 1100);
        window = scroll;
    }
    window->setWindowTitle(QStringLiteral("Cloud backup gallery"));
    window->show();

    // Held half way through the upload: the worker waits inside the service's notice.
    std::atomic<bool> release{false};
    if (scene == QLatin1String("backing-up")) {
        QTimer::singleShot(1500, [&] {
            service.addChangeListener([&] {
                const auto progress = service.progress();
                if (progress && progress->stage == "uploading" && progress->completed > 0 && progress->completed < progress->total) {
                    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
            panel->backup();
        });
    }
    if (scene == QLatin1String("create-key")) {
        QTimer::singleShot(1500, [&] {
            auto* dialog = cloudGalleryDialog(panel);
            if (!dialog) return;
            auto* key = dialog->findChild<QPlainTextEdit*>(QStringLiteral("cloud-backup-key-field"));
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("cloud-backup-key-confirm"))->setPlainText(key->toPlainText());
            dialog->findChild<QCheckBox*>()->setChecked(true);
        });
    }
    if (scene == QLatin1String("view-key")) {
        QTimer::singleShot(1500, [&] {
            auto* dialog = cloudGalleryDialog(panel);
            if (!dialog) return;
            dialog->findChild<QLineEdit*>()->setText(QStringLiteral("admin-password"));
            dialog->save();
        });
    }
    if (scene.startsWith(QLatin1String("restore"))) {
        QTimer::singleShot(1800, [&] {
            if (auto* menu = panel->findChild<TableActionMenu*>(QStringLiteral("cloud-backup-row-actions-0"))) menu->items()[0]->onSelected();
            if (scene == QLatin1String("restore-check")) return;
            auto* dialog = cloudGalleryDialog(panel);
            dialog->findChild<QPlainTextEdit*>()->setPlainText(
                QString::fromStdString(service.recoveryKeyForDisplay("admin-password").exportText()));
            dialog->save();
        });
        QTimer::singleShot(4500, [&] {
            if (auto* dialog = cloudGalleryDialog(panel)) {
                if (auto* code = dialog->findChild<QLineEdit*>(QStringLiteral("cloud-backup-restore-confirmation"))) {
                    code->setText(QStringLiteral("407215"));
                }
            }
        });
    }
    if (scene == QLatin1String("create-key")) QTimer::singleShot(1000, [&] { panel->recovery(false); });
    if (scene == QLatin1String("view-key")) QTimer::singleShot(1000, [&] { panel->viewKey(); });

    if (parser.isSet("grab")) {
        const int delay = scene.startsWith(QLatin1String("restore")) ? 6000 : scene == QLatin1String("backing-up") ? 5000 : 3000;
        QTimer::singleShot(delay, [&] {
            cloudGalleryComposite(*window, cloudGalleryDialog(panel)).save(parser.value("grab"));
            release = true;
            app.quit();
        });
    }
    const int code = app.exec();
    release = true;
    delete window;
    return code;
}
