#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/models/dashboard_notification_item.h"

namespace shelvora {

// The header's notification inbox between loads: the scope it belongs to, its items, the
// last-seen time, whether a load runs and whether the last one failed. The loads themselves run
// elsewhere; this state decides what starts and which answers count. Used on one thread.
class NotificationInboxState {
public:
    // Whether the user may see the inbox: "notifications.view" and "notifications.history.view".
    struct Access {
        bool canView = false;
        bool hasTenant = false;
    };

    // Takes a new scope. Answers false when it is the current one already, or when the user may
    // not see this inbox (which is then emptied); true when the caller should load its last-seen
    // time and items.
    bool startScope(const std::string& scope, Access access);
    const std::optional<std::string>& scope() const { return _scope; }

    // Stored only while `scope` is still the current one.
    void setLastSeen(const std::string& scope, std::optional<SystemTime> lastSeen);

    // Starts a load for `scope`. None when a load already runs (the held items answer it) or
    // when the scope is not the current one or the user may not see it.
    bool beginLoad(const std::string& scope, Access access);
    // The answer of a load begun for `scope`; dropped (only the flag clears) when the scope
    // changed meanwhile.
    void finishLoad(const std::string& scope, std::vector<DashboardNotificationItem> items);
    void failLoad(const std::string& scope);

    // The time to store as last seen after opening: the newest item time when it is later than
    // the last-seen time (or none is stored).
    std::optional<SystemTime> seenCandidate() const;

    bool isLoading() const { return _loading; }
    bool hasError() const { return _error; }
    const std::vector<DashboardNotificationItem>& items() const { return _items; }
    std::optional<SystemTime> lastSeen() const { return _lastSeen; }
    int unreadCount() const;

private:
    std::optional<std::string> _scope;
    std::vector<DashboardNotificationItem> _items;
    std::optional<SystemTime> _lastSeen;
    bool _loading = false;
    bool _error = false;
};

// The badge text: none at 0, the count, or "99+" from 100.
std::string inboxBadgeText(int unread);

}  // namespace shelvora
