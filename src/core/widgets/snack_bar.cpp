#include "core/widgets/snack_bar.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_notification_content.h"

namespace shelvora {

namespace {

constexpr const char* kObjectName = "snackBar";

// Inset from the window's edges: 16 at the sides and the bottom.
constexpr int kSideInset = 16;
constexpr int kBottomInset = 16;

}  // namespace

SnackBar::SnackBar(QWidget* host, const QString& text, std::optional<AppNotificationType> type)
    : QFrame(host), _type(type) {
    setObjectName(QLatin1String(kObjectName));
    const bool dark = AppTheme::isDarkActive();
    QColor background = QColor::fromRgba(dark ? AppColors::dark.raisedSurface : AppColors::snackBarLight);
    QColor border = QColor::fromRgba(dark ? AppColors::dark.border : AppColors::snackBarBorderLight);
    QColor foreground = QColor::fromRgba(dark ? AppColors::dark.text : AppColors::light.text);
    QColor accent = QColor::fromRgba(AppColors::brandTeal);
    if (type) {
        const AppNotificationColors colours = appNotificationColors(*type, dark);
        background = colours.background;
        foreground = colours.text;
        accent = colours.accent;
        border = dark ? QColor::fromRgba(AppColors::dark.border) : AppColors::withOpacity(accent.rgba(), 0.30);
    }
    setStyleSheet(QStringLiteral("QFrame#snackBar { background-color: %1; border: 1px solid %2; border-radius: %3px; }")
                      .arg(background.name(), border.name(QColor::HexArgb))
                      .arg(AppRadii::control));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 8, 10);
    _content = new AppNotificationContent(this);
    _content->setContent({.message = text,
                          .type = type,
                          .onClose = [host] {
                              if (SnackBar* shown = current(host)) shown->dismiss();
                          },
                          .closeButtonName = QStringLiteral("snackBarClose")},
                         accent, foreground);
    _content->messageLabel()->setObjectName(QStringLiteral("snackBarText"));
    layout->addWidget(_content);

    if (const BoxShadow shadow = AppDesignTokens::shadowM(dark); shadow.blurRadius > 0) {
        setGraphicsEffect(AppDesignTokens::createShadowEffect(shadow, this));
    }
    setAccessibleName(text);
    host->installEventFilter(this);
}

SnackBar* SnackBar::present(QWidget* anchor, const QString& text, std::optional<AppNotificationType> type,
                         int durationMs) {
    QWidget* host = anchor->window();
    if (SnackBar* shown = current(anchor)) shown->dismiss();
    auto* bar = new SnackBar(host, text, type);
    bar->place();
    bar->show();
    bar->raise();
    bar->_lifetime.start(durationMs, [bar] { bar->dismiss(); });
    QAccessibleEvent alert(bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    return bar;
}

SnackBar* SnackBar::showMessage(QWidget* anchor, const QString& text, int durationMs) {
    return present(anchor, text, std::nullopt, durationMs);
}

SnackBar* SnackBar::showNotification(QWidget* anchor, const QString& text, AppNotificationType type) {
    return present(anchor, text, type, kNotificationDurationMs);
}

SnackBar* SnackBar::current(const QWidget* anchor) {
    const QWidget* host = anchor->window();
    return host->findChild<SnackBar*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}

QString SnackBar::text() const { return _content->messageLabel()->text(); }

void SnackBar::dismiss() {
    _lifetime.cancel();
    // Gone from view (and from current()) at once; deleted with the next turn of the event loop.
    setObjectName(QString());
    hide();
    deleteLater();
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QFrame::eventFilter(watched, event);
}

void SnackBar::place() {
    QWidget* host = parentWidget();
    const int width = qMax(0, host->width() - 2 * kSideInset);
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry(kSideInset, host->height() - kBottomInset - height, width, height);
}

void showAppNotification(QWidget* context, const QString& message, AppNotificationType type) {
    SnackBar::showNotification(context, message, type);
}

}  // namespace shelvora

#include "moc_snack_bar.cpp"
