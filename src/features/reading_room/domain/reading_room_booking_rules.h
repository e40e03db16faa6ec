#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shelvora::reading_room_desk {

using Json = nlohmann::ordered_json;

// A loose whole number: a number toward zero, else its text parsed as an integer; anything that
// does not parse gives `fallback`.
long long wholeNumber(const Json& value, long long fallback);
// "" when missing or null, else the value's text form.
std::string valueText(const Json& value);
std::string trimmedText(std::string_view text);
std::string asciiLower(std::string_view text);

// The calendar day on the organization's clock at `now` (an unknown zone counts as UTC).
struct DeskDay {
    int year = 1970;
    int month = 1;
    int day = 1;
};
DeskDay organizationDay(std::string_view timezone, std::chrono::system_clock::time_point now);
// "YYYY-MM-DD".
std::string dayText(const DeskDay& day);

// --- Reservations list ------------------------------------------------------------------------

// The statuses the filter offers, in its order.
const std::vector<std::string>& reservationStatuses();
// Pages for `total` rows of `pageSize`: rounded up, kept within 1..999,999.
int reservationPageCount(long long total, int pageSize);

// What a reservation row's menu offers besides "View details and history".
struct ReservationRowActions {
    bool checkIn = false;         // offered
    bool checkInEnabled = false;  // payment not pending
    bool cancel = false;
};
ReservationRowActions reservationRowActions(const Json& row);

// The history lines of the details dialog that have a value, in their order.
enum class HistoryLabel { Reserved, CheckIn, CheckOut, Cancelled };
struct HistoryEntry {
    HistoryLabel label;
    Json value;
};
std::vector<HistoryEntry> reservationHistory(const Json& row);

// --- Reservation dialog -----------------------------------------------------------------------

// Duration choices from minimum to maximum by the slot step (clamped 15..1440).
std::vector<int> durationChoices(const Json& settings);
int initialDuration(const Json& settings);
// How many days ahead may be booked (clamped 0..365).
int advanceBookingDays(const Json& settings);

// A member entry of the circulation lookup.
std::string memberIdOf(const Json& entry);                // "memberId", else "id"
std::string bookingMemberNameOf(const Json& entry);       // "full_name", else "name"
std::string shownMemberIdOf(const Json& entry);           // "visibleMemberId", "member_visible_id", "library_card_number"
std::optional<std::string> entryImageOf(const Json& entry);  // "profileImageUrl", else "profileImage"
// The entry a search selects by itself: the one exact match (the member id exactly, the shown id
// in any letter case), else the only entry; none otherwise.
std::optional<std::size_t> autoSelectedMember(const std::vector<Json>& entries, std::string_view query);

// The slots of an availability answer that have free positions.
std::vector<Json> bookableSlots(const Json& answer);
// Why nothing can be booked: "closed" with its reason, else no free slot; none when slots remain.
struct AvailabilityProblem {
    bool closed = false;
    std::string reason;
};
std::optional<AvailabilityProblem> availabilityProblem(const Json& answer, const std::vector<Json>& slots);

// The positions of a slot grouped by table, in the order of each table's first position.
struct TableGroup {
    std::string tableId;
    std::string label;  // the first position's "table"; "" when it has none
    std::optional<Json> wholeTable;
    std::vector<Json> seats;
};
std::vector<TableGroup> tableGroups(const Json& slot);
bool isSeatPosition(const Json& position);
// The price shown on a seat chip when at least 1: the currency, a blank and the amount with two
// decimals.
std::optional<std::string> seatPrice(const Json& position);

// The reservation to create from the dialog's choices.
Json reservationPayload(const Json& member, const std::string& roomId, const Json& position, const Json& slot);

// --- Check-in and check-out -------------------------------------------------------------------

// The member entry of the reading-room member search.
std::string checkInMemberNameOf(const Json& entry);  // "name", else "full_name"
// The member's open reading-room session. A visitor-desk visit is no reading-room session: the
// check-out would refuse its id, and the member may still be checked in as a walk-in.
std::optional<Json> activeReadingRoomSession(const Json& entry);

// The search text matches a row's member name or shown member id (empty text matches all).
bool matchesCheckInList(const Json& row, std::string_view search);

enum class CheckInActionKind { None, CheckOut, CheckIn, WalkIn };
struct CheckInDecision {
    CheckInActionKind kind = CheckInActionKind::None;
    std::string id;  // the session to end or the reservation to check in
    bool checkOutMode = false;
    bool checkInReady = false;
    bool walkInPossible = false;
    bool paidUseWarning = false;  // a chosen member who cannot be checked in without a reservation
    std::optional<Json> chosen;   // the chosen member entry
};
CheckInDecision decideCheckIn(const std::vector<Json>& results, const std::optional<std::string>& selectedMemberId,
                              std::string_view search, const std::vector<Json>& reservations,
                              const std::vector<Json>& sessions);
// The reservations the arrivals card lists: awaiting check-in and matching the search.
bool isExpectedArrival(const Json& row, std::string_view search);

// The dashboard's free positions, in its order.
std::vector<Json> walkInPositions(const Json& dashboard);
// "<seatId>", else "table-<tableId>".
std::string walkInPositionKey(const Json& position);

}  // namespace shelvora::reading_room_desk
