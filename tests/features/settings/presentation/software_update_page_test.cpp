#include "features/settings/presentation/software_update_page.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "core/config/paths.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/presentation/software_release_notes_list.h"
#include "features/settings/presentation/software_update_progress.h"
#include "support/fake_http_server.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"
#include "fake_software_update_backend.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::FakeSoftwareUpdateBackend;
using testing::processEventsFor;
using testing::processEventsUntil;

// The page in a window of its own, over a scripted service; the support log is on so that a test
// can see what the page logs.
class SoftwareUpdatePageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        std::ofstream(PathHelper::getDataDirectory() / SupportLogger::kMarkerFileName);
        SupportLogger::init();
        _window.resize(1100, 800);
    }
    void TearDown() override {
        testing::releaseWorkers(*backend);
        processEventsFor(20);
        delete _page.data();
        UiStateFixture::TearDown();
    }

    SoftwareUpdatePage* open() {
        SoftwareUpdatePageOptions options;
        options.createBackend = [this] {
            ++backendsCreated;
            return std::static_pointer_cast<SoftwareUpdateBackend>(backend);
        };
        _page = new SoftwareUpdatePage(options, &_window);
        _page->resize(_window.size());
        _window.show();
        return _page;
    }
    // Opens the page and waits for its first check to end.
    SoftwareUpdatePage* openChecked() {
        SoftwareUpdatePage* page = open();
        EXPECT_TRUE(processEventsUntil([page] { return !page->isChecking(); }));
        return page;
    }

    template <typename T = QWidget>
    T* child(const char* name) const {
        return _page->findChild<T*>(QString::fromLatin1(name));
    }
    QString text(const char* name) const { return child<QLabel>(name)->text(); }
    bool shown(const char* name) const {
        QWidget* widget = child(name);
        return widget && widget->isVisibleTo(_page);
    }
    BrandButton* updateNow() const { return child<BrandButton>("updateNowButton"); }
    QString currentVersion() const {
        return child("currentVersionRow")->findChild<QLabel*>(QStringLiteral("valueText"))->text();
    }

    // Answers the confirmation dialog the page has open.
    void answerConfirmation(bool confirm) {
        QDialog* dialog = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            dialog = _page->findChild<QDialog*>(QStringLiteral("confirmSoftwareUpdateDialog"));
            return dialog && dialog->isVisible();
        }));
        if (confirm) {
            dialog->findChild<BrandButton*>(QStringLiteral("updateNowButton"))->click();
        } else {
            dialog->reject();
        }
        processEventsFor(20);
    }

    std::vector<std::string> logLines() const {
        return testing::logMessages(*SupportLogger::logFilePath());
    }

    testing::IsolatedDataFolder _folder;
    QWidget _window;
    QPointer<SoftwareUpdatePage> _page;
    std::shared_ptr<FakeSoftwareUpdateBackend> backend = std::make_shared<FakeSoftwareUpdateBackend>();
    int backendsCreated = 0;
};

TEST_F(SoftwareUpdatePageTest, ShowsNothingButTheCheckWhileTheFirstCheckRuns) {
    backend->checkGate.close();
    SoftwareUpdatePage* page = open();
    ASSERT_TRUE(processEventsUntil([&] { return backend->checkGate.waiting() == 1; }));

    EXPECT_TRUE(page->isChecking());
    EXPECT_TRUE(shown("checkingIndicator"));
    EXPECT_EQ(text("pageTitle"), QStringLiteral("Software Update"));
    EXPECT_EQ(currentVersion(), QStringLiteral("—"));
    EXPECT_FALSE(shown("checkFailedText"));
    EXPECT_FALSE(shown("upToDateText"));
    EXPECT_FALSE(shown("releaseSection"));
    EXPECT_FALSE(child<QPushButton>("checkForUpdatesButton")->isEnabled());
    EXPECT_FALSE(shown("updateLaterButton"));
    EXPECT_FALSE(shown("updateNowButton"));

    backend->checkGate.open();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isChecking(); }));
    EXPECT_FALSE(shown("checkingIndicator"));
    EXPECT_TRUE(child<QPushButton>("checkForUpdatesButton")->isEnabled());
    EXPECT_EQ(backendsCreated, 1);
}

TEST_F(SoftwareUpdatePageTest, EachCheckOutcomeShowsItsOneStatusAndItsButtons) {
    struct Case {
        const char* name;
        std::optional<SoftwareReleaseInfo> release;  // none: the check fails
        QString current;
        const char* status;  // the one status widget shown
        bool later;
        bool now;
    };
    const std::vector<Case> cases{
        {"up to date", testing::upToDateRelease(), QStringLiteral("26.0.1"), "upToDateText", false, false},
        {"optional update", testing::updateRelease(), QStringLiteral("26.0.1"), "releaseSection", true, true},
        {"required update", testing::updateRelease("27.0.0", true), QStringLiteral("26.0.1"), "releaseSection", false,
         true},
        {"offline", std::nullopt, QStringLiteral("—"), "checkFailedText", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.release) {
            backend->release = *c.release;
            backend->checkFailure.reset();
        } else {
            backend->checkFailure = "Could not resolve host";
        }
        SoftwareUpdatePage* page = openChecked();
        EXPECT_EQ(currentVersion(), c.current);
        for (const char* status : {"checkFailedText", "upToDateText", "releaseSection"}) {
            EXPECT_EQ(shown(status), std::string(status) == c.status) << status;
        }
        EXPECT_TRUE(child<QPushButton>("checkForUpdatesButton")->isEnabled());
        EXPECT_EQ(shown("updateLaterButton"), c.later);
        EXPECT_EQ(shown("updateNowButton"), c.now);
        EXPECT_EQ(page->error().has_value(), !c.release.has_value());
        delete page;
    }
}

TEST_F(SoftwareUpdatePageTest, ShowsTheCataloguesTextsForEachStatus) {
    backend->checkFailure = "offline";
    openChecked();
    EXPECT_EQ(text("checkFailedText"), QStringLiteral("Unable to check for updates. Try again when you are online."));
    EXPECT_EQ(child<QLabel>("checkFailedText")->styleSheet().contains(QColor::fromRgba(AppColors::error).name()), true);
    delete _page.data();

    backend->checkFailure.reset();
    openChecked();
    EXPECT_EQ(text("upToDateText"), QStringLiteral("Shelvora is up to date. No update is required."));
    EXPECT_EQ(child<QPushButton>("checkForUpdatesButton")->text(), QStringLiteral("Check for updates"));
    delete _page.data();

    backend->release = testing::updateRelease();
    backend->release.latestVersion.reset();
    openChecked();
    EXPECT_EQ(child("latestVersionRow")->findChild<QLabel*>(QStringLiteral("valueText"))->text(), QStringLiteral("—"));
    EXPECT_EQ(text("whatsNewHeading"), QStringLiteral("What's new"));
    EXPECT_EQ(child<QPushButton>("updateLaterButton")->text(), QStringLiteral("Update later"));
    EXPECT_EQ(text("updateNowText"), QStringLiteral("Update now"));
    // The notes list shows the release's own notes under the (missing) latest version.
    auto* notes = child<SoftwareReleaseNotesList>("softwareReleaseNotesList");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->findChild<QLabel*>(QStringLiteral("releaseNotes"))->text(), QStringLiteral("Faster catalogue search."));
}

TEST_F(SoftwareUpdatePageTest, CheckForUpdatesReturnsToCheckingAndKeepsOneServiceForThePage) {
    backend->checkFailure = "offline";
    SoftwareUpdatePage* page = openChecked();
    ASSERT_TRUE(shown("checkFailedText"));

    {
        auto lock = backend->lock();
        backend->checkFailure.reset();
        backend->release = testing::updateRelease();
    }
    backend->checkGate.close();
    child<QPushButton>("checkForUpdatesButton")->click();
    // The error goes at once; nothing new is known while the check runs.
    EXPECT_TRUE(page->isChecking());
    EXPECT_FALSE(page->error().has_value());
    EXPECT_FALSE(shown("checkFailedText"));
    EXPECT_FALSE(shown("upToDateText"));
    EXPECT_FALSE(child<QPushButton>("checkForUpdatesButton")->isEnabled());

    backend->checkGate.open();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isChecking(); }));
    EXPECT_TRUE(shown("releaseSection"));
    EXPECT_EQ(currentVersion(), QStringLiteral("26.0.1"));
    EXPECT_EQ(backend->checkCalls.load(), 2);
    EXPECT_EQ(backendsCreated, 1);
}

TEST_F(SoftwareUpdatePageTest, DismissingTheConfirmationDownloadsNothing) {
    backend->release = testing::updateRelease();
    SoftwareUpdatePage* page = openChecked();
    updateNow()->click();
    answerConfirmation(false);
    processEventsFor(50);
    EXPECT_FALSE(page->isInstalling());
    EXPECT_EQ(backend->installCalls(), 0);
    EXPECT_TRUE(updateNow()->isEnabled());
}

TEST_F(SoftwareUpdatePageTest, InstallingShowsProgressThenTheFailureAsTheRedLine) {
    backend->release = testing::updateRelease();
    backend->installProgress = {0.0, 0.5};
    backend->installGate.close();
    SoftwareUpdatePage* page = openChecked();

    updateNow()->click();
    answerConfirmation(true);
    ASSERT_TRUE(page->isInstalling());
    EXPECT_EQ(text("updateNowText"), QStringLiteral("Preparing update..."));
    EXPECT_TRUE(shown("updateNowSpinner"));
    EXPECT_FALSE(updateNow()->isEnabled());
    EXPECT_FALSE(child<QPushButton>("checkForUpdatesButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("updateLaterButton")->isEnabled());
    EXPECT_TRUE(shown("softwareUpdateProgress"));

    ASSERT_TRUE(processEventsUntil([&] { return page->progress() == 0.5; }));
    EXPECT_EQ(child<SoftwareUpdateProgress>("softwareUpdateProgress")->text(), QStringLiteral("Downloading update 50%"));

    // The Linux stand-in refuses to start the installer: the page shows its one red line.
    backend->installGate.open();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isInstalling(); }));
    EXPECT_EQ(page->error(), std::optional<std::string>(SoftwareUpdateService::kStartRefused));
    EXPECT_TRUE(shown("checkFailedText"));
    EXPECT_FALSE(shown("releaseSection"));
    // Everything stays usable for another try.
    EXPECT_TRUE(child<QPushButton>("checkForUpdatesButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("updateLaterButton")->isEnabled());
    EXPECT_TRUE(updateNow()->isEnabled());
    EXPECT_EQ(text("updateNowText"), QStringLiteral("Update now"));
    ASSERT_EQ(backend->installCalls(), 1);
    EXPECT_EQ(backend->installed.front(), testing::updateRelease());
    // The page leaves logging an installation failure to others.
    for (const std::string& line : logLines()) EXPECT_EQ(line.find("installUpdate"), std::string::npos) << line;
}

// Qt's painter waits on its global pool; a download held there would stop the window drawing
// (at once on a one-core machine, whose pool has one thread).
TEST_F(SoftwareUpdatePageTest, UpdateCallsStayOutOfQtsGlobalPool) {
    backend->release = testing::updateRelease();
    SoftwareUpdatePage* page = openChecked();
    backend->installGate.close();
    updateNow()->click();
    answerConfirmation(true);
    ASSERT_TRUE(processEventsUntil([&] { return backend->installGate.waiting() == 1; }));
    // The waiting install holds a thread of the update pool (Qt's global pool also serves other
    // work, so its count is not compared: that raced under a loaded machine).
    EXPECT_EQ(softwareUpdateWorkers()->activeThreadCount(), 1);
    EXPECT_FALSE(page->grab().isNull());  // drawing goes on while the download waits
}

TEST_F(SoftwareUpdatePageTest, ASuccessfulInstallationEndsIdle) {
    backend->release = testing::updateRelease();
    backend->installSucceeds = true;
    SoftwareUpdatePage* page = openChecked();
    updateNow()->click();
    answerConfirmation(true);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isInstalling(); }));
    EXPECT_FALSE(page->error().has_value());
    EXPECT_TRUE(shown("releaseSection"));
    EXPECT_FALSE(shown("softwareUpdateProgress"));
}

TEST_F(SoftwareUpdatePageTest, UpdateLaterPutsTheUpdateOffAndClosesThePage) {
    backend->release = testing::updateRelease();
    SoftwareUpdatePage* page = openChecked();
    int closes = 0;
    QObject::connect(page, &SoftwareUpdatePage::closeRequested, [&closes] { ++closes; });

    child<QPushButton>("updateLaterButton")->click();
    EXPECT_TRUE(page->isPostponing());
    EXPECT_FALSE(child<QPushButton>("updateLaterButton")->isEnabled());
    EXPECT_FALSE(updateNow()->isEnabled());
    EXPECT_FALSE(child<QPushButton>("checkForUpdatesButton")->isEnabled());
    EXPECT_NE(page->findChild<QObject*>(QStringLiteral("buttonIconSpinner")), nullptr);

    ASSERT_TRUE(processEventsUntil([&] { return closes == 1; }));
    EXPECT_EQ(backend->remindLaterCalls.load(), 1);
    EXPECT_FALSE(page->isPostponing());
    ASSERT_NE(SnackBar::current(page), nullptr);
    EXPECT_EQ(SnackBar::current(page)->text(), QStringLiteral("The update will be shown again after your next sign-in."));
}

TEST_F(SoftwareUpdatePageTest, AFailedPostponementSaysSoAndLeavesThePageOpen) {
    backend->release = testing::updateRelease();
    backend->remindLaterFails = true;
    SoftwareUpdatePage* page = openChecked();
    int closes = 0;
    QObject::connect(page, &SoftwareUpdatePage::closeRequested, [&closes] { ++closes; });

    page->postpone();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isPostponing(); }));
    processEventsFor(20);
    EXPECT_EQ(closes, 0);
    ASSERT_NE(SnackBar::current(page), nullptr);
    EXPECT_EQ(SnackBar::current(page)->text(), QStringLiteral("Unable to postpone the update. Try again."));
    EXPECT_TRUE(child<QPushButton>("updateLaterButton")->isEnabled());
    EXPECT_EQ(page->findChild<QObject*>(QStringLiteral("buttonIconSpinner")), nullptr);
}

TEST_F(SoftwareUpdatePageTest, ARequiredUpdateCannotBePutOff) {
    backend->release = testing::updateRelease("27.0.0", true);
    SoftwareUpdatePage* page = openChecked();
    page->postpone();
    processEventsFor(50);
    EXPECT_FALSE(page->isPostponing());
    EXPECT_EQ(backend->remindLaterCalls.load(), 0);
}

TEST_F(SoftwareUpdatePageTest, BackAsksToCloseThePage) {
    SoftwareUpdatePage* page = openChecked();
    int closes = 0;
    QObject::connect(page, &SoftwareUpdatePage::closeRequested, [&closes] { ++closes; });
    auto* back = child<QToolButton>("backButton");
    EXPECT_EQ(back->toolTip(), QStringLiteral("Back"));
    back->click();
    EXPECT_EQ(closes, 1);
}

TEST_F(SoftwareUpdatePageTest, AnAnswerArrivingAfterThePageClosedIsDropped) {
    backend->release = testing::updateRelease();
    backend->checkGate.close();
    open();
    ASSERT_TRUE(processEventsUntil([&] { return backend->checkGate.waiting() == 1; }));
    delete _page.data();
    backend->checkGate.open();
    softwareUpdateWorkers()->waitForDone();
    processEventsFor(50);  // the answer finds no page and is dropped without a crash
    EXPECT_TRUE(_page.isNull());
}

TEST_F(SoftwareUpdatePageTest, ArabicIsRightToLeftAndAnotherLanguageRetranslatesTheOpenPage) {
    AppTheme::apply(*qApp, ThemeMode::Light, "ar");
    LocalizationScope::setLanguage("ar");
    SoftwareUpdatePage* page = openChecked();
    EXPECT_TRUE(page->isRightToLeft());
    EXPECT_EQ(text("pageTitle"), QStringLiteral("تحديث البرنامج"));
    EXPECT_EQ(text("upToDateText"), QStringLiteral("Shelvora محدّث. لا يلزم أي تحديث."));
    EXPECT_EQ(child<QPushButton>("checkForUpdatesButton")->text(), QStringLiteral("التحقق من وجود تحديثات"));
    // The title row starts on the right.
    EXPECT_GT(child("pageIconTile")->mapTo(page, QPoint()).x(), child("pageTitle")->mapTo(page, QPoint()).x());

    AppTheme::apply(*qApp, ThemeMode::Light, "bn");
    LocalizationScope::setLanguage("bn");
    processEventsFor(20);
    EXPECT_FALSE(page->isRightToLeft());
    EXPECT_EQ(text("pageTitle"), QStringLiteral("সফটওয়্যার আপডেট"));
    EXPECT_EQ(child("currentVersionRow")->findChild<QLabel*>(QStringLiteral("valueLabel"))->text(),
              QStringLiteral("বর্তমান সংস্করণ"));
    EXPECT_EQ(text("upToDateText"), QStringLiteral("Shelvora হালনাগাদ আছে। কোনো আপডেট প্রয়োজন নেই।"));
}

// The page over the real service and a local stand-in for the release service: the answer
// reaches the page, the installer is downloaded and verified, and this platform's launcher
// refuses to start it, which the page shows as a failed installation.
TEST_F(SoftwareUpdatePageTest, WorksOverTheRealServiceUpToTheRefusedInstallerStart) {
    class MemoryPreferences final : public PreferencesStore {
    public:
        std::optional<nlohmann::json> get(const std::string& key) override {
            std::lock_guard lock(_mutex);
            auto it = _values.find(key);
            return it == _values.end() ? std::nullopt : std::optional<nlohmann::json>(it->second);
        }
        void set(const std::string& key, const nlohmann::json& value) override {
            std::lock_guard lock(_mutex);
            _values[key] = value;
        }
        void remove(const std::string& key) override {
            std::lock_guard lock(_mutex);
            _values.erase(key);
        }

    private:
        std::mutex _mutex;
        std::map<std::string, nlohmann::json> _values;
    };

    const std::string installer(4000, 'x');
    const std::filesystem::path sample = _folder.root() / "sample.exe";
    std::ofstream(sample, std::ios::binary) << installer;
    const std::string digest = SoftwareUpdateService::fileSha256(sample);

    testing::FakeHttpServer server;
    server.on("GET", SoftwareUpdateService::kCheckPath,
              testing::FakeHttpResponse::json(200, R"({"current_version": "26.0.1", "update_available": true,
                  "latest_version": "26.3.0", "status": "optional", "release_notes": "Notes",
                  "download_url": ")" + server.url("/Shelvora-Setup.exe") + R"(", "sha256": ")" + digest + R"("})"));
    server.on("GET", "/Shelvora-Setup.exe", testing::FakeHttpResponse::text(200, installer).inPieces(1000));
    auto preferences = std::make_shared<MemoryPreferences>();
    SoftwareUpdatePageOptions options;
    options.createBackend = [&] {
        SoftwareUpdateOptions serviceOptions;
        serviceOptions.releaseServiceUrl = server.url();
        serviceOptions.updatesDirectory = _folder.root() / "updates";
        return std::make_shared<ServiceSoftwareUpdateBackend>(preferences, serviceOptions);
    };
    _page = new SoftwareUpdatePage(options, &_window);
    ASSERT_TRUE(processEventsUntil([&] { return !_page->isChecking(); }));
    ASSERT_TRUE(_page->release().has_value()) << _page->error().value_or("");
    EXPECT_EQ(currentVersion(), QStringLiteral("26.0.1"));
    EXPECT_EQ(child("latestVersionRow")->findChild<QLabel*>(QStringLiteral("valueText"))->text(),
              QStringLiteral("26.3.0"));

    updateNow()->click();
    answerConfirmation(true);
    ASSERT_TRUE(processEventsUntil([&] { return !_page->isInstalling(); }, 10000));
    EXPECT_EQ(_page->error(), std::optional<std::string>(SoftwareUpdateService::kStartRefused));
    EXPECT_EQ(_page->progress(), std::optional<double>(1.0));
    EXPECT_TRUE(shown("checkFailedText"));
    EXPECT_TRUE(std::filesystem::exists(_folder.root() / "updates" / "Shelvora-Update-26.3.0.exe"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
