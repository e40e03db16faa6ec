#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/database/sqlite/local_business_profile_store.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/backup_service/app_config_backup_host.h"
#include "core/services/backup_service/local_backup_service.h"
#include "core/services/security_service.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/table_action_menu.h"
#include "features/cloud_backup/data/portable_restore_journal.h"
#include "features/cloud_backup/data/recovery_copies.h"
#include "features/settings/presentation/backup_history_card.h"
#include "features/settings/presentation/database_backup_page.h"
#include "features/settings/presentation/database_backup_parts.h"
#include "features/settings/presentation/local_restore_dialogs.h"
#include "features/settings/presentation/recovery_copies_card.h"
#include "support/app_config_fakes.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace shelvora::testing;

// The Database page over the real local store, the real backup engine and the real restore engine
// in a temporary data folder; only the application's restart is a stand-in. The page sits in the
// root screen stack, as the dashboard's pages do, so the restart screen takes the stack over.
class RestoreFromDatabasePageRoad : public UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        SecurityService::configureKeys({[] { return std::string("restore-road-salt"); },
                                        [] { return std::string("0123456789abcdef0123456789ABCDEF"); }});
        fs::create_directories(PathHelper::getLocalDataDirectory());
        store = openStore();
        store->init();
        store->setCurrentActorContext(true, {}, std::string("1"));
        store->executeTransaction([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO tenants (id, name) VALUES ('local-organization', 'City Library')");
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name) VALUES ('lib-1', 'local-organization', 'Main')");
            db.execute("CREATE TABLE IF NOT EXISTS books (id INTEGER PRIMARY KEY, title TEXT)");
            for (int i = 0; i < 3; ++i) db.execute("INSERT INTO books (title) VALUES (?)", {"Before " + std::to_string(i)});
        });
        config = makeConfig(std::nullopt);
        config->setMode(AppMode::Local);
        config->setSessionUser({.userId = "1", .name = "Head Librarian", .role = "admin"});
        BackupConfiguration backups = config->backupService().configuration();
        backups.location = (_folder.root() / "Backups").string();
        backups.type = BackupType::Database;
        config->backupService().saveConfiguration(backups);
    }
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        store.reset();
        SecurityService::configureKeys({});
        UiStateFixture::TearDown();
    }

    std::unique_ptr<SqliteDatabase> openStore() const {
        return std::make_unique<SqliteDatabase>(storeOptions(PathHelper::getLocalDataDirectory() / "shelvora.sqlite",
                                                             std::make_shared<FixedKeyProvider>(kKeyA)));
    }
    std::unique_ptr<AppConfig> makeConfig(std::optional<PortableRestoreStartupResult> restored) {
        AppConfigDependencies d = _fakes.dependencies();
        SqliteDatabase* db = store.get();
        d.businessProfile = std::make_shared<LocalBusinessProfileStore>([db]() -> SqliteDatabase& { return *db; });
        d.initLocalDatabase = [db] { db->init(); };
        d.setLocalActor = [db](const SessionActor& actor) {
            db->setCurrentActorContext(actor.hasFullAccess, actor.libraryIds, actor.userId);
        };
        d.createBackupService = [db](AppConfig& state) {
            return std::make_unique<LocalBackupService>(std::make_shared<AppConfigBackupHost>(state, *db), *db,
                                                        LocalBackupService::Options{});
        };
        d.restoredTenantId = [restored] { return restored ? std::optional(restored->tenantId) : std::nullopt; };
        d.acknowledgeRestoredSession = [this] { restoreEngine(*store)->acknowledgeRestoredSession(); };
        auto made = std::make_unique<AppConfig>(std::move(d));
        made->initialize();
        return made;
    }
    std::shared_ptr<PortableBackupService> restoreEngine(SqliteDatabase& over) const {
        return std::make_shared<PortableBackupService>(
            over, PortableBackupService::Options{.dataDirectory = [] { return PathHelper::getDataDirectory(); },
                                                 .privateRoot = [] { return AppConfigBackupHost::privateBackupFolder(); },
                                                 .crashPoint = {}});
    }
    // The page as the dashboard opens it, with the platform's restart replaced.
    DatabaseBackupPage* openPage() {
        stack = std::make_unique<ScreenStack>();
        stack->setRoute(QStringLiteral("/database"), [this]() -> QWidget* {
            DatabaseBackupPageOptions options;
            options.openFolder = [](const QString&) { return true; };
            options.restore.backend = std::make_shared<LocalRestoreFlow>(restoreEngine(*store), config->backupService());
            options.restore.recoveryCopies = std::make_shared<RecoveryCopies>([] { return PathHelper::getDataDirectory(); });
            options.restore.restartApplication = [this] { ++restarts; };
            return new DatabaseBackupPage(*config, config->backupService(), std::move(options));
        });
        stack->resize(1200, 800);
        stack->show();
        return qobject_cast<DatabaseBackupPage*>(stack->showRoute(QStringLiteral("/database")));
    }
    template <typename Dialog>
    Dialog* visible() const {
        for (auto* candidate : stack->findChildren<Dialog*>()) {
            if (candidate->isVisible()) return candidate;
        }
        return nullptr;
    }
    std::string titles() const {
        return store->withConnection([](sqlite::Connection& db) {
            return db.queryValue("SELECT group_concat(title, ',') FROM (SELECT title FROM books ORDER BY id)")
                ->toJson()
                .get<std::string>();
        });
    }

    IsolatedDataFolder _folder;
    AppConfigFakes _fakes;
    std::unique_ptr<SqliteDatabase> store;
    std::unique_ptr<AppConfig> config;
    std::unique_ptr<ScreenStack> stack;
    int restarts = 0;
};

}  // namespace

// Waits are long because staging a restore under a loaded CI machine can take tens of seconds;
// each returns as soon as its step is done.
// Back up from the page, change the data, restore that backup from its history row (check, review
// with the code typed, restart screen), then start again: the backup's data is live, the data
// from before the restore is the one recovery copy the page lists, and it is kept.
TEST_F(RestoreFromDatabasePageRoad, BackUpThenRestoreFromTheHistoryUpToTheRestartAndTheNextStart) {
    DatabaseBackupPage* page = openPage();
    ASSERT_TRUE(page);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("backup-action-now")), Qt::LeftButton);
    BackupConfirmationDialog* confirm = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (confirm = visible<BackupConfirmationDialog>()) != nullptr; }));
    QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("acceptButton")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const auto history = config->backupService().history();
            return !history.empty() && history.front().status == BackupStatus::Completed;
        },
        120000));
    // The history row is written before the run ends (the old backups are pruned after it), and
    // the page offers no restore while a backup runs.
    ASSERT_TRUE(processEventsUntil([&] { return !config->backupService().isRunning(); }, 120000));
    const BackupRecord backup = config->backupService().history().front();
    store->executeTransaction([](sqlite::Connection& db) { db.execute("INSERT INTO books (title) VALUES ('After')"); });

    // The history row's Restore opens the check of that file; a backup of this computer needs no key.
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("backup-action-history")), Qt::LeftButton);
    auto* history = page->findChild<BackupHistoryCard*>();
    ASSERT_TRUE(processEventsUntil([&] { return history->isVisible(); }));
    bool restoreOffered = false;
    for (const auto& action : history->rowActions(backup)) {
        if (action.label == QStringLiteral("Restore") && action.enabled) {
            restoreOffered = true;
            action.onSelected();
        }
    }
    ASSERT_TRUE(restoreOffered);
    RestoreCheckDialog* check = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (check = visible<RestoreCheckDialog>()) != nullptr; }));
    EXPECT_EQ(check->findChild<QLabel*>(QStringLiteral("restoreArchive"))->text(),
              QString::fromStdString(fs::path(*backup.path).filename().string()));
    QTest::mouseClick(check->findChild<QPushButton*>(QStringLiteral("restoreCheck")), Qt::LeftButton);
    RestoreReviewDialog* review = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (review = visible<RestoreReviewDialog>()) != nullptr; }, 120000))
        << check->errorText().toStdString();
    EXPECT_EQ(review->findChild<QLabel*>(QStringLiteral("restoreOrganization"))->text(),
              QStringLiteral("Organization: City Library"));
    EXPECT_EQ(review->findChild<QLabel*>(QStringLiteral("restoreType"))->text(), QStringLiteral("Backup type: Database only"));

    // The code shown, typed by hand, is what lets the restore go ahead.
    ASSERT_EQ(review->code().size(), 6);
    EXPECT_FALSE(review->restoreButton()->isEnabled());
    QTest::keyClicks(review->confirmationField(), review->code());
    ASSERT_TRUE(review->restoreButton()->isEnabled());
    QTest::mouseClick(review->restoreButton(), Qt::LeftButton);
    RestoreRestartScreen* restart = nullptr;
    ASSERT_TRUE(processEventsUntil(
        [&] { return (restart = qobject_cast<RestoreRestartScreen*>(stack->currentWidget())) != nullptr; }, 120000))
        << review->errorText().toStdString();
    // Staged beside the live data, which has not changed yet; nothing else of the page is left.
    const auto journal = portable_restore_journal::read(restoreEngine(*store)->journalFile());
    ASSERT_TRUE(journal);
    EXPECT_EQ((*journal)["phase"], "ready");
    EXPECT_EQ(titles(), "Before 0,Before 1,Before 2,After");
    EXPECT_FALSE(stack->findChild<DatabaseBackupPage*>() && stack->findChild<DatabaseBackupPage*>()->isVisible());
    QTest::mouseClick(restart->restartButton(), Qt::LeftButton);
    EXPECT_EQ(restarts, 1);

    // The next start: the restore is installed before the store opens, and the application state
    // takes the restored organization over.
    stack.reset();
    QThreadPool::globalInstance()->waitForDone();
    config.reset();
    store.reset();
    store = openStore();
    auto startup = restoreEngine(*store);
    const auto installed = startup->applyPendingRestore();
    startup->cleanupAbandonedStaging();
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->tenantId, "local-organization");
    config = makeConfig(installed);
    EXPECT_FALSE(fs::exists(startup->journalFile()));
    store->setCurrentActorContext(true, {}, std::string("1"));
    EXPECT_EQ(titles(), "Before 0,Before 1,Before 2");

    config->setSessionUser({.userId = "1", .name = "Head Librarian", .role = "admin"});
    page = openPage();
    RecoveryCopiesCard* copies = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        copies = page->findChild<RecoveryCopiesCard*>();
        return copies && !copies->isLoading() && copies->isVisible();
    }));
    ASSERT_EQ(copies->copies().size(), 1u);
    EXPECT_EQ(copies->copies()[0].kind, RecoveryCopy::Kind::PreviousData);
    EXPECT_TRUE(copies->findChild<QLabel*>(QStringLiteral("recovery-copy-kept")));
    EXPECT_FALSE(copies->findChild<QPushButton*>(QStringLiteral("recovery-copy-delete")));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
