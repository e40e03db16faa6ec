#include "core/theme/app_theme.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QTextCharFormat>

#include <memory>
#include <vector>

#include "core/theme/app_colors.h"
#include "core/theme/theme_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::ThemeFixture;

class AppThemeTest : public ThemeFixture {};

QColor colour(QRgb value) { return QColor::fromRgba(value); }

TEST_F(AppThemeTest, PaletteCarriesTheColourTableOfEachTheme) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppColors::ThemeColors& c = AppColors::forTheme(dark);
        const QPalette pal = AppTheme::palette(dark);
        const std::vector<std::pair<QPalette::ColorRole, QRgb>> expected{
            {QPalette::Window, c.pageBackground},   {QPalette::WindowText, c.text},
            {QPalette::Base, c.surface},            {QPalette::Text, c.text},
            {QPalette::ButtonText, c.text},         {QPalette::PlaceholderText, c.mutedText},
            {QPalette::Highlight, AppColors::brandTeal}, {QPalette::HighlightedText, AppColors::white},
            {QPalette::Link, AppColors::brandTeal}, {QPalette::Mid, c.border},
        };
        for (const auto& [role, rgba] : expected) {
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                EXPECT_EQ(pal.color(group, role), colour(rgba)) << "role " << role << " group " << group;
            }
        }
        // Disabled text is the main text at 38 %.
        const QColor disabled = pal.color(QPalette::Disabled, QPalette::Text);
        EXPECT_EQ(disabled.rgb(), colour(c.text).rgb());
        EXPECT_NEAR(disabled.alphaF(), 0.38, 0.01);
    }
    EXPECT_EQ(colour(AppColors::light.pageBackground), QColor(0xF8, 0xFA, 0xFC));
    EXPECT_EQ(colour(AppColors::dark.surface), QColor(0x16, 0x1F, 0x33));
}

TEST_F(AppThemeTest, StyleSheetOfBothThemesParsesAndNamesNoUnknownColour) {
    QStringList warnings;
    static QStringList* sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        sink->append(m);
    });

    for (bool dark : {false, true}) {
        const QString sheet = AppTheme::styleSheet(dark);
        EXPECT_FALSE(QRegularExpression(QStringLiteral("\\{[A-Za-z]+\\}")).match(sheet).hasMatch())
            << "a colour placeholder was left unfilled";
        qApp->setStyleSheet(sheet);
        // Polishing a widget of each kind makes Qt parse and apply every rule.
        QWidget gallery;
        auto* layout = new QVBoxLayout(&gallery);
        layout->addWidget(new QLineEdit);
        layout->addWidget(new QComboBox);
        layout->addWidget(new QSpinBox);
        layout->addWidget(new QPlainTextEdit);
        layout->addWidget(new QPushButton(QStringLiteral("Go")));
        layout->addWidget(new QTableWidget(2, 2));
        layout->addWidget(new QTabWidget);
        layout->addWidget(new QProgressBar);
        layout->addWidget(new QCalendarWidget);
        QMenu menu;
        menu.addAction(QStringLiteral("Open"));
        menu.ensurePolished();
        gallery.grab();
    }
    qInstallMessageHandler(previous);
    for (const QString& warning : warnings) {
        EXPECT_FALSE(warning.contains(QStringLiteral("parse"), Qt::CaseInsensitive)) << warning.toStdString();
    }
}

TEST_F(AppThemeTest, ControlsAreDrawnInTheThemeColours) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*qApp, dark ? ThemeMode::Dark : ThemeMode::Light, "en");
        const AppColors::ThemeColors& c = AppColors::forTheme(dark);

        struct ButtonCase {
            std::optional<ButtonVariant> variant;
            QRgb fill;
        };
        for (const ButtonCase& each : {ButtonCase{std::nullopt, AppColors::brandTeal},
                                       ButtonCase{ButtonVariant::Secondary, AppColors::secondary},
                                       ButtonCase{ButtonVariant::Error, AppColors::error}}) {
            QPushButton button(QStringLiteral("Save"));
            if (each.variant) AppTheme::setButtonVariant(&button, *each.variant);
            button.resize(160, 48);
            EXPECT_TRUE(near(pixelAt(button, 10, 24), colour(each.fill)));
            EXPECT_EQ(button.palette().color(QPalette::ButtonText), colour(AppColors::white));
        }

        // Inputs: the light theme fills them white; the dark one lays the raised surface at
        // 50 % over the page.
        QLineEdit input;
        input.resize(200, 48);
        const QColor fill = dark ? over(AppColors::withOpacity(c.raisedSurface, 0.5), colour(c.pageBackground))
                                 : colour(AppColors::white);
        EXPECT_TRUE(near(pixelAt(input, 100, 24), fill));
    }
}

TEST_F(AppThemeTest, FocusedInputHasATealBorderOfTwoPixels) {
    AppTheme::apply(*qApp, ThemeMode::Light, "en");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* other = new QLineEdit;
    auto* input = new QLineEdit;
    layout->addWidget(other);
    layout->addWidget(input);
    window.show();
    window.activateWindow();
    input->setFocus();
    QApplication::processEvents();
    if (!input->hasFocus()) GTEST_SKIP() << "this platform gives no keyboard focus";

    const QImage focused = input->grab().toImage();
    const QImage plain = other->grab().toImage();
    const int middle = focused.height() / 2;
    EXPECT_TRUE(near(focused.pixelColor(0, middle), colour(AppColors::brandTeal)));
    EXPECT_TRUE(near(focused.pixelColor(1, middle), colour(AppColors::brandTeal)));
    EXPECT_TRUE(near(plain.pixelColor(0, middle), colour(AppColors::light.border)));
    EXPECT_TRUE(near(plain.pixelColor(1, middle), colour(AppColors::white)));
    // The thicker border does not move the text or change the height.
    EXPECT_EQ(input->height(), other->height());
}

TEST_F(AppThemeTest, LabelsTakeTheTextStyleOfTheirRole) {
    AppTheme::apply(*qApp, ThemeMode::Dark, "en");
    struct Case {
        TextRole role;
        int size;
        int weight;
        bool muted;
    };
    const Case cases[] = {
        {TextRole::DisplayLarge, 32, 800, false}, {TextRole::HeadlineSmall, 24, 800, false},
        {TextRole::TitleLarge, 20, 800, false},   {TextRole::TitleMedium, 18, 600, false},
        {TextRole::BodyLarge, 16, 400, false},    {TextRole::BodyMedium, 14, 400, true},
        {TextRole::LabelSmall, 12, 700, true},
    };
    for (const Case& each : cases) {
        QLabel label(QStringLiteral("Members"));
        AppTheme::setTextRole(&label, each.role);
        label.ensurePolished();
        SCOPED_TRACE(label.property(AppTheme::textRoleProperty).toString().toStdString());
        EXPECT_EQ(label.font().pixelSize(), each.size);
        EXPECT_EQ(label.font().weight(), each.weight);
        EXPECT_EQ(label.palette().color(QPalette::WindowText),
                  colour(each.muted ? AppColors::dark.mutedText : AppColors::dark.text));
        EXPECT_EQ(label.font().families().value(0), QStringLiteral("Inter"));

        const AppTextStyle style = AppTheme::textStyle(each.role, true);
        EXPECT_EQ(style.font.pixelSize(), each.size);
        EXPECT_EQ(style.color, label.palette().color(QPalette::WindowText));
    }
    QLabel small;
    AppTheme::setTextRole(&small, TextRole::LabelSmall);
    small.ensurePolished();
    EXPECT_DOUBLE_EQ(small.font().letterSpacing(), 1.0);
}

TEST_F(AppThemeTest, ThemeModeResolvesToLightOrDark) {
    QPalette lightDesktop;
    lightDesktop.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    QPalette darkDesktop;
    darkDesktop.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));

    EXPECT_FALSE(AppTheme::resolvesToDark(ThemeMode::Light, darkDesktop));
    EXPECT_TRUE(AppTheme::resolvesToDark(ThemeMode::Dark, lightDesktop));
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    // Without a colour scheme from Qt, System follows the desktop palette.
    EXPECT_FALSE(AppTheme::resolvesToDark(ThemeMode::System, lightDesktop));
    EXPECT_TRUE(AppTheme::resolvesToDark(ThemeMode::System, darkDesktop));
#endif

    AppTheme::apply(*qApp, ThemeMode::Dark, "en");
    EXPECT_TRUE(AppTheme::isDarkActive());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), colour(AppColors::dark.pageBackground));
    AppTheme::apply(*qApp, ThemeMode::Light, "en");
    EXPECT_FALSE(AppTheme::isDarkActive());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), colour(AppColors::light.pageBackground));
}

TEST_F(AppThemeTest, ArabicLaysOutRightToLeftAndOtherLanguagesLeftToRight) {
    const std::pair<const char*, Qt::LayoutDirection> cases[] = {
        {"ar", Qt::RightToLeft}, {" AR ", Qt::RightToLeft}, {"en", Qt::LeftToRight},
        {"bn", Qt::LeftToRight}, {"", Qt::LeftToRight},      {"fr", Qt::LeftToRight},
    };
    for (const auto& [language, direction] : cases) {
        EXPECT_EQ(AppTheme::layoutDirection(language), direction) << '"' << language << '"';
    }

    // A switch reaches widgets that already exist, and back again.
    QWidget screen;
    auto* child = new QLineEdit(&screen);
    AppTheme::apply(*qApp, ThemeMode::Light, "ar");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(screen.isRightToLeft());
    EXPECT_TRUE(child->isRightToLeft());
    AppTheme::apply(*qApp, ThemeMode::Light, "en");
    EXPECT_TRUE(child->isLeftToRight());
}

TEST_F(AppThemeTest, ApplicationFontIsInterWithBengaliAndArabicFallbacks) {
    AppTheme::apply(*qApp, ThemeMode::Light, "bn");
    const QFont font = QApplication::font();
    const QStringList families = font.families();
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(families.first(), QStringLiteral("Inter"));
    EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans Bengali")));
    EXPECT_TRUE(families.contains(QStringLiteral("Noto Sans Arabic")));
    EXPECT_LT(families.indexOf(QStringLiteral("NotoSansBengali")), families.indexOf(QStringLiteral("NotoSansArabic")));
    EXPECT_EQ(font.pixelSize(), 14);
}

TEST_F(AppThemeTest, UnconstrainedButtonsTakeTheFullWidth) {
    AppTheme::apply(*qApp, ThemeMode::Light, "en");
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* free = new QPushButton(QStringLiteral("Sign in"));
    layout->addWidget(free);
    row.resize(600, 80);
    row.show();
    QApplication::processEvents();
    EXPECT_EQ(free->width(), 600);
    EXPECT_GE(free->height(), 48);

    // A caller's own size policy, text buttons and dialog buttons keep their natural width.
    QWidget other;
    auto* otherLayout = new QHBoxLayout(&other);
    auto* fixed = new QPushButton(QStringLiteral("Fixed"));
    fixed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* text = new QPushButton(QStringLiteral("Cancel"));
    AppTheme::setButtonVariant(text, ButtonVariant::Text);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    otherLayout->addWidget(fixed);
    otherLayout->addWidget(text);
    otherLayout->addWidget(box);
    other.resize(1200, 80);
    other.show();
    QApplication::processEvents();
    EXPECT_EQ(fixed->width(), fixed->sizeHint().width());
    EXPECT_EQ(text->width(), text->sizeHint().width());
    for (QAbstractButton* button : box->buttons()) EXPECT_LT(button->width(), 300);

    // Turning a button the style widened into a text button gives the width back.
    auto* later = new QPushButton(QStringLiteral("Later"));
    layout->addWidget(later);
    QApplication::processEvents();
    AppTheme::setButtonVariant(later, ButtonVariant::Text);
    QApplication::processEvents();
    EXPECT_EQ(later->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
}

TEST_F(AppThemeTest, DialogButtonsAreTextButtonsWithTheDefaultInTeal) {
    AppTheme::apply(*qApp, ThemeMode::Light, "en");
    QDialogButtonBox& box = *new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    std::unique_ptr<QDialogButtonBox> owner(&box);
    auto* ok = box.button(QDialogButtonBox::Ok);
    auto* cancel = box.button(QDialogButtonBox::Cancel);
    ok->setDefault(true);
    box.resize(400, 60);
    box.show();
    QApplication::processEvents();

    const QImage drawn = renderOnPage(box);
    const QImage okImage = drawn.copy(ok->geometry());
    const QImage cancelImage = drawn.copy(cancel->geometry());
    // No fill: the corners show the page.
    EXPECT_TRUE(near(okImage.pixelColor(4, okImage.height() / 2), colour(AppColors::light.pageBackground)));
    EXPECT_TRUE(contains(okImage, colour(AppColors::brandTeal)));
    EXPECT_TRUE(contains(cancelImage, colour(AppColors::light.mutedText)));
    EXPECT_FALSE(contains(cancelImage, colour(AppColors::brandTeal)));
}

TEST_F(AppThemeTest, ListRowsKeepTheirPaddingWhenALayoutMeasuredThemFirst) {
    AppTheme::apply(*qApp, ThemeMode::Light, "en");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new QListWidget;
    list->addItems({QStringLiteral("Dashboard"), QStringLiteral("Catalogue"), QStringLiteral("Members")});
    layout->addWidget(list);
    window.resize(300, 300);
    window.show();
    QApplication::processEvents();
    const QRect first = list->visualItemRect(list->item(0));
    const QRect second = list->visualItemRect(list->item(1));
    EXPECT_GT(first.height(), QFontMetrics(list->font()).height() + 12);
    EXPECT_EQ(second.top(), first.bottom() + 1) << "rows overlap";
}

TEST_F(AppThemeTest, CalendarWeekendsLoseTheDefaultRedButKeepACallersFormat) {
    AppTheme::apply(*qApp, ThemeMode::Light, "en");
    QCalendarWidget plain;
    plain.ensurePolished();
    EXPECT_FALSE(plain.weekdayTextFormat(Qt::Saturday).hasProperty(QTextFormat::ForegroundBrush));

    QCalendarWidget chosen;
    QTextCharFormat holiday;
    holiday.setForeground(QColor(Qt::blue));
    chosen.setWeekdayTextFormat(Qt::Sunday, holiday);
    chosen.ensurePolished();
    EXPECT_EQ(chosen.weekdayTextFormat(Qt::Sunday).foreground().color(), QColor(Qt::blue));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
