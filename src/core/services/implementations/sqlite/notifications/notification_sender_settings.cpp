#include "core/services/implementations/sqlite/notifications/notification_sender_settings.h"

#include "core/config/env.h"

namespace shelvora {

NotificationSenderSettings NotificationSenderSettings::fromEnvironment() {
    NotificationSenderSettings settings;
    if (auto url = env::setting(kGraphUrlSetting)) settings.graphBaseUrl = std::move(*url);
    return settings;
}

}  // namespace shelvora
