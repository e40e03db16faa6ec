#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <string_view>

#include "core/database/sqlite/modules/interlibrary_loans/ill_store.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/utils/text.h"

namespace shelvora::ill {
namespace {

// The request state machine: the statuses each action is allowed from and the status it sets.
const StatusStep kRequestActions[] = {
    {"submit", {"draft"}, "requested"},
    {"approve", {"requested"}, "approved"},
    {"reject", {"requested"}, "rejected"},
    {"await-shipment", {"approved"}, "awaiting_shipment"},
    {"mark-shipped", {"approved", "awaiting_shipment"}, "shipped"},
    {"receive", {"shipped"}, "received"},
    {"issue-member", {"received"}, "issued_to_member"},
    {"return-member", {"issued_to_member"}, "returned_to_borrowing_library"},
    {"complete", {"received", "returned_to_borrowing_library"}, "completed"},
    {"cancel", {"draft", "requested", "approved", "awaiting_shipment"}, "cancelled"},
    {"lost", {"shipped", "received", "issued_to_member"}, "lost"},
    {"damaged", {"shipped", "received", "issued_to_member"}, "damaged"},
};

bool oneOf(std::string_view value, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

long long millisecondsOf(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// "ILL-B-<ms>": the creation millisecond, or one past the library's last number of that direction
// when that is later, so two requests of one millisecond never share a number.
std::string nextRequestNumber(const Command& command) {
    const std::string prefix = std::string("ILL-") + (command.resource == "borrowing" ? "B" : "L") + "-";
    std::string upper = prefix;
    upper.back() = static_cast<char>('-' + 1);
    long long number = millisecondsOf(command.now);
    const auto last = command.db.queryValue(
        "SELECT MAX(request_number) FROM ill_requests WHERE tenant_id = ? AND library_id = ? AND "
        "request_number >= ? AND request_number < ?",
        {command.scope.tenant, command.scope.library, prefix, upper});
    if (last && !last->isNull()) {
        const std::string text = last->toJson().get<std::string>().substr(prefix.size());
        long long previous = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), previous);
        if (error == std::errc() && end == text.data() + text.size() && previous >= number) number = previous + 1;
    }
    return prefix + std::to_string(number);
}

// A lending request lends one of the library's own copies that is on the shelf.
void requireLendableCopy(const Command& command) {
    const std::string copyId = text(member(command.payload, "copy_id"), 80);
    if (copyId.empty()) fail("copy_required");
    const auto copy = command.db.queryOne(
        "SELECT id, status FROM copies WHERE tenant_id = ? AND library_id = ? AND id = ? AND deleted_at IS NULL",
        {command.scope.tenant, command.scope.library, copyId});
    if (!copy) fail("copy_unavailable");
    const std::string status = toLowerAscii(text((*copy)["status"]));
    if (oneOf(status, {"withdrawn", "lost", "damaged"})) fail("copy_unavailable");
    const auto open = command.db.queryValue(
        "SELECT COUNT(*) FROM circulation_transactions WHERE tenant_id = ? AND copy_id = ? AND closed_at IS NULL AND "
        "lower(transaction_type) IN ('issue', 'renewal', 'reservation') AND " + collection::loanStatusOpen(),
        {command.scope.tenant, copyId});
    if (open && open->toJson().get<long long>() > 0) fail("copy_unavailable");
}

Json newRequest(const Command& command) {
    const Json& payload = command.payload;
    const std::string partnerId = text(member(payload, "partner_id"), 80);
    const auto partner = command.db.queryOne(
        "SELECT active FROM ill_partners WHERE tenant_id = ? AND library_id = ? AND id = ?",
        {command.scope.tenant, command.scope.library, partnerId});
    if (partnerId.empty() || !partner || (*partner)["active"] != 1) fail("partner_unavailable");
    if (command.resource == "lending") requireLendableCopy(command);

    Json changes = Json::object();
    changes["request_number"] = nextRequestNumber(command);
    changes["direction"] = command.resource;
    changes["partner_id"] = text(member(payload, "partner_id"), 80, true);
    changes["catalog_id"] = nullable(optionalText(member(payload, "catalog_id"), 80));
    changes["copy_id"] = nullable(optionalText(member(payload, "copy_id"), 80));
    changes["member_id"] = nullable(optionalText(member(payload, "member_id"), 80));
    changes["item_title"] = text(member(payload, "item_title"), 500, true);
    changes["item_identifier"] = text(member(payload, "item_identifier"), 120);
    const Json& quantity = member(payload, "quantity");
    changes["quantity"] = quantity.is_null() ? 1 : integer(quantity, 1, 1000);
    changes["required_by"] = nullable(day(member(payload, "required_by")));
    changes["priority"] = text(member(payload, "priority"), 12, true);
    changes["notes"] = text(member(payload, "notes"), 4000);
    changes["status"] = "draft";
    changes["renewal_count"] = 0;
    return changes;
}

}  // namespace

std::string nextStatus(std::span<const StatusStep> steps, std::string_view status, std::string_view action) {
    for (const auto& step : steps) {
        if (step.action == action && oneOf(status, step.from)) return std::string(step.sets);
    }
    fail("invalid_transition");
}

Json requestChanges(const Command& command) {
    if (!command.id) return newRequest(command);
    const Json& payload = command.payload;
    if (command.action == "add-note") {
        // The note itself goes into the event; the request keeps everything but its version.
        text(member(payload, "notes"), 4000, true);
        return Json::object();
    }
    const std::string status = nextStatus(kRequestActions, text(member(command.previous, "status")), command.action);
    if (oneOf(command.action, {"reject", "cancel", "lost", "damaged"})) text(member(payload, "reason"), 2000, true);

    Json changes = Json::object();
    changes["status"] = status;
    if (command.action == "approve") {
        const auto due = day(member(payload, "due_date"));
        // A loan approved as already due is a typing slip: the due date is the organization's
        // today or later.
        if (due && *due < collection::organizationDateText(command.db, command.now)) fail("invalid_payload");
        changes["due_date"] = nullable(due);
        changes["lending_conditions"] = nullable(optionalText(member(payload, "lending_conditions")));
    } else if (command.action == "complete") {
        changes["completed_at"] = command.nowText;
    } else if (command.action == "cancel") {
        changes["cancelled_at"] = command.nowText;
    } else if (command.action == "issue-member") {
        changes["circulation_transaction_id"] = text(member(payload, "circulation_transaction_id"), 4000, true);
    }
    return changes;
}

Json settingsChanges(const Command& command) {
    const Json& payload = command.payload;
    Json changes = Json::object();
    auto flag = [&](const char* key) { changes[key] = isTrue(member(payload, key)) ? 1 : 0; };
    auto number = [&](const char* key, long long min, long long max) { changes[key] = integer(member(payload, key), min, max); };
    flag("enabled");
    number("request_validity_days", 1, 365);
    number("default_due_days", 1, 365);
    flag("allow_renewals");
    number("maximum_renewals", 0, 20);
    flag("renewal_approval_required");
    number("default_borrowing_fee_minor", 0, 1000000000);
    number("default_lending_fee_minor", 0, 1000000000);
    number("default_shipping_fee_minor", 0, 1000000000);
    changes["currency_code"] = toUpperAscii(text(member(payload, "currency_code"), 3, true));
    changes["default_carrier"] = text(member(payload, "default_carrier"), 120);
    flag("tracking_number_required");
    const Json& events = member(payload, "notification_events");
    changes["notification_events_json"] = (events.is_null() ? Json::array() : events).dump();
    return changes;
}

Json partnerChanges(const Command& command) {
    const Json& payload = command.payload;
    Json changes = Json::object();
    const std::string code = toUpperUnicode(text(member(payload, "code"), 80, true));
    const auto taken = command.db.queryValue(
        "SELECT COUNT(*) FROM ill_partners WHERE tenant_id = ? AND library_id = ? AND code = ? AND id <> ?",
        {command.scope.tenant, command.scope.library, code, command.id.value_or("")});
    if (taken && taken->toJson().get<long long>() > 0) fail("partner_code_conflict");
    changes["code"] = code;
    changes["name"] = text(member(payload, "name"), 200, true);
    changes["contact_person"] = text(member(payload, "contact_person"), 160);
    changes["email"] = text(member(payload, "email"), 255);
    changes["phone"] = text(member(payload, "phone"), 80);
    changes["address"] = text(member(payload, "address"), 4000);
    changes["website"] = text(member(payload, "website"), 500);
    changes["notes"] = text(member(payload, "notes"), 4000);
    const Json& active = member(payload, "active");
    changes["active"] = active.is_boolean() && !active.get<bool>() ? 0 : 1;
    return changes;
}

}  // namespace shelvora::ill
