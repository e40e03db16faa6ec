// The Database page with sample data, for looking at it in each theme, language and state.
//   database_backup_gallery [--theme light|dark] [--lang en|bn|ar] [--scene SCENE] [--grab out.png]
// SCENE: idle, running, history, settings (the settings dialog), confirm (Backup now), delete,
// cloud (cloud mode), restore-check, restore-key (a backup of another computer without its key),
// restore-review, restart (the screen after a staged restore), startup-failure (a restore that
// could not be finished at start), recovery-key (the key in the backup settings), recovery-copies
// (the copies that restores set aside), recovery-delete (deleting one), disk-full (a backup refused
// because the backup folder's disk is full). Without --grab the window stays open.
#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QPainter>
#include <QTimer>

#include <fstream>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/database/sqlite/backup_snapshot.h"
#include "core/widgets/table_action_menu.h"
#include "features/settings/presentation/local_restore_dialogs.h"
#include "features/settings/presentation/recovery_key_dialog.h"
#include "features/startup/presentation/cloud_backup_startup_failure.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include "features/settings/presentation/backup_history_card.h"
#include "features/settings/presentation/database_backup_page.h"
#include "features/settings/presentation/recovery_copies_card.h"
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

// A checked backup of a city library with three branches; a backup of another computer needs a key.
class GalleryRestoreBackend final : public LocalRestoreBackend {
public:
    PortableRestorePreview check(const std::filesystem::path&, const std::string& key, const std::function<bool()>&) override {
        if (key.empty()) throw PortableBackupException("portable_recovery_key_required");
        return {"/tmp/work-gallery",
                R"({"backupType":"full","createdAt":"2026-12-16T02:00:00.000Z","tenant":{"id":"local-organization",)"
                R"("name":"City Public Library"},"libraries":[{"name":"Central Library"},{"name":"North Branch"},)"
                R"({"name":"Children's Library"}],"libraryIds":["lib-1","lib-2","lib-3"]})",
                PortableRestorePreview::Source::LocalBackup, std::nullopt};
    }
    void schedule(const PortableRestorePreview&) override {}
    void discard(const PortableRestorePreview&) noexcept override {}
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"grab", "PNG to write", "file"},
                       {"scene", "idle, running, history, settings, confirm, delete, cloud, restore-check, restore-key, "
                                 "restore-review, restart, startup-failure, recovery-key, recovery-copies or "
                                 "recovery-delete", "scene", "idle"}});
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

    if (scene == QLatin1String("restart") || scene == QLatin1String("startup-failure")) {
        QWidget* screen = scene == QLatin1String("restart") ? static_cast<QWidget*>(new RestoreRestartScreen([] {}))
                                                            : new CloudBackupStartupFailure([] {}, [] {});
        screen->resize(1240, 820);
        screen->show();
        if (parser.isSet("grab")) {
            QTimer::singleShot(900, [&] {
                screen->grab().save(parser.value("grab"));
                app.quit();
            });
        }
        const int code = app.exec();
        delete screen;
        return code;
    }

    DatabaseBackupPageOptions pageOptions{.onBack = [] {}};
    pageOptions.restore.backend = std::make_shared<GalleryRestoreBackend>();
    pageOptions.restore.chooseArchive = [](QWidget*, const QString&, const QString&) -> std::optional<QString> {
        return QStringLiteral("/home/librarian/Backups/Full/LibraryBackup_FULL_2026-12-16_020000.zip");
    };
    pageOptions.restore.confirmationCode = [] { return 407215; };
    pageOptions.revealRecoveryKey = [](const std::string&) -> RecoveryKeyView {
        return {RecoveryKeyView::Source::Installation,
                "SRK1-MFRGG-ZDFMZ-TWQ2L-KNNWG-23TOB-ZXG5L-VOZ3X-PEZTE-MNRXI-ZLFOJ-XHA"};
    };
    const bool recoveryScene = scene == QLatin1String("recovery-copies") || scene == QLatin1String("recovery-delete");
    if (recoveryScene) {
        // Three copies: the data before last week's restore (kept), an older one, and a restore
        // that did not finish yesterday. Sparse files give them their sizes.
        const std::filesystem::path data = folder.dataDirectory();
        const auto copyAt = [&](const char* prefix, std::chrono::hours ago, std::uintmax_t megabytes) {
            const auto id = std::chrono::duration_cast<std::chrono::microseconds>((now - ago).time_since_epoch()).count();
            const auto copy = data / (prefix + std::to_string(id));
            std::filesystem::create_directories(copy / "covers");
            { std::ofstream(copy / "shelvora.sqlite"); }
            std::filesystem::resize_file(copy / "shelvora.sqlite", megabytes << 20);
            { std::ofstream(copy / "covers" / "c1.jpg") << "cover"; }
        };
        copyAt(".local-recovery-", std::chrono::hours(24 * 40), 212);
        copyAt(".local-recovery-", std::chrono::hours(24 * 7), 348);
        copyAt(".local-failed-", std::chrono::hours(26), 351);
        pageOptions.restore.recoveryCopies = std::make_shared<RecoveryCopies>([data] { return data; });
    }
    auto* page = new DatabaseBackupPage(config, service, std::move(pageOptions));
    page->resize(1240, scene == QLatin1String("history") ? 1080 : 820);
    page->setWindowTitle(QStringLiteral("Database page gallery"));
    page->show();
    if (scene == QLatin1String("history")) page->toggleHistory();
    if (scene == QLatin1String("settings")) page->openSettings();
    if (scene == QLatin1String("confirm")) page->confirmBackup();
    if (scene == QLatin1String("recovery-key")) {
        page->openSettings();
        page->findChild<QPushButton*>(QStringLiteral("backup-settings-show-key"))->click();
        QTimer::singleShot(100, [&] {
            auto* key = page->findChild<RecoveryKeyDialog*>();
            key->passwordField()->setText(QStringLiteral("secret"));
            key->showKey();
        });
    }
    if (scene.startsWith(QLatin1String("restore-"))) {
        page->openRestore();
        auto* check = page->findChild<RestoreCheckDialog*>();
        if (scene != QLatin1String("restore-check")) check->startCheck();
        if (scene == QLatin1String("restore-review")) {
            QTimer::singleShot(100, [&] { check->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("SRK1-ABCDE")); });
            QTimer::singleShot(300, [&] { check->startCheck(); });
            QTimer::singleShot(700, [&] {
                if (auto* review = page->findChild<RestoreReviewDialog*>()) review->confirmationField()->setText(QStringLiteral("407215"));
            });
        }
    }
    if (scene == QLatin1String("recovery-delete")) {
        QTimer::singleShot(400, [&] {
            auto* card = page->findChild<RecoveryCopiesCard*>();
            if (card && !card->copies().empty()) card->confirmRemove(card->copies().front());
        });
    }
    QDialog* dialog = nullptr;
    if (scene == QLatin1String("disk-full")) {
        // Last night's run failed on a full disk, and Backup now is refused for the same reason.
        service.records.front().status = BackupStatus::Failed;
        service.records.front().message = BackupMessages::kDestinationFull;
        service.records.front().path.reset();
        service.records.front().sizeBytes = 0;
        service.records.front().checksum.reset();
        service.refuseBackup = BackupMessages::kDestinationFull;
        page->toggleHistory();
        page->confirmBackup();
        QTimer::singleShot(200, [&] {
            for (auto* open : page->findChildren<QDialog*>()) {
                if (open->isVisible()) open->accept();
            }
        });
    }
    if (scene == QLatin1String("delete")) {
        // The delete question of the newest row, as its menu opens it.
        page->toggleHistory();
        auto* card = page->findChild<BackupHistoryCard*>();
        card->rowActions(service.records.front()).back().onSelected();
    }

    if (parser.isSet("grab")) {
        QTimer::singleShot(900, [&] {
            for (auto* open : page->findChildren<QDialog*>()) {
                if (open->isVisible()) dialog = open;
            }
            galleryComposite(*page, dialog).save(parser.value("grab"));
            app.quit();
        });
    }
    const int code = app.exec();
    delete page;
    return code;
}
