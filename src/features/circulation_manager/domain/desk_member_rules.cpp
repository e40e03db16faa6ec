#include "features/circulation_manager/domain/desk_member_rules.h"


#include <nlohmann/json.hpp>

#include "core/models/member.h"
#include "core/models/model_value_readers.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "core/domain/circulation/circulation_amounts.h"
#include "features/circulation_manager/domain/desk_lookup_status.h"

namespace shelvora::desk_member {
namespace {

bool deskDateBefore(const CalendarDate& a, const CalendarDate& b) {
    if (a.year != b.year) return a.year < b.year;
    if (a.month != b.month) return a.month < b.month;
    return a.day < b.day;
}

std::vector<Json> deskMapEntries(const Json& list) {
    std::vector<Json> entries;
    for (const Json& entry : list) {
        if (entry.is_object()) entries.push_back(entry);
    }
    return entries;
}

bool deskLatinCode(const std::string& symbol) {
    if (symbol.size() < 2) return false;
    for (const char c : symbol) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

}  // namespace

bool isExpired(const Json& member, const CalendarDate& today) {
    const std::string status = desk_status::normalizedStatus(member);
    if (status == "expired" || status == "membership_expired") return true;
    const std::string expiry = desk_status::firstText(member, {"membershipExpiryDate", "membership_expiry_date"});
    if (expiry.empty()) return false;
    const auto reading = DateFormatter::readIsoTimestamp(expiry);
    return reading && deskDateBefore(reading->date, today);
}

std::vector<Json> currentLoans(const Json& member) {
    if (!member.is_object()) return {};
    for (const char* key : {"activeLoanItems", "activeLoansList", "previousLoans", "previousIssuedItems", "recentLoans"}) {
        const auto found = member.find(key);
        if (found != member.end() && found->is_array()) return deskMapEntries(*found);
    }
    return {};
}

std::vector<Json> reservations(const Json& member) {
    if (!member.is_object()) return {};
    const auto found = member.find("activeReservationItems");
    return found != member.end() && found->is_array() ? deskMapEntries(*found) : std::vector<Json>{};
}

long long overdueItems(const Json& member, const CalendarDate& today) {
    const std::string stored = desk_status::firstText(member, {"overdueItems"});
    if (!stored.empty()) {
        if (const auto minor = circulation_amounts::parseMinorUnits(stored)) return *minor / 100;
    }
    long long count = 0;
    for (const Json& loan : currentLoans(member)) {
        const auto due = DateFormatter::readIsoTimestamp(desk_status::firstText(loan, {"dueAt"}));
        if (due && deskDateBefore(due->date, today)) ++count;
    }
    return count;
}

std::string activeLoansText(const Json& member) {
    std::string stored = desk_status::firstText(member, {"activeLoans", "issuedCount"});
    return stored.empty() ? std::to_string(currentLoans(member).size()) : stored;
}

std::string borrowingLimitText(const Json& member) {
    std::string stored = desk_status::firstText(member, {"borrowingLimit", "maxLoans"});
    return stored.empty() ? "-" : stored;
}

long long amountDueMinor(const Json& member) {
    const std::string stored =
        desk_status::firstText(member, {"amountDue", "dues", "fineDue", "dueAmount", "outstandingAmount"});
    return circulation_amounts::parseMinorUnits(stored).value_or(0);
}

std::string amountText(const std::string& currencySymbol, long long minor) {
    std::string symbol = trim(currencySymbol);
    if (symbol.empty()) symbol = "$";
    return symbol + (deskLatinCode(symbol) ? " " : "") + circulation_amounts::formatMinorUnits(minor);
}

std::string summaryFigure(const Json& value, bool money, const std::string& currencySymbol) {
    const long long minor = circulation_amounts::minorUnitsOf(value).value_or(0);
    if (money) return amountText(currencySymbol, minor);
    return std::to_string(minor / 100);
}

RenewalFacts renewalFacts(const Json& member) {
    RenewalFacts facts;
    facts.name = desk_status::firstText(member, {"name", "full_name", "email"});
    if (facts.name.empty()) facts.name = "-";
    facts.code = desk_status::firstText(member, {"visibleMemberId", "libraryCardNumber", "memberId"});
    if (member.is_object()) {
        const auto plan = member.find("membershipPlan");
        if (plan != member.end() && plan->is_object()) facts.plan = desk_status::firstText(*plan, {"name"});
    }
    if (facts.plan.empty()) facts.plan = desk_status::firstText(member, {"membershipPlanName", "membership_plan_name"});
    if (facts.plan.empty()) facts.plan = "-";
    facts.expiry = desk_status::firstText(member, {"membershipExpiryDate", "membership_expiry_date"});
    if (facts.expiry.empty()) facts.expiry = "-";
    return facts;
}

std::string renewalId(const Json& member) { return desk_status::firstText(member, {"id", "memberId"}); }

Json renewedRecord(const Json& previous, const Member& renewed) {
    Json record = previous.is_object() ? previous : Json::object();
    record["id"] = renewed.id;
    record["memberId"] = renewed.id;
    record["name"] = renewed.fullName;
    record["full_name"] = renewed.fullName;
    record["status"] = renewed.status;
    const Json expiry = renewed.membershipExpiryDate ? Json(*renewed.membershipExpiryDate) : Json();
    record["membershipExpiryDate"] = expiry;
    record["membership_expiry_date"] = expiry;
    if (renewed.membershipPlan) record["membershipPlan"] = Json{{"name", renewed.membershipPlan->name}};
    return record;
}

}  // namespace shelvora::desk_member
