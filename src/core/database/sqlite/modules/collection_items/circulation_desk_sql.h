#pragma once

#include <string>
#include <string_view>

#include "core/utils/text.h"

// The conditions the desk's counts use, written once: a partial index serves a query only when the
// query repeats its condition word for word.
namespace shelvora::collection {

inline constexpr const char* kIndexedOpenLoan = "closed_at IS NULL AND lower(transaction_type) IN ('issue', 'renewal')";
// Loans a member is reminded of, reading-room issues included.
inline constexpr const char* kIndexedScheduledLoan =
    "closed_at IS NULL AND lower(transaction_type) IN ('issue', 'renewal', 'reading_room_issue')";
inline constexpr const char* kIndexedReferenceLoan = "instr(metadata_json, '\"reading_room_only\":true') > 0";
inline constexpr const char* kIndexedOpenReservation = "closed_at IS NULL AND lower(transaction_type) = 'reservation'";
inline constexpr const char* kIndexedReadyPickup =
    "closed_at IS NULL AND lower(transaction_type) = 'reservation' AND lower(status) = 'ready_for_pickup'";
// Loans the desk lists for their status (lost, damaged and the like), open or not.
inline constexpr const char* kIndexedHeldLoanStatus =
    "lower(status) IN ('lost', 'damaged', 'blocked', 'attention', 'missing')";
inline constexpr const char* kIndexedActivityTime = "COALESCE(closed_at, opened_at, created_at)";
inline constexpr const char* kIndexedLostCopy = "lower(IFNULL(status, '')) IN ('lost', 'missing')";
inline constexpr const char* kIndexedDamagedCopy = "lower(IFNULL(status, '')) IN ('damaged', 'repair', 'under_repair')";

// Converted history ends some loans by their status alone (returned without a known date, or
// historical), with closed_at left empty: an open loan's status is neither. Added beside the
// conditions above, it filters the rows their index found and changes no index.
inline std::string loanStatusOpen(std::string_view alias = {}) {
    const std::string column = alias.empty() ? std::string("status") : std::string(alias) + ".status";
    return "lower(IFNULL(" + column + ", '')) NOT IN ('returned', 'historical')";
}
// The same rule on a status already read.
inline bool loanClosedByStatus(std::string_view status) {
    const std::string lower = toLowerAscii(status);
    return lower == "returned" || lower == "historical";
}

}  // namespace shelvora::collection
