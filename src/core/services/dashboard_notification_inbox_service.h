#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/dashboard_notification_item.h"

namespace shelvora {

class AppConfig;
class UserPreferenceBackend;

// The dashboard's notification inbox of one organization (the scope is its id): the recent
// notification deliveries, one item per event, and the moment up to which the user has seen
// them, kept with the user under "notifications.inbox.<organization>". Built for one use.
class DashboardNotificationInboxService {
public:
    static constexpr std::size_t kMaxItems = 10;

    // The organization's notification overview: an object whose "recent" entry lists its recent
    // delivery rows. Failures are thrown.
    using NotificationOverview = std::function<nlohmann::json(const std::string& organizationId)>;

    // preferences must be the store of the current mode; the references outlive the service.
    DashboardNotificationInboxService(AppConfig& config, UserPreferenceBackend& preferences,
                                      NotificationOverview overview);

    static std::string preferenceKey(const std::string& scope);

    // At most 10 items, newest first, from the overview's recent deliveries. Failures are thrown.
    std::vector<DashboardNotificationItem> loadItems(const std::string& scope);

    // One item per event (the first present of "event_id", "dedupe_key" and "id"; rows without
    // one are skipped), built from its delivery on the most preferred channel (app, e-mail, SMS,
    // WhatsApp, then any other; the first seen among equals). Newest first, items without a time
    // last; at most 10.
    static std::vector<DashboardNotificationItem> normalizeRows(const std::vector<nlohmann::json>& rows);

    // When the user last saw the inbox; none without a user key, when nothing readable is stored,
    // and on any failure (which is logged).
    std::optional<SystemTime> loadLastSeen(const std::string& scope);
    // Stores the time as the user's last look at the inbox; nothing without a user key. Failures
    // are thrown.
    void markSeen(const std::string& scope, SystemTime time);

    // Without lastSeen every item counts; otherwise the items whose time is after it.
    static int unreadCount(const std::vector<DashboardNotificationItem>& items, std::optional<SystemTime> lastSeen);
    static std::optional<SystemTime> newestTimestamp(const std::vector<DashboardNotificationItem>& items);

private:
    AppConfig& _config;
    UserPreferenceBackend& _preferences;
    NotificationOverview _overview;
};

}  // namespace shelvora
