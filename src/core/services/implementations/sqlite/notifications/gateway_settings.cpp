#include "core/services/implementations/sqlite/notifications/gateway_settings.h"

#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/utils/text.h"

namespace shelvora::gateway_settings {

std::string text(const Json& map, std::string_view key) {
    if (!map.is_object()) return "";
    const auto found = map.find(std::string(key));
    if (found == map.end() || found->is_null()) return "";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

Json checkedConfig(const Json& gateway) {
    const Json config = NotificationManagementModule::sanitizeLocalGatewayConfig(
        NotificationManagementModule::decodeMap(gateway.is_object() ? gateway.value("config", Json()) : Json()));
    NotificationManagementModule::validateLocalGateway(text(gateway, "channel"), text(gateway, "gateway_type"),
                                                       config);
    return config;
}

std::optional<std::string> secret(const Json& gateway, std::string_view key) {
    const std::string value = text(gateway.is_object() ? gateway.value("secrets", Json()) : Json(), key);
    if (isBlank(value)) return std::nullopt;
    return value;
}

}  // namespace shelvora::gateway_settings
