#include "features/settings/presentation/database_backup_page.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTableWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/config/app_config.h"
#include "core/localization/database_backup_texts.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/table_action_menu.h"
#include "features/settings/presentation/backup_history_card.h"
#include "features/settings/presentation/backup_settings_dialog.h"
#include "features/settings/presentation/database_backup_parts.h"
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
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("backup-cloud-managed")));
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
    EXPECT_EQ(SnackBar::current(page)->text(), QStringLiteral("Bad state: A backup is already in progress."));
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

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
