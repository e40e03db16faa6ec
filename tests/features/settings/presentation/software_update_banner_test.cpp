#include "features/settings/presentation/software_update_banner.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/config/paths.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/presentation/page_banner_area.h"
#include "features/settings/presentation/software_release_notes_list.h"
#include "features/settings/presentation/software_update_progress.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"
#include "fake_software_update_backend.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::FakeSoftwareUpdateBackend;
using testing::processEventsFor;
using testing::processEventsUntil;

// A dashboard-like window: a banner area above the page's content.
class SoftwareUpdateBannerTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        std::ofstream(PathHelper::getDataDirectory() / SupportLogger::kMarkerFileName);
        SupportLogger::init();
        auto* layout = new QVBoxLayout(&_window);
        layout->setContentsMargins(0, 0, 0, 0);
        _area = new PageBannerArea(&_window);
        layout->addWidget(_area);
        layout->addStretch();
        _window.resize(1200, 700);
        _window.show();
    }
    void TearDown() override {
        testing::releaseWorkers(*backend);
        processEventsFor(20);
        UiStateFixture::TearDown();
    }

    SoftwareUpdateBanner* showBanner(const SoftwareReleaseInfo& release) {
        auto* banner = new SoftwareUpdateBanner(backend, release, [this] {
            ++closes;
            _area->hideCurrentBanner();
        });
        _area->showBanner(banner);
        processEventsFor(10);
        return banner;
    }
    SoftwareUpdateBanner* current() const { return qobject_cast<SoftwareUpdateBanner*>(_area->currentBanner()); }
    void checkAndShow() {
        SoftwareUpdatePrompt::checkAndShow(&_window, _area,
                                           [this] { return std::static_pointer_cast<SoftwareUpdateBackend>(backend); });
    }

    static QPushButton* button(QWidget* banner, const char* name) {
        return banner->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static BrandButton* updateNow(QWidget* banner) {
        return banner->findChild<BrandButton*>(QStringLiteral("updateNowButton"));
    }
    void answerConfirmation(QWidget* banner, bool confirm) {
        QDialog* dialog = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            dialog = banner->findChild<QDialog*>(QStringLiteral("confirmSoftwareUpdateDialog"));
            return dialog && dialog->isVisible();
        }));
        if (confirm) {
            dialog->findChild<BrandButton*>(QStringLiteral("updateNowButton"))->click();
        } else {
            dialog->close();  // the window's close button
        }
        processEventsFor(20);
    }
    std::vector<std::string> promptLog() const {
        std::vector<std::string> lines;
        for (const std::string& line : testing::logMessages(*SupportLogger::logFilePath())) {
            if (line.starts_with("SoftwareUpdatePrompt:")) lines.push_back(line);
        }
        return lines;
    }

    testing::IsolatedDataFolder _folder;
    QWidget _window;
    PageBannerArea* _area = nullptr;
    std::shared_ptr<FakeSoftwareUpdateBackend> backend = std::make_shared<FakeSoftwareUpdateBackend>();
    int closes = 0;
};

TEST_F(SoftwareUpdateBannerTest, TheNoticeAppearsOnlyForAnAvailableUpdate) {
    struct Case {
        const char* name;
        std::optional<SoftwareReleaseInfo> release;  // none: the check fails
        bool banner;
    };
    const std::vector<Case> cases{
        {"no update", testing::upToDateRelease(), false},
        {"update", testing::updateRelease(), true},
        {"required update", testing::updateRelease("27.0.0", true), true},
        {"check fails", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _area->hideCurrentBanner();
        backend->checkFailure = c.release ? std::nullopt : std::optional<std::string>("offline");
        if (c.release) backend->release = *c.release;
        const int checksBefore = backend->checkCalls.load();
        checkAndShow();
        ASSERT_TRUE(processEventsUntil([&] { return backend->checkCalls.load() == checksBefore + 1; }));
        softwareUpdateWorkers()->waitForDone();
        processEventsFor(30);
        EXPECT_EQ(current() != nullptr, c.banner);
        EXPECT_EQ(_area->isVisible(), c.banner);
        if (current()) {
            EXPECT_EQ(current()->release(), *c.release);
        }
        // A failure shows nothing at all.
        EXPECT_EQ(SnackBar::current(&_window), nullptr);
    }
}

TEST_F(SoftwareUpdateBannerTest, ANewNoticeReplacesTheBannerShownAndNoneComesForAClosedScreen) {
    backend->release = testing::updateRelease("26.2.0");
    checkAndShow();
    ASSERT_TRUE(processEventsUntil([&] { return current() != nullptr; }));
    QPointer<SoftwareUpdateBanner> first = current();

    backend->release = testing::updateRelease("26.3.0");
    checkAndShow();
    ASSERT_TRUE(processEventsUntil([&] { return current() != first.data(); }));
    processEventsFor(20);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(current()->release().latestVersion, std::optional<std::string>("26.3.0"));
    EXPECT_EQ(_area->findChildren<SoftwareUpdateBanner*>().size(), 1);

    // The screen that asked is gone before the answer comes: no banner.
    _area->hideCurrentBanner();
    auto* screen = new QWidget(&_window);
    backend->checkGate.close();
    SoftwareUpdatePrompt::checkAndShow(screen, _area,
                                       [this] { return std::static_pointer_cast<SoftwareUpdateBackend>(backend); });
    ASSERT_TRUE(processEventsUntil([&] { return backend->checkGate.waiting() == 1; }));
    delete screen;
    backend->checkGate.open();
    softwareUpdateWorkers()->waitForDone();
    processEventsFor(30);
    EXPECT_EQ(current(), nullptr);
}

TEST_F(SoftwareUpdateBannerTest, ShowsTheMessageAndTheButtonsTheUpdateAllows) {
    struct Case {
        const char* name;
        SoftwareReleaseInfo release;
        QString message;
        bool later;
    };
    SoftwareReleaseInfo noVersion = testing::updateRelease();
    noVersion.latestVersion.reset();
    const std::vector<Case> cases{
        {"optional", testing::updateRelease("26.2.0"), QStringLiteral("Shelvora 26.2.0 is available."), true},
        {"required", testing::updateRelease("27.0.0", true), QStringLiteral("Shelvora 27.0.0 is available."), false},
        {"no version", noVersion, QStringLiteral("Shelvora  is available."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareUpdateBanner* banner = showBanner(c.release);
        EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("bannerText"))->text(), c.message);
        EXPECT_EQ(button(banner, "whatsNewButton")->text(), QStringLiteral("What's new"));
        EXPECT_EQ(button(banner, "updateLaterButton") != nullptr, c.later);
        EXPECT_EQ(updateNow(banner)->text(), QStringLiteral("Update now"));
        EXPECT_FALSE(banner->findChild<SoftwareUpdateProgress*>()->isVisible());
    }
}

TEST_F(SoftwareUpdateBannerTest, ButtonsShareTheMessagesLineFrom760WideAndStackAtTheEndBelowIt) {
    struct Case {
        int width;
        Qt::LayoutDirection direction;
        bool singleLine;
    };
    const std::vector<Case> cases{
        {1000, Qt::LeftToRight, true}, {760, Qt::LeftToRight, true},  {759, Qt::LeftToRight, false},
        {600, Qt::LeftToRight, false}, {600, Qt::RightToLeft, false}, {900, Qt::RightToLeft, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.direction == Qt::RightToLeft ? " rtl" : " ltr"));
        QWidget host;
        host.setLayoutDirection(c.direction);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* banner = new SoftwareUpdateBanner(backend, testing::updateRelease(), {}, &host);
        layout->addWidget(banner);
        layout->addStretch();
        host.resize(c.width, 400);
        host.show();
        processEventsFor(20);
        ASSERT_EQ(banner->width(), c.width);
        EXPECT_EQ(banner->isSingleLine(), c.singleLine);

        QWidget* message = banner->findChild<QWidget*>(QStringLiteral("bannerMessage"));
        QWidget* buttons = banner->findChild<QWidget*>(QStringLiteral("bannerButtons"));
        const QRect messageBox(message->mapTo(banner, QPoint()), message->size());
        const QRect buttonsBox(buttons->mapTo(banner, QPoint()), buttons->size());
        if (c.singleLine) {
            EXPECT_LT(buttonsBox.top(), messageBox.bottom());
        } else {
            EXPECT_GE(buttonsBox.top(), messageBox.bottom());
            // At the end of the line: the right edge, or the left one for right-to-left.
            if (c.direction == Qt::LeftToRight) {
                EXPECT_GT(buttonsBox.left(), banner->width() / 3);
            } else {
                EXPECT_LT(buttonsBox.right(), banner->width() * 2 / 3);
            }
        }
    }
}

TEST_F(SoftwareUpdateBannerTest, UpdateLaterRemindsLaterAndClosesTheBanner) {
    QPointer<SoftwareUpdateBanner> banner = showBanner(testing::updateRelease());
    button(banner, "updateLaterButton")->click();
    ASSERT_TRUE(processEventsUntil([&] { return banner.isNull(); }));
    EXPECT_EQ(backend->remindLaterCalls.load(), 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(_area->currentBanner(), nullptr);
    EXPECT_FALSE(_area->isVisible());
}

TEST_F(SoftwareUpdateBannerTest, AFailedReminderKeepsTheBannerAndIsLogged) {
    backend->remindLaterFails = true;
    QPointer<SoftwareUpdateBanner> banner = showBanner(testing::updateRelease());
    button(banner, "updateLaterButton")->click();
    ASSERT_TRUE(processEventsUntil([&] { return !promptLog().empty(); }));
    EXPECT_FALSE(banner.isNull());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(promptLog(), std::vector<std::string>{"SoftwareUpdatePrompt: ERROR remindLater | preferences are read-only"});
}

TEST_F(SoftwareUpdateBannerTest, ClosingTheConfirmationDownloadsNothing) {
    SoftwareUpdateBanner* banner = showBanner(testing::updateRelease());
    updateNow(banner)->click();
    answerConfirmation(banner, false);
    processEventsFor(50);
    EXPECT_FALSE(banner->isInstalling());
    EXPECT_EQ(backend->installCalls(), 0);
}

TEST_F(SoftwareUpdateBannerTest, InstallingDisablesTheButtonsShowsProgressAndReportsTheRefusedStart) {
    backend->installProgress = {0.0, 0.4, 0.999999, 1.0};
    backend->installGate.close();
    SoftwareUpdateBanner* banner = showBanner(testing::updateRelease());
    updateNow(banner)->click();
    answerConfirmation(banner, true);
    ASSERT_TRUE(banner->isInstalling());
    EXPECT_FALSE(button(banner, "whatsNewButton")->isEnabled());
    EXPECT_FALSE(button(banner, "updateLaterButton")->isEnabled());
    EXPECT_FALSE(updateNow(banner)->isEnabled());
    auto* progress = banner->findChild<SoftwareUpdateProgress*>();
    EXPECT_TRUE(progress->isVisible());

    ASSERT_TRUE(processEventsUntil([&] { return banner->progress() == 1.0; }));
    EXPECT_EQ(progress->text(),
              QStringLiteral("Downloading update 100% · Download complete. Verifying and opening installer..."));

    backend->installGate.open();
    ASSERT_TRUE(processEventsUntil([&] { return !banner->isInstalling(); }));
    EXPECT_TRUE(button(banner, "whatsNewButton")->isEnabled());
    EXPECT_TRUE(updateNow(banner)->isEnabled());
    EXPECT_FALSE(progress->isVisible());
    ASSERT_NE(SnackBar::current(banner), nullptr);
    EXPECT_EQ(SnackBar::current(banner)->text(), QStringLiteral("The update could not be started safely."));
    EXPECT_EQ(promptLog(), std::vector<std::string>{
                               "SoftwareUpdatePrompt: ERROR installUpdate | The update could not be started safely."});
}

TEST_F(SoftwareUpdateBannerTest, AnyInstallationFailureShowsTheSameMessage) {
    backend->installFailure = "Update download returned 404.";
    SoftwareUpdateBanner* banner = showBanner(testing::updateRelease());
    updateNow(banner)->click();
    answerConfirmation(banner, true);
    ASSERT_TRUE(processEventsUntil([&] { return !banner->isInstalling(); }));
    ASSERT_NE(SnackBar::current(banner), nullptr);
    EXPECT_EQ(SnackBar::current(banner)->text(), QStringLiteral("The update could not be started safely."));
    EXPECT_EQ(promptLog(),
              std::vector<std::string>{"SoftwareUpdatePrompt: ERROR installUpdate | Update download returned 404."});
}

TEST_F(SoftwareUpdateBannerTest, WhatsNewOpensTheNotesOfTheRelease) {
    SoftwareReleaseInfo release = testing::updateRelease();
    release.pendingReleases = {{"26.2.0", "Second"}, {"26.1.0", "First"}};
    SoftwareUpdateBanner* banner = showBanner(release);
    button(banner, "whatsNewButton")->click();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        dialog = banner->findChild<QDialog*>(QStringLiteral("softwareReleaseNotesDialog"));
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->width(), 520);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("What's new"));
    EXPECT_EQ(dialog->findChild<SoftwareReleaseNotesList*>()->release(), release);
    QPointer<QDialog> guard(dialog);
    auto* close = dialog->findChild<QPushButton*>(QStringLiteral("closeButton"));
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    close->click();
    ASSERT_TRUE(processEventsUntil([&] { return guard.isNull(); }));
}

TEST_F(SoftwareUpdateBannerTest, SpeaksArabicRightToLeft) {
    AppTheme::apply(*qApp, ThemeMode::Dark, "ar");
    LocalizationScope::setLanguage("ar");
    SoftwareUpdateBanner* banner = showBanner(testing::updateRelease());
    EXPECT_TRUE(banner->isRightToLeft());
    EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("bannerText"))->text(), QStringLiteral("يتوفر Shelvora 26.2.0."));
    EXPECT_EQ(button(banner, "whatsNewButton")->text(), QStringLiteral("ما الجديد"));
    EXPECT_EQ(button(banner, "updateLaterButton")->text(), QStringLiteral("التحديث لاحقًا"));
    EXPECT_EQ(updateNow(banner)->text(), QStringLiteral("التحديث الآن"));
    // The icon leads the message from the right.
    QWidget* icon = banner->findChild<QWidget*>(QStringLiteral("bannerIcon"));
    QWidget* text = banner->findChild<QWidget*>(QStringLiteral("bannerText"));
    EXPECT_GT(icon->mapTo(banner, QPoint()).x(), text->mapTo(banner, QPoint()).x());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
