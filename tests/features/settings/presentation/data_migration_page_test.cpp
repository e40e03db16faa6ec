#include "features/settings/presentation/data_migration_page.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/config/app_config.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/ui_timer.h"
#include "features/settings/presentation/data_migration_run_holder.h"
#include "support/app_config_fakes.h"
#include "support/fake_clock.h"
#include "support/fake_data_migration_port.h"
#include "support/select_field_choice.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;
using testing::readyToClick;

Json runs(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        list.push_back({{"id", "run-" + std::to_string(i)},
                        {"direction", i % 2 ? "cloud_to_standalone" : "standalone_to_cloud"},
                        {"status", i == 0 ? "completed_with_warnings" : "failed"},
                        {"skipped_records", 1}});
    }
    return list;
}

class DataMigrationPageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "7", .name = "Admin", .role = "admin"});
        DataMigrationRunHolder::instance().setClock(&clock);
    }
    void TearDown() override {
        port.release();
        processEventsUntil([] { return !DataMigrationRunHolder::instance().isRunning(); });
        delete page.data();
        DataMigrationRunHolder::instance().setClock(nullptr);
        config.reset();
        UiStateFixture::TearDown();
    }

    DataMigrationPageServices services() {
        DataMigrationPageServices s;
        s.administrator = true;
        s.cloudMode = cloudMode;
        s.apiEndpoint = "https://api.city-lib.org/v1";
        s.tenantId = cloudMode ? "cloud-1" : "";
        s.connect = port.connector();
        s.loadLocal = [this] {
            // Held while a test keeps the gate shut (at most ten seconds).
            for (int waited = 0; holdLocal.load() && waited < 1000; ++waited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return DataMigrationLocalData{"local-organization", localLibraries};
        };
        s.recoverableRuns = [this](const std::string&) {
            ++listReads;
            return std::vector<Json>(recoverable.begin(), recoverable.end());
        };
        s.history = [this](const std::string&) {
            if (historyRead) return historyRead();
            return std::vector<Json>(history.begin(), history.end());
        };
        s.sourceSummary = [this](const std::vector<std::string>&, const std::string&) { return localSummary; };
        s.sessionTenants = [] { return Json::parse(R"([{"id":"cloud-1","name":"City Cloud"}])"); };
        s.backupBeforeImport = [this] {
            ++backups;
            if (!backupFailure.empty()) throw std::runtime_error(backupFailure);
        };
        s.newInstanceId = [] { return std::string("instance-1"); };
        s.describeFailure = [](std::exception_ptr failure) { return describeFailure(failure); };
        return s;
    }
    DataMigrationPage* open() {
        page = new DataMigrationPage(*config, services());
        page->resize(1100, 900);
        page->show();
        EXPECT_TRUE(processEventsUntil([&] { return address() && address()->text() == "https://api.city-lib.org/v1"; }));
        EXPECT_TRUE(processEventsUntil([&] { return listReads > 0 || !page->notice(); }));
        return page;
    }
    template <typename T = QPushButton>
    T* find(const QString& name) const {
        return page->findChild<T*>(name);
    }
    QLineEdit* address() const { return find<QLineEdit>(QStringLiteral("migration-cloud-url")); }
    void click(const QString& name) {
        QPushButton* button = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            button = find(name);
            return readyToClick(button);
        })) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    template <typename T>
    void choose(const QString& name, const T& value) {
        AppSelectField<T>* field = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            field = find<AppSelectField<T>>(name);
            return field && field->isVisible();
        })) << name.toStdString();
        testing::chooseSelectValue(field, value);
    }
    void waitIdle() { ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy(); })); }
    // Local mode up to step 1: the fake's address tested and the administrator signed in.
    void signInLocally() {
        open();
        click(QStringLiteral("migration-test-connection"));
        waitIdle();
        find<QLineEdit>(QStringLiteral("migration-user-id"))->setText(QStringLiteral(" Admin@City.org "));
        find<QLineEdit>(QStringLiteral("migration-password"))->setText(QStringLiteral("s3cret"));
        click(QStringLiteral("migration-verify-administrator"));
        ASSERT_TRUE(processEventsUntil([&] { return page->wizardStep() == 1 && !page->isBusy(); }));
    }
    void confirmPreview(bool confirm) {
        QDialog* dialog = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (dialog = page->findChild<QDialog*>("migration-preview-dialog")); }));
        previewTotal = dialog->findChild<QLabel*>("migration-preview-total")->text();
        auto* answer = dialog->findChild<QPushButton*>(confirm ? "migration-preview-confirm" : "migration-preview-cancel");
        ASSERT_TRUE(processEventsUntil([&] { return readyToClick(answer); }));
        QTest::mouseClick(answer, Qt::LeftButton);
    }

    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    testing::FakeClock clock;
    testing::FakeDataMigrationPort port;
    bool cloudMode = false;
    Json localLibraries = Json::parse(R"([{"id":"L1","name":"Main"}])");
    Json localSummary = Json::parse(R"({"tables":[{"table":"members","records":120},{"table":"items","records":"many"}]})");
    Json recoverable = Json::array();
    Json history = Json::array();
    std::function<std::vector<Json>()> historyRead;
    std::string backupFailure;
    int backups = 0;
    std::atomic<bool> holdLocal{false};
    int listReads = 0;
    QString previewTotal;
    QPointer<DataMigrationPage> page;
};

}  // namespace

TEST_F(DataMigrationPageTest, TheAddressIsWrittenBackCleanAndABadOneIsRefusedInTheInterfaceLanguage) {
    open();
    address()->setText(QStringLiteral("   https://cloud.example.org/v1///  "));
    click(QStringLiteral("migration-test-connection"));
    waitIdle();
    EXPECT_EQ(address()->text(), QStringLiteral("https://cloud.example.org/v1"));
    EXPECT_EQ(address()->cursorPosition(), address()->text().size());
    EXPECT_TRUE(page->connectionVerified());
    EXPECT_EQ(page->notice(), "Connection verified");
    EXPECT_FALSE(page->noticeIsError());

    // After a success one typed character goes back to the start, and the fields stay.
    address()->setText(address()->text() + QStringLiteral("x"));
    EXPECT_FALSE(page->connectionVerified());
    EXPECT_FALSE(page->notice());

    LocalizationScope::setLanguage("ar");
    address()->setText(QStringLiteral("http://cloud.example.org/v1"));
    click(QStringLiteral("migration-test-connection"));
    waitIdle();
    EXPECT_EQ(page->notice(), "أدخل عنوان إعداد سحابي صالحاً.");
    EXPECT_TRUE(page->noticeIsError());
    const auto calls = port.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "testConnection"), 1);
}

TEST_F(DataMigrationPageTest, LocalSignInShowsItsFieldsOnlyAfterATestAndClearsThePassword) {
    open();
    EXPECT_FALSE(find<QLineEdit>(QStringLiteral("migration-user-id"))->isVisible());
    click(QStringLiteral("migration-test-connection"));
    // The fields' card is shown by its layout a moment after the test ends.
    ASSERT_TRUE(processEventsUntil([&] { return find<QLineEdit>(QStringLiteral("migration-user-id"))->isVisible(); }));
    EXPECT_FALSE(page->isBusy());

    port.login = Json::parse(R"({"access_token":"t","user":{"owned_tenants":[]}})");
    find<QLineEdit>(QStringLiteral("migration-user-id"))->setText(QStringLiteral("admin@city.org"));
    find<QLineEdit>(QStringLiteral("migration-password"))->setText(QStringLiteral("pw"));
    click(QStringLiteral("migration-verify-administrator"));
    waitIdle();
    EXPECT_EQ(page->notice(), "This account does not own a Cloud organization.");
    EXPECT_EQ(page->wizardStep(), 0);
    EXPECT_FALSE(page->adminVerified());

    port.login = Json::parse(R"({"access_token":"t","user":{"owned_tenants":[{"id":"cloud-1","name":"City"}]}})");
    click(QStringLiteral("migration-verify-administrator"));
    ASSERT_TRUE(processEventsUntil([&] { return page->wizardStep() == 1 && !page->isBusy(); }));
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("migration-password"))->text().isEmpty());
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("migration-user-id"))->text(), QStringLiteral("admin@city.org"));
    // One local and one cloud library map to each other whatever their names.
    EXPECT_EQ(page->libraryMappings(), (data_migration::LibraryMapping{{"L1", "c-main"}}));
    EXPECT_TRUE(page->ready());
}

TEST_F(DataMigrationPageTest, CloudModeVerifiesTheSessionInsteadOfSigningIn) {
    cloudMode = true;
    open();
    EXPECT_FALSE(page->standaloneToCloud());
    click(QStringLiteral("migration-test-connection"));
    ASSERT_TRUE(processEventsUntil([&] { return page->adminVerified() && !page->isBusy(); }));
    EXPECT_EQ(page->wizardStep(), 1);
    EXPECT_FALSE(find<QLineEdit>(QStringLiteral("migration-user-id"))->isVisible());
    const auto calls = port.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "listJobs:cloud-1"), calls.end());
    EXPECT_EQ(std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("authenticate", 0) == 0; }),
              calls.end());
}

TEST_F(DataMigrationPageTest, CategoriesAndMappingsDecideWhetherTheReviewCanOpen) {
    localLibraries = Json::parse(R"([{"id":"L1","name":"Main"},{"id":"L2","name":"Annex"}])");
    port.libraries = Json::parse(R"({"libraries":[{"id":"c1","name":" main "},{"id":"c2","name":"Other"}]})");
    signInLocally();
    EXPECT_EQ(page->libraryMappings(), (data_migration::LibraryMapping{{"L1", "c1"}}));
    EXPECT_FALSE(find(QStringLiteral("migration-review"))->isEnabled());
    choose<std::string>(QStringLiteral("migration-mapping-L2"), "c2");
    ASSERT_TRUE(processEventsUntil([&] { return find(QStringLiteral("migration-review"))->isEnabled(); }));

    click(QStringLiteral("migration-category-staff"));
    ASSERT_TRUE(processEventsUntil([&] { return page->selectedCategories().size() == 4; }));
    EXPECT_EQ(page->selectedCategories(), (std::vector<std::string>{"organization", "staff", "members", "collection"}));
    // Everything else names the organization as a prerequisite.
    click(QStringLiteral("migration-category-organization"));
    ASSERT_TRUE(processEventsUntil([&] { return page->selectedCategories().empty(); }));
    EXPECT_FALSE(find(QStringLiteral("migration-review"))->isEnabled());

    // A new direction replaces the manual choice by the obvious one.
    click(QStringLiteral("migration-category-members"));
    choose(QStringLiteral("migration-direction-field"), false);
    ASSERT_TRUE(processEventsUntil([&] { return !page->standaloneToCloud(); }));
    EXPECT_EQ(page->libraryMappings(), (data_migration::LibraryMapping{{"c1", "L1"}}));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("migration-backup-first")));
}

// The local libraries may arrive after the sign-in and after the direction was turned round:
// the choice stays and the libraries pair with the cloud's.
TEST_F(DataMigrationPageTest, LocalLibrariesReadLateKeepTheChosenDirection) {
    holdLocal = true;
    signInLocally();
    choose(QStringLiteral("migration-direction-field"), false);
    ASSERT_TRUE(processEventsUntil([&] { return !page->standaloneToCloud(); }));
    EXPECT_TRUE(page->libraryMappings().empty());
    holdLocal = false;
    ASSERT_TRUE(processEventsUntil([&] { return !page->libraryMappings().empty(); }));
    EXPECT_FALSE(page->standaloneToCloud());
    EXPECT_EQ(page->libraryMappings(), (data_migration::LibraryMapping{{"c-main", "L1"}}));
}

TEST_F(DataMigrationPageTest, ThePreviewCountsWholeNumbersAndCancellingChangesNothing) {
    signInLocally();
    click(QStringLiteral("migration-review"));
    ASSERT_TRUE(processEventsUntil([&] { return page->wizardStep() == 2; }));
    click(QStringLiteral("migration-start"));
    confirmPreview(false);
    EXPECT_EQ(previewTotal, QStringLiteral("Standalone to Cloud: 120 records across 2 data sets."));
    waitIdle();
    EXPECT_EQ(page->wizardStep(), 2);
    EXPECT_TRUE(port.starts().empty());
}

TEST_F(DataMigrationPageTest, AFailedBackupBeforeAnImportStaysAtTheReviewAndTransfersNothing) {
    signInLocally();
    choose(QStringLiteral("migration-direction-field"), false);
    click(QStringLiteral("migration-review"));
    click(QStringLiteral("migration-start"));
    backupFailure = "Bad state: Backup location is not configured.";
    confirmPreview(true);
    EXPECT_EQ(previewTotal, QStringLiteral("Cloud to Standalone: 3 records across 1 data sets."));
    ASSERT_TRUE(processEventsUntil([&] { return page->notice() == backupFailure; }));
    waitIdle();
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(page->wizardStep(), 2);
    EXPECT_TRUE(page->noticeIsError());
    EXPECT_TRUE(port.starts().empty());
}

TEST_F(DataMigrationPageTest, ARunBelongsToTheProcessAndOutlivesItsPage) {
    port.holdTransfers = true;
    signInLocally();
    click(QStringLiteral("migration-review"));
    click(QStringLiteral("migration-start"));
    confirmPreview(true);
    ASSERT_TRUE(processEventsUntil([&] { return page->wizardStep() == 3 && port.starts().size() == 1; }));
    EXPECT_TRUE(page->isBusy());
    EXPECT_EQ(port.starts()[0].categories, (std::vector<std::string>{"organization", "members", "collection"}));
    EXPECT_EQ(port.starts()[0].instanceId, "instance-1");

    // 300 of 1,000 records a minute after the start.
    clock.advance(std::chrono::seconds(60));
    ASSERT_TRUE(processEventsUntil([&] {
        auto* line = find<QLabel>(QStringLiteral("migration-progress-line"));
        return line && line->text() == QStringLiteral("members: 300 of 1000");
    }));
    emit DataMigrationRunHolder::instance().progressChanged();
    EXPECT_EQ(find<QLabel>(QStringLiteral("migration-speed-line"))->text(),
              QStringLiteral("Measured speed: 5.0 records/second · Estimated remaining time: 140 seconds"));

    // Closed mid-run; a page opened meanwhile shows the run busy and cannot start another.
    delete page.data();
    history = runs(1);
    page = new DataMigrationPage(*config, services());
    page->resize(1100, 900);
    page->show();
    EXPECT_EQ(page->wizardStep(), 3);
    EXPECT_TRUE(page->isBusy());
    EXPECT_TRUE(find<QLabel>(QStringLiteral("migration-progress-line")));
    EXPECT_FALSE(DataMigrationRunHolder::instance().start([](const auto&) { return Json::object(); }));

    port.release();
    ASSERT_TRUE(processEventsUntil([&] { return page->notice() == "Migration completed"; }));
    EXPECT_FALSE(page->isBusy());
    ASSERT_TRUE(processEventsUntil([&] { return page->runHistory().size() == 1; }));
    EXPECT_TRUE(find(QStringLiteral("migration-history-row-0")));
    EXPECT_EQ(port.starts().size(), 1u);
}

TEST_F(DataMigrationPageTest, AFailedRunShowsItsFailureAndKeepsTheProgressCard) {
    port.failTransfer = "Migration paused after an interrupted transfer.";
    signInLocally();
    click(QStringLiteral("migration-review"));
    click(QStringLiteral("migration-start"));
    confirmPreview(true);
    ASSERT_TRUE(processEventsUntil([&] { return page->notice() == port.failTransfer && !page->isBusy(); }));
    EXPECT_TRUE(page->noticeIsError());
    EXPECT_EQ(page->wizardStep(), 3);
    click(QStringLiteral("migration-progress-direction"));
    EXPECT_EQ(page->wizardStep(), 1);
}

TEST_F(DataMigrationPageTest, HistoryShowsTenRowsAndAReportFallsBackToTheLocalId) {
    history = runs(50);
    history[0]["summary"] = Json::parse(R"({"validation":{}})");
    recoverable = runs(2);
    open();
    ASSERT_TRUE(processEventsUntil([&] { return page->runHistory().size() == 50; }));
    EXPECT_TRUE(find(QStringLiteral("migration-history-row-9")));
    EXPECT_FALSE(find(QStringLiteral("migration-history-row-10")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("migration-history-counters"))->text(),
              QStringLiteral("Processed: 0 · Skipped: 1 · Conflicts: 0 · Failed: 0"));
    EXPECT_TRUE(find(QStringLiteral("migration-history-row-0"))->findChild<QLabel*>("migration-history-completed"));
    EXPECT_TRUE(find(QStringLiteral("migration-history-row-1"))->findChild<QLabel*>("migration-history-other"));

    click(QStringLiteral("migration-history-row-0"));
    QDialog* report = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (report = page->findChild<QDialog*>("migration-report-dialog")); }));
    EXPECT_EQ(report->findChild<QLabel*>("migration-report-id")->text(), QStringLiteral("ID: run-0"));
    EXPECT_FALSE(report->findChild<QLabel*>("migration-report-validation"));
    report->reject();

    // Resuming needs the administrator first.
    click(QStringLiteral("migration-resume-0"));
    EXPECT_EQ(page->notice(), "Verify the Cloud organization administrator before resuming this migration.");
    EXPECT_FALSE(DataMigrationRunHolder::instance().isRunning());
}

TEST_F(DataMigrationPageTest, AResumeAfterSignInKeepsTheWizardWhereItIs) {
    recoverable = runs(1);
    signInLocally();
    click(QStringLiteral("migration-resume-0"));
    ASSERT_TRUE(processEventsUntil([&] { return page->notice() == "Migration completed"; }));
    EXPECT_EQ(page->wizardStep(), 1);
    const auto calls = port.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "resumeRun:run-0"), calls.end());
}

// A history read still running when a run ends answers after the read made at the end: the page
// keeps the newer list, never the one that shows the run still going.
TEST_F(DataMigrationPageTest, AHistoryReadStartedBeforeARunEndedDoesNotReplaceTheOneReadAfter) {
    Json running = runs(1);
    running[0]["status"] = "running";
    const Json finished = runs(1);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> reads{0};
    std::atomic<bool> firstAnswered{false};
    historyRead = [&, released] {
        if (reads++ > 0) return std::vector<Json>(finished.begin(), finished.end());
        released.wait();
        firstAnswered = true;
        return std::vector<Json>(running.begin(), running.end());
    };
    struct Release {
        std::promise<void>& promise;
        bool done = false;
        void now() {
            if (!done) promise.set_value();
            done = true;
        }
        ~Release() { now(); }
    } releaseFirst{release};

    recoverable = runs(1);
    signInLocally();
    ASSERT_TRUE(processEventsUntil([&] { return reads > 0; }));
    click(QStringLiteral("migration-resume-0"));
    ASSERT_TRUE(processEventsUntil([&] { return page->notice() == "Migration completed"; }));
    ASSERT_TRUE(processEventsUntil([&] { return page->runHistory().size() == 1; }));
    EXPECT_EQ(page->runHistory().front().value("status", ""), "completed_with_warnings");

    releaseFirst.now();
    ASSERT_TRUE(processEventsUntil([&] { return firstAnswered.load(); }));
    QThreadPool::globalInstance()->waitForDone();
    processEventsUntil([] { return false; }, 200);
    ASSERT_EQ(page->runHistory().size(), 1u);
    EXPECT_EQ(page->runHistory().front().value("status", ""), "completed_with_warnings");
}

TEST_F(DataMigrationPageTest, ANonAdministratorIsToldAndNothingLoads) {
    page = new DataMigrationPage(*config, [&] {
        auto s = services();
        s.administrator = false;
        return s;
    }());
    page->show();
    ASSERT_TRUE(processEventsUntil([&] { return page->notice().has_value(); }));
    EXPECT_EQ(page->notice(), "Only an organization administrator can use data migration.");
    EXPECT_EQ(listReads, 0);
    EXPECT_TRUE(port.calls().empty());
}

TEST(DataMigrationRunHolderTest, ProgressReachesTheUiAtMostTenTimesASecond) {
    testing::FakeClock clock;
    // Well after whatever an earlier run last delivered.
    clock.advance(std::chrono::hours(24 * 365));
    ManualUiTimeSource time;
    auto& holder = DataMigrationRunHolder::instance();
    holder.setClock(&clock);
    int delivered = 0;
    QObject receiver;
    QObject::connect(&holder, &DataMigrationRunHolder::progressChanged, &receiver, [&] { ++delivered; });
    std::mutex gate;
    gate.lock();
    ASSERT_TRUE(holder.start([&](const DataMigrationRunHolder::Progress& progress) {
        for (int i = 1; i <= 200; ++i) progress("members", i, 200);
        std::lock_guard wait(gate);
        return Json::object();
    }));
    ASSERT_TRUE(processEventsUntil([&] { return holder.snapshot().completed == 200 && delivered >= 1; }));
    testing::processEventsFor(20);
    EXPECT_EQ(delivered, 1);
    clock.advance(std::chrono::milliseconds(100));
    time.advance(100);
    EXPECT_LE(delivered, 2);
    gate.unlock();
    ASSERT_TRUE(processEventsUntil([&] { return !holder.isRunning(); }));
    holder.setClock(nullptr);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
