#pragma once

// What a delivery speaks of, and whether that still holds. Helpers of the notification store; not
// part of its interface.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::notification_detail {

// One record a delivery speaks of: a "loan", "reservation", "invoice" or "member", with the item
// title and status a grouped notice lists for it.
struct NotificationSourceLink {
    std::string kind;
    std::string id;
    std::string title;
    std::string status;
};

// The context key under which a caller names the records of its event.
inline constexpr std::string_view kNotificationLinksKey = "notification_links";
// The context key of a daily notice: the organization's midnight (UTC text) since which one
// delivery per record, event and channel is enough.
inline constexpr std::string_view kOncePerDaySinceKey = "notification_once_since";

// The records an event's deliveries speak of: the context's own list when it has one, else the
// record its event is about (the context's id or member).
std::vector<NotificationSourceLink> notificationLinksOf(std::string_view eventKey, const nlohmann::ordered_json& context);
nlohmann::ordered_json notificationLinksJson(const std::vector<NotificationSourceLink>& links);

void writeNotificationLinks(sqlite::Connection& db, const std::string& tenantId, const std::string& deliveryId,
                            const std::vector<NotificationSourceLink>& links);

// Whether the record already has a delivery of the event on the channel created at or after
// `since` (the organization's midnight), whoever queued it.
bool notifiedSince(sqlite::Connection& db, const std::string& tenantId, const NotificationSourceLink& link,
                   const std::string& eventKey, const std::string& channel, const std::string& since);

// The instants and days a still-due rule compares with: now (UTC text), the organization's today
// and the day 15 days on (YYYY-MM-DD).
struct StillDueBounds {
    std::string now;
    std::string today;
    std::string fifteenDays;
};
StillDueBounds stillDueBounds(sqlite::Connection& db, std::chrono::system_clock::time_point now);

// A delivery's records against the store as it is now. `due` is false when the event has a rule
// and none of its records still holds (with the reason to store); `remaining` lists the records
// that hold, `shrank` tells whether some no longer do.
struct StillDue {
    bool due = true;
    bool shrank = false;
    std::vector<NotificationSourceLink> remaining;
    std::string reason;
};
StillDue notificationStillDue(sqlite::Connection& db, const std::string& tenantId, const std::string& deliveryId,
                              const std::string& eventKey, const StillDueBounds& bounds);

}  // namespace shelvora::notification_detail
