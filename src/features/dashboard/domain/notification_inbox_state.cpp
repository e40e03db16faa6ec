#include "features/dashboard/domain/notification_inbox_state.h"

#include "core/services/dashboard_notification_inbox_service.h"

namespace shelvora {

bool NotificationInboxState::startScope(const std::string& scope, Access access) {
    if (_scope == scope) return false;
    _scope = scope;
    if (!access.canView || !access.hasTenant) {
        _items.clear();
        _lastSeen.reset();
        _error = false;
        return false;
    }
    return true;
}

void NotificationInboxState::setLastSeen(const std::string& scope, std::optional<SystemTime> lastSeen) {
    if (_scope == scope) _lastSeen = lastSeen;
}

bool NotificationInboxState::beginLoad(const std::string& scope, Access access) {
    if (_loading) return false;
    if (!access.canView || !access.hasTenant || _scope != scope) return false;
    _loading = true;
    return true;
}

void NotificationInboxState::finishLoad(const std::string& scope, std::vector<DashboardNotificationItem> items) {
    _loading = false;
    if (_scope != scope) return;
    _items = std::move(items);
    _error = false;
}

void NotificationInboxState::failLoad(const std::string& scope) {
    _loading = false;
    if (_scope == scope) _error = true;
}

std::optional<SystemTime> NotificationInboxState::seenCandidate() const {
    const auto newest = DashboardNotificationInboxService::newestTimestamp(_items);
    if (!newest) return std::nullopt;
    if (_lastSeen && *newest <= *_lastSeen) return std::nullopt;
    return newest;
}

int NotificationInboxState::unreadCount() const {
    return DashboardNotificationInboxService::unreadCount(_items, _lastSeen);
}

std::string inboxBadgeText(int unread) {
    if (unread <= 0) return {};
    if (unread >= 100) return "99+";
    return std::to_string(unread);
}

}  // namespace shelvora
