#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/utils/calendar_date.h"

// The register's rules that need no screen: the pager's numbers, the history's date presets, the
// cells' plain texts, the exit-all code and the correction dialog's checks and result.
namespace shelvora::visitor_register {

using Json = nlohmann::ordered_json;
using Instant = std::chrono::system_clock::time_point;

// The word sent with every "exit all"; the typed code stays on the desk.
inline constexpr const char* kExitAllConfirmationWord = "EXIT_ALL_OPEN_VISITS";
// The "inside" view shows the wide table from this width on.
inline constexpr int kInsideTableWidth = 1220;
inline constexpr int kHistoryTableMinWidth = 1680;
inline constexpr int kRowHeight = 112;
inline constexpr int kDeleteReasonMin = 3;
inline constexpr int kCorrectionReasonMin = 6;

// Page count for the pager: total over page size rounded up, held within 1 to 999,999.
int pageCount(long long total, int pageSize);

// The organization's zone as the desk uses it: the trimmed name when the zone database knows it,
// else "UTC".
std::string visitorLocation(std::string_view zoneName);
// The calendar date of `now` in that zone.
CalendarDate todayIn(std::string_view zoneName, std::chrono::system_clock::time_point now);
// "YYYY-MM-DD", and its reading (none for anything else or an impossible day).
std::string dateText(const CalendarDate& date);
std::optional<CalendarDate> readDate(std::string_view text);

// The from- and to-date of a preset key ("today", "yesterday", "week", "month", "last_month",
// "year"); any other key gives today for both.
struct DateRange {
    CalendarDate from;
    CalendarDate to;
};
DateRange presetRange(std::string_view key, const CalendarDate& today);
// The preset keys in the order of their chips ("custom" last).
const std::vector<std::string>& presetKeys();

// Cell texts: the entry method with "_" as blanks for unknown keys, the second identity line, and
// the assigned items as "title (accession)" joined with ", ".
std::string methodKey(const Json& method);  // "card_scan", "manual", "circulation", "system" or ""
std::string methodShown(const Json& method);
std::string identityDetail(const Json& visit);
std::vector<Json> assignedItems(const Json& visit);
std::string assignedItemText(const Json& visit);  // "—" when none
std::string itemValue(const Json& item, std::string_view key);  // trimmed text, "—" when missing
std::string itemCover(const Json& item);
bool isOpen(const Json& visit);

// The exit-all code: microseconds since the epoch modulo 9000, plus 1000.
std::string exitAllCode(std::chrono::system_clock::time_point now);
// Whether `typed` with surrounding blanks removed is exactly the code.
bool exitAllCodeMatches(std::string_view typed, std::string_view code);
// The delete dialog's answer: the trimmed reason when it has at least three characters.
std::optional<std::string> deleteReason(std::string_view typed);

// ISO-8601 UTC text as the store writes it, and its reading (a zone offset or "Z" is required).
std::string isoText(Instant instant);
std::optional<Instant> readIso(std::string_view text);

// The exit to keep: an exit before the entry within the entry's own minute becomes the entry.
Instant normalizeVisitorCorrectionExit(Instant entered, Instant exit);

// What the correction dialog holds while it is open.
struct CorrectionDraft {
    std::string purpose;
    std::string notes;
    std::string guestName;
    std::string guestPhone;
    std::optional<Instant> enteredAt;
    std::optional<Instant> exitedAt;
    std::string reason;
};
bool isGuestVisit(const Json& visit);
CorrectionDraft correctionDraft(const Json& visit);
bool correctionChanged(const Json& visit, const CorrectionDraft& draft);
bool canSaveCorrection(const Json& visit, const CorrectionDraft& draft);
// The saved values as the page sends them: always "purpose", "notes", "enteredAt" and "reason";
// "exitedAt" when an exit is set; "clearExit" "true" when a recorded exit was removed; the guest's
// name and phone for guest visits.
std::vector<std::pair<std::string, std::string>> correctionResult(const Json& visit, const CorrectionDraft& draft);

}  // namespace shelvora::visitor_register
