#include "core/services/dashboard_notification_inbox_service.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <initializer_list>
#include <map>

#include "core/config/app_config.h"
#include "core/services/user_preference_backend.h"
#include "core/utils/checked_time.h"
#include "core/utils/json_text.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using InboxJson = nlohmann::json;

constexpr const char* kInboxSource = "DashboardNotificationInbox";
constexpr const char* kInboxLoadFailure = "Unable to load notification preference.";
constexpr const char* kInboxSaveFailure = "Unable to save notification preference.";
constexpr int kUnknownChannelRank = 99;

bool isInboxDigit(char c) { return c >= '0' && c <= '9'; }

bool inboxAllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), isInboxDigit); }

// "Z", or "+"/"-" with two digits, an optional ":" and two digits, at the end of the text.
bool endsWithZoneDesignator(std::string_view text) {
    if (text.empty()) return false;
    if (text.back() == 'Z' || text.back() == 'z') return true;
    const auto isSign = [](char c) { return c == '+' || c == '-'; };
    if (text.size() >= 5) {  // +0530
        const auto tail = text.substr(text.size() - 5);
        if (isSign(tail[0]) && inboxAllDigits(tail.substr(1))) return true;
    }
    if (text.size() >= 6) {  // +05:30
        const auto tail = text.substr(text.size() - 6);
        if (isSign(tail[0]) && inboxAllDigits(tail.substr(1, 2)) && tail[3] == ':' && inboxAllDigits(tail.substr(4)))
            return true;
    }
    return false;
}

// Reads a fixed number of digits at pos; advances pos.
bool readInboxNumber(std::string_view text, std::size_t& pos, std::size_t count, int& out) {
    if (text.size() - pos < count) return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!isInboxDigit(text[pos + i])) return false;
        value = value * 10 + (text[pos + i] - '0');
    }
    pos += count;
    out = value;
    return true;
}

// An ISO-8601 date and time with a zone designator: 2026-03-16T10:00[:00[.123456]](Z|+05:30|+0530).
// "t" or a blank may separate date and time. Out-of-range fields are refused.
std::optional<SystemTime> readZonedIsoTime(std::string_view text) {
    using namespace std::chrono;
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    long long microsecond = 0;
    if (!readInboxNumber(text, pos, 4, year) || pos >= text.size() || text[pos++] != '-' ||
        !readInboxNumber(text, pos, 2, month) || pos >= text.size() || text[pos++] != '-' ||
        !readInboxNumber(text, pos, 2, day)) {
        return std::nullopt;
    }
    const year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    // A year outside the stored dates' window would wrap once made an instant.
    if (!checked_time::inWindow(date)) return std::nullopt;
    if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ')) return std::nullopt;
    ++pos;
    if (!readInboxNumber(text, pos, 2, hour) || pos >= text.size() || text[pos++] != ':' ||
        !readInboxNumber(text, pos, 2, minute)) {
        return std::nullopt;
    }
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!readInboxNumber(text, pos, 2, second)) return std::nullopt;
        if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
            ++pos;
            if (pos >= text.size() || !isInboxDigit(text[pos])) return std::nullopt;
            long long scale = 100000;
            for (; pos < text.size() && isInboxDigit(text[pos]); ++pos) {
                microsecond += (text[pos] - '0') * scale;  // digits past microseconds add nothing
                scale /= 10;
            }
        }
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;

    int offsetSeconds = 0;
    if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const int sign = text[pos++] == '-' ? -1 : 1;
        int offsetHours = 0, offsetMinutes = 0;
        if (!readInboxNumber(text, pos, 2, offsetHours)) return std::nullopt;
        if (pos < text.size() && text[pos] == ':') ++pos;
        if (!readInboxNumber(text, pos, 2, offsetMinutes)) return std::nullopt;
        if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;

    const auto instant = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) +
                         microseconds(microsecond) - seconds(offsetSeconds);
    return time_point_cast<SystemTime::duration>(instant);
}

// A stored or delivered time. A time without a zone designator is UTC ("2026-03-16 10:00:00"
// is 10:00 UTC); none when the value is empty or cannot be read.
std::optional<SystemTime> readTimestamp(const InboxJson& value) {
    std::string text = trim(jsonText(value).value_or(""));
    if (text.empty()) return std::nullopt;
    if (!endsWithZoneDesignator(text)) {
        if (const auto blank = text.find(' '); blank != std::string::npos) text[blank] = 'T';
        text += 'Z';
    }
    return readZonedIsoTime(text);
}

// The value of the first of the keys that the row has and that is not null.
const InboxJson* inboxFirstPresent(const InboxJson& row, std::initializer_list<const char*> keys) {
    if (!row.is_object()) return nullptr;
    for (const char* key : keys) {
        const auto it = row.find(key);
        if (it != row.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}

std::string inboxTextOf(const InboxJson& row, const char* key) { return trim(jsonText(row, key).value_or("")); }

int channelRank(const std::string& channel) {
    static const std::map<std::string, int, std::less<>> kRanks = {
        {"app", 0}, {"email", 1}, {"sms", 2}, {"whatsapp", 3}};
    const auto it = kRanks.find(channel);
    return it == kRanks.end() ? kUnknownChannelRank : it->second;
}

// "item_issued" reads "Item issued".
std::string readableEventKey(std::string key) {
    std::replace(key.begin(), key.end(), '_', ' ');
    if (!key.empty()) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    return key;
}

DashboardNotificationItem itemOf(const InboxJson& row) {
    DashboardNotificationItem item;
    item.id = inboxTextOf(row, "id");
    item.title = inboxTextOf(row, "rendered_subject");
    if (item.title.empty()) item.title = inboxTextOf(row, "template_name");
    if (item.title.empty()) item.title = readableEventKey(inboxTextOf(row, "event_key"));
    item.body = inboxTextOf(row, "rendered_body");
    item.memberName = inboxTextOf(row, "member_name");
    if (const InboxJson* time = inboxFirstPresent(row, {"occurred_at", "created_at", "sent_at", "delivered_at"})) {
        item.time = readTimestamp(*time);
    }
    return item;
}

std::string describeInboxFailure(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace

DashboardNotificationInboxService::DashboardNotificationInboxService(AppConfig& config,
                                                                     UserPreferenceBackend& preferences,
                                                                     NotificationOverview overview)
    : _config(config), _preferences(preferences), _overview(std::move(overview)) {}

std::string DashboardNotificationInboxService::preferenceKey(const std::string& scope) {
    return "notifications.inbox." + scope;
}

std::vector<DashboardNotificationItem> DashboardNotificationInboxService::loadItems(const std::string& scope) {
    SupportLogger::action(kInboxSource, "load notification activity");
    const InboxJson overview = _overview(scope);
    std::vector<InboxJson> rows;
    if (overview.is_object()) {
        const auto recent = overview.find("recent");
        if (recent != overview.end() && recent->is_array()) {
            for (const auto& row : *recent) {
                if (row.is_object()) rows.push_back(row);
            }
        }
    }
    return normalizeRows(rows);
}

std::vector<DashboardNotificationItem> DashboardNotificationInboxService::normalizeRows(
    const std::vector<InboxJson>& rows) {
    struct Kept {
        const InboxJson* row;
        int rank;
    };
    std::vector<Kept> kept;
    std::map<std::string, std::size_t> byEventKey;
    for (const auto& row : rows) {
        const InboxJson* key = inboxFirstPresent(row, {"event_id", "dedupe_key", "id"});
        const std::string eventKey = key ? trim(jsonText(*key).value_or("")) : std::string();
        if (eventKey.empty()) continue;
        const int rank = channelRank(inboxTextOf(row, "channel"));
        const auto [it, isNew] = byEventKey.try_emplace(eventKey, kept.size());
        if (isNew) {
            kept.push_back({&row, rank});
        } else if (rank < kept[it->second].rank) {
            kept[it->second] = {&row, rank};
        }
    }

    std::vector<DashboardNotificationItem> items;
    items.reserve(kept.size());
    for (const auto& entry : kept) items.push_back(itemOf(*entry.row));
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.time.value_or(SystemTime{}) > b.time.value_or(SystemTime{});
    });
    if (items.size() > kMaxItems) items.resize(kMaxItems);
    return items;
}

std::optional<SystemTime> DashboardNotificationInboxService::loadLastSeen(const std::string& scope) {
    const std::string userKey = _config.currentUserKey();
    if (userKey.empty()) return std::nullopt;
    try {
        const auto stored = _preferences.get(userKey, preferenceKey(scope));
        requirePreferenceSuccess(stored, kInboxLoadFailure);
        if (!stored.value || !stored.value->is_object()) return std::nullopt;
        const InboxJson value = *stored.value;
        const InboxJson* lastSeen = value.contains("lastSeenAt") ? &value.at("lastSeenAt") : nullptr;
        if (!lastSeen && value.contains("last_seen_at")) lastSeen = &value.at("last_seen_at");
        return lastSeen ? readTimestamp(*lastSeen) : std::nullopt;
    } catch (...) {
        SupportLogger::error(kInboxSource, "load last-seen preference", describeInboxFailure(std::current_exception()));
    }
    return std::nullopt;
}

void DashboardNotificationInboxService::markSeen(const std::string& scope, SystemTime time) {
    const std::string userKey = _config.currentUserKey();
    if (userKey.empty()) return;
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["lastSeenAt"] = formatUtcIsoTime(time);
    requirePreferenceSuccess(_preferences.save(userKey, preferenceKey(scope), value), kInboxSaveFailure);
    SupportLogger::action(kInboxSource, "mark notification activity seen");
}

int DashboardNotificationInboxService::unreadCount(const std::vector<DashboardNotificationItem>& items,
                                                   std::optional<SystemTime> lastSeen) {
    if (!lastSeen) return static_cast<int>(items.size());
    return static_cast<int>(std::count_if(items.begin(), items.end(), [&](const auto& item) {
        return item.time && *item.time > *lastSeen;
    }));
}

std::optional<SystemTime> DashboardNotificationInboxService::newestTimestamp(
    const std::vector<DashboardNotificationItem>& items) {
    std::optional<SystemTime> newest;
    for (const auto& item : items) {
        if (item.time && (!newest || *item.time > *newest)) newest = item.time;
    }
    return newest;
}

}  // namespace shelvora
