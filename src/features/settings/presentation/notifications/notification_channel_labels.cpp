#include "features/settings/presentation/notifications/notification_channel_labels.h"

#include "core/utils/text.h"
#include "features/settings/presentation/notifications/notification_page_texts.h"

namespace shelvora {

QString notificationChannelGlyph(const std::string& channel) {
    if (channel == "app") return QStringLiteral("▣");
    if (channel == "email") return QStringLiteral("✉");
    if (channel == "whatsapp") return QStringLiteral("☏");
    return QStringLiteral("✆");
}

QString notificationChannelLabel(const std::string& channel) { return QString::fromStdString(toUpperAscii(channel)); }

QString notificationGatewayTitle(const std::string& channel) {
    const NotificationDeliveryTexts& d = deliveryTexts();
    if (channel == "email") return notificationText(d.emailGateway);
    if (channel == "whatsapp") return notificationText(d.whatsAppGateway);
    return notificationText(d.smsGateway);
}

}  // namespace shelvora
