#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <string>

#include "core/config/app_config.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/backup_service/app_config_backup_host.h"
#include "core/services/backup_service/local_backup_service.h"
#include "core/services/security_service.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/settings/presentation/data_migration_page.h"
#include "features/settings/presentation/data_migration_run_holder.h"
#include "support/fake_data_transfer_cloud.h"
#include "support/local_dashboard_road.h"
#include "support/select_field_choice.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// An administrator in local mode opens Mode Migration from the dashboard, connects to the cloud
// setup, signs in as its administrator, chooses what to move and where, reviews and starts the
// transfer, and finds the finished run in the history.
class DataMigrationRoad : public LocalDashboardRoad {
protected:
    void SetUp() override {
        // The run keeps its resume token encrypted under the installation's key.
        SecurityService::configureKeys({[] { return std::string("road-salt"); },
                                        [] { return std::string("0123456789abcdef0123456789ABCDEF"); }});
        store = &localRoadStore();
        store->withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name, is_main, created_at) VALUES "
                       "('L2', 'local-organization', 'Annex', 0, '2026-01-02T00:00:00Z')");
        });
        cloud.seedLibraries(FakeDataTransferCloud::kTenantId,
                            Json::parse(R"([{"id":"cloud-main","name":"Main"},{"id":"cloud-annex","name":"East Wing"}])"));
        openDashboard({.sessionUserId = "local-admin", .loginKey = "rahim@city-lib.org"});
    }
    // Backups are real: an import from the cloud runs only over a verified backup of this store.
    AppConfigDependencies appDependencies() override {
        AppConfigDependencies dependencies = LocalDashboardRoad::appDependencies();
        SqliteDatabase* db = &localRoadStore();
        dependencies.createBackupService = [db](AppConfig& state) {
            return std::make_unique<LocalBackupService>(std::make_shared<AppConfigBackupHost>(state, *db), *db,
                                                        LocalBackupService::Options{});
        };
        return dependencies;
    }
    void TearDown() override {
        LocalDashboardRoad::TearDown();
        SecurityService::configureKeys({});
    }
    template <typename T = QPushButton>
    T* find(const char* name) const {
        return page ? page->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // Clicks a button once a click can reach it.
    void press(const char* name) {
        QPushButton* button = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            button = find(name);
            return readyToClick(button);
        })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens the page from the dashboard, connects to the fake cloud and signs in as its administrator.
    // Each opening makes a new page.
    void openConnectAndSignIn() {
        DataMigrationPage* previous = page;
        dashboard->openWorkspacePage(NavigationTarget{.page = "DataMigrationPage"}, QStringLiteral("Mode Migration"));
        ASSERT_TRUE(processEventsUntil([&] {
            const auto pages = dashboard->findChildren<DataMigrationPage*>();
            page = pages.isEmpty() || pages.back() == previous ? nullptr : pages.back();
            return page != nullptr;
        }));
        auto* address = find<QLineEdit>("migration-cloud-url");
        // The page opens on the configured address.
        ASSERT_TRUE(processEventsUntil([&] {
            return address->isVisible() && address->text().toStdString() == config->apiEndpoint();
        }));

        address->setText(QString::fromStdString(cloud.baseUrl()) + QStringLiteral("/"));
        press("migration-test-connection");
        ASSERT_TRUE(processEventsUntil([&] { return page->connectionVerified() && !page->isBusy(); }));
        EXPECT_EQ(address->text().toStdString(), cloud.baseUrl());

        find<QLineEdit>("migration-user-id")->setText(QStringLiteral("  ADMIN@cloud.example "));
        find<QLineEdit>("migration-password")->setText(QString::fromLatin1(FakeDataTransferCloud::kAdminPassword));
        press("migration-verify-administrator");
        ASSERT_TRUE(processEventsUntil([&] { return page->wizardStep() == 1 && !page->isBusy(); }));
        EXPECT_TRUE(find<QLineEdit>("migration-password")->text().isEmpty());
    }
    // Main finds its namesake; the annex is given its destination by hand; staff is chosen and
    // left out again.
    void mapTheAnnexAndChooseTheData() {
        ASSERT_TRUE(processEventsUntil([&] { return !page->libraryMappings().empty(); }));
        EXPECT_EQ(page->libraryMappings(), (data_migration::LibraryMapping{{"L1", "cloud-main"}}));
        mapByHand("migration-mapping-L2", "cloud-annex");
        press("migration-category-staff");
        ASSERT_TRUE(processEventsUntil([&] { return page->selectedCategories().size() == 4; }));
        press("migration-category-staff");
        ASSERT_TRUE(processEventsUntil([&] { return page->selectedCategories().size() == 3 && page->ready(); }));
    }
    // Gives a source library its destination in its mapping field, once the field shows.
    void mapByHand(const char* field, const std::string& destination) {
        AppSelectField<std::string>* mapping = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            mapping = find<AppSelectField<std::string>>(field);
            return mapping && mapping->isVisible();
        })) << field;
        chooseSelectValue(mapping, destination);
    }
    // Reviews, starts and confirms the preview.
    void reviewAndStart() {
        press("migration-review");
        ASSERT_TRUE(processEventsUntil([&] { return page->wizardStep() == 2; }));
        press("migration-start");
        QDialog* preview = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (preview = page->findChild<QDialog*>("migration-preview-dialog")); }));
        auto* confirm = preview->findChild<QPushButton*>("migration-preview-confirm");
        ASSERT_TRUE(processEventsUntil([&] { return readyToClick(confirm); }));
        QTest::mouseClick(confirm, Qt::LeftButton);
    }
    // Waits for "Migration completed" and answers the newest run of the history once it shows
    // the run finished (a list read while it was still going is replaced).
    Json completedRun() {
        EXPECT_TRUE(processEventsUntil(
            [&] { return page->notice() == "Migration completed" || (page->noticeIsError() && !page->isBusy()); }, 60000));
        EXPECT_EQ(page->notice().value_or(""), "Migration completed");
        EXPECT_FALSE(page->noticeIsError());
        EXPECT_TRUE(processEventsUntil([&] {
            return !page->runHistory().empty() &&
                   page->runHistory().front().value("status", "").rfind("completed", 0) == 0;
        }));
        return page->runHistory().empty() ? Json::object() : page->runHistory().front();
    }

    FakeDataTransferCloud cloud;
    SqliteDatabase* store = nullptr;
    DataMigrationPage* page = nullptr;
};

}  // namespace

TEST_F(DataMigrationRoad, ConnectSignInChooseReviewStartAndFindTheRunInTheHistory) {
    openConnectAndSignIn();
    mapTheAnnexAndChooseTheData();
    reviewAndStart();
    const Json run = completedRun();
    EXPECT_EQ(page->wizardStep(), 3);
    EXPECT_EQ(run.value("direction", ""), "standalone_to_cloud");
    EXPECT_EQ(run.value("status", "").rfind("completed", 0), 0u) << run.dump();
    EXPECT_TRUE(find("migration-history-row-0"));
    EXPECT_FALSE(cloud.records(FakeDataTransferCloud::kTenantId, "libraries").empty());
}

// The connection drops during the upload: the run is offered under "Recover an interrupted
// migration", and resuming it finishes the transfer; the cloud holds what one whole run leaves.
TEST_F(DataMigrationRoad, AnInterruptedTransferIsResumedFromTheRecoveryList) {
    openConnectAndSignIn();
    mapTheAnnexAndChooseTheData();
    cloud.dropConnectionAfterChunks(0);
    reviewAndStart();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy() && page->noticeIsError(); }, 60000));
    EXPECT_EQ(page->notice().value_or(""), "The server was reached, but the connection was refused.");
    // The lists are read when the page opens: the librarian comes back to it and signs in again.
    openConnectAndSignIn();
    ASSERT_TRUE(processEventsUntil([&] { return !page->recoverableRuns().empty(); }));
    EXPECT_EQ(page->recoverableRuns().front().value("failure_code", ""), "transfer_interrupted");

    press("migration-resume-0");
    const Json run = completedRun();
    EXPECT_EQ(run.value("direction", ""), "standalone_to_cloud");
    EXPECT_TRUE(processEventsUntil([&] { return page->recoverableRuns().empty(); }));
    EXPECT_FALSE(find("migration-resume-0"));
    EXPECT_FALSE(cloud.records(FakeDataTransferCloud::kTenantId, "libraries").empty());
}

// The librarian turns the direction round: the cloud's libraries become the sources, each paired
// with its namesake here or by hand, and the import runs over a backup taken first.
TEST_F(DataMigrationRoad, CloudToStandaloneMapsTheCloudsLibrariesAndImportsOverABackup) {
    QTemporaryDir backups;
    ASSERT_TRUE(backups.isValid());
    BackupConfiguration settings = config->backupService().configuration();
    settings.location = backups.path().toStdString();
    config->backupService().saveConfiguration(settings);
    cloud.seedRecords(FakeDataTransferCloud::kTenantId, "organization_holidays",
                      Json::parse(R"([{"id":"h-road","tenant_id":"cloud-tenant-1","holiday_date":"2026-05-01",
                                       "reason":"May Day","created_at":"2026-01-01","updated_at":"2026-01-01"}])"));
    openConnectAndSignIn();
    ASSERT_TRUE(processEventsUntil([&] { return !page->libraryMappings().empty(); }));
    AppSelectField<bool>* direction = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        direction = find<AppSelectField<bool>>("migration-direction-field");
        return readyToClick(direction);
    }));
    chooseSelectValue(direction, false);
    ASSERT_TRUE(processEventsUntil([&] { return !page->standaloneToCloud(); }));
    EXPECT_EQ(page->libraryMappings(), (data_migration::LibraryMapping{{"cloud-main", "L1"}}));
    mapByHand("migration-mapping-cloud-annex", "L2");
    ASSERT_TRUE(processEventsUntil([&] { return page->libraryMappings().size() == 2 && page->ready(); }));
    EXPECT_TRUE(find<QLabel>("migration-backup-first"));
    reviewAndStart();
    const Json run = completedRun();
    EXPECT_EQ(run.value("direction", ""), "cloud_to_standalone");
    EXPECT_EQ(run.value("status", "").rfind("completed", 0), 0u) << run.dump();
    EXPECT_EQ(config->backupService().history().size(), 1u);
    const auto holiday = store->withConnection([](sqlite::Connection& db) {
        return db.queryOne("SELECT reason, tenant_id FROM organization_holidays WHERE id = 'h-road'");
    });
    ASSERT_TRUE(holiday.has_value());
    EXPECT_EQ((*holiday)["reason"], "May Day");
    EXPECT_EQ((*holiday)["tenant_id"], "local-organization");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
