#include "core/theme/app_theme.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFrame>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleHints>
#include <QTextCharFormat>

#include <utility>
#include <vector>

#include "core/theme/app_assets.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_fonts.h"

namespace shelvora {

namespace {

using AppColors::withOpacity;

QColor rgb(QRgb value) { return QColor::fromRgba(value); }

// `base` with `overlay` laid over it at `opacity`: the state layers of hovered and pressed buttons.
QColor blend(QRgb base, QRgb overlay, double opacity) {
    const QColor b = rgb(base);
    const QColor o = rgb(overlay);
    auto mix = [&](int x, int y) { return static_cast<int>(x + (y - x) * opacity + 0.5); };
    return QColor(mix(b.red(), o.red()), mix(b.green(), o.green()), mix(b.blue(), o.blue()), b.alpha());
}

QString css(const QColor& colour) {
    if (colour.alpha() == 255) return colour.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

const char* textRoleName(TextRole role) {
    switch (role) {
        case TextRole::DisplayLarge: return "displayLarge";
        case TextRole::HeadlineSmall: return "headlineSmall";
        case TextRole::TitleLarge: return "titleLarge";
        case TextRole::TitleMedium: return "titleMedium";
        case TextRole::BodyLarge: return "bodyLarge";
        case TextRole::BodyMedium: return "bodyMedium";
        case TextRole::LabelSmall: return "labelSmall";
    }
    return "bodyMedium";
}

const char* variantName(ButtonVariant variant) {
    switch (variant) {
        case ButtonVariant::Primary: return "primary";
        case ButtonVariant::Secondary: return "secondary";
        case ButtonVariant::Error: return "error";
        case ButtonVariant::Text: return "text";
    }
    return "primary";
}

struct TextSpec {
    int size;
    std::optional<QFont::Weight> weight;
    qreal lineHeight;
    bool muted;
    qreal letterSpacing;
};

TextSpec textSpec(TextRole role) {
    switch (role) {
        case TextRole::DisplayLarge: return {32, QFont::ExtraBold, 1.12, false, 0};
        case TextRole::HeadlineSmall: return {24, QFont::ExtraBold, 1.18, false, 0};
        case TextRole::TitleLarge: return {20, QFont::ExtraBold, 1.22, false, 0};
        case TextRole::TitleMedium: return {18, QFont::DemiBold, 1.28, false, 0};
        case TextRole::BodyLarge: return {16, std::nullopt, 1.5, false, 0};
        case TextRole::BodyMedium: return {14, std::nullopt, 1.48, true, 0};
        case TextRole::LabelSmall: return {12, QFont::Bold, 1.25, true, 1.0};
    }
    return {14, std::nullopt, 1.48, true, 0};
}

// Qt's own dialogs lay out their buttons themselves; they keep their natural widths.
bool inBuiltInDialog(const QWidget* widget) {
    static const char* const kDialogs[] = {"QColorDialog", "QFileDialog",  "QFontDialog",        "QInputDialog",
                                           "QMessageBox",  "QPrintDialog", "QPageSetupDialog",   "QProgressDialog",
                                           "QWizard",      "QErrorMessage", "QPrintPreviewDialog"};
    const QWidget* window = widget->window();
    for (const char* name : kDialogs) {
        if (window->inherits(name)) return true;
    }
    return false;
}

// Marks the buttons whose full width the style gave, so that turning them into text buttons can
// take it back without undoing a caller's own choice.
constexpr const char* kAutoFullWidthProperty = "_shelvoraAutoFullWidth";

QSizePolicy defaultPushButtonPolicy() {
    return QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed, QSizePolicy::PushButton);
}

QIcon chevronIcon(bool pointsLeft, const QColor& colour) {
    QIcon icon;
    for (int side : {16, 24, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, side / 9.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal s = side / 16.0;
        QPainterPath path;
        if (pointsLeft) {
            path.moveTo(10 * s, 3.5 * s);
            path.lineTo(5.5 * s, 8 * s);
            path.lineTo(10 * s, 12.5 * s);
        } else {
            path.moveTo(6 * s, 3.5 * s);
            path.lineTo(10.5 * s, 8 * s);
            path.lineTo(6 * s, 12.5 * s);
        }
        painter.drawPath(path);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

constexpr const char* kRoundedMaskProperty = "_shelvoraRoundedMask";

// Cuts a popup window (menu, drop-down list) to the rounded outline its style sheet draws.
class RoundedMaskFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto* widget = static_cast<QWidget*>(watched);
            QPainterPath outline;
            outline.addRoundedRect(QRectF(widget->rect()), AppRadii::control, AppRadii::control);
            widget->setMask(QRegion(outline.toFillPolygon().toPolygon()));
        }
        return false;
    }
};

void roundPopupCorners(QWidget* popup) {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // X11 shows transparent window pixels as black unless a compositor runs, so popups there
        // are cut to shape instead.
        if (!popup->property(kRoundedMaskProperty).toBool()) {
            popup->setProperty(kRoundedMaskProperty, true);
            popup->installEventFilter(new RoundedMaskFilter(popup));
        }
        return;
    }
    // Elsewhere the corners outside the rounded outline let what lies behind show through.
    popup->setAttribute(Qt::WA_TranslucentBackground);
    popup->setWindowFlag(Qt::FramelessWindowHint);
    popup->setWindowFlag(Qt::NoDropShadowWindowHint);
}

// Fusion underneath the style sheet: it draws every control from the palette, so both themes look
// the same on every platform.
class AppStyle : public QProxyStyle {
public:
    AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        if (qobject_cast<QMenu*>(widget) || widget->inherits("QComboBoxPrivateContainer")) roundPopupCorners(widget);
        if (auto* calendar = qobject_cast<QCalendarWidget*>(widget)) {
            // Weekends in the text colour like other days, unless the caller chose a format.
            for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
                if (calendar->weekdayTextFormat(day).foreground().color() == QColor(Qt::red)) {
                    calendar->setWeekdayTextFormat(day, QTextCharFormat());
                }
            }
        }
        if (auto* list = qobject_cast<QListView*>(widget)) {
            // A list that a layout measured before it was polished keeps the row spacing of the
            // plain style while drawing the padded rows; lay it out again once the rules apply.
            QMetaObject::invokeMethod(list, &QListView::doItemsLayout, Qt::QueuedConnection);
        }
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            // A filled button its caller leaves unconstrained takes the full available width.
            const bool filled = !button->isFlat() && button->property(AppTheme::variantProperty).toString() !=
                                                         QLatin1String(variantName(ButtonVariant::Text));
            if (filled && button->sizePolicy() == defaultPushButtonPolicy() &&
                !qobject_cast<QDialogButtonBox*>(button->parentWidget()) && !inBuiltInDialog(button)) {
                button->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::PushButton));
                button->setProperty(kAutoFullWidthProperty, true);
            }
        }
    }
    using QProxyStyle::polish;

    // Chevrons in the text colour instead of the bundled green arrows (calendar navigation and
    // other back/forward buttons); callers pick left or right for the layout direction themselves.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
        if (icon == SP_ArrowLeft || icon == SP_ArrowRight || icon == SP_ArrowBack || icon == SP_ArrowForward) {
            bool pointsLeft = icon == SP_ArrowLeft;
            if (icon == SP_ArrowBack || icon == SP_ArrowForward) {
                const bool rtl = widget ? widget->isRightToLeft() : QGuiApplication::isRightToLeft();
                pointsLeft = (icon == SP_ArrowBack) != rtl;
            }
            const QPalette& pal = option ? option->palette : QGuiApplication::palette();
            return chevronIcon(pointsLeft, pal.color(QPalette::Active, QPalette::WindowText));
        }
        return QProxyStyle::standardIcon(icon, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
        // Drop-down lists open below their box as item views, which the style sheet shapes,
        // rather than as menus centred on the current entry.
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The style sheet below names its colours in braces; this fills them in for one theme.
std::vector<std::pair<QString, QColor>> sheetColours(bool dark) {
    const AppColors::ThemeColors& c = AppColors::forTheme(dark);
    const QRgb teal = AppColors::brandTeal;
    return {
        {QStringLiteral("page"), rgb(c.pageBackground)},
        {QStringLiteral("surface"), rgb(c.surface)},
        {QStringLiteral("raised"), rgb(c.raisedSurface)},
        {QStringLiteral("text"), rgb(c.text)},
        {QStringLiteral("muted"), rgb(c.mutedText)},
        {QStringLiteral("border"), rgb(c.border)},
        {QStringLiteral("teal"), rgb(teal)},
        {QStringLiteral("white"), rgb(AppColors::white)},
        {QStringLiteral("focus"), withOpacity(teal, dark ? 0.24 : 0.18)},
        {QStringLiteral("hover"), withOpacity(teal, dark ? 0.10 : 0.08)},
        {QStringLiteral("highlight"), withOpacity(teal, dark ? 0.14 : 0.10)},
        {QStringLiteral("selectedTile"), withOpacity(teal, 0.10)},
        {QStringLiteral("inputFill"), dark ? withOpacity(c.raisedSurface, 0.5) : rgb(AppColors::white)},
        {QStringLiteral("inputBorder"), dark ? withOpacity(c.border, 0.5) : rgb(c.border)},
        {QStringLiteral("menuBorder"), dark ? withOpacity(AppColors::white, 0.10) : rgb(c.border)},
        {QStringLiteral("cardFill"), dark ? withOpacity(c.surface, 0.40) : rgb(AppColors::white)},
        {QStringLiteral("cardBorder"), dark ? withOpacity(AppColors::white, 0.08) : rgb(0x0D000000)},
        {QStringLiteral("appBar"), dark ? QColor(Qt::transparent) : rgb(AppColors::white)},
        {QStringLiteral("primaryHover"), blend(teal, AppColors::white, 0.08)},
        {QStringLiteral("primaryPressed"), blend(teal, AppColors::white, 0.10)},
        {QStringLiteral("secondary"), rgb(AppColors::secondary)},
        {QStringLiteral("secondaryHover"), blend(AppColors::secondary, AppColors::white, 0.08)},
        {QStringLiteral("secondaryPressed"), blend(AppColors::secondary, AppColors::white, 0.10)},
        {QStringLiteral("error"), rgb(AppColors::error)},
        {QStringLiteral("errorHover"), blend(AppColors::error, AppColors::white, 0.08)},
        {QStringLiteral("errorPressed"), blend(AppColors::error, AppColors::white, 0.10)},
        {QStringLiteral("disabledFill"), withOpacity(c.text, 0.12)},
        {QStringLiteral("disabledText"), withOpacity(c.text, 0.38)},
        {QStringLiteral("iconNormal"), dark ? rgb(c.text) : rgb(c.mutedText)},
        {QStringLiteral("iconActive"), dark ? rgb(AppColors::white) : rgb(c.text)},
        {QStringLiteral("iconHover"), dark ? withOpacity(AppColors::white, 0.10) : withOpacity(teal, 0.10)},
        {QStringLiteral("iconDisabled"), withOpacity(dark ? c.text : c.mutedText, 0.38)},
        {QStringLiteral("scrollHandle"), withOpacity(c.mutedText, 0.40)},
        {QStringLiteral("scrollHandleHover"), withOpacity(c.mutedText, 0.65)},
        {QStringLiteral("tooltipFill"), rgb(c.text)},
        {QStringLiteral("tooltipText"), rgb(c.surface)},
    };
}

// Sizes follow the design tokens: inputs and menus round 12, buttons 14, cards and dialogs 24.
// Inputs draw a 1-pixel border that turns into a 2-pixel teal one on focus; their padding shrinks
// by the same pixel so that the text does not move. The dialing-code picker beside a phone number
// is drawn as an input too; its contents are laid out rather than padded, so focus only tints it.
const char* const kStyleSheetTemplate = R"(
QDialog { background-color: {surface}; }
QMessageBox QLabel#qt_msgbox_informativelabel { color: {muted}; }

QToolTip {
    color: {tooltipText}; background-color: {tooltipFill}; border: none; border-radius: 4px;
    padding: 6px 8px; font-size: 12px;
}

QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox {
    color: {text}; background-color: {inputFill}; border: 1px solid {inputBorder}; border-radius: 12px;
    padding: 13px 15px; selection-background-color: {teal}; selection-color: {white};
}
QTextEdit, QPlainTextEdit { padding: 5px 7px; }
QLineEdit:focus, QAbstractSpinBox:focus, QComboBox:focus, QComboBox:on {
    border: 2px solid {teal}; padding: 12px 14px;
}
QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid {teal}; padding: 4px 6px; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled {
    color: {disabledText}; background-color: {disabledFill}; border-color: transparent;
}
shelvora--CountryCodePicker {
    background-color: {inputFill}; border: 1px solid {inputBorder}; border-radius: 12px;
}
shelvora--CountryCodePicker:focus { border-color: {teal}; }
shelvora--CountryCodePicker:disabled { background-color: {disabledFill}; border-color: transparent; }
QComboBox { padding-right: 36px; }
QComboBox:focus, QComboBox:on { padding-right: 35px; }
QComboBox::drop-down, QDateTimeEdit::drop-down {
    subcontrol-origin: border; subcontrol-position: center right; width: 36px; border: none;
    background: transparent;
}
QComboBox::down-arrow, QDateTimeEdit::down-arrow, QAbstractSpinBox::down-arrow {
    image: url({chevronDown}); width: 12px; height: 12px;
}
QAbstractSpinBox::up-arrow { image: url({chevronUp}); width: 12px; height: 12px; }
QComboBox::down-arrow:disabled, QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::down-arrow:disabled,
QAbstractSpinBox::up-arrow:off, QAbstractSpinBox::down-arrow:off { image: none; }
QComboBox QAbstractItemView {
    color: {text}; background-color: {surface}; border: 1px solid {menuBorder}; border-radius: 12px;
    padding: 6px; outline: 0; selection-background-color: {selectedTile}; selection-color: {teal};
}
QComboBox QAbstractItemView::item { color: {text}; min-height: 32px; padding: 0 10px; border-radius: 8px; }
QComboBox QAbstractItemView::item:selected { color: {teal}; background-color: {selectedTile}; }
QComboBoxPrivateContainer { background: transparent; border: none; }
QAbstractSpinBox { padding-right: 36px; }
QAbstractSpinBox:focus { padding-right: 35px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
    subcontrol-origin: border; width: 24px; border: none; background: transparent;
}
QAbstractSpinBox::up-button { subcontrol-position: top right; margin: 6px 8px 0 0; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; margin: 0 8px 6px 0; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background: {hover}; border-radius: 6px; }

QPushButton {
    color: {white}; background-color: {teal}; border: 2px solid transparent; background-clip: padding;
    border-radius: 14px; padding: 10px 22px; min-height: 24px; font-size: 15px; font-weight: 700;
}
QPushButton:hover { background-color: {primaryHover}; }
QPushButton:pressed { background-color: {primaryPressed}; }
QPushButton:focus { border-color: {focus}; }
QPushButton[variant="secondary"] { background-color: {secondary}; }
QPushButton[variant="secondary"]:hover { background-color: {secondaryHover}; }
QPushButton[variant="secondary"]:pressed { background-color: {secondaryPressed}; }
QPushButton[variant="error"] { background-color: {error}; }
QPushButton[variant="error"]:hover { background-color: {errorHover}; }
QPushButton[variant="error"]:pressed { background-color: {errorPressed}; }
QPushButton:disabled, QPushButton[variant="secondary"]:disabled, QPushButton[variant="error"]:disabled {
    color: {disabledText}; background-color: {disabledFill};
}
QPushButton:flat, QPushButton[variant="text"], QDialogButtonBox QPushButton {
    color: {teal}; background-color: transparent; padding: 10px 14px;
}
QDialogButtonBox QPushButton { color: {muted}; min-width: 64px; }
QDialogButtonBox QPushButton:default { color: {teal}; }
QPushButton:flat:hover, QPushButton[variant="text"]:hover, QDialogButtonBox QPushButton:hover {
    background-color: {hover};
}
QPushButton:flat:pressed, QPushButton[variant="text"]:pressed, QDialogButtonBox QPushButton:pressed {
    background-color: {highlight};
}
QPushButton:flat:disabled, QPushButton[variant="text"]:disabled, QDialogButtonBox QPushButton:disabled {
    color: {disabledText}; background-color: transparent;
}

QToolButton {
    color: {iconNormal}; background-color: transparent; border: none; border-radius: 20px; padding: 8px;
}
QToolButton:hover, QToolButton:pressed { color: {iconActive}; background-color: {iconHover}; }
QToolButton:focus { color: {iconActive}; background-color: {focus}; }
QToolButton:checked { color: {teal}; background-color: {highlight}; }
QToolButton:disabled { color: {iconDisabled}; background-color: transparent; }

QCheckBox, QRadioButton { color: {text}; spacing: 10px; }
QCheckBox:disabled, QRadioButton:disabled { color: {disabledText}; }
QCheckBox::indicator, QAbstractItemView::indicator, QRadioButton::indicator {
    width: 16px; height: 16px; border: 2px solid {muted}; border-radius: 4px; background-color: transparent;
}
QRadioButton::indicator { border-radius: 10px; }
QCheckBox::indicator:hover, QRadioButton::indicator:hover, QAbstractItemView::indicator:hover { border-color: {teal}; }
QCheckBox::indicator:checked, QAbstractItemView::indicator:checked, QCheckBox::indicator:indeterminate {
    background-color: {teal}; border-color: {teal}; image: url({check});
}
QCheckBox::indicator:indeterminate { image: none; }
QRadioButton::indicator:checked {
    border-color: {teal};
    background-color: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
        stop: 0 {teal}, stop: 0.55 {teal}, stop: 0.62 transparent, stop: 1 transparent);
}
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled, QAbstractItemView::indicator:disabled {
    border-color: {disabledText};
}
QCheckBox::indicator:checked:disabled, QAbstractItemView::indicator:checked:disabled {
    background-color: {disabledText}; border-color: transparent;
}

QMenuBar { color: {text}; background-color: {appBar}; padding: 2px 4px; }
QMenuBar::item { padding: 6px 12px; background: transparent; border-radius: 8px; }
QMenuBar::item:selected { background-color: {hover}; }
QMenuBar::item:pressed { background-color: {highlight}; }
QToolBar { background-color: {appBar}; border: none; spacing: 4px; padding: 4px 8px; }
QToolBar::separator { background-color: {border}; width: 1px; height: 1px; margin: 6px; }
QStatusBar { color: {muted}; background-color: {surface}; border-top: 1px solid {border}; }

QMenu {
    color: {text}; background-color: {surface}; border: 1px solid {menuBorder}; border-radius: 12px;
    padding: 6px; font-size: 14px; font-weight: 500;
}
QMenu::item { padding: 10px 28px 10px 14px; border-radius: 8px; background-color: transparent; }
QMenu::item:selected { background-color: {hover}; }
QMenu::item:pressed { background-color: {highlight}; }
QMenu::item:disabled { color: {disabledText}; background-color: transparent; }
QMenu::separator { height: 1px; background-color: {border}; margin: 6px 8px; }
QMenu::icon { padding-left: 10px; }

QAbstractItemView {
    color: {text}; background-color: {surface}; alternate-background-color: {raised};
    border: 1px solid {border}; border-radius: 12px; gridline-color: {border};
    selection-background-color: {highlight}; selection-color: {text}; outline: 0;
}
QAbstractItemView::item { background-color: transparent; }
QAbstractItemView::item:hover { background-color: {hover}; }
QAbstractItemView::item:selected { background-color: {highlight}; color: {text}; }
QListView::item { padding: 8px 12px; border-radius: 12px; color: {muted}; }
QListView::item:selected { background-color: {selectedTile}; color: {teal}; }
QListView::item:disabled { color: {disabledText}; }
QTableView::item { padding: 0 8px; }
QHeaderView { background-color: transparent; border: none; }
QHeaderView::section {
    color: {muted}; background-color: {raised}; border: none; border-bottom: 1px solid {border};
    padding: 10px 12px; font-size: 12px; font-weight: 700;
}
QHeaderView::section:horizontal:first { border-top-left-radius: 11px; }
QHeaderView::section:horizontal:last { border-top-right-radius: 11px; }
QHeaderView::section:horizontal:only-one { border-top-left-radius: 11px; border-top-right-radius: 11px; }
QTableCornerButton::section { background-color: {raised}; border: none; border-bottom: 1px solid {border}; }

QTabWidget::pane { background-color: {surface}; border: 1px solid {border}; border-radius: 12px; top: -1px; }
QTabBar::tab {
    color: {muted}; background: transparent; border: none; border-bottom: 2px solid transparent;
    padding: 10px 16px; font-weight: 600;
}
QTabBar::tab:hover { color: {text}; background-color: {hover}; }
QTabBar::tab:selected { color: {teal}; border-bottom-color: {teal}; }
QTabBar::tab:disabled { color: {disabledText}; }

QGroupBox {
    background-color: {cardFill}; border: 1px solid {cardBorder}; border-radius: 24px;
    margin-top: 28px; padding: 16px 16px 16px 16px; font-weight: 700;
}
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px; padding: 0 4px; color: {text}; }
QFrame[card="true"] {
    background-color: {cardFill}; border: 1px solid {cardBorder}; border-radius: 24px; margin: 8px 0;
}

QProgressBar {
    color: {text}; background-color: {border}; border: none; border-radius: 4px; min-height: 8px;
    max-height: 8px; text-align: center;
}
QProgressBar::chunk { background-color: {teal}; border-radius: 4px; }

QSlider::groove:horizontal { height: 4px; background: {border}; border-radius: 2px; }
QSlider::sub-page:horizontal { background: {teal}; border-radius: 2px; }
QSlider::handle:horizontal { width: 18px; height: 18px; margin: -7px 0; border-radius: 9px; background: {teal}; }
QSlider::groove:vertical { width: 4px; background: {border}; border-radius: 2px; }
QSlider::add-page:vertical { background: {teal}; border-radius: 2px; }
QSlider::handle:vertical { width: 18px; height: 18px; margin: 0 -7px; border-radius: 9px; background: {teal}; }

QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; border: none; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 2px; border: none; }
QScrollBar::handle:vertical { background-color: {scrollHandle}; border-radius: 4px; min-height: 32px; }
QScrollBar::handle:horizontal { background-color: {scrollHandle}; border-radius: 4px; min-width: 32px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background-color: {scrollHandleHover}; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QSplitter::handle { background-color: {border}; }
QSplitter::handle:horizontal { width: 1px; }
QSplitter::handle:vertical { height: 1px; }

QCalendarWidget QWidget#qt_calendar_navigationbar {
    background-color: {surface}; border-bottom: 1px solid {border}; padding: 4px;
}
QCalendarWidget QToolButton {
    color: {text}; background-color: transparent; border-radius: 8px; padding: 6px 10px; font-weight: 700;
}
QCalendarWidget QToolButton:hover { background-color: {hover}; }
QCalendarWidget QToolButton::menu-indicator { image: none; }
QCalendarWidget QAbstractItemView {
    color: {text}; background-color: {surface}; border: none; border-radius: 0;
    selection-background-color: {teal}; selection-color: {white};
}
QCalendarWidget QAbstractItemView::item { border-radius: 8px; }
QCalendarWidget QAbstractItemView::item:selected { background-color: {teal}; color: {white}; }
QCalendarWidget QAbstractItemView:disabled { color: {disabledText}; }

QLabel[textRole="displayLarge"] { color: {text}; font-size: 32px; font-weight: 800; }
QLabel[textRole="headlineSmall"] { color: {text}; font-size: 24px; font-weight: 800; }
QLabel[textRole="titleLarge"] { color: {text}; font-size: 20px; font-weight: 800; }
QLabel[textRole="titleMedium"] { color: {text}; font-size: 18px; font-weight: 600; }
QLabel[textRole="bodyLarge"] { color: {text}; font-size: 16px; }
QLabel[textRole="bodyMedium"] { color: {muted}; font-size: 14px; }
QLabel[textRole="labelSmall"] { color: {muted}; font-size: 12px; font-weight: 700; }
)";

void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

}  // namespace

QFont AppTheme::textFont(int pixelSize, std::optional<QFont::Weight> weight, qreal letterSpacing) {
    QFont font = AppFonts::font(pixelSize, weight.value_or(QFont::Normal));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

AppTextStyle AppTheme::textStyle(TextRole role, bool dark) {
    const TextSpec spec = textSpec(role);
    const AppColors::ThemeColors& colours = AppColors::forTheme(dark);
    return {textFont(spec.size, spec.weight, spec.letterSpacing), rgb(spec.muted ? colours.mutedText : colours.text),
            spec.lineHeight};
}

QPalette AppTheme::palette(bool dark) {
    const AppColors::ThemeColors& c = AppColors::forTheme(dark);
    const QColor teal = rgb(AppColors::brandTeal);
    QPalette pal;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, rgb(c.pageBackground));
        pal.setColor(group, QPalette::WindowText, rgb(c.text));
        pal.setColor(group, QPalette::Base, rgb(c.surface));
        pal.setColor(group, QPalette::AlternateBase, rgb(c.raisedSurface));
        pal.setColor(group, QPalette::Text, rgb(c.text));
        pal.setColor(group, QPalette::PlaceholderText, rgb(c.mutedText));
        pal.setColor(group, QPalette::Button, rgb(c.surface));
        pal.setColor(group, QPalette::ButtonText, rgb(c.text));
        pal.setColor(group, QPalette::BrightText, rgb(AppColors::white));
        pal.setColor(group, QPalette::ToolTipBase, rgb(c.text));
        pal.setColor(group, QPalette::ToolTipText, rgb(c.surface));
        pal.setColor(group, QPalette::Highlight, teal);
        pal.setColor(group, QPalette::HighlightedText, rgb(AppColors::white));
        pal.setColor(group, QPalette::Link, teal);
        pal.setColor(group, QPalette::LinkVisited, teal);
        // The bevel roles, which Fusion uses for frames and separators.
        pal.setColor(group, QPalette::Light, rgb(c.surface));
        pal.setColor(group, QPalette::Midlight, rgb(c.raisedSurface));
        pal.setColor(group, QPalette::Mid, rgb(c.border));
        pal.setColor(group, QPalette::Dark, rgb(c.mutedText));
        pal.setColor(group, QPalette::Shadow, rgb(c.shadow));
    }
    const QColor disabledText = withOpacity(c.text, 0.38);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        pal.setColor(QPalette::Disabled, role, disabledText);
    }
    pal.setColor(QPalette::Disabled, QPalette::Highlight, rgb(c.mutedText));
    return pal;
}

QString AppTheme::styleSheet(bool dark) {
    AppAssets::ensureResources();  // the sheet names the chevron and check-mark images
    QString sheet = QString::fromUtf8(kStyleSheetTemplate);
    for (const auto& [name, colour] : sheetColours(dark)) {
        sheet.replace(QLatin1Char('{') + name + QLatin1Char('}'), css(colour));
    }
    const QString tone = dark ? QStringLiteral("dark") : QStringLiteral("light");
    sheet.replace(QStringLiteral("{chevronDown}"), QStringLiteral(":/shelvora/icons/chevron_down_%1.svg").arg(tone));
    sheet.replace(QStringLiteral("{chevronUp}"), QStringLiteral(":/shelvora/icons/chevron_up_%1.svg").arg(tone));
    sheet.replace(QStringLiteral("{check}"), QStringLiteral(":/shelvora/icons/check.svg"));
    return sheet;
}

bool AppTheme::resolvesToDark(ThemeMode mode, const QPalette& systemPalette) {
    switch (mode) {
        case ThemeMode::Light: return false;
        case ThemeMode::Dark: return true;
        case ThemeMode::System: break;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (QGuiApplication::instance()) {
        const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme();
        if (scheme != Qt::ColorScheme::Unknown) return scheme == Qt::ColorScheme::Dark;
    }
#endif
    // Before Qt reports the colour scheme, a dark desktop shows as a dark window colour.
    return systemPalette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

Qt::LayoutDirection AppTheme::layoutDirection(std::string_view language) {
    return normalizeLanguage(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight;
}

void AppTheme::apply(QApplication& application, ThemeMode mode, std::string_view language) {
    AppFonts::ensureRegistered();

    // The desktop's own palette, taken before the theme replaces it.
    static const QPalette systemPalette = QGuiApplication::palette();
    // The application owns the style; it is installed again if something replaced it.
    static QPointer<QStyle> installedStyle;
    if (!installedStyle) {
        installedStyle = new AppStyle;
        application.setStyle(installedStyle);
    }

    const bool dark = resolvesToDark(mode, systemPalette);
    QApplication::setPalette(palette(dark));
    QApplication::setFont(AppFonts::font(14));
    const QString sheet = styleSheet(dark);
    if (application.styleSheet() != sheet) application.setStyleSheet(sheet);
    QGuiApplication::setLayoutDirection(layoutDirection(language));
}

bool AppTheme::isDarkActive() {
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Window).lightness() < 128;
}

void AppTheme::setTextRole(QWidget* widget, TextRole role) {
    const TextSpec spec = textSpec(role);
    QFont font = widget->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, spec.letterSpacing);
    widget->setFont(font);
    widget->setProperty(textRoleProperty, QString::fromLatin1(textRoleName(role)));
    repolish(widget);
}

void AppTheme::setButtonVariant(QPushButton* button, ButtonVariant variant) {
    button->setProperty(variantProperty, QString::fromLatin1(variantName(variant)));
    // Text buttons keep their natural width.
    if (variant == ButtonVariant::Text && button->property(kAutoFullWidthProperty).toBool()) {
        button->setSizePolicy(defaultPushButtonPolicy());
        button->setProperty(kAutoFullWidthProperty, QVariant());
    }
    repolish(button);
}

void AppTheme::setCard(QFrame* frame) {
    frame->setProperty(cardProperty, true);
    repolish(frame);
}

}  // namespace shelvora
