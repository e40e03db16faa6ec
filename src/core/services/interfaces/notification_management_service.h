#pragma once

namespace shelvora {

// Notification channels, templates, rules and gateways. Its operations are added with their implementations.
class NotificationManagementService {
public:
    virtual ~NotificationManagementService() = default;
};

}  // namespace shelvora
