#include "features/settings/presentation/database_backup_page.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/config/app_config.h"
#include "core/database/sqlite/backup_snapshot.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/store_open_failure.h"
#include "core/services/caller_failure_text.h"
#include "core/errors/errors.h"
#include "core/config/paths.h"
#include "core/utils/support_logger.h"
#include "core/localization/database_backup_texts.h"
#include "core/localization/restore_texts.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/table_action_menu.h"
#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "features/settings/presentation/backup_history_card.h"
#include "features/settings/presentation/backup_settings_dialog.h"
#include "features/settings/presentation/database_backup_parts.h"
#include "features/settings/presentation/legacy_database_migration_dialog.h"
#include "features/settings/presentation/local_restore_dialogs.h"
#include "features/settings/presentation/recovery_key_dialog.h"
#include "support/app_config_fakes.h"
#include "support/fake_backup_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"
namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

class DatabaseBackupPageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        signIn("admin", {});
    }
    void TearDown() override {
        delete page.data();
        config.reset();
        UiStateFixture::TearDown();
    }
    void signIn(const std::string& role, std::vector<std::string> permissions) {
        config->setSessionUser({.userId = "7", .name = "Staff", .role = role, .permissions = std::move(permissions)});
    }
    DatabaseBackupPage* open() {
        page = new DatabaseBackupPage(*config, service, {.openFolder = [this](const QString& folder) {
                                                             opened.push_back(folder);
                                                             return true;
                                                         }});
        page->resize(1200, 800);
        page->show();
        return page;
    }
    QString tile(int index) {
        auto* item = page->findChild<QWidget*>(QStringLiteral("backup-summary-item-%1").arg(index));
        return item ? item->findChildren<QLabel*>().at(1)->text() : QString();
    }
    QPushButton* button(const char* id) { return page->findChild<QPushButton*>(QString::fromLatin1(id)); }

    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    testing::FakeBackupService service;
    QPointer<DatabaseBackupPage> page;
    std::vector<QString> opened;
};

}  // namespace

TEST_F(DatabaseBackupPageTest, TheBodyFollowsModeAndPermission) {
    config->setMode(AppMode::Cloud);
    open();
    auto* managed = page->findChild<QWidget*>(QStringLiteral("backup-cloud-managed"));
    ASSERT_TRUE(managed);
    page->resize(1440, 900);
    testing::processEventsFor(30);
    // The card takes its width and, at that width, the height of its whole wrapped text.
    EXPECT_LE(managed->width(), 520);
    for (auto* label : managed->findChildren<QLabel*>()) {
        if (label->wordWrap()) EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("backup-summary-panel")));
    delete page.data();

    config->setMode(AppMode::Local);
    signIn("librarian", {"backups.start"});
    open();
    auto* refusal = page->findChild<QLabel*>(QStringLiteral("backup-no-permission"));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text(), QStringLiteral("You do not have permission to use Database Backup."));
}

TEST_F(DatabaseBackupPageTest, TheSummaryOfAnEmptySetup) {
    service.config.location.clear();
    service.config.retentionCount = 1;
    service.config.frequency = BackupFrequency::Weekly;
    service.config.weekday = 3;
    service.config.timeHour = 7;
    service.config.timeMinute = 5;
    open();
    EXPECT_EQ(tile(0), QStringLiteral("Enabled"));
    EXPECT_EQ(tile(1), QStringLiteral("Database only"));
    EXPECT_EQ(tile(2), QStringLiteral("Wednesday · 07:05"));
    EXPECT_EQ(tile(3), QStringLiteral("Not configured"));
    EXPECT_EQ(tile(4), QStringLiteral("1 backups"));
    EXPECT_EQ(tile(5), QStringLiteral("Never"));
    EXPECT_EQ(tile(6), QStringLiteral("Not run yet"));
    EXPECT_EQ(tile(7), QStringLiteral("Not scheduled"));
    EXPECT_FALSE(button("backup-action-folder")->isEnabled());
    EXPECT_TRUE(button("backup-action-now")->isEnabled());
}

TEST_F(DatabaseBackupPageTest, ARunDisablesBackupNowAndShowsItsProgressUntilItEnds) {
    service.config.location = "/srv/backups";
    open();
    service.running = BackupProgress{.step = "Packaging database", .processedFiles = 1, .totalFiles = 2,
                                     .completedSteps = 2, .totalSteps = 5};
    service.changed();
    ASSERT_TRUE(processEventsUntil([&] { return !button("backup-action-now")->isEnabled(); }));
    EXPECT_FALSE(button("backup-action-migration")->isEnabled());
    auto* card = page->findChild<BackupProgressCard*>();
    ASSERT_TRUE(card && card->isVisible());
    EXPECT_EQ(card->statusText(), QStringLiteral("1 / 2 files · Working... 40%"));
    QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("backupProgressCancel")), Qt::LeftButton);
    EXPECT_EQ(service.takeCalls(), std::vector<std::string>{"cancel"});

    service.running = BackupProgress{.step = "Preparing backup"};
    service.changed();
    ASSERT_TRUE(processEventsUntil([&] { return card->statusText() == QStringLiteral("Working..."); }));
    EXPECT_EQ(card->bar()->maximum(), 0);  // indeterminate

    service.running.reset();
    service.changed();
    ASSERT_TRUE(processEventsUntil([&] { return button("backup-action-now")->isEnabled(); }));
    EXPECT_FALSE(card->isVisible());
}

TEST_F(DatabaseBackupPageTest, BackupNowAsksFirstAndShowsTheOutcome) {
    service.config.location = "/srv/backups";
    open();
    page->confirmBackup();
    auto* dialog = page->findChild<BackupConfirmationDialog*>();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    testing::processEventsFor(50);
    EXPECT_TRUE(service.takeCalls().empty());

    service.answer = BackupRecord{.status = BackupStatus::Cancelled, .message = "Backup cancelled."};
    page->confirmBackup();
    dialog = page->findChild<BackupConfirmationDialog*>();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("acceptButton")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return SnackBar::current(page) != nullptr; }));
    EXPECT_EQ(SnackBar::current(page)->text(), QStringLiteral("Backup cancelled."));
    EXPECT_NE(SnackBar::current(page)->type(), AppNotificationType::error);
    EXPECT_EQ(service.takeCalls(), std::vector<std::string>{"backupNow:manual"});

    service.refuseBackup = "A backup is already in progress.";
    page->confirmBackup();
    dialog = page->findChild<BackupConfirmationDialog*>();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("acceptButton")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] {
        return SnackBar::current(page) && SnackBar::current(page)->type() == AppNotificationType::error;
    }));
    EXPECT_EQ(SnackBar::current(page)->text(), QStringLiteral("A backup is already in progress."));
}

TEST_F(DatabaseBackupPageTest, CheckDatabaseTellsSoundDamagedAndFailedApart) {
    const auto& t = databaseBackupTexts(AppLanguage::English);
    using Outcome = std::pair<QString, std::optional<AppNotificationType>>;
    open();
    auto* check = button("backup-action-check");
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->isEnabled());
    const auto outcome = [&](std::exception_ptr failure) {
        service.checkFailure = failure;
        SnackBar* before = SnackBar::current(page);
        QTest::mouseClick(check, Qt::LeftButton);
        EXPECT_TRUE(processEventsUntil([&] { return SnackBar::current(page) && SnackBar::current(page) != before; }));
        EXPECT_EQ(service.takeCalls(), std::vector<std::string>{"checkDatabase"});
        EXPECT_TRUE(check->isEnabled());
        return Outcome{SnackBar::current(page)->text(), SnackBar::current(page)->type()};
    };
    EXPECT_EQ(outcome(nullptr), Outcome(QString::fromUtf8(t.databaseSound.data(), t.databaseSound.size()),
                                         AppNotificationType::success));
    EXPECT_EQ(outcome(std::make_exception_ptr(DatabaseDamagedError("The local database file is damaged (x)."))),
              Outcome(QString::fromUtf8(t.databaseDamaged.data(), t.databaseDamaged.size()), AppNotificationType::error));
    // The engine's own words stay in the support log.
    EXPECT_EQ(outcome(std::make_exception_ptr(sqlite::SqliteError(10, 10, "disk I/O error on /home/x/shelvora.db"))),
              Outcome(QString::fromLatin1(kUnexpectedFailureText), AppNotificationType::error));

    // Without the right to start a backup, the check is not offered either.
    delete page.data();
    signIn("librarian", {"backups.view"});
    open();
    EXPECT_FALSE(button("backup-action-check")->isEnabled());
}

TEST_F(DatabaseBackupPageTest, HistoryRowsOfferWhatTheirRecordAllows) {
    service.config.location = "/srv/backups";
    service.records = testing::sampleBackupHistory(std::chrono::system_clock::now());
    signIn("librarian", {"backups.view", "backups.history.view"});
    open();
    EXPECT_FALSE(page->findChild<BackupHistoryCard*>()->isVisible());
    QTest::mouseClick(button("backup-action-history"), Qt::LeftButton);
    auto* card = page->findChild<BackupHistoryCard*>();
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->table()->rowCount(), 6);

    const auto completed = card->rowActions(service.records[0]);
    EXPECT_TRUE(completed[0].enabled);
    EXPECT_TRUE(completed[1].enabled);
    EXPECT_FALSE(completed[2].enabled);  // no "backups.delete"
    const auto failed = card->rowActions(service.records[2]);
    EXPECT_FALSE(failed[0].enabled);
    EXPECT_FALSE(failed[1].enabled);

    completed[1].onSelected();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QStringLiteral("/home/librarian/Backups/Database"));
    completed[0].onSelected();
    ASSERT_TRUE(processEventsUntil([&] { return SnackBar::current(page) != nullptr; }));
    EXPECT_EQ(SnackBar::current(page)->text(), QStringLiteral("Backup verification passed."));
    EXPECT_EQ(service.takeCalls(), std::vector<std::string>{"verify:1"});
}

TEST_F(DatabaseBackupPageTest, SettingsSaveOnlyWhatChanged) {
    const auto& texts = databaseBackupTexts(AppLanguage::English);
    BackupConfiguration initial;
    initial.frequency = BackupFrequency::EveryHours;
    initial.location = "/srv/backups";
    BackupSettingsDialog dialog(initial, texts, {}, {});
    dialog.show();
    EXPECT_FALSE(dialog.saveButton()->isEnabled());

    QTest::keyClicks(dialog.retentionField(), QStringLiteral("5"));  // "105"
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    EXPECT_EQ(dialog.edited().retentionCount, 105);
    dialog.retentionField()->clear();
    QTest::keyClick(dialog.retentionField(), Qt::Key_Backspace);
    EXPECT_EQ(dialog.edited().retentionCount, 105);  // the last whole number stays
    QTest::keyClicks(dialog.intervalField(), QStringLiteral("ab"));
    EXPECT_EQ(dialog.edited().intervalHours, 1);  // letters are refused
    EXPECT_TRUE(dialog.intervalField()->isVisible());

    BackupConfiguration oddDay = initial;
    oddDay.weekday = 9;
    oddDay.frequency = BackupFrequency::Weekly;
    BackupSettingsDialog weekly(oddDay, texts, {}, {});
    EXPECT_FALSE(weekly.dayField()->hasSelection());
}

// --- "Database Version Migration" --------------------------------------------------------------

TEST_F(DatabaseBackupPageTest, TheMigrationButtonIsForAdministratorsInLocalMode) {
    struct Case {
        const char* name;
        AppMode mode;
        const char* role;
        bool shown;
    };
    const Case cases[] = {
        {"administrator, local", AppMode::Local, "admin", true},
        {"librarian who may view backups", AppMode::Local, "librarian", false},
        {"administrator, cloud", AppMode::Cloud, "admin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config->setMode(c.mode);
        signIn(c.role, {"backups.view"});
        open();
        QPushButton* migration = button("backup-action-migration");
        ASSERT_EQ(migration != nullptr, c.shown);
        if (migration) EXPECT_EQ(migration->text(), QStringLiteral("Database Version Migration"));
        delete page.data();
    }
}

TEST_F(DatabaseBackupPageTest, TheMigrationButtonStandsBesideTheTitleOnWidePagesAndSpansNarrowOnes) {
    struct Case {
        int width;
        bool beside;     // right of the title block
        bool fullWidth;  // spans the card, 44 high
    };
    for (const Case c : {Case{1200, true, false}, Case{760, false, false}, Case{560, false, true}}) {
        SCOPED_TRACE(c.width);
        open();
        page->resize(c.width, 800);
        QCoreApplication::processEvents();
        QPushButton* migration = button("backup-action-migration");
        auto* card = page->findChild<QWidget*>(QStringLiteral("backup-header-card"));
        auto* title = card->findChildren<QLabel*>().at(0);
        const QRect shown(migration->mapTo(card, QPoint(0, 0)), migration->size());
        EXPECT_EQ(shown.top() < title->geometry().bottom(), c.beside) << shown.top();
        EXPECT_EQ(shown.width() > card->width() - 60, c.fullWidth) << shown.width();
        if (c.fullWidth) EXPECT_EQ(shown.height(), 44);
        if (!c.beside && !c.fullWidth) EXPECT_LT(shown.left(), title->geometry().left() + 4);
        delete page.data();
    }
}

TEST_F(DatabaseBackupPageTest, TheMigrationOpensInAFixedDialogAndOnlyACompletedOneRedrawsThePage) {
    std::ofstream(PathHelper::getDataDirectory() / SupportLogger::kMarkerFileName);
    SupportLogger::init();
    open();
    QPointer<QWidget> summary = page->findChild<QWidget*>(QStringLiteral("backup-summary-panel"));
    auto openDialog = [&]() -> LegacyDatabaseMigrationDialog* {
        button("backup-action-migration")->click();
        return page->findChild<LegacyDatabaseMigrationDialog*>();
    };
    LegacyDatabaseMigrationDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->size(), QSize(960, 800 - 64));
    ASSERT_NE(dialog->page(), nullptr);
    const auto log = testing::logMessages(*SupportLogger::logFilePath());
    EXPECT_NE(std::find(log.begin(), log.end(), "DatabaseBackupPage: ACTION openVersionMigration"), log.end());
    SupportLogger::resetForTesting();
    // A second press while it is open opens nothing more.
    button("backup-action-migration")->click();
    EXPECT_EQ(page->findChildren<LegacyDatabaseMigrationDialog*>().size(), 1u);

    // Closed without a migration: the page stays as it is.
    dialog->page()->findChild<QPushButton*>(QStringLiteral("legacyMigrationClose"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->findChild<LegacyDatabaseMigrationDialog*>(), nullptr);
    EXPECT_TRUE(summary);

    // Completed: the page is drawn again from the store.
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(summary);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("backup-summary-panel")), nullptr);
    EXPECT_NE(button("backup-action-migration"), nullptr);

    // Not while a backup runs.
    service.running = BackupProgress{.step = "Packaging database"};
    service.changed();
    ASSERT_TRUE(processEventsUntil([&] { return !button("backup-action-migration")->isEnabled(); }));
    page->findChild<QPushButton*>(QStringLiteral("backup-action-migration"))->setEnabled(true);
    button("backup-action-migration")->click();
    EXPECT_EQ(page->findChild<LegacyDatabaseMigrationDialog*>(), nullptr);
}

// --- Restoring a backup file and the recovery key ------------------------------------------------

namespace {

using testing::processEventsUntil;

constexpr const char* kRestoreManifest =
    R"({"format":"shelvora-portable-backup","formatVersion":1,"backupType":"full","createdAt":"2026-11-02T08:30:00.000Z",)"
    R"("tenant":{"id":"local-organization","name":"City Library"},"tenantId":"local-organization",)"
    R"("libraries":[{"id":"lib-1","tenant_id":"local-organization","name":"Main"},{"id":"lib-2","tenant_id":"local-organization","name":"North"}],)"
    R"("libraryIds":["lib-1","lib-2"],"entries":[]})";

// A restore engine in memory: a backup of another computer that opens with "SRK1-GOOD" only.
class FakeRestoreBackend final : public LocalRestoreBackend {
public:
    PortableRestorePreview check(const std::filesystem::path& archive, const std::string& recoveryKey,
                                 const std::function<bool()>& isCancelled) override {
        {
            std::lock_guard lock(mutex);
            calls.push_back("check:" + archive.filename().string() + ":" + recoveryKey);
        }
        while (holdCheck.load()) {
            if (isCancelled()) throw PortableBackupException("portable_cancelled");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (recoveryKey.empty()) throw PortableBackupException("portable_recovery_key_required");
        if (recoveryKey == "SRK1-TYPO") throw CloudBackupKeyFormatError();
        if (recoveryKey != "SRK1-GOOD") throw PortableBackupException("portable_recovery_key_invalid");
        return {"/private/work-1", kRestoreManifest, PortableRestorePreview::Source::LocalBackup, std::nullopt};
    }
    void schedule(const PortableRestorePreview&) override {
        std::lock_guard lock(mutex);
        calls.push_back("schedule");
        if (refuseSchedule) throw PortableBackupException(*refuseSchedule);
    }
    void discard(const PortableRestorePreview& preview) noexcept override {
        std::lock_guard lock(mutex);
        calls.push_back("discard:" + preview.stagingDirectory.string());
    }
    std::size_t callCount() {
        std::lock_guard lock(mutex);
        return calls.size();
    }
    std::vector<std::string> takeCalls() {
        std::lock_guard lock(mutex);
        return std::exchange(calls, {});
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::atomic<bool> holdCheck{false};
    std::optional<std::string> refuseSchedule;
};

class LocalRestoreTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "1", .name = "Admin", .role = "admin"});
        backend = std::make_shared<FakeRestoreBackend>();
    }
    void TearDown() override {
        delete page.data();
        delete restartScreen.data();
        config.reset();
        UiStateFixture::TearDown();
    }
    DatabaseBackupPage* open() {
        DatabaseBackupPageOptions options;
        options.restore.backend = backend;
        options.restore.chooseArchive = [this](QWidget*, const QString&, const QString&) -> std::optional<QString> {
            ++pickerOpened;
            return chosenFile;
        };
        options.restore.restartApplication = [this] {
            ++restarts;
            if (restartFails) throw std::runtime_error("exec failed");
        };
        options.restore.showRestartScreen = [this](QWidget* screen) {
            restartScreen = screen;
            screen->show();
        };
        options.restore.confirmationCode = [] { return 482913; };
        options.revealRecoveryKey = [this](const std::string& password) -> RecoveryKeyView {
            ++reveals;
            if (password != "right-password") throw StateError("recovery_key_wrong_password");
            return {RecoveryKeyView::Source::Installation, "SRK1-AAAAA-BBBBB"};
        };
        page = new DatabaseBackupPage(*config, service, std::move(options));
        page->resize(1200, 800);
        page->show();
        return page;
    }
    template <typename Dialog>
    Dialog* dialog() {
        for (auto* candidate : page->findChildren<Dialog*>()) {
            if (candidate->isVisible()) return candidate;
        }
        return nullptr;
    }
    QPushButton* in(QWidget* parent, const char* name) {
        return parent->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    RestoreReviewDialog* checkedUpToReview() {
        page->openRestore();
        auto* check = dialog<RestoreCheckDialog>();
        check->findChild<QPlainTextEdit*>(QStringLiteral("restoreRecoveryKey"))->setPlainText(QStringLiteral("SRK1-GOOD"));
        in(check, "restoreCheck")->click();
        processEventsUntil([&] { return dialog<RestoreReviewDialog>() != nullptr; });
        return dialog<RestoreReviewDialog>();
    }

    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    testing::FakeBackupService service;
    std::shared_ptr<FakeRestoreBackend> backend;
    QPointer<DatabaseBackupPage> page;
    QPointer<QWidget> restartScreen;
    std::optional<QString> chosenFile = QStringLiteral("/media/usb/shelvora-backup.zip");
    int pickerOpened = 0;
    int restarts = 0;
    std::atomic<int> reveals{0};
    bool restartFails = false;
};

}  // namespace

TEST_F(LocalRestoreTest, OnlyAnAdministratorInLocalModeIsOfferedARestore) {
    service.records = testing::sampleBackupHistory(std::chrono::system_clock::now());
    open();
    ASSERT_TRUE(page->findChild<QPushButton*>(QStringLiteral("backup-action-restore")));
    page->toggleHistory();
    auto* card = page->findChild<BackupHistoryCard*>();
    bool completedOffered = false;
    for (const BackupRecord& record : service.records) {
        std::optional<TableActionItem> restore;
        for (const auto& item : card->rowActions(record)) {
            if (item.label == QStringLiteral("Restore")) restore = item;
        }
        ASSERT_TRUE(restore) << record.id;
        const bool restorable = record.status == BackupStatus::Completed && record.path && !record.path->empty();
        EXPECT_EQ(restore->enabled, restorable) << record.id;
        completedOffered = completedOffered || restorable;
    }
    EXPECT_TRUE(completedOffered);
    delete page.data();

    config->setSessionUser({.userId = "7", .name = "Staff", .role = "librarian", .permissions = std::vector<std::string>{"backups.view", "backups.history.view"}});
    open();
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("backup-action-restore")));
    page->toggleHistory();
    for (const auto& item : page->findChild<BackupHistoryCard*>()->rowActions(service.records.front())) {
        EXPECT_NE(item.label, QStringLiteral("Restore"));
    }
}

// A refusal says which kind it is: a newer program's backup, a changed database and a file that
// is no backup of this program each have their own sentence, apart from a damaged one.
TEST(LocalRestoreFailureText, EachKindOfRefusalHasItsOwnSentence) {
    const RestoreTexts& t = restoreTexts(AppLanguage::English);
    const auto textOf = [&](const char* code) {
        return restoreFailureText(std::make_exception_ptr(PortableBackupException(code)), t).toStdString();
    };
    const std::string damaged = textOf("portable_checksum_invalid");
    EXPECT_EQ(damaged, std::string(t.invalidBackup));
    std::set<std::string> sentences{damaged};
    for (const char* code : {"portable_schema_newer", "portable_schema_foreign", "portable_archive_not_ours"}) {
        EXPECT_TRUE(sentences.insert(textOf(code)).second) << code;
    }
    EXPECT_EQ(textOf("portable_schema_newer"),
              "This backup was made by a newer version of Shelvora. Update Shelvora on this computer, then restore it.");
    for (const AppLanguage language : {AppLanguage::Bengali, AppLanguage::Arabic}) {
        EXPECT_FALSE(restoreTexts(language).newerBackup.empty());
        EXPECT_NE(restoreTexts(language).newerBackup, t.newerBackup);
        EXPECT_FALSE(restoreTexts(language).restoreInterrupted.empty());
        EXPECT_FALSE(restoreTexts(language).restoreRolledBack.empty());
    }
}

TEST_F(LocalRestoreTest, ABackupOfAnotherComputerAsksForItsRecoveryKeyThenReviewsAndRestarts) {
    open();
    page->findChild<QPushButton*>(QStringLiteral("backup-action-restore"))->click();
    EXPECT_EQ(pickerOpened, 1);
    auto* check = dialog<RestoreCheckDialog>();
    ASSERT_TRUE(check);
    EXPECT_EQ(check->findChild<QLabel*>(QStringLiteral("restoreArchive"))->text(), QStringLiteral("shelvora-backup.zip"));

    // Without a key: the dialog stays and says what it needs.
    in(check, "restoreCheck")->click();
    ASSERT_TRUE(processEventsUntil([&] { return !check->isWorking() && !check->errorText().isEmpty(); }));
    EXPECT_EQ(check->errorText(), QStringLiteral("This backup was made on another computer. Enter that computer's recovery key."));
    EXPECT_TRUE(check->isVisible());
    auto* key = check->findChild<QPlainTextEdit*>(QStringLiteral("restoreRecoveryKey"));
    const std::vector<std::pair<QString, QString>> refusals{
        {QStringLiteral("SRK1-TYPO"), QStringLiteral("The recovery key is incomplete or contains a typing error.")},
        {QStringLiteral("SRK1-OTHER"), QStringLiteral("This recovery key does not open this backup.")},
    };
    for (const auto& [typed, message] : refusals) {
        key->setPlainText(typed);
        in(check, "restoreCheck")->click();
        ASSERT_TRUE(processEventsUntil([&] { return !check->isWorking() && !check->errorText().isEmpty(); }));
        EXPECT_EQ(check->errorText(), message);
    }
    key->setPlainText(QStringLiteral("SRK1-GOOD"));
    in(check, "restoreCheck")->click();
    ASSERT_TRUE(processEventsUntil([&] { return dialog<RestoreReviewDialog>() != nullptr; }));
    auto* review = dialog<RestoreReviewDialog>();
    EXPECT_EQ(review->findChild<QLabel*>(QStringLiteral("restoreOrganization"))->text(), QStringLiteral("Organization: City Library"));
    EXPECT_EQ(review->findChild<QLabel*>(QStringLiteral("restoreLibraryCount"))->text(), QStringLiteral("Libraries: 2"));
    EXPECT_EQ(review->findChild<QLabel*>(QStringLiteral("restoreType"))->text(),
              QStringLiteral("Backup type: Full backup (database and managed files)"));
    EXPECT_TRUE(review->findChild<QLabel*>(QStringLiteral("restoreDate")));
    EXPECT_EQ(review->code(), QStringLiteral("482913"));

    // Only the displayed code, spaces aside, enables the restore; Enter does not confirm it.
    QLineEdit* code = review->confirmationField();
    for (const char* typed : {"", "48291", "482914"}) {
        code->setText(QString::fromLatin1(typed));
        EXPECT_FALSE(review->restoreButton()->isEnabled()) << typed;
    }
    code->setText(QStringLiteral(" 482913 "));
    EXPECT_TRUE(review->restoreButton()->isEnabled());
    QTest::keyClick(code, Qt::Key_Return);
    QTest::keyClick(code, Qt::Key_S, Qt::ControlModifier);
    testing::processEventsFor(50);
    EXPECT_EQ(backend->takeCalls(), (std::vector<std::string>{"check:shelvora-backup.zip:", "check:shelvora-backup.zip:SRK1-TYPO",
                                                              "check:shelvora-backup.zip:SRK1-OTHER",
                                                              "check:shelvora-backup.zip:SRK1-GOOD"}));

    review->restoreButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !restartScreen.isNull(); }));
    EXPECT_EQ(backend->takeCalls(), std::vector<std::string>{"schedule"});
    auto* screen = qobject_cast<RestoreRestartScreen*>(restartScreen.data());
    ASSERT_TRUE(screen);

    // A failed restart is shown and the button comes back; the next one goes through.
    restartFails = true;
    screen->restartButton()->click();
    EXPECT_EQ(restarts, 1);
    ASSERT_TRUE(SnackBar::current(screen));
    EXPECT_EQ(SnackBar::current(screen)->type(), AppNotificationType::error);
    EXPECT_TRUE(screen->restartButton()->isEnabled());
    restartFails = false;
    screen->restartButton()->click();
    EXPECT_EQ(restarts, 2);
}

TEST_F(LocalRestoreTest, DecliningTheReviewDiscardsTheCheckedCopyAndAFailedStagingStaysInTheDialog) {
    open();
    RestoreReviewDialog* review = checkedUpToReview();
    ASSERT_TRUE(review);
    backend->takeCalls();
    backend->refuseSchedule = "portable_restore_already_pending";
    review->confirmationField()->setText(QStringLiteral("482913"));
    review->restoreButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !review->isWorking() && !review->errorText().isEmpty(); }));
    EXPECT_EQ(review->errorText(), QStringLiteral("A restore is already waiting for the restart."));
    EXPECT_TRUE(review->isVisible());
    EXPECT_TRUE(restartScreen.isNull());

    review->reject();
    ASSERT_TRUE(processEventsUntil([&] { return backend->callCount() >= 2; }));
    EXPECT_EQ(backend->takeCalls(), (std::vector<std::string>{"schedule", "discard:/private/work-1"}));
}

TEST_F(LocalRestoreTest, ARunningCheckCanBeCancelledAndTheDialogStaysOpen) {
    open();
    backend->holdCheck = true;
    page->openRestore(QStringLiteral("/backups/Full/backup_20261102.zip"));
    EXPECT_EQ(pickerOpened, 0);
    auto* check = dialog<RestoreCheckDialog>();
    ASSERT_TRUE(check);
    check->findChild<QPlainTextEdit*>(QStringLiteral("restoreRecoveryKey"))->setPlainText(QStringLiteral("SRK1-GOOD"));
    in(check, "restoreCheck")->click();
    EXPECT_TRUE(check->isWorking());
    // Closing waits for the running check.
    check->reject();
    EXPECT_TRUE(check->isVisible());
    in(check, "restoreStop")->click();
    ASSERT_TRUE(processEventsUntil([&] { return !check->isWorking(); }));
    EXPECT_EQ(check->errorText(), QStringLiteral("Operation cancelled."));
    EXPECT_TRUE(check->isVisible());
    backend->holdCheck = false;
    check->reject();
    EXPECT_FALSE(check->isVisible());
    EXPECT_TRUE(dialog<RestoreReviewDialog>() == nullptr);
}

TEST_F(LocalRestoreTest, TheSettingsShowTheRecoveryKeyOnlyAfterThePassword) {
    open();
    page->openSettings();
    auto* settings = dialog<BackupSettingsDialog>();
    ASSERT_TRUE(settings);
    settings->findChild<QPushButton*>(QStringLiteral("backup-settings-show-key"))->click();
    RecoveryKeyDialog* key = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (key = settings->findChild<RecoveryKeyDialog*>()) != nullptr; }));
    EXPECT_FALSE(key->showButton()->isEnabled());
    EXPECT_EQ(key->passwordField()->echoMode(), QLineEdit::Password);
    key->passwordField()->setText(QStringLiteral("wrong"));
    key->showButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !key->isWorking() && !key->errorText().isEmpty(); }));
    EXPECT_EQ(key->errorText(), QStringLiteral("The password is incorrect."));
    EXPECT_TRUE(key->keyText().isEmpty());
    key->passwordField()->setText(QStringLiteral("right-password"));
    key->showButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !key->keyText().isEmpty(); }));
    EXPECT_EQ(key->keyText(), QStringLiteral("SRK1-AAAAA-BBBBB"));
    EXPECT_TRUE(key->findChild<QWidget*>(QStringLiteral("recoveryKeyCopy")));
    EXPECT_EQ(reveals.load(), 2);
    settings->reject();
    delete page.data();

    // Staff who are not administrators never see the section.
    config->setSessionUser({.userId = "7", .name = "Staff", .role = "librarian",
                            .permissions = std::vector<std::string>{"backups.view", "backups.configure"}});
    open();
    page->openSettings();
    ASSERT_TRUE(dialog<BackupSettingsDialog>());
    EXPECT_FALSE(dialog<BackupSettingsDialog>()->findChild<QPushButton*>(QStringLiteral("backup-settings-show-key")));
}

TEST_F(LocalRestoreTest, NoFileChosenOpensNothing) {
    chosenFile.reset();
    open();
    page->openRestore();
    EXPECT_EQ(pickerOpened, 1);
    EXPECT_EQ(dialog<RestoreCheckDialog>(), nullptr);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
