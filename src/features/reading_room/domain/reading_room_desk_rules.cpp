#include "features/reading_room/domain/reading_room_desk_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>

#include "core/utils/date_formatter.h"
#include "core/utils/zone_time.h"

namespace shelvora::reading_room_desk {
namespace {

std::string trimmedLower(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    std::string out(text.substr(first, last - first + 1));
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> needles) {
    return std::any_of(needles.begin(), needles.end(),
                       [&](std::string_view needle) { return text.find(needle) != std::string_view::npos; });
}

std::string textForm(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

}  // namespace

std::string humanize(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '_', ' ');
    bool wordStart = true;
    for (char& c : out) {
        if (c == ' ') {
            wordStart = true;
        } else if (wordStart) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            wordStart = false;
        }
    }
    return out;
}

long long toInt(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? static_cast<long long>(std::trunc(number)) : 0;
    }
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    if (text.empty()) return 0;
    const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
    long long out = 0;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), out);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return out;
}

long long reservationTotal(const Json& answer) {
    if (answer.contains("total")) return toInt(answer["total"]);
    const auto pagination = answer.find("pagination");
    if (pagination != answer.end() && pagination->is_object()) return toInt(pagination->value("total", Json()));
    return 0;
}

bool readingRoomFlag(const Json& value, bool fallback) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0.0;
    if (!value.is_string()) return fallback;
    const std::string text = trimmedLower(value.get<std::string>());
    if (text == "1" || text == "true" || text == "yes" || text == "on") return true;
    if (text == "0" || text == "false" || text == "no" || text == "off") return false;
    return fallback;
}

std::string readingRoomPositionKey(const Json* position) {
    if (position == nullptr || !position->is_object()) return {};
    const auto pick = [&](const char* first, const char* second) -> std::optional<std::string> {
        for (const char* key : {first, second}) {
            const auto it = position->find(key);
            if (it != position->end() && !it->is_null()) return textForm(*it);
        }
        return std::nullopt;
    };
    return pick("tableId", "table_id").value_or("") + ":" + pick("seatId", "seat_id").value_or("table");
}

unsigned statusChipColour(std::string_view status) {
    if (status == "active" || status == "available" || status == "confirmed" || status == "completed") return 0x10B981;
    if (status == "pending" || status == "reserved") return 0xF59E0B;
    if (status == "checked_in") return 0x14B8A6;
    if (status == "cancelled" || status == "expired" || status == "no_show") return 0xEF4444;
    return 0x9E9E9E;
}

unsigned positionDotColour(std::string_view status) {
    if (status == "reserved" || status == "maintenance") return 0xF59E0B;
    if (status == "occupied") return 0xEF4444;
    if (status == "inactive") return 0x9E9E9E;
    return 0x10B981;
}

int figuresPerLine(int width) { return width >= 1050 ? 4 : width >= 560 ? 2 : 1; }

int figureTileWidth(int width) {
    const int perLine = figuresPerLine(width);
    return (width - (perLine - 1) * 12) / perLine;
}

std::string contextKey(std::string_view mode, std::string_view tenantId, std::string_view libraryId,
                       std::string_view userKey) {
    std::string key(mode);
    for (std::string_view part : {tenantId, libraryId, userKey}) key.append("|").append(part);
    return key;
}

ActionMessage actionMessageGroup(std::string_view errorText) {
    const std::string text = trimmedLower(errorText);
    if (containsAny(text, {"reading_room_allocation_required", "allocation_required",
                           "reading room allocation is required"}))
        return ActionMessage::AllocationRequired;
    if (containsAny(text, {"choose an active reading room session", "not currently checked in"}))
        return ActionMessage::NotCheckedIn;
    if (containsAny(text, {"already assigned"})) return ActionMessage::AlreadyAssigned;
    if (containsAny(text, {"reference only", "non-circulating"})) return ActionMessage::NotEligible;
    if (containsAny(text, {"no item copy matches"})) return ActionMessage::NoItemMatch;
    return ActionMessage::Generic;
}

std::string effectiveReservationMode(const Json& room, const Json& table) {
    std::string mode = table.contains("reservation_mode") && !table["reservation_mode"].is_null()
                           ? textForm(table["reservation_mode"])
                           : "inherit";
    if (mode == "inherit") {
        mode = room.contains("reservation_mode") && !room["reservation_mode"].is_null() ? textForm(room["reservation_mode"])
                                                                                       : "seat";
    }
    return mode;
}

std::vector<TablePosition> tablePositions(const Json& room, const Json& table) {
    const std::string tableId = textOf(table, "id");
    std::vector<TablePosition> positions;
    if (effectiveReservationMode(room, table) == "seat") {
        for (Json& seat : objectEntries(table.value("seats", Json()))) {
            positions.push_back({tableId, textOf(seat, "id"), textOf(seat, "identifier"), std::move(seat)});
        }
    } else {
        positions.push_back({tableId, std::nullopt, textOf(table, "identifier"), table});
    }
    return positions;
}

namespace {

// One text per position: the table's id with its length in front, so no table id and seat id can
// run together into another position's.
std::string positionLookupKey(std::string_view tableId, const std::optional<std::string>& seatId) {
    std::string key = std::to_string(tableId.size()) + ":" + std::string(tableId);
    return seatId ? key + "s" + *seatId : key + "t";
}

}  // namespace

DashboardPositions::DashboardPositions(const Json& dashboard) {
    if (!dashboard.is_object()) return;
    const auto positions = dashboard.find("positions");
    if (positions == dashboard.end() || !positions->is_array()) return;
    for (const Json& entry : *positions) {
        if (!entry.is_object()) continue;
        const auto seat = entry.find("seatId");
        const bool hasSeat = seat != entry.end() && !seat->is_null();
        const auto key = positionLookupKey(textOf(entry, "tableId"),
                                           hasSeat ? std::optional<std::string>(textForm(*seat)) : std::nullopt);
        _byPosition.try_emplace(key, entry);
    }
}

std::optional<Json> DashboardPositions::find(std::string_view tableId, const std::optional<std::string>& seatId) const {
    const auto found = _byPosition.find(positionLookupKey(tableId, seatId));
    if (found == _byPosition.end()) return std::nullopt;
    return found->second;
}

std::string positionStatus(const std::optional<Json>& record, const Json& own) {
    if (record && record->contains("status") && !(*record)["status"].is_null()) return textForm((*record)["status"]);
    if (readingRoomFlag(own.value("maintenance", Json()), false)) return "maintenance";
    if (readingRoomFlag(own.value("is_active", Json()), true)) return "available";
    return "inactive";
}

std::optional<DeskDateTime> deskDateTime(const Json& value, std::string_view timezone) {
    if (!value.is_string()) return std::nullopt;
    const auto reading = DateFormatter::readIsoWallClock(value.get<std::string>());
    if (!reading) return std::nullopt;
    using namespace std::chrono;
    auto wall = time_point_cast<microseconds>(reading->wallClock);
    date_pattern::Moment shown{wall.time_since_epoch()};
    if (reading->offset) {
        // A designated moment is moved onto the organization's clock; a bare one is already on it.
        const date_pattern::Moment instant = shown - duration_cast<microseconds>(*reading->offset);
        std::unique_ptr<icu::TimeZone> zone =
            timezone.empty() ? zone_time::createLocalZone() : zone_time::createZone(timezone);
        if (!zone) zone = zone_time::createZone("UTC");
        if (!zone) return std::nullopt;
        try {
            shown = instant + milliseconds(zone_time::offsetMilliseconds(*zone, instant));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    const auto day = floor<days>(shown);
    const year_month_day date{sys_days(day)};
    const hh_mm_ss clock{duration_cast<minutes>(shown - day)};
    return DeskDateTime{static_cast<int>(static_cast<unsigned>(date.day())),
                        static_cast<int>(static_cast<unsigned>(date.month())), static_cast<int>(clock.hours().count()),
                        static_cast<int>(clock.minutes().count())};
}

std::vector<Json> objectEntries(const Json& value) {
    std::vector<Json> out;
    if (!value.is_array()) return out;
    for (const Json& entry : value)
        if (entry.is_object()) out.push_back(entry);
    return out;
}

std::string textOf(const Json& map, std::string_view key) {
    if (!map.is_object()) return {};
    const auto it = map.find(key);
    return it == map.end() ? std::string() : textForm(*it);
}

}  // namespace shelvora::reading_room_desk
