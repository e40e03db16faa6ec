#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/config/app_config.h"
#include "core/services/security_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/setup_wizard/presentation/api_settings_dialog.h"
#include "features/setup_wizard/presentation/setup_save_queue.h"
#include "features/setup_wizard/presentation/setup_step_view.h"
#include "features/setup_wizard/presentation/setup_wizard_screen.h"
#include "features/setup_wizard/presentation/widgets/api_endpoint_editor.h"
#include "features/setup_wizard/presentation/widgets/country_code_picker.h"
#include "features/setup_wizard/presentation/widgets/logo_adjust_dialog.h"
#include "support/app_config_fakes.h"
#include "support/screen_samples.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

// The wizard on AppConfig fakes (an in-memory profile store that can be made to fail).
class SetupWizardTest : public UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        SecurityService::configureKeys({[] { return std::string("wizard-test-salt"); },
                                        [] { return std::string("0123456789abcdef0123456789ABCDEF"); }});
        config = std::make_unique<AppConfig>(_fakes.dependencies());
        config->initialize();
    }
    void TearDown() override {
        wizard.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        SecurityService::configureKeys({});
        UiStateFixture::TearDown();
    }
    void open() {
        wizard = std::make_unique<SetupWizardScreen>(*config, SetupWizardOptions{});
        wizard->resize(1000, 700);
        wizard->show();
    }
    bool settled() const { return wizard->saves()->isIdle(); }
    void moveTo(std::size_t index) {
        while (wizard->currentIndex() < index) {
            const std::size_t next = wizard->currentIndex() + 1;
            ASSERT_TRUE(processEventsUntil([&] { return settled() && wizard->continueButton()->hasTapAction(); }));
            wizard->nextPage();
            ASSERT_TRUE(processEventsUntil([&] { return wizard->currentIndex() == next && !wizard->isMoving(); }));
        }
    }
    template <typename T = QWidget>
    T* find(const char* name) const {
        return wizard->findChild<T*>(QString::fromLatin1(name));
    }

    IsolatedDataFolder _folder;
    AppConfigFakes _fakes;
    std::unique_ptr<AppConfig> config;
    std::unique_ptr<SetupWizardScreen> wizard;
};

}  // namespace

TEST_F(SetupWizardTest, ChoosingCloudOnTheModePageShortensTheListAndWaitsForRegistration) {
    open();
    moveTo(2);
    EXPECT_EQ(wizard->progressBar()->value(), 3);
    EXPECT_EQ(wizard->progressBar()->maximum(), 8);
    QTest::mouseClick(find("mode_option_cloud"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return settled() && wizard->stepCount() == 5; }));
    EXPECT_EQ(wizard->currentIndex(), 2u);
    EXPECT_EQ(wizard->progressBar()->maximum(), 5);
    EXPECT_FALSE(wizard->continueButton()->hasTapAction());
    EXPECT_TRUE(wizard->validationMessage()->text().isEmpty());

    auto* registered = find<QCheckBox>("cloud_registered_checkbox");
    ASSERT_NE(registered, nullptr);
    registered->setChecked(true);
    ASSERT_TRUE(processEventsUntil([&] { return settled() && wizard->continueButton()->hasTapAction(); }));
    moveTo(3);
    EXPECT_EQ(wizard->currentStep(), SetupStep::ApiEndpoint);
    EXPECT_EQ(wizard->windowTitleText(), QStringLiteral("Brevant Shelvora Setup - Cloud"));
    // The endpoint page waits for a test; a plain-http address to another host is refused.
    EXPECT_FALSE(wizard->continueButton()->hasTapAction());
    QTest::mouseClick(find("api_custom_option"), Qt::LeftButton);
    QTest::keyClicks(find<QLineEdit>("api_url_field"), QStringLiteral("http://api.example.org"));
    ASSERT_TRUE(processEventsUntil([&] { return settled(); }));
    wizard->findChild<ApiEndpointEditor*>()->testConnection();
    ASSERT_NE(SnackBar::current(wizard.get()), nullptr);
    EXPECT_EQ(SnackBar::current(wizard.get())->text(),
              QStringLiteral("Use an https:// address; plain http is allowed only for this computer."));
    EXPECT_FALSE(wizard->findChild<ApiEndpointEditor*>()->isTesting());

    // Back to local mode: eight steps again, still on the mode page.
    wizard->previousPage();
    QTest::mouseClick(find("mode_option_local"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return settled() && wizard->stepCount() == 8; }));
    EXPECT_EQ(wizard->currentIndex(), 2u);
}

// The administrator page stays quiet until something is typed, then names what is missing.
TEST_F(SetupWizardTest, CredentialsMessageWaitsForTypingAndNamesTheMissingFields) {
    open();
    moveTo(3);
    auto* message = find<QLabel>("setup_validation_message");
    EXPECT_TRUE(message->text().isEmpty());
    QTest::keyClicks(find<QLineEdit>("name_field"), QStringLiteral("Nadia Rahman"));
    ASSERT_TRUE(processEventsUntil([&] { return !message->text().isEmpty(); }));
    EXPECT_EQ(message->text(),
              QStringLiteral("Please enter all credentials: Administrator Designation, Phone Number, Email Address"));
    QTest::keyClicks(find<QLineEdit>("designation_field"), QStringLiteral("Librarian"));
    QTest::keyClicks(find<QLineEdit>("phone_field"), QStringLiteral("1712345678"));
    QTest::keyClicks(find<QLineEdit>("email_field"), QStringLiteral("nadia@"));
    ASSERT_TRUE(processEventsUntil(
        [&] { return message->text() == QStringLiteral("Please enter all credentials: Email Address"); }));
    QTest::keyClicks(find<QLineEdit>("email_field"), QStringLiteral("city.example"));
    ASSERT_TRUE(processEventsUntil([&] { return message->text().isEmpty(); }));
}

// Tab walks the administrator page in the order it reads: the dialing code before the phone.
TEST_F(SetupWizardTest, TabVisitsTheAdministratorFieldsInScreenOrder) {
    open();
    moveTo(3);
    auto* picker = wizard->findChild<CountryCodePicker*>();
    ASSERT_NE(picker, nullptr);
    const std::vector<QWidget*> expected = {find("name_field"), find("designation_field"), picker, find("phone_field"),
                                            find("email_field")};
    // The next widget Tab stops at, as QWidget::focusNextChild chooses it.
    const auto nextStop = [](QWidget* from) {
        for (QWidget* w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) return w;
        }
        return from;
    };
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
        ASSERT_NE(expected[i], nullptr) << i;
        EXPECT_EQ(nextStop(expected[i]), expected[i + 1]) << i;
    }
}

// Under the theme the dialing-code box is drawn as an input: a rounded border, and as tall as the
// phone number's box beside it, top and bottom, in every language and both themes.
TEST_F(SetupWizardTest, ThePhoneCodeBoxIsAnInputLevelWithThePhoneNumber) {
    for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
        for (const char* language : {"en", "bn", "ar"}) {
            SCOPED_TRACE(std::string(language) + (mode == ThemeMode::Dark ? " dark" : " light"));
            QGuiApplication::setLayoutDirection(std::string_view(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
            AppTheme::apply(*qApp, mode, language);
            LocalizationScope::setLanguage(language);
            open();
            moveTo(3);
            auto* picker = wizard->findChild<CountryCodePicker*>();
            auto* phone = find<QLineEdit>("phone_field");
            ASSERT_NE(picker, nullptr);
            ASSERT_NE(phone, nullptr);
            ASSERT_TRUE(processEventsUntil([&] { return readyToClick(picker) && readyToClick(phone); }));
            const QRect pickerBox(picker->mapTo(wizard.get(), QPoint(0, 0)), picker->size());
            const QRect phoneBox(phone->mapTo(wizard.get(), QPoint(0, 0)), phone->size());
            EXPECT_EQ(pickerBox.top(), phoneBox.top());
            EXPECT_EQ(pickerBox.height(), phoneBox.height());
            if (mode == ThemeMode::Light) {
                // The straight left edge carries the input border; the corner outside it is rounded off.
                const QImage look = picker->grab().toImage();
                const QColor edge = look.pixelColor(0, look.height() / 2);
                const QColor border = QColor::fromRgba(AppColors::light.border);
                EXPECT_LE(std::abs(edge.red() - border.red()) + std::abs(edge.green() - border.green()) +
                              std::abs(edge.blue() - border.blue()),
                          12)
                    << edge.name().toStdString();
                EXPECT_NE(look.pixelColor(0, 0), edge);
            }
            if (!screenSamplesFolder().isEmpty()) {
                processEventsFor(800);  // the step's fade-in ends
                saveScreenSample(wizard.get(), QStringLiteral("wizard-phone-code-%1").arg(QString::fromLatin1(language)),
                                 {mode == ThemeMode::Dark ? "dark" : "light", mode, language});
            }
            wizard.reset();
        }
    }
}

TEST_F(SetupWizardTest, AFailingStoreKeepsTheStepWithItsErrorAndSetupIncomplete) {
    open();
    moveTo(3);
    config->updateRegistration({.name = "A", .designation = "B", .email = "a@b.co", .phone = "1"});
    ASSERT_TRUE(processEventsUntil([&] { return wizard->continueButton()->hasTapAction(); }));
    _fakes.profile->failSaves = true;
    wizard->nextPage();
    EXPECT_FALSE(wizard->continueButton()->hasTapAction());  // disabled while the move saves
    wizard->nextPage();                                      // a second press does nothing
    ASSERT_TRUE(processEventsUntil([&] { return !wizard->isMoving(); }));
    EXPECT_EQ(wizard->currentIndex(), 3u);
    ASSERT_NE(SnackBar::current(wizard.get()), nullptr);
    EXPECT_EQ(SnackBar::current(wizard.get())->text(), QStringLiteral("Error: profile not writable"));
    EXPECT_TRUE(wizard->continueButton()->hasTapAction());
    EXPECT_FALSE(config->isSetupComplete());

    // Fails on the password page: the pending password is kept, nothing is marked complete.
    _fakes.profile->failSaves = false;
    config->setEstablishmentDetails({.name = "Lib"});
    config->setBackupLocation("/srv/backups");
    moveTo(6);
    config->setPassword("secret1");
    config->setConfirmPassword("secret1");
    ASSERT_TRUE(processEventsUntil([&] { return wizard->continueButton()->hasTapAction(); }));
    _fakes.profile->failSaves = true;
    wizard->nextPage();
    ASSERT_TRUE(processEventsUntil([&] { return !wizard->isMoving(); }));
    EXPECT_EQ(wizard->currentStep(), SetupStep::PasswordSetup);
    EXPECT_EQ(config->pendingPassword(), "secret1");
    EXPECT_FALSE(config->isSetupComplete());
}

TEST_F(SetupWizardTest, PasswordMismatchLineAndTheCommitStoresOnlyTheHash) {
    config->updateRegistration({.name = "A", .designation = "B", .email = "a@b.co", .phone = "1"});
    config->setEstablishmentDetails({.name = "Lib"});
    config->setBackupLocation("/srv/backups");
    open();
    moveTo(6);
    auto* mismatch = find<QLabel>("password_mismatch");
    // Too long: the rule is named instead of a silent, disabled Continue.
    QTest::keyClicks(find<QLineEdit>("password_field"), QString(129, QLatin1Char('s')));
    EXPECT_TRUE(mismatch->isVisible());
    EXPECT_EQ(mismatch->text(), QStringLiteral("Password must be 6 to 128 characters."));
    find<QLineEdit>("password_field")->clear();
    QTest::keyClicks(find<QLineEdit>("password_field"), QStringLiteral("secret1"));
    EXPECT_FALSE(mismatch->isVisible());
    QTest::keyClicks(find<QLineEdit>("confirm_password_field"), QStringLiteral("secret2"));
    EXPECT_TRUE(mismatch->isVisible());
    QTest::keyClick(find<QLineEdit>("confirm_password_field"), Qt::Key_Backspace);
    QTest::keyClicks(find<QLineEdit>("confirm_password_field"), QStringLiteral("1"));
    EXPECT_FALSE(mismatch->isVisible());
    ASSERT_TRUE(processEventsUntil([&] { return settled(); }));
    EXPECT_EQ(config->pendingPassword(), "secret1");
    EXPECT_EQ(config->pendingConfirmPassword(), "secret1");
    moveTo(7);
    EXPECT_TRUE(config->pendingPassword().empty());
    EXPECT_TRUE(_fakes.profile->user.value()["password"].get<std::string>().starts_with("bv_pwd_v1:"));
}

TEST_F(SetupWizardTest, CountryPickerSearchesAndMarksTheSelectedRowByIsoCode) {
    const Country usa = CountryService::getByCode("US");
    CountryPickerSheet sheet(usa);
    EXPECT_EQ(sheet.list()->count(), static_cast<int>(CountryService::countries().size()));
    sheet.search()->setText(QStringLiteral("+880"));
    ASSERT_GE(sheet.list()->count(), 1);
    EXPECT_TRUE(sheet.list()->item(0)->text().contains(QStringLiteral("Bangladesh")));
    sheet.search()->setText(QStringLiteral("qqq"));
    EXPECT_TRUE(sheet.list()->isHidden());
    EXPECT_FALSE(sheet.emptyLabel()->isHidden());
    sheet.search()->setText(QStringLiteral("  "));
    EXPECT_EQ(sheet.list()->count(), static_cast<int>(CountryService::countries().size()));
    // "+1" is shared; only the selected ISO code is marked.
    EXPECT_EQ(sheet.list()->currentItem()->text(), QStringLiteral("+1   USA   (US)"));

    CountryFlagIcon odd(Country{"Nowhere", "XYZ", "+0"}, 24, 18, 3);
    EXPECT_TRUE(odd.showsPlaceholder());
}

TEST_F(SetupWizardTest, LogoCropIsASquarePngAtSourceResolutionAndBigPicturesAreRefused) {
    QImage wide(800, 400, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");

    LogoAdjustDialog dialog(png);
    dialog.resize(600, 700);
    dialog.show();
    ASSERT_TRUE(processEventsUntil([&] { return dialog.isDecoded(); }));
    dialog.saveAndApply();
    ASSERT_TRUE(processEventsUntil([&] { return dialog.result().has_value(); }));
    QImage cut;
    ASSERT_TRUE(cut.loadFromData(*dialog.result(), "PNG"));
    EXPECT_EQ(cut.width(), cut.height());
    EXPECT_LE(cut.width(), 400);
    EXPECT_GE(cut.width(), 100);

    EXPECT_EQ(decodeLogoPicture(QByteArray(LogoLimits::kMaxFileBytes + 1, 'x')).problem, LogoPictureProblem::FileTooLarge);
    EXPECT_EQ(decodeLogoPicture(QByteArray("not a picture")).problem, LogoPictureProblem::Unreadable);
}

TEST_F(SetupWizardTest, ApiSettingsDialogCloseRestoresTheOpeningEndpoint) {
    config->setApiEndpoint("https://own.example/v1", true);
    config->setConnectionTested(true);
    ApiSettingsDialog dialog(*config);
    dialog.show();
    EXPECT_FALSE(dialog.isDirty());
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    QTest::keyClicks(dialog.editor()->urlField(), QStringLiteral("x"));
    ASSERT_TRUE(processEventsUntil([&] { return config->apiEndpoint() == "https://own.example/v1x"; }));
    EXPECT_TRUE(dialog.isDirty());
    EXPECT_FALSE(config->isConnectionTested());
    dialog.closeWithoutSaving();
    ASSERT_TRUE(processEventsUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(config->apiEndpoint(), "https://own.example/v1");
    EXPECT_TRUE(config->isCustomEndpoint());
    EXPECT_TRUE(config->isConnectionTested());
}

// Choosing the dark theme on the theme page recolours the card too, so the light text that
// follows is never left on a light card; and back.
TEST_F(SetupWizardTest, TheCardFollowsTheThemeChosenWhileTheWizardIsOpen) {
    AppTheme::apply(*qApp, ThemeMode::Light, "en");
    open();
    auto* card = find<QFrame>("setup_wizard_card");
    ASSERT_NE(card, nullptr);
    const auto surface = [](bool dark) { return QColor::fromRgba(AppColors::forTheme(dark).surface).name(); };
    ASSERT_NE(surface(false), surface(true));
    EXPECT_TRUE(card->styleSheet().contains(surface(false)));
    AppTheme::apply(*qApp, ThemeMode::Dark, "en");
    EXPECT_TRUE(processEventsUntil([&] { return card->styleSheet().contains(surface(true)); })) << card->styleSheet().toStdString();
    AppTheme::apply(*qApp, ThemeMode::Light, "en");
    EXPECT_TRUE(processEventsUntil([&] { return card->styleSheet().contains(surface(false)); })) << card->styleSheet().toStdString();
}

// Where an icon's ink lies across one of its rows, as a fraction of its width (0 left, 1 right).
double iconInkAt(const QIcon& icon, double rowFraction) {
    const QImage image = icon.pixmap(QSize(18, 18)).toImage();
    const int y = static_cast<int>(rowFraction * image.height());
    double sum = 0;
    double weight = 0;
    for (int x = 0; x < image.width(); ++x) {
        const double alpha = qAlpha(image.pixel(x, y));
        sum += alpha * x;
        weight += alpha;
    }
    return weight > 0 ? sum / weight / image.width() : -1;
}

TEST_F(SetupWizardTest, BackAndContinueArrowsPointTheReadingDirection) {
    open();
    moveTo(1);
    QPushButton* back = wizard->backButton();
    BrandButton* next = wizard->continueButton();
    ASSERT_TRUE(back->isVisible());
    EXPECT_EQ(back->text(), QStringLiteral("Back"));
    EXPECT_EQ(next->text(), QStringLiteral("Continue"));
    // Left to right: the back arrow's head is on the left; the chevron's tip (its middle row)
    // lies right of its arms.
    EXPECT_LT(iconInkAt(back->icon(), 7.5 / 24), 0.45);
    EXPECT_LT(iconInkAt(next->icon(), 7.5 / 24), iconInkAt(next->icon(), 0.5));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    processEventsFor(20);
    EXPECT_GT(iconInkAt(back->icon(), 7.5 / 24), 0.55);
    EXPECT_GT(iconInkAt(next->icon(), 7.5 / 24), iconInkAt(next->icon(), 0.5));
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    processEventsFor(20);
    EXPECT_LT(iconInkAt(back->icon(), 7.5 / 24), 0.45);
}

// A language's own name starts on the wizard's reading side, also after the direction flips.
TEST(SetupChoiceTileTest, TitlesStartOnTheReadingSideInBothDirections) {
    SetupChoiceTile tile(QStringLiteral("language_option_ar"), [] {});
    tile.title()->setText(QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064a\u0629"));
    EXPECT_TRUE(tile.title()->alignment() & Qt::AlignLeft);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(tile.title()->alignment() & Qt::AlignRight);
    EXPECT_TRUE(tile.title()->alignment() & Qt::AlignAbsolute);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_TRUE(tile.title()->alignment() & Qt::AlignLeft);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
