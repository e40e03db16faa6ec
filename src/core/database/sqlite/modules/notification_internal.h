#pragma once

// Helpers shared by the notification store's source files; not part of its interface.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/audit_module.h"

namespace shelvora::notification_detail {

using Json = nlohmann::ordered_json;

inline constexpr std::string_view kPermissionView = "notifications.view";
inline constexpr std::string_view kPermissionHistory = "notifications.history.view";
inline constexpr std::string_view kPermissionTemplates = "notifications.templates.manage";
inline constexpr std::string_view kPermissionRules = "notifications.rules.manage";
inline constexpr std::string_view kPermissionGateways = "notifications.gateways.manage";
inline constexpr std::string_view kPermissionTests = "notifications.tests.send";

// A loosely typed value as text: strings as they are, numbers and booleans as JSON writes them,
// nothing for null.
std::optional<std::string> textOf(const Json& value);
// map[key] as text; nothing when missing or null.
std::optional<std::string> textAt(const Json& map, std::string_view key);
// map[key], or null when the map lacks it.
Json valueAt(const Json& map, std::string_view key);
// map[key] as text; "" when missing or null.
std::string textOr(const Json& map, std::string_view key);

// Every timestamp this store writes: UTC, always with milliseconds, so that stored times compare
// correctly as text.
std::string isoText(std::chrono::system_clock::time_point time);

// Unicode helpers over UTF-8 text; a malformed byte counts as one character.
std::size_t codePointCount(std::string_view text);
std::size_t utf16Length(std::string_view text);
// The first `count` characters.
std::string firstCodePoints(std::string_view text, std::size_t count);

// The UTC timestamp text of the organization's midnight at the start of `date` (YYYY-MM-DD) plus
// `addDays`, in the zone `zoneId`; none when the date does not read.
std::optional<std::string> dayStartUtc(std::string_view zoneId, std::string_view date, int addDays = 0);

inline AuditRecord auditRecord(std::string auditableId, std::string auditableType, std::string event,
                               const std::string& tenantId) {
    AuditRecord record;
    record.auditableId = std::move(auditableId);
    record.auditableType = std::move(auditableType);
    record.event = std::move(event);
    record.tenantId = tenantId;
    return record;
}

// "invalid_argument" failures with the message a screen shows.
[[noreturn]] void refuse(const std::string& message);

}  // namespace shelvora::notification_detail
