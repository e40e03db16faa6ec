#include "core/widgets/header_preference_controls.h"

#include <QMenu>
#include <QThreadPool>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/services/fake_user_preference_backend.h"
#include "core/widgets/snack_bar.h"
#include "support/app_config_fakes.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

class HeaderPreferenceControlsTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        _config = std::make_unique<AppConfig>(_fakes.dependencies());
        _notifier = std::make_unique<AppConfigNotifier>(*_config);
        _config->setSessionUser({.email = "ann@lib.org"});
    }
    void TearDown() override {
        delete _window;
        _pool.waitForDone();
        UiStateFixture::TearDown();
    }
    HeaderPreferenceControls* place() {
        _window = new QWidget;
        auto* controls = new HeaderPreferenceControls(
            *_config, [this]() -> UserPreferenceBackend& { return _backend; }, _notifier.get(), false, _window);
        controls->setBackgroundPool(&_pool);
        _window->resize(400, 300);
        _window->show();
        return controls;
    }
    void settle() {
        _pool.waitForDone();
        testing::processEventsFor(30);
        _pool.waitForDone();
        testing::processEventsFor(30);
    }

    testing::IsolatedDataFolder _folder;
    testing::AppConfigFakes _fakes;
    std::unique_ptr<AppConfig> _config;
    std::unique_ptr<AppConfigNotifier> _notifier;
    testing::FakeUserPreferenceBackend _backend;
    QThreadPool _pool;
    QWidget* _window = nullptr;
};

TEST_F(HeaderPreferenceControlsTest, RestoresTheUsersThemeWhenPlaced) {
    _backend.values[{"ann@lib.org", "interface.theme"}] = "dark";
    place();
    ASSERT_TRUE(processEventsUntil([&] {
        _pool.waitForDone();
        return _config->themeMode() == ThemeMode::Dark;
    }));
}

TEST_F(HeaderPreferenceControlsTest, ChoosingATheme) {
    auto* controls = place();
    settle();
    const ThemeMode before = _config->themeMode();
    controls->selectTheme(before);
    EXPECT_FALSE(controls->isSaving()) << "the active theme is not saved again";

    const ThemeMode target = before == ThemeMode::Dark ? ThemeMode::Light : ThemeMode::Dark;
    controls->selectTheme(target);
    EXPECT_TRUE(controls->isSaving());
    EXPECT_FALSE(controls->themeButton()->isEnabled());
    controls->selectTheme(ThemeMode::System);  // dropped while saving
    settle();
    EXPECT_FALSE(controls->isSaving());
    EXPECT_TRUE(controls->themeButton()->isEnabled());
    EXPECT_EQ(_config->themeMode(), target);
    EXPECT_EQ(_backend.stored("ann@lib.org", "interface.theme"), nlohmann::ordered_json(std::string(themeModeName(target))));
    EXPECT_EQ(SnackBar::current(controls), nullptr);
}

TEST_F(HeaderPreferenceControlsTest, AFailedSaveKeepsTheThemeAndSaysSo) {
    auto* controls = place();
    settle();
    const ThemeMode before = _config->themeMode();
    _backend.throwMessage = "disk full";
    controls->selectTheme(before == ThemeMode::Dark ? ThemeMode::Light : ThemeMode::Dark);
    settle();
    EXPECT_EQ(_config->themeMode(), before);
    ASSERT_NE(SnackBar::current(controls), nullptr);
    EXPECT_EQ(SnackBar::current(controls)->text(), QStringLiteral("Unable to save your preference. Please try again."));
    EXPECT_EQ(SnackBar::current(controls)->type(), AppNotificationType::error);
    EXPECT_FALSE(controls->isSaving());
}

TEST_F(HeaderPreferenceControlsTest, MenusListTheirEntriesAndTheLanguageChoiceIsApplied) {
    auto* controls = place();
    settle();
    QStringList themeNames;
    for (QAction* action : controls->themeMenu()->actions()) {
        themeNames << static_cast<QWidgetAction*>(action)->defaultWidget()->objectName();
    }
    EXPECT_EQ(themeNames, (QStringList{QStringLiteral("header-theme-option-light"), QStringLiteral("header-theme-option-dark"),
                                       QStringLiteral("header-theme-option-system")}));
    QStringList languages;
    for (QAction* action : controls->languageMenu()->actions()) languages << action->text();
    EXPECT_EQ(languages, (QStringList{QStringLiteral("English"), QStringLiteral("বাংলা"), QStringLiteral("العربية")}));
    EXPECT_EQ(controls->themeButton()->toolTip(), QStringLiteral("Theme"));
    EXPECT_EQ(controls->languageButton()->toolTip(), QStringLiteral("Select Language"));

    controls->languageMenu()->actions().at(2)->trigger();
    settle();
    EXPECT_EQ(_config->language(), "ar");
    ASSERT_TRUE(processEventsUntil([&] { return controls->languageMenu()->actions().at(2)->isChecked(); }));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
