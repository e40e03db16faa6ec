#include "features/reading_room/domain/reading_room_setup_rules.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

#include "core/utils/field_bounds.h"
#include "core/utils/money_amount.h"
#include "features/reading_room/domain/reading_room_desk_rules.h"

namespace shelvora::reading_room_setup {
namespace {

using reading_room_desk::readingRoomFlag;
using reading_room_desk::textOf;

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

std::optional<long long> wholeNumber(std::string_view text) {
    const std::string value = trimmed(text);
    if (value.empty()) return std::nullopt;
    const char* begin = value.data() + (value.front() == '+' ? 1 : 0);
    long long out = 0;
    const auto [end, error] = std::from_chars(begin, value.data() + value.size(), out);
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return out;
}

std::optional<double> realNumber(std::string_view text) {
    const std::string value = trimmed(text);
    if (value.empty()) return std::nullopt;
    const char* begin = value.data() + (value.front() == '+' ? 1 : 0);
    double out = 0;
    const auto [end, error] = std::from_chars(begin, value.data() + value.size(), out);
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(out)) return std::nullopt;
    return out;
}

Json member(const Json& map, std::string_view key) {
    if (!map.is_object()) return Json();
    const auto it = map.find(key);
    return it == map.end() ? Json() : *it;
}

Json rateResult(const PositionDraft& draft, bool canPrice) {
    return canPrice ? optionalRateOf(draft.rate) : draft.storedRate;
}

}  // namespace

bool mapsEqual(const Json& a, const Json& b) {
    std::set<std::string> keys;
    for (const Json* map : {&a, &b}) {
        if (!map->is_object()) continue;
        for (const auto& [key, value] : map->items()) keys.insert(key);
    }
    for (const std::string& key : keys) {
        if (textOf(a.is_object() ? a : Json::object(), key) != textOf(b.is_object() ? b : Json::object(), key)) return false;
    }
    return true;
}

long long wholeNumberOf(std::string_view text) { return wholeNumber(text).value_or(0); }
double rateOf(std::string_view text) { return realNumber(text).value_or(0.0); }

std::string rateText(const Json& value) {
    std::optional<double> rate;
    if (value.is_number()) rate = value.get<double>();
    if (value.is_string()) rate = realNumber(value.get<std::string>());
    // Beyond what a money field takes, the number is shown as stored.
    if (!rate || std::fabs(*rate) > static_cast<double>(kMoneyMaxWhole)) {
        return value.is_null() ? std::string() : value.is_string() ? value.get<std::string>() : value.dump();
    }
    return moneyMinorText(std::llround(*rate * 100.0));
}

Json optionalRateOf(std::string_view text) {
    const auto rate = realNumber(text);
    return rate ? Json(*rate) : Json();
}

std::optional<long long> seatCountOf(std::string_view text) {
    const auto count = wholeNumber(text);
    if (!count || *count < 0) return std::nullopt;
    return count;
}

bool seatCountOverMaximum(std::string_view text) {
    std::string digits = trimmed(text);
    if (!digits.empty() && digits.front() == '+') digits.erase(0, 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    // A run of digits too long for any count is over the maximum too.
    const auto count = wholeNumber(digits);
    return !count || field_bounds::countRefusal(field_bounds::CountKind::SeatsPerTable, *count).has_value();
}

bool settingOn(const Json& settings, std::string_view key) {
    const Json value = member(settings, key);
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return value.get<long long>() == 1;
    if (value.is_number_float()) return value.get<double>() == 1.0;
    return false;
}

SettingsEnabled settingsEnabled(const Json& settings, bool canPrice) {
    SettingsEnabled enabled;
    enabled.reservationRules = settingOn(settings, "reservations_enabled");
    enabled.paidUsage = canPrice;
    enabled.pricingDetails = canPrice && settingOn(settings, "paid_usage_enabled");
    enabled.createVisitorVisit = settingOn(settings, "associate_visitor_visit");
    return enabled;
}

std::string closureRoomName(const Json& closure, const std::vector<Json>& rooms) {
    const std::string roomId = textOf(closure, "room_id");
    for (const Json& room : rooms) {
        if (textOf(room, "id") == roomId) return textOf(room, "name");
    }
    return {};
}

std::string closureSubtitle(const Json& closure, std::string_view closedText) {
    const Json reason = member(closure, "reason");
    const std::string shown = reason.is_null() ? std::string(closedText) : textOf(closure, "reason");
    return textOf(closure, "closed_date") + " · " + shown;
}

std::string dialogTime(const Json& value, std::string_view fallback) {
    if (value.is_null()) return std::string(fallback);
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    return text.substr(0, 5);
}

std::string sentTime(std::string_view text) {
    std::string time = trimmed(text);
    if (time.size() == 4 && std::isdigit(static_cast<unsigned char>(time[0])) && time[1] == ':' &&
        std::isdigit(static_cast<unsigned char>(time[2])) && std::isdigit(static_cast<unsigned char>(time[3]))) {
        time.insert(time.begin(), '0');
    }
    return time;
}

Json weeklyHoursOf(const Json& room) {
    const Json hours = member(room, "operating_hours");
    if (hours.is_object()) return hours;
    const Json text = member(room, "operating_hours_json");
    if (text.is_object()) return text;
    if (text.is_string() && !text.get<std::string>().empty()) {
        Json decoded = Json::parse(text.get<std::string>(), nullptr, false);
        if (decoded.is_object()) return decoded;
    }
    return Json::object();
}

Json weekdayEdit(const Json& weekly, int day, std::optional<bool> closed, std::optional<std::string> opensAt,
                 std::optional<std::string> closesAt, std::string_view defaultOpens, std::string_view defaultCloses) {
    const std::string key = std::to_string(day);
    Json entry = member(weekly, key);
    if (!entry.is_object()) entry = Json::object();
    const auto timeOr = [&](std::string_view field, std::string_view fallback) {
        const Json value = member(entry, field);
        return value.is_string() ? value.get<std::string>() : std::string(fallback);
    };
    Json edited = Json::object();
    edited["closed"] = closed ? *closed : readingRoomFlag(member(entry, "closed"), false);
    edited["opensAt"] = opensAt ? *opensAt : timeOr("opensAt", defaultOpens);
    edited["closesAt"] = closesAt ? *closesAt : timeOr("closesAt", defaultCloses);
    Json out = weekly.is_object() ? weekly : Json::object();
    out[key] = std::move(edited);
    return out;
}

RoomDraft roomDraftOf(const Json& room) {
    RoomDraft draft;
    if (!room.is_object()) return draft;
    draft.id = member(room, "id");
    draft.name = textOf(room, "name");
    draft.description = textOf(room, "description");
    draft.opensAt = dialogTime(member(room, "opens_at"), "08:00");
    draft.closesAt = dialogTime(member(room, "closes_at"), "20:00");
    draft.rate = rateText(member(room, "hourly_rate"));
    draft.storedRate = member(room, "hourly_rate");
    draft.active = readingRoomFlag(member(room, "is_active"), true);
    draft.reservations = readingRoomFlag(member(room, "reservations_enabled"), true);
    const std::string mode = textOf(room, "reservation_mode");
    draft.mode = mode.empty() ? "seat" : mode;
    draft.weekly = weeklyHoursOf(room);
    return draft;
}

std::optional<Json> roomResult(const RoomDraft& draft, bool canPrice) {
    const std::string name = trimmed(draft.name);
    if (name.empty()) return std::nullopt;
    Json weekly = Json::object();
    if (draft.weekly.is_object()) {
        for (const auto& [day, entry] : draft.weekly.items()) {
            Json sent = entry;
            if (sent.is_object()) {
                for (const char* field : {"opensAt", "closesAt"}) {
                    if (sent.contains(field) && sent[field].is_string()) sent[field] = sentTime(sent[field].get<std::string>());
                }
            }
            weekly[day] = std::move(sent);
        }
    }
    Json out = Json::object();
    out["id"] = draft.id;
    out["name"] = name;
    out["description"] = trimmed(draft.description);
    out["is_active"] = draft.active;
    out["reservations_enabled"] = draft.reservations;
    out["opens_at"] = sentTime(draft.opensAt);
    out["closes_at"] = sentTime(draft.closesAt);
    out["reservation_mode"] = draft.mode;
    out["operating_hours"] = std::move(weekly);
    out["hourly_rate"] = canPrice ? optionalRateOf(draft.rate) : draft.storedRate;
    return out;
}

PositionDraft tableDraftOf(const Json& table) {
    PositionDraft draft = seatDraftOf(table);
    draft.name = textOf(table, "name");
    const Json seats = member(table, "seats");
    draft.seatCount = std::to_string(seats.is_array() ? seats.size() : 0);
    const std::string mode = textOf(table, "reservation_mode");
    draft.mode = mode.empty() ? "inherit" : mode;
    return draft;
}

PositionDraft seatDraftOf(const Json& seat) {
    PositionDraft draft;
    if (!seat.is_object()) return draft;
    draft.id = member(seat, "id");
    draft.identifier = textOf(seat, "identifier");
    draft.rate = rateText(member(seat, "hourly_rate"));
    draft.storedRate = member(seat, "hourly_rate");
    draft.active = readingRoomFlag(member(seat, "is_active"), true);
    draft.maintenance = readingRoomFlag(member(seat, "maintenance"), false);
    return draft;
}

std::optional<Json> tableResult(const PositionDraft& draft, const Json& roomId, bool canPrice) {
    const std::string identifier = trimmed(draft.identifier);
    if (identifier.empty()) return std::nullopt;
    Json out = Json::object();
    out["id"] = draft.id;
    out["room_id"] = roomId;
    out["identifier"] = identifier;
    out["name"] = trimmed(draft.name);
    out["reservation_mode"] = draft.mode;
    out["is_active"] = draft.active;
    out["maintenance"] = draft.maintenance;
    // An empty or unreadable count is left out so that the store keeps the table's seats.
    if (const auto count = seatCountOf(draft.seatCount)) out["seat_count"] = *count;
    out["hourly_rate"] = rateResult(draft, canPrice);
    return out;
}

std::optional<Json> seatResult(const PositionDraft& draft, const Json& tableId, bool canPrice) {
    const std::string identifier = trimmed(draft.identifier);
    if (identifier.empty()) return std::nullopt;
    Json out = Json::object();
    out["id"] = draft.id;
    out["table_id"] = tableId;
    out["identifier"] = identifier;
    out["is_active"] = draft.active;
    out["maintenance"] = draft.maintenance;
    out["hourly_rate"] = rateResult(draft, canPrice);
    return out;
}

long long roomTableCount(const Json& room) {
    const Json count = member(room, "table_count");
    if (!count.is_null()) return reading_room_desk::toInt(count);
    const Json tables = member(room, "tables");
    return tables.is_array() ? static_cast<long long>(tables.size()) : 0;
}

}  // namespace shelvora::reading_room_setup
