#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <optional>
#include <string_view>

#include "core/config/app_settings.h"

class QApplication;
class QFrame;
class QPushButton;
class QWidget;

namespace shelvora {

// The text styles of the themes. Labels take one with AppTheme::setTextRole.
enum class TextRole { DisplayLarge, HeadlineSmall, TitleLarge, TitleMedium, BodyLarge, BodyMedium, LabelSmall };

// Push buttons are filled brand teal unless they take another variant. Buttons in a dialog's
// button box are text buttons, the default one teal and the others muted.
enum class ButtonVariant { Primary, Secondary, Error, Text };

struct AppTextStyle {
    QFont font;
    QColor color;
    qreal lineHeight = 1.0;  // multiple of the font size, for screens that lay out text themselves
};

// The light and dark themes on Qt Widgets: a palette for what the widget style draws and one
// application style sheet for the shapes (radii, borders, paddings) the palette cannot express.
class AppTheme {
public:
    // Names of the dynamic properties the style sheet selects on.
    static constexpr const char* textRoleProperty = "textRole";
    static constexpr const char* variantProperty = "variant";
    static constexpr const char* cardProperty = "card";

    // A font of the interface families at `pixelSize`, with the weight and letter spacing (in
    // pixels) given, or the family's regular weight and no extra spacing.
    static QFont textFont(int pixelSize, std::optional<QFont::Weight> weight = std::nullopt,
                          qreal letterSpacing = 0);
    static AppTextStyle textStyle(TextRole role, bool dark);

    static QPalette palette(bool dark);
    static QString styleSheet(bool dark);

    // Whether `mode` means the dark theme. System follows the operating system: its colour scheme
    // where Qt reports one (6.5 and later), else the lightness of `systemPalette`'s window colour.
    static bool resolvesToDark(ThemeMode mode, const QPalette& systemPalette);

    // Right-to-left for Arabic ("ar" in any letter case, around blanks), else left-to-right.
    static Qt::LayoutDirection layoutDirection(std::string_view language);

    // Puts the theme for `mode` and the layout direction and font for `language` on the whole
    // application. Registers the bundled fonts on first use. Safe to call again on every change of
    // theme mode or language.
    static void apply(QApplication& application, ThemeMode mode, std::string_view language);

    // Whether the application currently shows the dark theme.
    static bool isDarkActive();

    static void setTextRole(QWidget* widget, TextRole role);
    static void setButtonVariant(QPushButton* button, ButtonVariant variant);
    // A framed surface drawn like a card: rounded 24, hairline border, the theme's card fill.
    static void setCard(QFrame* frame);
};

}  // namespace shelvora
