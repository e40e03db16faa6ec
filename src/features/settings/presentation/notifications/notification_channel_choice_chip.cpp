#include "features/settings/presentation/notifications/notification_channel_choice_chip.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"

namespace shelvora {

NotificationChannelChoiceChip::NotificationChannelChoiceChip(std::string channel, bool selected,
                                                             std::function<void()> onSelected, QWidget* parent)
    : QPushButton(parent), _channel(std::move(channel)), _selected(selected), _onSelected(std::move(onSelected)) {
    setObjectName(QStringLiteral("notification-channel-chip"));
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    setChecked(_selected);
    setText(notificationChannelGlyph(_channel) + QStringLiteral("  ") + notificationChannelLabel(_channel));
    setAccessibleName(notificationChannelLabel(_channel));
    connect(this, &QPushButton::clicked, this, [this] {
        // The look follows `selected`, not the click: the page passes the new state back.
        setChecked(_selected);
        if (_onSelected) _onSelected();
    });
    restyle();
}

void NotificationChannelChoiceChip::restyle() {
    const bool dark = AppTheme::isDarkActive();
    const auto& colours = AppColors::forTheme(dark);
    const QString teal = QColor::fromRgba(AppColors::brandTeal).name();
    if (_selected) {
        setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1; border-radius: 16px;"
                                     " padding: 6px 14px; font-weight: 700; }")
                          .arg(teal));
    } else {
        setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
                                     " padding: 6px 14px; font-weight: 700; }"
                                     " QPushButton:hover { border-color: %4; }")
                          .arg(QColor::fromRgba(colours.raisedSurface).name(), QColor::fromRgba(colours.text).name(),
                               QColor::fromRgba(colours.border).name(), teal));
    }
}

}  // namespace shelvora

#include "moc_notification_channel_choice_chip.cpp"
