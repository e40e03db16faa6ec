#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shelvora::reading_room_setup {

using Json = nlohmann::ordered_json;

// The settings form's dirty check: equal when every key of either map has the same text form in
// both, a missing or empty value counting as "". So 60 and "60" are equal, 1 and true are not.
bool mapsEqual(const Json& a, const Json& b);

// What a whole-number field stores: the typed whole number, else 0.
long long wholeNumberOf(std::string_view text);
// What the rate field of the settings stores: the typed number, else 0.0.
double rateOf(std::string_view text);
// A stored rate as a field shows it: money with two decimals (15.5 -> "15.50"); text that is not a
// number as it is, none as "".
std::string rateText(const Json& value);
// A dialog's rate: the typed number, null when empty or not a number.
Json optionalRateOf(std::string_view text);
// A table's seat count as typed; nothing when empty or not a whole number, so the seats stay.
std::optional<long long> seatCountOf(std::string_view text);
// Whether the typed count is a whole number above the most seats a table can have.
bool seatCountOverMaximum(std::string_view text);

// When a settings control may be changed.
struct SettingsEnabled {
    bool reservationRules = true;  // the six numbers and two switches under "Reservations"
    bool paidUsage = true;
    bool pricingDetails = true;    // rate and "payment before confirmation"
    bool createVisitorVisit = true;
};
// A flag of the edited settings is on only when it is true or the number 1.
bool settingOn(const Json& settings, std::string_view key);
SettingsEnabled settingsEnabled(const Json& settings, bool canPrice);

// A closure row: the room's name ("" when no room has its id) and "<date> · <reason>", the reason
// "" when empty and `closedText` when absent.
std::string closureRoomName(const Json& closure, const std::vector<Json>& rooms);
std::string closureSubtitle(const Json& closure, std::string_view closedText);

// A stored time as the room dialog opens it: its first five characters ("08:00:00" -> "08:00"),
// `fallback` when absent.
std::string dialogTime(const Json& value, std::string_view fallback);
// A typed time as sent: HH:MM with the zero before a one-digit hour ("9:00" -> "09:00"); other text
// trimmed and left for the store to judge.
std::string sentTime(std::string_view text);

// A room's weekly hours: "operating_hours" when it has it, else "operating_hours_json" decoded;
// anything else gives an empty map.
Json weeklyHoursOf(const Json& room);
// One weekday's entry after an edit: `closed`, opensAt and closesAt, missing times taken from the
// defaults.
Json weekdayEdit(const Json& weekly, int day, std::optional<bool> closed, std::optional<std::string> opensAt,
                 std::optional<std::string> closesAt, std::string_view defaultOpens, std::string_view defaultCloses);

// What the room dialog edits.
struct RoomDraft {
    Json id;  // null for a new room
    std::string name;
    std::string description;
    std::string opensAt = "08:00";
    std::string closesAt = "20:00";
    std::string rate;
    Json storedRate;  // sent back unchanged without the pricing permission
    bool active = true;
    bool reservations = true;
    std::string mode = "seat";
    Json weekly = Json::object();
};
RoomDraft roomDraftOf(const Json& room);
// The map sent to saveRoom; nothing while the name is blank.
std::optional<Json> roomResult(const RoomDraft& draft, bool canPrice);

// What the table and seat dialogs edit.
struct PositionDraft {
    Json id;
    std::string identifier;
    std::string name;
    std::string rate;
    Json storedRate;
    std::string seatCount;  // tables only
    std::string mode = "inherit";
    bool active = true;
    bool maintenance = false;
};
PositionDraft tableDraftOf(const Json& table);
PositionDraft seatDraftOf(const Json& seat);
// The maps sent to saveTable and saveSeat; nothing while the identifier is blank.
std::optional<Json> tableResult(const PositionDraft& draft, const Json& roomId, bool canPrice);
std::optional<Json> seatResult(const PositionDraft& draft, const Json& tableId, bool canPrice);

// A room card's table count: "table_count" when present, else its tables.
long long roomTableCount(const Json& room);

}  // namespace shelvora::reading_room_setup
