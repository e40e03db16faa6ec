#include "core/theme/app_design_tokens.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_logo.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::ThemeFixture;

class AppDesignTokensTest : public ThemeFixture {};

QColor colour(QRgb value) { return QColor::fromRgba(value); }

// A press and release in the middle of `widget`, as a mouse gives them.
void tap(QWidget& widget) {
    const QPointF centre = QRectF(widget.rect()).center();
    const QPointF global = widget.mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

TEST_F(AppDesignTokensTest, CardShadowsDependOnTheTheme) {
    struct Case {
        BoxShadow shadow;
        qreal down;
        qreal blur;
        QRgb rgb;
        double opacity;
    };
    const Case cases[] = {
        {AppDesignTokens::shadowM(false), 4, 16, AppColors::grey, 0.08},
        {AppDesignTokens::shadowM(true), 4, 16, AppColors::black, 0.30},
        {AppDesignTokens::shadowL(false), 8, 32, AppColors::grey, 0.10},
        {AppDesignTokens::shadowL(true), 8, 32, AppColors::black, 0.50},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(each.shadow.offset, QPointF(0, each.down));
        EXPECT_EQ(each.shadow.blurRadius, each.blur);
        EXPECT_EQ(each.shadow.color.rgb(), colour(each.rgb).rgb());
        EXPECT_NEAR(each.shadow.color.alphaF(), each.opacity, 0.005);
    }

    QWidget card;
    auto* effect = AppDesignTokens::createShadowEffect(AppDesignTokens::shadowL(true), &card);
    EXPECT_EQ(effect->offset(), QPointF(0, 8));
    EXPECT_EQ(effect->blurRadius(), 32);
    EXPECT_EQ(effect->color(), AppDesignTokens::shadowL(true).color);
}

TEST_F(AppDesignTokensTest, DesktopLayoutStartsAt1024Pixels) {
    EXPECT_FALSE(Responsive::isDesktop(1023));
    EXPECT_TRUE(Responsive::isDesktop(1024));
    EXPECT_FALSE(Responsive::isDesktop(0));

    // A widget is judged by the window it sits in, not by its own width.
    QWidget window;
    auto* narrow = new QWidget(&window);
    narrow->resize(200, 100);
    window.resize(1024, 700);
    EXPECT_TRUE(Responsive::isDesktop(narrow));
    window.resize(1023, 700);
    EXPECT_FALSE(Responsive::isDesktop(narrow));
    EXPECT_FALSE(Responsive::isDesktop(static_cast<const QWidget*>(nullptr)));
}

TEST_F(AppDesignTokensTest, BrandButtonWithoutAnActionIsGreyDimmedAndIgnoresTaps) {
    struct Case {
        const char* name;
        bool withAction;
        std::optional<QColor> disabledColour;
        QRgb fill;
        qreal opacity;
    };
    const Case cases[] = {
        {"active", true, std::nullopt, AppColors::brandTeal, 1.0},
        {"inactive", false, std::nullopt, AppColors::disabledGrey, 0.6},
        {"busy in teal", false, colour(AppColors::brandTeal), AppColors::brandTeal, 0.6},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        int taps = 0;
        BrandButtonOptions options;
        options.disabledBackgroundColor = each.disabledColour;
        std::function<void()> onTap;
        if (each.withAction) onTap = [&taps] { ++taps; };
        BrandButton* button = AppDesignTokens::tealGradientButton(QStringLiteral("Sign in"), onTap, options);
        std::unique_ptr<BrandButton> owner(button);
        button->resize(300, 50);

        EXPECT_EQ(button->fillColor(), colour(each.fill));
        EXPECT_TRUE(near(pixelAt(*button, 20, 25), colour(each.fill)));
        EXPECT_DOUBLE_EQ(button->contentOpacity(), each.opacity);
        tap(*button);
        EXPECT_EQ(taps, each.withAction ? 1 : 0);
    }
}

TEST_F(AppDesignTokensTest, BrandButtonFillsTheWidthAtFiftyPixelsUnlessToldOtherwise) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* full = AppDesignTokens::tealGradientButton(QStringLiteral("Save"), [] {});
    BrandButtonOptions sized;
    sized.width = 180;
    sized.height = 44;
    sized.key = QStringLiteral("setupNextButton");
    auto* narrow = AppDesignTokens::tealGradientButton(QStringLiteral("Next"), [] {}, sized);
    layout->addWidget(full);
    layout->addWidget(narrow);
    form.resize(500, 200);
    form.show();
    QApplication::processEvents();

    EXPECT_EQ(full->width(), 500);
    EXPECT_EQ(full->height(), 50);
    EXPECT_EQ(narrow->width(), 180);
    EXPECT_EQ(narrow->height(), 44);
    EXPECT_EQ(narrow->objectName(), QStringLiteral("setupNextButton"));
}

TEST_F(AppDesignTokensTest, BrandButtonChildDimsUntilAnActionArrives) {
    auto* spinner = new QLabel(QStringLiteral("..."));
    std::unique_ptr<BrandButton> button(AppDesignTokens::tealGradientButton(spinner, nullptr));
    ASSERT_EQ(button->content(), spinner);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(spinner->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.6);
    EXPECT_FALSE(button->isEnabled());
    // The child stays white even though the inactive button is disabled.
    EXPECT_EQ(spinner->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::white));

    int taps = 0;
    button->setOnTap([&taps] { ++taps; });
    EXPECT_DOUBLE_EQ(effect->opacity(), 1.0);
    EXPECT_TRUE(button->isEnabled());
    button->resize(200, 50);
    tap(*button);
    EXPECT_EQ(taps, 1);
}

TEST_F(AppDesignTokensTest, SoftButtonTintsWithItsColour) {
    AppTheme::apply(*qApp, ThemeMode::Light, "en");
    const QColor red = colour(AppColors::error);
    QPushButton button(QStringLiteral("Remove"));
    AppDesignTokens::applyButtonSoft(&button, red);
    button.resize(160, 48);
    EXPECT_TRUE(near(pixelAt(button, 10, 24), over(AppColors::withOpacity(AppColors::error, 0.12),
                                                    colour(AppColors::light.pageBackground))));
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), red);
}

TEST_F(AppDesignTokensTest, LogoDrawsTheTealMarkOnATransparentCorner) {
    const QImage logo = AppLogo::pixmap(QSize(64, 64)).toImage();
    ASSERT_EQ(logo.size(), QSize(64, 64));
    EXPECT_EQ(logo.pixelColor(0, 0).alpha(), 0) << "the tile has rounded corners";
    EXPECT_TRUE(ThemeFixture::near(logo.pixelColor(4, 32), colour(AppColors::brandTeal)));

    const QImage retina = AppLogo::pixmap(QSize(32, 32), 2.0).toImage();
    EXPECT_EQ(retina.size(), QSize(64, 64));
    EXPECT_FALSE(AppLogo::icon().pixmap(QSize(48, 48)).isNull());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
