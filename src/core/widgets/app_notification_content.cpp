#include "core/widgets/app_notification_content.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

namespace {

constexpr int kIconSize = 20;
constexpr int kCloseIconSize = 18;
constexpr int kCloseBoxSize = 32;

// `colour` at `opacity`, as style sheet text.
QString tint(const QColor& colour, double opacity) {
    return AppColors::withOpacity(colour.rgba(), opacity).name(QColor::HexArgb);
}

}  // namespace

AppNotificationContent::AppNotificationContent(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appNotificationContent"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _icon = new QLabel(this);
    _icon->setObjectName(QStringLiteral("appNotificationIcon"));
    _icon->setFixedSize(kIconSize, kIconSize);
    row->addWidget(_icon, 0, Qt::AlignTop);
    row->addSpacing(10);

    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("appNotificationMessage"));
    _message->setWordWrap(true);
    _message->setTextFormat(Qt::PlainText);
    _message->setFont(AppTheme::textFont(14, QFont::DemiBold));
    _message->setMinimumHeight(kIconSize);
    row->addWidget(_message, 1, Qt::AlignTop);

    _action = new QPushButton(this);
    _action->setObjectName(QStringLiteral("appNotificationAction"));
    _action->setFlat(true);
    _action->setCursor(Qt::PointingHandCursor);
    connect(_action, &QPushButton::clicked, this, [this] {
        if (_options.onAction) _options.onAction();
    });
    row->addSpacing(8);
    row->addWidget(_action, 0, Qt::AlignTop);

    _close = new QToolButton(this);
    _close->setFixedSize(kCloseBoxSize, kCloseBoxSize);
    _close->setIconSize(QSize(kCloseIconSize, kCloseIconSize));
    _close->setCursor(Qt::PointingHandCursor);
    connect(_close, &QToolButton::clicked, this, [this] {
        if (_options.onClose) _options.onClose();
    });
    row->addSpacing(8);
    row->addWidget(_close, 0, Qt::AlignTop);
}

void AppNotificationContent::setContent(AppNotificationContentOptions options, const QColor& accent,
                                        const QColor& text) {
    _options = std::move(options);
    _icon->setVisible(_options.type.has_value());
    if (_options.type) _icon->setPixmap(appNotificationIcon(*_options.type, kIconSize, accent));
    // The gap after the icon goes with it.
    static_cast<QHBoxLayout*>(layout())->itemAt(1)->spacerItem()->changeSize(_options.type ? 10 : 0, 0);

    _message->setText(_options.message);
    _message->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(text.name()));

    const bool hasAction = !_options.actionLabel.isEmpty() && _options.onAction;
    _action->setVisible(hasAction);
    _action->setText(_options.actionLabel);
    _action->setStyleSheet(QStringLiteral("QPushButton { color: %1; padding: 4px 10px; min-height: 24px; }").arg(text.name()));

    _close->setVisible(_options.showClose);
    _close->setObjectName(_options.closeButtonName.isEmpty() ? QStringLiteral("appNotificationClose")
                                                             : _options.closeButtonName);
    const QString tooltip = _options.closeTooltip.isEmpty()
                                ? LocalizationScope::text(LocalizationScope::current().controls_close())
                                : _options.closeTooltip;
    _close->setToolTip(tooltip);
    _close->setAccessibleName(tooltip);
    _close->setIcon(ControlIcons::icon(ControlIcons::close(kCloseIconSize, text)));
    _close->setStyleSheet(QStringLiteral("QToolButton { padding: 0; border-radius: 8px; background-color: %1; "
                                         "border: 1px solid %2; } QToolButton:hover, QToolButton:focus { "
                                         "background-color: %3; border: 2px solid %4; }")
                              .arg(tint(text, 0.08), tint(text, 0.18), tint(text, 0.16), accent.name()));
    // Hidden parts leave no gaps behind.
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->itemAt(3)->spacerItem()->changeSize(hasAction ? 8 : 0, 0);
    row->itemAt(5)->spacerItem()->changeSize(_options.showClose ? 8 : 0, 0);
    row->invalidate();
}

}  // namespace shelvora

#include "moc_app_notification_content.cpp"
