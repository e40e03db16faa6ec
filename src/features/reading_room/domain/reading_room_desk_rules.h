#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace shelvora::reading_room_desk {

using Json = nlohmann::ordered_json;

// The desk's tabs in the order of its tab bar.
inline constexpr std::array<std::string_view, 7> kTabKeys{
    "dashboard", "rooms", "tables_seats", "check_in_out", "in_house_lending", "reservations", "settings"};

// Underscores become blanks and every word gets an upper-case first letter ("no_show" -> "No Show").
std::string humanize(std::string_view text);
// A number's whole part (toward zero); text only when it is a whole number; anything else 0.
long long toInt(const Json& value);
// The total of a reservations answer: its "total", else its pagination's; 0 when neither.
long long reservationTotal(const Json& answer);
// Loose yes/no: booleans, non-zero numbers, "1/true/yes/on" and "0/false/no/off" in any case.
bool readingRoomFlag(const Json& value, bool fallback = true);
// "<table>:<seat>", "table" standing for a whole table; "" for a missing position.
std::string readingRoomPositionKey(const Json* position);

// RGB colour of a status pill and of an overview dot.
unsigned statusChipColour(std::string_view status);
unsigned positionDotColour(std::string_view status);

// Figure tiles a line for the tab's width: 4 from 1,050, 2 from 560, else 1.
int figuresPerLine(int width);
// Width of one tile with 12 between tiles.
int figureTileWidth(int width);

// "mode|organization|library|user"; two contexts are the same only when equal.
std::string contextKey(std::string_view mode, std::string_view tenantId, std::string_view libraryId,
                       std::string_view userKey);

// The user message of a failed desk action: one of six groups, never the error's own text.
enum class ActionMessage { AllocationRequired, NotCheckedIn, AlreadyAssigned, NotEligible, NoItemMatch, Generic };
ActionMessage actionMessageGroup(std::string_view errorText);

// The positions of one table line: its seats in "seat" mode, else the table itself.
struct TablePosition {
    std::string tableId;
    std::optional<std::string> seatId;
    std::string identifier;
    Json own;  // the seat's or the table's own record, for its flags
};
std::string effectiveReservationMode(const Json& room, const Json& table);
std::vector<TablePosition> tablePositions(const Json& room, const Json& table);
// The "positions" records of an overview answer by table and seat, read once so that a room card
// finds each of its positions without going through the whole answer.
class DashboardPositions {
public:
    explicit DashboardPositions(const Json& dashboard);
    // The first record for the table and seat (a whole-table record has no "seatId" at all); a copy.
    std::optional<Json> find(std::string_view tableId, const std::optional<std::string>& seatId) const;

private:
    std::unordered_map<std::string, Json> _byPosition;
};
// The record's status, else one worked out from the position's own flags.
std::string positionStatus(const std::optional<Json>& record, const Json& own);

// A stored timestamp on the organization's clock: day, month 1-12, hour and minute; nothing for a
// value that is not a date or date-time.
struct DeskDateTime {
    int day = 1;
    int month = 1;
    int hour = 0;
    int minute = 0;
};
std::optional<DeskDateTime> deskDateTime(const Json& value, std::string_view timezone);

// A list's entries that are objects; a missing or other value gives none.
std::vector<Json> objectEntries(const Json& value);
// A map's text form of a key, "" when missing or null.
std::string textOf(const Json& map, std::string_view key);

}  // namespace shelvora::reading_room_desk
