#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/widgets/app_notification_content.h"
#include "core/widgets/app_notification_message.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/ui_timer.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

class AppNotificationTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        _window.resize(800, 600);
        _window.show();
    }
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    ManualUiTimeSource _time;
    QWidget _window;
};

TEST_F(AppNotificationTest, ASecondNotificationReplacesTheFirstAndStaysItsFull14Seconds) {
    showAppNotification(&_window, QStringLiteral("Saved."), AppNotificationType::success);
    SnackBar* first = SnackBar::current(&_window);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type(), AppNotificationType::success);
    _time.advance(10000);

    showAppNotification(&_window, QStringLiteral("Could not export."), AppNotificationType::error);
    SnackBar* second = SnackBar::current(&_window);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(second->text(), QStringLiteral("Could not export."));

    _time.advance(13999);
    EXPECT_EQ(SnackBar::current(&_window), second);
    _time.advance(1);
    EXPECT_EQ(SnackBar::current(&_window), nullptr);
    settle();
    EXPECT_TRUE(_window.findChildren<SnackBar*>().isEmpty());
}

TEST_F(AppNotificationTest, TheCloseButtonHidesTheNotificationAtOnce) {
    showAppNotification(&_window, QStringLiteral("Member deleted."), AppNotificationType::info);
    SnackBar* bar = SnackBar::current(&_window);
    ASSERT_NE(bar, nullptr);
    auto* close = bar->findChild<QToolButton*>(QStringLiteral("snackBarClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Close"));
    close->click();
    EXPECT_EQ(SnackBar::current(&_window), nullptr);
    EXPECT_EQ(_time.pendingCount(), 0);
}

TEST_F(AppNotificationTest, DarkThemeTypesShareOneBackgroundAndDifferByAccent) {
    const auto success = appNotificationColors(AppNotificationType::success, true);
    const auto warning = appNotificationColors(AppNotificationType::warning, true);
    EXPECT_EQ(success.background, warning.background);
    EXPECT_NE(success.accent, warning.accent);
    EXPECT_EQ(appNotificationColors(AppNotificationType::error, false).background, QColor(0xFF, 0xF1, 0xF2));
    EXPECT_EQ(appNotificationColors(AppNotificationType::info, false).accent, QColor(0x03, 0x69, 0xA1));
}

class BannerTest : public AppNotificationTest {
public:
    AppNotificationMessageOptions options(const QString& message, bool persistent = false,
                                          AppNotificationType type = AppNotificationType::warning) {
        return {.message = message, .type = type, .onClose = [this] { ++closes; }, .persistent = persistent};
    }
    int closes = 0;
};

TEST_F(BannerTest, TimerRules) {
    struct Case {
        const char* name;
        std::function<AppNotificationMessageOptions(BannerTest&)> rebuild;
        bool restarts;
    };
    const std::vector<Case> cases = {
        {"same message", [](BannerTest& t) { return t.options("Scan a barcode"); }, false},
        {"same message, new callback", [](BannerTest& t) {
             auto o = t.options("Scan a barcode");
             o.actionLabel = QStringLiteral("Retry");
             o.onAction = [] {};
             return o;
         }, false},
        {"new message", [](BannerTest& t) { return t.options("Scan a member card"); }, true},
        {"new type", [](BannerTest& t) { return t.options("Scan a barcode", false, AppNotificationType::error); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closes = 0;
        AppNotificationMessage banner(options("Scan a barcode"), &_window);
        _time.advance(10000);
        banner.setOptions(c.rebuild(*this));
        _time.advance(4000);
        EXPECT_EQ(closes, c.restarts ? 0 : 1);
        _time.advance(10000);
        EXPECT_EQ(closes, 1);
    }
}

TEST_F(BannerTest, PersistenceSwitchesTheTimerAndCloseButton) {
    AppNotificationMessage banner(options("Offline", true), &_window);
    banner.show();
    banner.setOptions([&] {
        auto o = options("Offline", true);
        o.actionLabel = QStringLiteral("Retry");
        o.onAction = [] {};
        return o;
    }());
    EXPECT_FALSE(banner.isCloseScheduled());
    EXPECT_FALSE(banner.content()->closeButton()->isVisible());
    EXPECT_TRUE(banner.content()->actionButton()->isVisible());
    _time.advance(60000);
    EXPECT_EQ(closes, 0);

    banner.setOptions(options("Offline"));
    EXPECT_TRUE(banner.isCloseScheduled());
    EXPECT_TRUE(banner.content()->closeButton()->isVisible());
    EXPECT_FALSE(banner.content()->actionButton()->isVisible()) << "no action without a label and a callback";
    _time.advance(14000);
    EXPECT_EQ(closes, 1);

    banner.setOptions(options("Offline", true));
    EXPECT_FALSE(banner.isCloseScheduled());
}

TEST_F(BannerTest, ARemovedBannerNeverClosesLaterAndTheCloseButtonCancelsTheTimer) {
    {
        AppNotificationMessage banner(options("Saved"), &_window);
    }
    _time.advance(20000);
    EXPECT_EQ(closes, 0);

    AppNotificationMessage banner(options("Saved"), &_window);
    banner.show();
    banner.content()->closeButton()->click();
    EXPECT_EQ(closes, 1);
    _time.advance(20000);
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
