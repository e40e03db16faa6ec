#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "core/theme/app_colors.h"

class QGraphicsDropShadowEffect;
class QGraphicsOpacityEffect;
class QPushButton;

namespace shelvora {

// Corner radii shared by the themes and the screens.
namespace AppRadii {
inline constexpr int control = 12;  // inputs, menus, list tiles, snack bars
inline constexpr int button = 14;   // buttons, the brand button
inline constexpr int large = 24;    // cards, dialogs, sheets, pickers
}  // namespace AppRadii

// Paddings and gaps the themes use; screens reuse them for the same parts.
namespace AppSpacing {
inline constexpr int inputHorizontal = 16;
inline constexpr int inputVertical = 14;
inline constexpr int buttonHorizontal = 24;
inline constexpr int buttonVertical = 12;
inline constexpr int buttonMinHeight = 48;
inline constexpr int cardVerticalMargin = 8;
inline constexpr int dialogInset = 16;
}  // namespace AppSpacing

// A box shadow: offset, blur radius and colour.
struct BoxShadow {
    QPointF offset;
    qreal blurRadius = 0;
    QColor color;
};

// Options of the brand button. An empty `key` leaves the object name alone; no `width` means the
// full available width.
struct BrandButtonOptions {
    std::optional<QColor> disabledBackgroundColor;  // default AppColors::disabledGrey
    int height = 50;
    std::optional<int> width;
    QString key;
};

// The brand action button (sign-in, saving the organization, setup steps): a teal box with
// rounded corners and white bold content. Without a tap action it shows the disabled colour, dims
// its content to 60 % and ignores clicks; callers that pass teal as the disabled colour keep the
// button teal while busy.
class BrandButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit BrandButton(QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    bool hasTapAction() const { return static_cast<bool>(_onTap); }

    void setDisabledBackgroundColor(const QColor& color);
    QColor disabledBackgroundColor() const { return _disabledBackground; }
    // The colour the box is filled with now.
    QColor fillColor() const;

    // An icon set with setIcon follows the text at its reading end (a forward chevron).
    // Shows `content` centred instead of the text (for example a busy indicator); the button takes
    // ownership. Passing null goes back to the text.
    void setContent(QWidget* content);
    QWidget* content() const { return _content; }
    // Opacity of the text or content: 1 with a tap action, 0.6 without.
    qreal contentOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refreshState();

    std::function<void()> _onTap;
    QColor _disabledBackground;
    QPointer<QWidget> _content;
    QPointer<QGraphicsOpacityEffect> _contentOpacity;
    bool _hovered = false;
};

namespace AppDesignTokens {

// Medium card shadow: 4 down, blur 16; black at 30 % in the dark theme, else grey at 8 %.
BoxShadow shadowM(bool isDark);
// Large card shadow: 8 down, blur 32; black at 50 % in the dark theme, else grey at 10 %.
BoxShadow shadowL(bool isDark);
// A drop-shadow effect drawing `shadow`, for QWidget::setGraphicsEffect.
QGraphicsDropShadowEffect* createShadowEffect(const BoxShadow& shadow, QObject* parent = nullptr);

// Style sheet of the soft button: `color` at 12 % behind, `color` as text, flat.
QString buttonSoftStyleSheet(const QColor& color);
void applyButtonSoft(QPushButton* button, const QColor& color);

// The brand button with a text label, or with a child widget (taken over by the button).
// A null `onTap` makes it inactive.
BrandButton* tealGradientButton(const QString& text, std::function<void()> onTap,
                                const BrandButtonOptions& options = {}, QWidget* parent = nullptr);
BrandButton* tealGradientButton(QWidget* child, std::function<void()> onTap,
                                const BrandButtonOptions& options = {}, QWidget* parent = nullptr);

}  // namespace AppDesignTokens

namespace Responsive {

inline constexpr int desktopBreakpoint = 1024;

// Desktop layout from 1024 logical pixels of window width.
inline constexpr bool isDesktop(int windowWidth) { return windowWidth >= desktopBreakpoint; }
// Decides by the width of the window that holds `widget`.
bool isDesktop(const QWidget* widget);

}  // namespace Responsive

}  // namespace shelvora
