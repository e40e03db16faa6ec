#include "core/widgets/app_notification_message.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/app_notification_content.h"

namespace shelvora {

AppNotificationMessage::AppNotificationMessage(AppNotificationMessageOptions options, QWidget* parent)
    : QFrame(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("appNotificationBanner"));
    auto* layout = new QHBoxLayout(this);
    // 12 at the start, 8 above and below, 4 at the end (mirrored with the layout direction).
    layout->setContentsMargins(12, 8, 4, 8);
    _content = new AppNotificationContent(this);
    layout->addWidget(_content);
    applyLook();
    scheduleClose();
    announce();
}

void AppNotificationMessage::setOptions(AppNotificationMessageOptions options) {
    const bool restart = options.message != _options.message || options.type != _options.type ||
                         options.persistent != _options.persistent;
    const bool messageChanged = options.message != _options.message;
    _options = std::move(options);
    applyLook();
    if (restart) scheduleClose();
    if (messageChanged) announce();
}

void AppNotificationMessage::applyLook() {
    _styledDark = AppTheme::isDarkActive();
    const AppNotificationColors colours = appNotificationColors(_options.type, _styledDark);
    QColor border = colours.accent;
    border.setAlphaF(0.45f);
    setStyleSheet(QStringLiteral("QFrame#appNotificationBanner { background-color: %1; border: 1px solid %2; "
                                 "border-radius: 12px; }")
                      .arg(colours.background.name(), border.name(QColor::HexArgb)));
    _content->setContent({.message = _options.message,
                          .type = _options.type,
                          .onClose = [this] { close(); },
                          .closeButtonName = _options.closeButtonName,
                          .closeTooltip = _options.closeTooltip,
                          .actionLabel = _options.actionLabel,
                          .onAction = _options.onAction,
                          .showClose = !_options.persistent},
                         colours.accent, colours.text);
    setAccessibleName(_options.message);
    setAccessibleDescription(QString::fromLatin1(appNotificationTypeName(_options.type)));
}

void AppNotificationMessage::scheduleClose() {
    _closeTimer.cancel();
    if (_options.persistent) return;
    // The owner's callback as it is now, as the banner holds it when the time is up.
    _closeTimer.start(kCloseAfterMs, [this] {
        if (_options.onClose) _options.onClose();
    });
}

void AppNotificationMessage::close() {
    _closeTimer.cancel();
    if (_options.onClose) _options.onClose();
}

void AppNotificationMessage::announce() {
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void AppNotificationMessage::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // Restyling sends a palette change of its own: only a change of theme counts.
    const bool themeChanged = event->type() == QEvent::PaletteChange && _styledDark != AppTheme::isDarkActive();
    if (themeChanged || event->type() == QEvent::LanguageChange) applyLook();
}

}  // namespace shelvora

#include "moc_app_notification_message.cpp"
