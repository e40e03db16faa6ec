#include "platform/window_service.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

QRect availableArea(const QWidget& window) {
    QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

void expectCentred(const QWidget& window) {
    QRect placed(window.pos(), window.size());
    const QPoint offset = placed.center() - availableArea(window).center();
    EXPECT_LE(offset.manhattanLength(), 1) << "window at " << window.x() << "," << window.y();
}

bool isResizable(const QWidget& window) { return window.minimumSize() != window.maximumSize(); }

// Every test registers a window of its own; the service lets go of it when it is destroyed.
class WindowServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        _window = std::make_unique<QWidget>();
        WindowService::initialize(_window.get());
    }

    QWidget& window() { return *_window; }

    std::unique_ptr<QWidget> _window;
};

TEST_F(WindowServiceTest, SplashIsAFixedBorderlessCentredWindow) {
    // Leaving a maximised, titled window for the splash, as the repair screen's re-check does.
    WindowService::setToNormal("Login", true);
    ASSERT_TRUE(window().isMaximized());

    WindowService::setToSplash();

    EXPECT_FALSE(window().isMaximized());
    EXPECT_TRUE(window().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(window().windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    EXPECT_EQ(window().size(), QSize(800, 600));
    EXPECT_EQ(window().minimumSize(), QSize(800, 600));
    EXPECT_EQ(window().maximumSize(), QSize(800, 600));
    expectCentred(window());
    EXPECT_TRUE(window().isVisible());
}

TEST_F(WindowServiceTest, NormalWindowIsTitledResizableAndCentred) {
    struct Case {
        const char* title;
        std::optional<QSize> size;
        QSize expected;
    };
    const Case cases[] = {
        {"Brevant Shelvora Setup", std::nullopt, QSize(850, 650)},
        {"Brevant Shelvora Setup - Cloud", QSize(1000, 700), QSize(1000, 700)},
        // Smaller than the usual minimum: the size asked for still applies.
        {"Small", QSize(640, 480), QSize(640, 480)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        WindowService::setToSplash();
        WindowService::setToNormal(c.title, false, c.size);

        EXPECT_EQ(window().windowTitle(), c.title);
        EXPECT_EQ(window().size(), c.expected);
        EXPECT_FALSE(window().isMaximized());
        expectCentred(window());
        EXPECT_TRUE(window().isVisible());
        EXPECT_TRUE(isResizable(window()));
        EXPECT_LE(window().minimumWidth(), c.expected.width());
        EXPECT_LE(window().minimumHeight(), c.expected.height());
        const Qt::WindowFlags flags = window().windowFlags();
        EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    }
}

TEST_F(WindowServiceTest, MaximisedNormalWindowAndBackToASize) {
    WindowService::setToSplash();
    WindowService::setToNormal("Login to Shelvora", true);
    EXPECT_TRUE(window().isMaximized());
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(isResizable(window()));
    EXPECT_FALSE(window().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window().windowTitle(), "Login to Shelvora");

    // A size only means something once the window is no longer maximised.
    WindowService::setToNormal("Setup", false, QSize(1000, 700));
    EXPECT_FALSE(window().isMaximized());
    EXPECT_EQ(window().size(), QSize(1000, 700));
}

TEST_F(WindowServiceTest, HideAndUpdateTitle) {
    WindowService::setToNormal("Login to Shelvora");
    WindowService::updateTitle("Brevant Shelvora - Environment Repair");
    EXPECT_EQ(window().windowTitle(), "Brevant Shelvora - Environment Repair");
    EXPECT_TRUE(window().isVisible());

    WindowService::hide();
    EXPECT_FALSE(window().isVisible());
}

TEST_F(WindowServiceTest, LaterInitializeKeepsTheFirstWindowWhileItLives) {
    auto second = std::make_unique<QWidget>();
    WindowService::initialize(second.get());
    WindowService::updateTitle("first");
    EXPECT_EQ(window().windowTitle(), "first");
    EXPECT_TRUE(second->windowTitle().isEmpty());

    _window.reset();
    // The window is gone, so the service takes the next one instead of acting on a dead one.
    WindowService::updateTitle("nobody");
    WindowService::initialize(second.get());
    WindowService::updateTitle("second");
    EXPECT_EQ(second->windowTitle(), "second");
}

TEST(WindowServiceWithoutWindow, OnlyHideReportsTheMissingWindow) {
    WindowService::initialize(nullptr);
    EXPECT_NO_THROW(WindowService::setToSplash());
    EXPECT_NO_THROW(WindowService::setToNormal("Login"));
    EXPECT_NO_THROW(WindowService::updateTitle("Login"));
    EXPECT_THROW(WindowService::hide(), std::logic_error);

    // A failed initialisation leaves the way open for a later one.
    QWidget window;
    WindowService::initialize(&window);
    WindowService::updateTitle("ready");
    EXPECT_EQ(window.windowTitle(), "ready");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
