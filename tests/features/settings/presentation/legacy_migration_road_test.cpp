#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/localization/legacy_migration_texts.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/utils/background_executor.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "features/members/presentation/members_page.h"
#include "features/settings/presentation/database_backup_page.h"
#include "features/settings/presentation/legacy_database_migration_dialog.h"
#include "support/legacy_database_fixture.h"
#include "support/local_dashboard_road.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;

SqliteDatabase& roadStore() {
    return localRoadStore([](SqliteDatabase& opened) { opened.collectionItems().schema().ensureTables(); });
}

// An administrator in local mode opens the Database page from the dashboard, migrates the previous
// program's database into the empty library through "Database Version Migration", and finds the
// migrated books in the collections and its members in the member list. Nothing of the migration is the
// test's own: the store, the copy tool beside the program, the conversion and the folders are the
// application's; the test only answers the file and yes/no questions.
class LegacyMigrationRoad : public LocalDashboardRoad {
protected:
    void SetUp() override {
        store = &roadStore();
        openDashboard({.sessionUserId = "1", .loginKey = "rahim@city-lib.org"});
    }

    template <typename Page>
    Page* open(const char* name, const QString& title) {
        dashboard->openWorkspacePage(NavigationTarget{.page = name, .view = "", .sections = {}}, title);
        auto* page = qobject_cast<Page*>(dashboard->currentPage());
        EXPECT_NE(page, nullptr) << name;
        return page;
    }
    static QPushButton* named(QWidget& parent, const char* name) {
        return parent.findChild<QPushButton*>(QLatin1String(name));
    }
    // Presses a button whose action opens a modal question, so that the test's answers run.
    static void press(QPushButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    }
    static void answerQuestion(DialogAnswers& answers, const QString& yes) {
        answers.then([yes](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box) return false;
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == yes) QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
            }
            return true;
        });
    }
    static bool idle() {
        QThreadPool::globalInstance()->waitForDone(5);
        return QThreadPool::globalInstance()->activeThreadCount() == 0;
    }

    TemporaryDirectory work;
    SqliteDatabase* store = nullptr;
};

}  // namespace

TEST_F(LegacyMigrationRoad, APreviousDatabaseMigratedFromTheDatabasePageShowsInCollectionsAndMembers) {
    const fs::path source = work.path() / "library.sl3";
    LegacyDatabaseFixture::writeSample(source);
    const auto& texts = legacyMigrationTexts(AppLanguage::English);

    auto* backup = open<DatabaseBackupPage>("DatabaseBackupPage", QStringLiteral("Database"));
    ASSERT_NE(backup, nullptr);
    QPointer<QWidget> summaryBefore = backup->findChild<QWidget*>(QStringLiteral("backup-summary-panel"));
    ASSERT_TRUE(summaryBefore);
    QPushButton* migration = named(*backup, "backup-action-migration");
    ASSERT_NE(migration, nullptr);
    ASSERT_TRUE(migration->isEnabled());
    migration->click();
    QPointer<LegacyDatabaseMigrationDialog> dialog = backup->findChild<LegacyDatabaseMigrationDialog*>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->isVisible());
    LegacyDatabaseMigrationPage* page = dialog->page();

    // The file, then the analysis and the preview of every data area.
    DialogAnswers answers;
    answers.then(fileDialogAnswer(QString::fromStdString(source.string())));
    press(named(*page, "legacyMigrationSelectDatabase"));
    ASSERT_TRUE(processEventsUntil([&] { return answers.done() && page->preview().has_value() && !page->isBusy(); }, 60000));
    ASSERT_TRUE(page->session()->canMigrate());
    EXPECT_TRUE(page->preview()->targetIsFresh);
    auto* copies = page->findChild<QLabel*>(QStringLiteral("legacyMigrationPreviewCount_copies"));
    ASSERT_NE(copies, nullptr);
    EXPECT_TRUE(copies->text().contains(QStringLiteral("2  \u2192  2"))) << copies->text().toStdString();

    // "Migrate" asks first; then the result card.
    answerQuestion(answers, LocalizationScope::text(texts.startMigration));
    press(named(*page, "legacyMigrationMigrate"));
    ASSERT_TRUE(processEventsUntil([&] { return answers.done() && page->result().has_value() && !page->isBusy(); }, 120000));
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("legacyMigrationResultCard")), nullptr);
    EXPECT_TRUE(page->result()->report["post_migration_validation"]["valid"].get<bool>());
    EXPECT_TRUE(fs::exists(source));  // the previous database is never written

    // "Complete Migration" closes the dialog and the Database page is drawn again.
    QPushButton* complete = named(*page, "legacyMigrationComplete");
    ASSERT_NE(complete, nullptr);
    complete->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(summaryBefore);
    EXPECT_NE(backup->findChild<QWidget*>(QStringLiteral("backup-summary-panel")), nullptr);

    // The librarian finds the migrated book in the collections and the members in the member list.
    auto* collections = open<CollectionsPage>("CollectionsPage", QStringLiteral("Collections"));
    ASSERT_NE(collections, nullptr);
    const auto listed = [&](const std::string& title) {
        const auto& rows = collections->items().rows();
        return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.title == title; });
    };
    EXPECT_TRUE(processEventsUntil([&] { return idle() && !collections->items().loading() && listed("Gitanjali"); }, 20000));
    EXPECT_TRUE(listed("Pather Panchali"));

    // The test's configuration has no service backend, so the member list gets the local member
    // and library services over the same store from the test.
    MembersPageServices services;
    services.members = [this] {
        return std::make_shared<SqliteMemberService>(*store, std::make_shared<UnavailableNotificationManagementService>(),
                                                     std::make_shared<ManualBackgroundExecutor>());
    };
    services.library = [this] { return std::make_shared<SqliteLibraryService>(*store); };
    auto members = std::make_unique<MembersPage>(*config, [] {}, services);
    members->resize(1280, 820);
    members->show();
    const auto member = [&](const std::string& name) {
        const auto& shown = members->members();
        return std::any_of(shown.begin(), shown.end(), [&](const Member& m) { return m.fullName == name; });
    };
    EXPECT_TRUE(processEventsUntil([&] { return idle() && !members->isReloading() && member("Amina Rahman"); }, 20000));
    EXPECT_TRUE(member("Rafiq Islam"));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
