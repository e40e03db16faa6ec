#pragma once

#include <QColor>
#include <QPixmap>

namespace shelvora {

// The four looks of in-app notifications, floating or inline.
enum class AppNotificationType { success, error, warning, info };

struct AppNotificationColors {
    QColor background;
    QColor accent;  // icon, and the banner's border
    QColor text;    // message, action and close button
};

// Light theme: a pale background and a deep accent per type. Dark theme: one shared background
// (the snack-bar surface) and a bright accent per type.
AppNotificationColors appNotificationColors(AppNotificationType type, bool dark);

// The type's icon: a check, an exclamation mark in a circle, a warning triangle or an "i".
QPixmap appNotificationIcon(AppNotificationType type, int size, const QColor& colour);

// The type's name for object names and logs ("success").
const char* appNotificationTypeName(AppNotificationType type);

}  // namespace shelvora
