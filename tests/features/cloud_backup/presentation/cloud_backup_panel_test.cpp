#include "features/cloud_backup/presentation/cloud_backup_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/config/app_config.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/app_select_menu.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/table_action_menu.h"
#include "features/cloud_backup/data/cloud_backup_installation.h"
#include "features/cloud_backup/data/cloud_backup_settings_file.h"
#include "features/cloud_backup/domain/cloud_backup_failure_text.h"
#include "features/cloud_backup/presentation/cloud_backup_dialog.h"
#include "features/cloud_backup/presentation/cloud_backup_texts.h"
#include "features/settings/presentation/database_backup_page.h"
#include "features/settings/presentation/local_restore_dialogs.h"
#include "support/app_config_fakes.h"
#include "support/fake_backup_service.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using testing::CloudBackupInstallation;
using testing::FakeCloudDrive;
using testing::FakeHttpRequest;
using testing::processEventsFor;
using testing::processEventsUntil;

constexpr int kCloudPanelWaitMs = 60000;  // service calls run on workers of a loaded machine

class CloudBackupPanelTest : public testing::UiStateFixture {
protected:
    void TearDown() override {
        delete panel.data();
        processEventsFor(50);
        UiStateFixture::TearDown();
    }

    CloudBackupPanel* open(CloudBackupInstallation& installation, CloudBackupPanel::Options options = {}) {
        options.confirmationCode = [] { return 482913; };
        options.showRestartScreen = [this](QWidget* screen) { restartScreen = screen; };
        panel = new CloudBackupPanel(*installation.service, std::move(options));
        panel->resize(900, 1400);
        panel->show();
        EXPECT_TRUE(processEventsUntil([&] { return !panel->busy(); }, kCloudPanelWaitMs));
        return panel;
    }
    template <typename T = QPushButton>
    T* find(const char* id) const {
        return panel->findChild<T*>(QString::fromLatin1(id));
    }
    CloudBackupDialog* dialog(const char* id) const {
        for (auto* candidate : panel->findChildren<CloudBackupDialog*>(QString::fromLatin1(id))) {
            if (candidate->isVisible()) return candidate;
        }
        return nullptr;
    }
    bool idle() const { return processEventsUntil([&] { return !panel->busy(); }, kCloudPanelWaitMs); }
    QString notice() const {
        SnackBar* bar = SnackBar::current(panel);
        return bar ? bar->text() : QString();
    }
    static QString english(std::string_view key) {
        return LocalizationScope::text(cloudBackupCopy(AppLanguage::English).text(key));
    }
    // Runs a dialog's action and waits until it has closed or shows an error.
    static void confirm(CloudBackupDialog* box) {
        QPointer<CloudBackupDialog> guard(box);
        box->primaryButton()->click();
        processEventsUntil([&] { return !guard || !guard->isVisible() || !guard->errorText().isEmpty(); }, kCloudPanelWaitMs);
    }
    void connectAccount() {
        find("cloud-backup-connect")->click();
        ASSERT_TRUE(processEventsUntil([&] { return panel->connected() && !panel->busy(); }, kCloudPanelWaitMs));
        drive.joinBrowser();
    }
    // Opens the new-key dialog and fills it in as a librarian would, ready to confirm.
    CloudBackupDialog* fillNewKeyDialog(std::string& text) {
        find("cloud-backup-create-key")->click();
        CloudBackupDialog* box = dialog("cloud-backup-key-dialog");
        EXPECT_TRUE(box);
        auto* key = box->findChild<QPlainTextEdit*>(QStringLiteral("cloud-backup-key-field"));
        auto* again = box->findChild<QPlainTextEdit*>(QStringLiteral("cloud-backup-key-confirm"));
        EXPECT_TRUE(key->isReadOnly());
        EXPECT_TRUE(box->findChild<QToolButton*>(QStringLiteral("cloud-backup-key-copy")));
        text = key->toPlainText().toStdString();
        // Lower case with spaces and a line break instead of hyphens still denotes the same key.
        QString typed = QString::fromStdString(text).toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
        typed.insert(20, QLatin1Char('\n'));
        again->setPlainText(typed);
        EXPECT_FALSE(box->primaryButton()->isEnabled());  // not yet ticked
        box->findChild<QCheckBox*>(QStringLiteral("cloud-backup-key-saved"))->setChecked(true);
        EXPECT_TRUE(box->primaryButton()->isEnabled());
        return box;
    }
    CloudBackupRecoveryKey createKeyThroughTheDialog() {
        std::string text;
        CloudBackupDialog* box = fillNewKeyDialog(text);
        confirm(box);
        // About 2.5 s on a quiet machine; with the whole suite running four tests a core it has taken
        // longer than the default wait.
        EXPECT_TRUE(processEventsUntil([&] { return installation.service->hasRecoveryKey() && !panel->busy(); }, 60000));
        return CloudBackupRecoveryKey::parse(text);
    }

    FakeCloudDrive drive{FakeCloudDrive::Kind::google};
    CloudBackupInstallation installation{drive, "Book", 5};
    QPointer<CloudBackupPanel> panel;
    QPointer<QWidget> restartScreen;
};

TEST_F(CloudBackupPanelTest, ConnectCreateAKeyBackUpAndSeeTheBackupInTheHistory) {
    open(installation);
    EXPECT_EQ(find<QLabel>("cloud-backup-status")->text(), english("disconnected"));
    EXPECT_FALSE(find("cloud-backup-now")->isEnabled());
    EXPECT_FALSE(find("cloud-backup-disconnect")->isVisible());
    EXPECT_EQ(find<QLabel>("cloud-backup-last-success")->text(), english("lastSuccess") + ": " + english("never"));

    connectAccount();
    EXPECT_EQ(find<QLabel>("cloud-backup-status")->text(), english("connected") + ": ada@example.test");
    EXPECT_EQ(notice(), english("connected"));
    EXPECT_TRUE(find("cloud-backup-disconnect")->isVisible());
    EXPECT_FALSE(find("cloud-backup-now")->isEnabled());  // no recovery key yet

    createKeyThroughTheDialog();
    EXPECT_EQ(notice(), english("keyReady"));
    EXPECT_TRUE(find<QLabel>("cloud-backup-key-ready")->isVisible());
    EXPECT_TRUE(find("cloud-backup-view-key")->isVisible());
    EXPECT_FALSE(find("cloud-backup-create-key")->isVisible());

    ASSERT_TRUE(find("cloud-backup-now")->isEnabled());
    find("cloud-backup-now")->click();
    EXPECT_TRUE(panel->busy());
    ASSERT_TRUE(processEventsUntil([&] { return !panel->busy() && panel->backups().size() == 1; }, kCloudPanelWaitMs));
    EXPECT_EQ(notice(), english("backupComplete"));
    EXPECT_TRUE(find<QWidget>("cloud-backup-completed")->isVisible());
    EXPECT_FALSE(find<QLabel>("cloud-backup-last-success")->text().endsWith(english("never")));
    auto* menu = find<TableActionMenu>("cloud-backup-row-actions-0");
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->items().size(), 1u);
    EXPECT_EQ(menu->items()[0]->label, english("restore"));
    EXPECT_TRUE(menu->items()[0]->enabled);

    // The same data again: nothing to upload, and no completion line.
    find("cloud-backup-now")->click();
    ASSERT_TRUE(idle());
    EXPECT_EQ(notice(), english("upToDate"));
    EXPECT_FALSE(find<QWidget>("cloud-backup-completed")->isVisible());
}

TEST_F(CloudBackupPanelTest, AnActionWaitsWhileTheHistoryLoadsInsteadOfBeingRefusedAsBusy) {
    open(installation);
    drive.switches().listDelayMs = 1500;
    // Connecting runs straight on into the drive's history: the panel is never idle in between,
    // so nothing can be started that the service would refuse as busy.
    find("cloud-backup-connect")->click();
    ASSERT_TRUE(processEventsUntil([&] { return panel->connected() && !panel->busy(); }, kCloudPanelWaitMs));
    const auto requests = drive.api.requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                            [](const FakeHttpRequest& r) { return r.method == "GET" && r.path == "/drive/v3/files"; }));
    drive.joinBrowser();

    // A dialog already open when the history is reloaded keeps its action until the service is free.
    std::string text;
    CloudBackupDialog* box = fillNewKeyDialog(text);
    find("cloud-backup-refresh")->click();
    ASSERT_TRUE(panel->busy());
    // The dialog hears of the busy service with the next turn of the event loop.
    ASSERT_TRUE(processEventsUntil([&] { return installation.service->isBusy() && !box->primaryButton()->isEnabled(); },
                                   kCloudPanelWaitMs));
    box->primaryButton()->click();
    EXPECT_TRUE(box->errorText().isEmpty());
    ASSERT_TRUE(processEventsUntil([&] { return box->primaryButton()->isEnabled(); }, kCloudPanelWaitMs));
    confirm(box);
    EXPECT_TRUE(processEventsUntil([&] { return installation.service->hasRecoveryKey() && !panel->busy(); }, kCloudPanelWaitMs));
    EXPECT_EQ(notice(), english("keyReady"));
}

TEST_F(CloudBackupPanelTest, SettingsFieldsArrowKeysAndSaving) {
    open(installation);
    auto* interval = find<QLineEdit>("cloud-backup-interval");
    auto* retention = find<QLineEdit>("cloud-backup-retention");
    auto* save = find("cloud-backup-save");
    EXPECT_EQ(interval->text(), "24");
    EXPECT_EQ(retention->text(), "10");
    EXPECT_FALSE(panel->dirty());
    EXPECT_FALSE(save->isEnabled());

    struct Case {
        QString interval;
        QString retention;
        bool valid;
    };
    for (const Case& c : {Case{"0", "10", false}, Case{"169", "10", false}, Case{"", "10", false}, Case{"24", "0", false},
                          Case{"24", "101", false}, Case{"1", "1", true}, Case{"168", "100", true}, Case{" 6", "3", true}}) {
        interval->setText(c.interval);
        retention->setText(c.retention);
        EXPECT_TRUE(panel->dirty()) << c.interval.toStdString() << "/" << c.retention.toStdString();
        EXPECT_EQ(save->isEnabled(), c.valid) << c.interval.toStdString() << "/" << c.retention.toStdString();
        EXPECT_TRUE(find<QLabel>("cloud-backup-save-first")->isVisible());
    }
    // The digits filter keeps letters out.
    interval->clear();
    QTest::keyClicks(interval, "1a2");
    EXPECT_EQ(interval->text(), "12");

    struct Arrow {
        QLineEdit* field;
        QString start;
        Qt::Key key;
        QString expected;
    };
    for (const Arrow& a : {Arrow{interval, "", Qt::Key_Up, "2"}, Arrow{interval, "", Qt::Key_Down, "1"},
                           Arrow{interval, "168", Qt::Key_Up, "168"}, Arrow{interval, "1", Qt::Key_Down, "1"},
                           Arrow{retention, "100", Qt::Key_Up, "100"}, Arrow{retention, "99", Qt::Key_Up, "100"}}) {
        a.field->setText(a.start);
        QTest::keyClick(a.field, a.key);
        EXPECT_EQ(a.field->text(), a.expected) << a.start.toStdString();
    }

    // Typing the stored values back makes the panel clean again.
    interval->setText("24");
    retention->setText("10");
    EXPECT_FALSE(panel->dirty());
    EXPECT_FALSE(find("cloud-backup-cancel-edits")->isVisible());

    // Another drive switches automatic backups off; without a key, switching them on is refused.
    auto* provider = find<AppSelectField<std::string>>("cloud-backup-provider");
    find<QCheckBox>("cloud-backup-automatic")->setChecked(true);
    ASSERT_TRUE(panel->values()->scheduleEnabled);
    QTest::keyClick(provider->box(), Qt::Key_Space);
    ASSERT_TRUE(provider->isMenuOpen());
    QTest::keyClick(provider->menu()->list(), Qt::Key_Down);
    QTest::keyClick(provider->menu()->list(), Qt::Key_Space);
    ASSERT_EQ(panel->values()->provider, "oneDrive");
    EXPECT_FALSE(panel->values()->scheduleEnabled);
    EXPECT_FALSE(find<QCheckBox>("cloud-backup-automatic")->isChecked());
    EXPECT_TRUE(panel->dirty());
    find<QCheckBox>("cloud-backup-automatic")->setChecked(true);
    save->click();
    ASSERT_TRUE(idle());
    EXPECT_EQ(notice(), english("keyRequired"));
    EXPECT_TRUE(panel->dirty());  // the edits stay as typed

    // Cancel drops every edit; Ctrl+S saves a valid edit.
    find("cloud-backup-cancel-edits")->click();
    EXPECT_FALSE(panel->dirty());
    interval->setText("6");
    interval->setFocus();
    QTest::keyClick(interval, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(idle());
    EXPECT_EQ(notice(), english("saved"));
    EXPECT_EQ(installation.service->settings().intervalHours, 6);
    EXPECT_FALSE(panel->dirty());
}

TEST_F(CloudBackupPanelTest, FailureCodesTurnIntoTheirTexts) {
    struct Case {
        std::string code;
        std::string key;
    };
    for (const Case& c : std::vector<Case>{{"cloud_backup_unsupported_format", "invalidBackup"},
                                           {"restart_required", "failed"},
                                           {"key_already_configured", "failed"},
                                           {"cloud_backup_cancelled", "cancelled"},
                                           {"file_access_failed", "fileAccess"},
                                           {"download_size_mismatch", "failed"},
                                           {"portable_manifest_mismatch", "invalidBackup"},
                                           {"upload_session_expired", "failed"},
                                           {"portable_checksum_invalid", "invalidBackup"},
                                           {"settings_damaged", "settingsDamaged"},
                                           {"password_incorrect", "passwordIncorrect"},
                                           {"insufficient_space", "fileAccess"},
                                           {"local_backup_running", "busy"},
                                           {"some_new_token_expired", "expired"},
                                           {"brand_new_code", "failed"}}) {
        EXPECT_EQ(cloudBackupTextKeyForCode(c.code), c.key) << c.code;
        EXPECT_TRUE(cloudBackupCopy(AppLanguage::English).contains(cloudBackupTextKeyForCode(c.code))) << c.code;
    }
    // Every language has every key, in the same order; a missing key reads as "failed".
    const auto& english = cloudBackupCopy(AppLanguage::English).entries();
    for (AppLanguage language : {AppLanguage::Bengali, AppLanguage::Arabic}) {
        const auto& other = cloudBackupCopy(language).entries();
        ASSERT_EQ(other.size(), english.size());
        for (std::size_t i = 0; i < english.size(); ++i) {
            EXPECT_EQ(other[i].key, english[i].key);
            EXPECT_FALSE(other[i].text.empty()) << english[i].key;
        }
    }
    EXPECT_GE(english.size(), 87u);
    std::set<std::string_view> keys;
    for (const auto& entry : english) keys.insert(entry.key);
    EXPECT_EQ(keys.size(), english.size());
    EXPECT_EQ(cloudBackupCopy(AppLanguage::Arabic).text("no-such-key"), cloudBackupCopy(AppLanguage::Arabic).text("failed"));
}

TEST_F(CloudBackupPanelTest, PagerWalksByTokensAndDisconnectKeepsThePageNumber) {
    const std::string set = installation.service->settings().backupSetId;
    for (int i = 0; i < 30; ++i) {
        FakeCloudDrive::File file;
        file.id = "old-" + std::to_string(i);
        file.name = "shelvora-backup-" + set + "-" + std::to_string(100 + i) + ".scbk";
        file.bytes = std::string(512, 'x');
        file.modified = "2026-01-01T00:00:00.000Z";
        drive.addFile(file);
    }
    installation.service->setSessionActive(true);
    installation.service->initialize("Connected.");
    installation.service->connect();
    drive.joinBrowser();
    open(installation);
    ASSERT_TRUE(processEventsUntil([&] { return panel->backups().size() == 25; }, kCloudPanelWaitMs));
    ASSERT_EQ(panel->pageTokens().size(), 2u);
    auto* pager = find<DataCursorPagination>("cloud-backup-pager");
    EXPECT_FALSE(pager->previousButton()->isEnabled());
    ASSERT_TRUE(pager->nextButton()->isEnabled());
    pager->nextButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return panel->page() == 1 && !panel->busy(); }, kCloudPanelWaitMs));
    EXPECT_EQ(panel->backups().size(), 5u);
    EXPECT_EQ(panel->pageTokens().size(), 2u);
    pager = find<DataCursorPagination>("cloud-backup-pager");
    EXPECT_FALSE(pager->nextButton()->isEnabled());
    pager->previousButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return panel->page() == 0 && !panel->busy(); }, kCloudPanelWaitMs));
    EXPECT_EQ(panel->backups().size(), 25u);
    EXPECT_EQ(panel->pageTokens()[0], std::nullopt);

    // Refresh returns to page 0 from anywhere.
    find<DataCursorPagination>("cloud-backup-pager")->nextButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return panel->page() == 1 && !panel->busy(); }, kCloudPanelWaitMs));
    find("cloud-backup-refresh")->click();
    ASSERT_TRUE(processEventsUntil([&] { return panel->page() == 0 && !panel->busy(); }, kCloudPanelWaitMs));
    find<DataCursorPagination>("cloud-backup-pager")->nextButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return panel->page() == 1 && !panel->busy(); }, kCloudPanelWaitMs));

    // After a disconnect the table is empty and the pager keeps its page number.
    find("cloud-backup-disconnect")->click();
    CloudBackupDialog* box = dialog("cloud-backup-dialog");
    ASSERT_TRUE(box);
    confirm(box);
    ASSERT_TRUE(processEventsUntil([&] { return !panel->connected() && !panel->busy(); }, kCloudPanelWaitMs));
    EXPECT_TRUE(panel->backups().empty());
    EXPECT_EQ(panel->page(), 1);
    EXPECT_EQ(notice(), english("disconnected"));
    EXPECT_TRUE(find<SmallDataTable>("cloud-backup-history-table")->showsEmptyState());
}

TEST_F(CloudBackupPanelTest, LeavingWithUnsavedSettingsAsksFirst) {
    open(installation);
    int left = 0;
    panel->requestLeave([&] { ++left; });
    EXPECT_EQ(left, 1);  // nothing unsaved

    find<QLineEdit>("cloud-backup-interval")->setText("12");
    panel->requestLeave([&] { ++left; });
    CloudBackupDialog* box = dialog("cloud-backup-discard-dialog");
    ASSERT_TRUE(box);
    box->cancelButton()->click();
    processEventsFor(50);
    EXPECT_EQ(left, 1);

    panel->requestLeave([&] { ++left; });
    box = dialog("cloud-backup-discard-dialog");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->primaryButton()->text(), english("acknowledge"));
    confirm(box);
    ASSERT_TRUE(processEventsUntil([&] { return left == 2; }));
}

TEST_F(CloudBackupPanelTest, ADamagedSettingsFileIsSaidAndARetryStartsANewSet) {
    const auto file = cloud_backup_settings_file::pathFor(installation.local);
    fs::create_directories(file.parent_path());
    std::ofstream(file) << R"({"version":1,"backup_set_id":"broken")";
    open(installation);
    auto* message = find<QLabel>("cloud-backup-load-error");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), english("settingsDamaged"));
    find("cloud-backup-retry")->click();
    ASSERT_TRUE(processEventsUntil([&] { return !panel->isLoading() && find("cloud-backup-save"); }, kCloudPanelWaitMs));
    EXPECT_TRUE(isCloudBackupSetId(installation.service->settings().backupSetId));
}

TEST_F(CloudBackupPanelTest, TheStoredKeyShowsOnlyAfterThePasswordAndDialogKeysBehave) {
    installation.ready("googleDrive");
    open(installation);
    find("cloud-backup-view-key")->click();
    CloudBackupDialog* password = dialog("cloud-backup-password-dialog");
    ASSERT_TRUE(password);
    EXPECT_FALSE(password->primaryButton()->isEnabled());
    password->findChild<QLineEdit*>(QStringLiteral("cloud-backup-password"))->setText("wrong");
    confirm(password);
    EXPECT_EQ(password->errorText(), english("passwordIncorrect"));
    EXPECT_FALSE(dialog("cloud-backup-view-key-dialog"));
    // Ctrl+S runs the action of a dialog that is not destructive.
    auto* field = password->findChild<QLineEdit*>(QStringLiteral("cloud-backup-password"));
    field->setText("admin-password");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return dialog("cloud-backup-view-key-dialog"); }, kCloudPanelWaitMs));
    auto* shown = dialog("cloud-backup-view-key-dialog")->findChild<QLabel*>(QStringLiteral("cloud-backup-key-text"));
    ASSERT_TRUE(shown);
    EXPECT_NO_THROW(CloudBackupRecoveryKey::parse(shown->text().toStdString()));
    EXPECT_EQ(shown->layoutDirection(), Qt::LeftToRight);
    confirm(dialog("cloud-backup-view-key-dialog"));
    EXPECT_FALSE(dialog("cloud-backup-view-key-dialog"));
}

// Installation A backs up; a fresh installation B restores it through its panel with A's key.
// After the restart B's store holds A's rows, table by table.
TEST_F(CloudBackupPanelTest, ABackupOfAnotherInstallationRestoresHereThroughThePanel) {
    installation.store->executeTransaction([](sqlite::Connection& db) {
        db.execute("INSERT INTO users (id, uuid, name, email, password, role) "
                   "VALUES (1, 'user-a', 'Ada', 'admin@a.test', 'bv_pwd_v1:pbkdf2_sha256:120000:abc', 'admin')");
    });
    const auto keyA = installation.ready("googleDrive");
    installation.service->backupNow();

    CloudBackupInstallation b{drive, "Fresh", 2, testing::kKeyB};
    b.ready("googleDrive");  // B has a key of its own

    // B's administrator opens the Database page; the cloud backup panel is at its foot.
    testing::AppConfigFakes fakes;
    AppConfig config(fakes.dependencies());
    config.initialize();
    config.setSessionUser({.userId = "1", .name = "Admin", .role = "admin"});
    testing::FakeBackupService localBackups;
    DatabaseBackupPageOptions pageOptions{.onBack = [] {}};
    pageOptions.cloudBackupPanel = [&](QWidget* parent) {
        CloudBackupPanel::Options options;
        options.confirmationCode = [] { return 482913; };
        options.showRestartScreen = [this](QWidget* screen) { restartScreen = screen; };
        return new CloudBackupPanel(*b.service, std::move(options), parent);
    };
    std::unique_ptr<DatabaseBackupPage> page = std::make_unique<DatabaseBackupPage>(config, localBackups, std::move(pageOptions));
    page->resize(1200, 900);
    page->show();
    panel = page->cloudBackupPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(processEventsUntil([&] { return panel->backups().size() == 1 && !panel->busy(); }, kCloudPanelWaitMs));
    find<TableActionMenu>("cloud-backup-row-actions-0")->items()[0]->onSelected();
    CloudBackupDialog* check = dialog("cloud-backup-restore-check");
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->findChild<QPushButton*>(QStringLiteral("cloud-backup-use-device-key")));
    auto* keyField = check->findChild<QPlainTextEdit*>(QStringLiteral("cloud-backup-restore-key"));
    EXPECT_EQ(keyField->layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(check->primaryButton()->isEnabled());
    keyField->setPlainText("CBK1-not-a-key");
    EXPECT_FALSE(check->primaryButton()->isEnabled());

    // B's own key is valid but opens nothing of A's.
    keyField->setPlainText(QString::fromStdString(b.service->recoveryKeyForDisplay("admin-password").exportText()));
    confirm(check);
    ASSERT_TRUE(check->isVisible());
    EXPECT_EQ(check->errorText(), english("invalidBackup"));

    keyField->setPlainText(QString::fromStdString(keyA.exportText()));
    confirm(check);
    ASSERT_TRUE(processEventsUntil([&] { return dialog("cloud-backup-restore-review"); }, kCloudPanelWaitMs));
    CloudBackupDialog* review = dialog("cloud-backup-restore-review");
    EXPECT_EQ(review->findChild<QLabel*>(QStringLiteral("cloud-backup-restore-organization"))->text(), "Organization: Org");
    EXPECT_EQ(review->findChild<QLabel*>(QStringLiteral("cloud-backup-restore-libraries"))->text(), "Libraries: 1");
    EXPECT_EQ(review->findChild<QLabel*>(QStringLiteral("cloud-backup-restore-type"))->text(),
              "Backup type: " + english("full"));
    EXPECT_EQ(review->findChild<QLabel*>(QStringLiteral("cloud-backup-restore-code"))->text(), "482913");
    auto* code = review->findChild<QLineEdit*>(QStringLiteral("cloud-backup-restore-confirmation"));
    for (const char* typed : {"", "48291", "482914", "4829130"}) {
        code->setText(QString::fromLatin1(typed));
        EXPECT_FALSE(review->primaryButton()->isEnabled()) << typed;
    }
    code->setText(" 482913 ");
    EXPECT_TRUE(review->primaryButton()->isEnabled());
    // Ctrl+S does not confirm a restore.
    code->setFocus();
    QTest::keyClick(code, Qt::Key_S, Qt::ControlModifier);
    processEventsFor(200);
    EXPECT_FALSE(b.service->restartRequired());
    confirm(review);
    ASSERT_TRUE(processEventsUntil([&] { return restartScreen; }, kCloudPanelWaitMs));
    EXPECT_TRUE(b.service->restartRequired());
    EXPECT_FALSE(b.service->canAccess());
    auto* screen = qobject_cast<RestoreRestartScreen*>(restartScreen.data());
    ASSERT_TRUE(screen);
    screen->restartButton()->click();
    EXPECT_EQ(b.restarts, 1);
    delete restartScreen.data();
    page.reset();

    // The next start of B installs the restore; A's data is B's now.
    b.service.reset();
    b.portable.reset();
    b.store.reset();
    {
        auto store = std::make_unique<SqliteDatabase>(testing::storeOptions(
            b.local / "shelvora.sqlite", std::make_shared<testing::FixedKeyProvider>(b.databaseKey)));
        PortableBackupService engine(*store, PortableBackupService::Options{.dataDirectory = [d = b.data] { return d; },
                                                                            .privateRoot = [p = b.privateRoot] { return p; }});
        ASSERT_TRUE(engine.applyPendingRestore());
    }
    auto restored = testing::openDirect(b.local / "shelvora.sqlite", b.databaseKey);
    auto original = testing::openDirect(installation.local / "shelvora.sqlite", installation.databaseKey);
    // Ordinary tables and the search indexes' own tables; those without a rowid read in key order.
    const auto tables = original.query(
        "SELECT name, wr FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', 'shadow') "
        "AND name NOT LIKE 'sqlite_%' ORDER BY name");
    ASSERT_FALSE(tables.empty());
    for (const auto& row : tables) {
        const std::string table = row.at("name").get<std::string>();
        const bool withoutRowid = row.at("wr").get<int>() != 0;
        const std::string sql = "SELECT * FROM \"" + table + "\"" + (withoutRowid ? "" : " ORDER BY rowid");
        EXPECT_EQ(restored.query(sql), original.query(sql)) << table;
    }
    const auto admin = restored.queryOne("SELECT password FROM users WHERE email = 'admin@a.test'");
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->at("password"), "bv_pwd_v1:pbkdf2_sha256:120000:abc");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
