#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/utils/calendar_date.h"

namespace shelvora {

struct Member;

// What the desk reads of a chosen member: membership expiry, the card's loans, reservations and
// figures, and the record after a renewal at the desk.
namespace desk_member {

using Json = nlohmann::ordered_json;

// Expired by its status, or by an expiry date before today (a membership ending today is not).
// An expiry that cannot be read never counts.
bool isExpired(const Json& member, const CalendarDate& today);

// The map entries of the first loan list the row holds.
std::vector<Json> currentLoans(const Json& member);
std::vector<Json> reservations(const Json& member);
// "overdueItems" when present, else the current loans due before today.
long long overdueItems(const Json& member, const CalendarDate& today);
// "activeLoans", else "issuedCount", else the number of current loans.
std::string activeLoansText(const Json& member);
// "borrowingLimit", else "maxLoans", else "-".
std::string borrowingLimitText(const Json& member);
// The amount due in minor units (0 when absent or unreadable).
long long amountDueMinor(const Json& member);

// An amount with the organization's currency and two decimals: "$12.50", "USD 12.50" (a blank
// only after a symbol of two or more Latin letters); "$" for a blank symbol.
std::string amountText(const std::string& currencySymbol, long long minor);
// A summary figure: money as an amount, counts as their whole-number part; 0 when unreadable.
std::string summaryFigure(const Json& value, bool money, const std::string& currencySymbol);

// The renewal dialog's values: name, member code (may be empty), plan and expiry.
struct RenewalFacts {
    std::string name;
    std::string code;
    std::string plan;
    std::string expiry;
};
RenewalFacts renewalFacts(const Json& member);
// The id a renewal names: "id", else "memberId".
std::string renewalId(const Json& member);
// The old record with the renewed member's id, name, status, expiry and plan.
Json renewedRecord(const Json& previous, const Member& renewed);

}  // namespace desk_member
}  // namespace shelvora
