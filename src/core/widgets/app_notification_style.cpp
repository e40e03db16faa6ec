#include "core/widgets/app_notification_style.h"

#include "core/theme/app_colors.h"
#include "core/widgets/control_icons.h"

namespace shelvora {

namespace {

struct TypeColours {
    QRgb lightBackground;
    QRgb lightAccent;
    QRgb darkAccent;
};

TypeColours typeColours(AppNotificationType type) {
    switch (type) {
        case AppNotificationType::success: return {0xFFECFDF5, 0xFF047857, 0xFF69F0AE};
        case AppNotificationType::error: return {0xFFFFF1F2, 0xFFDC2626, 0xFFFF5252};
        case AppNotificationType::warning: return {0xFFFFF8E1, 0xFFB45309, 0xFFFFD740};
        case AppNotificationType::info: return {0xFFEFF8FF, 0xFF0369A1, 0xFF40C4FF};
    }
    return {0xFFEFF8FF, 0xFF0369A1, 0xFF40C4FF};
}

}  // namespace

AppNotificationColors appNotificationColors(AppNotificationType type, bool dark) {
    const TypeColours colours = typeColours(type);
    const AppColors::ThemeColors& theme = AppColors::forTheme(dark);
    return {
        .background = QColor::fromRgba(dark ? theme.raisedSurface : colours.lightBackground),
        .accent = QColor::fromRgba(dark ? colours.darkAccent : colours.lightAccent),
        .text = QColor::fromRgba(theme.text),
    };
}

QPixmap appNotificationIcon(AppNotificationType type, int size, const QColor& colour) {
    switch (type) {
        case AppNotificationType::success: return ControlIcons::checkCircleOutline(size, colour);
        case AppNotificationType::error: return ControlIcons::errorCircleOutline(size, colour);
        case AppNotificationType::warning: return ControlIcons::warningTriangle(size, colour);
        case AppNotificationType::info: return ControlIcons::infoCircle(size, colour);
    }
    return ControlIcons::infoCircle(size, colour);
}

const char* appNotificationTypeName(AppNotificationType type) {
    switch (type) {
        case AppNotificationType::success: return "success";
        case AppNotificationType::error: return "error";
        case AppNotificationType::warning: return "warning";
        case AppNotificationType::info: return "info";
    }
    return "info";
}

}  // namespace shelvora
