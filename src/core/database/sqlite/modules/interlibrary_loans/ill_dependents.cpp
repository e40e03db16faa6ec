#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/accounts/account_postings.h"
#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/modules/interlibrary_loans/ill_store.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"

namespace shelvora::ill {
namespace {

const StatusStep kShipmentSteps[] = {
    {"ready", {"pending"}, "ready_to_ship"},
    {"ship", {"ready_to_ship"}, "shipped"},
    {"transit", {"shipped", "delayed"}, "in_transit"},
    {"deliver", {"shipped", "in_transit", "delayed"}, "delivered"},
    {"return", {"delivered"}, "returned"},
    {"delay", {"shipped", "in_transit"}, "delayed"},
    {"lost", {"shipped", "in_transit", "delayed"}, "lost"},
};

std::optional<Json> requestOf(const Command& command, const Json& requestId) {
    return recordOf(command.db, command.scope, "ill_requests", text(requestId, 80));
}

// Whether the request may receive one more renewal under the library's settings (no row: one).
bool renewalAllowed(const Command& command, const Json& request) {
    long long maximum = 1;
    if (const auto settings = settingsRow(command.db, command.scope)) {
        if ((*settings)["allow_renewals"] != 1) return false;
        maximum = integer((*settings)["maximum_renewals"], 0, 1000000000);
    }
    return integer(member(request, "renewal_count"), 0, 1000000000) < maximum;
}

}  // namespace

Json shipmentChanges(const Command& command) {
    const Json& payload = command.payload;
    Json changes = Json::object();
    if (command.id) {
        changes["status"] = nextStatus(kShipmentSteps, text(member(command.previous, "status")), command.action);
        return changes;
    }
    if (!requestOf(command, member(payload, "request_id"))) fail("not_found");
    changes["request_id"] = text(member(payload, "request_id"), 80, true);
    changes["shipment_type"] = text(member(payload, "shipment_type"), 4000, true);
    changes["direction"] = text(member(payload, "direction"), 4000, true);
    changes["status"] = "pending";
    changes["carrier"] = text(member(payload, "carrier"), 120);
    changes["tracking_number"] = text(member(payload, "tracking_number"), 200);
    changes["shipment_date"] = nullable(day(member(payload, "shipment_date")));
    changes["expected_arrival_date"] = nullable(day(member(payload, "expected_arrival_date")));
    changes["notes"] = text(member(payload, "notes"), 4000);
    return changes;
}

Json renewalChanges(const Command& command) {
    const Json& payload = command.payload;
    Json changes = Json::object();
    if (!command.id) {
        const auto request = requestOf(command, member(payload, "request_id"));
        if (!request) fail("renewal_unavailable");
        const std::string status = text((*request)["status"]);
        if (status != "received" && status != "issued_to_member") fail("renewal_unavailable");
        if (!renewalAllowed(command, *request)) fail("renewal_unavailable");
        changes["request_id"] = text(member(payload, "request_id"), 80, true);
        changes["requested_due_date"] = *day(member(payload, "requested_due_date"), true);
        changes["status"] = "requested";
        changes["reason"] = text(member(payload, "reason"), 2000);
        return changes;
    }
    if ((command.action != "approve" && command.action != "reject") ||
        text(member(command.previous, "status")) != "requested") {
        fail("invalid_transition");
    }
    if (command.action == "reject") {
        changes["status"] = "rejected";
        return changes;
    }
    const auto request = requestOf(command, member(command.previous, "request_id"));
    if (!request) fail("not_found");
    // Several renewals of one request may wait at once: only approvals count, so the limit is
    // checked again when one is granted.
    if (!renewalAllowed(command, *request)) fail("renewal_unavailable");
    const auto approved = day(member(payload, "approved_due_date"));
    const std::string dueDate = approved ? *approved : text(member(command.previous, "requested_due_date"));
    changes["status"] = "approved";
    changes["approved_due_date"] = dueDate;

    const std::string loan = text(member(payload, "circulation_transaction_id"), 80);
    command.db.execute(
        "UPDATE ill_requests SET due_date = ?, renewal_count = renewal_count + 1, "
        "circulation_transaction_id = COALESCE(?, circulation_transaction_id), version = version + 1, "
        "updated_by = ?, updated_at = ? WHERE tenant_id = ? AND library_id = ? AND id = ?",
        {dueDate, loan.empty() ? sqlite::Value() : sqlite::Value(loan), command.scope.actor, command.nowText,
         command.scope.tenant, command.scope.library, text((*request)["id"])});
    return changes;
}

Json feeChanges(const Command& command) {
    const Json& payload = command.payload;
    Json changes = Json::object();
    if (!command.id) {
        if (!requestOf(command, member(payload, "request_id"))) fail("not_found");
        changes["request_id"] = text(member(payload, "request_id"), 80, true);
        changes["fee_type"] = text(member(payload, "fee_type"), 30, true);
        changes["amount_minor"] = integer(member(payload, "amount_minor"), 1, 1000000000);
        changes["currency_code"] = toUpperAscii(text(member(payload, "currency_code"), 3, true));
        changes["status"] = "unpaid";
        changes["notes"] = text(member(payload, "notes"), 4000);
        return changes;
    }
    if (command.action != "pay" || text(member(command.previous, "status")) != "unpaid") fail("invalid_transition");
    const auto paidDate = day(member(payload, "paid_date"));
    changes["status"] = "paid";
    changes["payment_reference"] = text(member(payload, "payment_reference"), 200);
    changes["paid_date"] = paidDate ? *paidDate : collection::organizationDateText(command.db, command.now);

    const auto request = requestOf(command, member(command.previous, "request_id"));
    if (!request) fail("not_found");
    const auto partner = recordOf(command.db, command.scope, "ill_partners", text((*request)["partner_id"]));
    if (!partner) fail("not_found");

    const std::string feeId = text(member(command.previous, "id"));
    Json record = Json::object();
    record["library_id"] = command.scope.library;
    record["actor_id"] = command.scope.actor;
    record["currency_code"] = member(command.previous, "currency_code");
    record["amount_minor"] = member(command.previous, "amount_minor");
    record["transaction_date"] = changes["paid_date"];
    record["party_name"] = (*partner)["name"];
    record["party_contact"] = (*partner)["email"];
    record["description"] = "Interlibrary loan " + text(member(command.previous, "fee_type")) + " fee for " +
                            text((*request)["request_number"]);
    record["source_type"] = "ill_fee";
    record["source_id"] = feeId;
    record["reference"] = member(payload, "payment_reference");
    const std::string method = text(member(payload, "method"), 40);
    record["method"] = method.empty() ? "other" : method;
    record["notes"] = member(payload, "notes");
    record["category_name"] = "Interlibrary loans";
    record["idempotency_key"] = "ill-fee:" + feeId;

    auto& postings = command.database.accounts().postings();
    const Json answer = text((*request)["direction"]) == "lending"
                            ? postings.recordAccountSourceCollectionInTransaction(command.db, command.scope.tenant, record)
                            : postings.recordAccountExpenseInTransaction(command.db, command.scope.tenant, record);
    std::string accountRecord = text(member(answer, "transaction_id"));
    if (accountRecord.empty()) accountRecord = text(member(answer, "invoice_id"));
    if (accountRecord.empty()) accountRecord = text(member(member(answer, "item"), "id"));
    changes["account_record_id"] = accountRecord;
    return changes;
}

}  // namespace shelvora::ill
