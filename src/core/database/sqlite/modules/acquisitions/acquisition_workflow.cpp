#include "core/database/sqlite/modules/acquisitions/acquisition_workflow.h"

#include "core/database/sqlite/modules/accounts/account_postings.h"
#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/modules/acquisitions/acquisition_presentation.h"
#include "core/database/sqlite/modules/acquisitions/acquisition_receiving.h"
#include "core/database/sqlite/modules/acquisitions/acquisition_saves.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/security_service.h"

namespace shelvora::acquisitions {

std::string acqDocumentNumber(const std::string& prefix, const AcqScope& scope, const std::string& id) {
    std::string compact;
    for (const char c : id) {
        if (c != '-') compact += c;
    }
    // The date part of the call's UTC time: "2026-03-10T..." gives "20260310".
    const std::string date = scope.now.substr(0, 4) + scope.now.substr(5, 2) + scope.now.substr(8, 2);
    return prefix + "-" + date + "-" + (compact.size() > 24 ? compact.substr(24, 8) : compact);
}

namespace {

bool statusIn(const Json& row, std::initializer_list<const char*> statuses) {
    const Json& status = acqMember(row, "status");
    for (const char* candidate : statuses) {
        if (status == candidate) return true;
    }
    return false;
}

void requireReason(const Json& payload) { acqText(acqMember(payload, "reason"), 2000, true); }

Json presented(AcqCommand& command, const std::string& resource, const Json& row) {
    return Json{{"item", acqPresent(command.db, resource, row, true, command.viewAccounts)}};
}

std::vector<Json> documentLines(sqlite::Connection& db, const std::string& documentId) {
    return db.query("SELECT * FROM acquisition_lines WHERE document_id = ? ORDER BY id LIMIT 100", {documentId});
}

Json orderRequest(AcqCommand& command, Json& request, const Json& payload) {
    if (!statusIn(request, {"approved"})) acqFail("invalid_transition");
    const Json vendor = acqRow(command.db, "vendors", acqText(acqMember(payload, "vendor_id"), 200, true), command.scope);
    if (acqInteger(vendor, "active") != 1) acqFail("vendor_inactive");
    const std::string budgetId = acqText(acqMember(payload, "budget_id"));
    if (!budgetId.empty()) {
        const Json budget = acqRow(command.db, "budgets", budgetId, command.scope);
        if (acqMember(budget, "currency_code") != acqMember(request, "currency_code")) acqFail("budget_mismatch");
    }
    const std::string id = SecurityService::generateUuidV7();
    const std::string requestId = acqRawText(request["id"]);
    command.db.execute(
        "INSERT INTO acquisition_documents (id, tenant_id, library_id, kind, number, title, status, currency_code, "
        "total_minor, vendor_id, budget_id, source_request_id, document_date, notes, vendor_snapshot_json, version, "
        "created_by, created_at, updated_at) VALUES (?, ?, ?, 'order', ?, ?, 'draft', ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)",
        {id, command.scope.tenantId, command.scope.libraryId, acqDocumentNumber("PO", command.scope, id),
         acqRawText(request["title"]), acqRawText(request["currency_code"]), acqInteger(request, "total_minor"),
         acqRawText(vendor["id"]), budgetId.empty() ? sqlite::Value() : sqlite::Value(budgetId), requestId,
         acqDate(acqMember(payload, "document_date")), acqText(acqMember(payload, "notes"), 4000), vendor.dump(),
         command.scope.actorId, command.scope.now, command.scope.now});
    const auto lines = documentLines(command.db, requestId);
    const auto lineIds = acqOrderedIds(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Json& line = lines[i];
        command.db.execute(
            "INSERT INTO acquisition_lines (id, document_id, title, isbn, material_type_key, quantity, "
            "unit_amount_minor, received_quantity) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {lineIds[i], id, acqRawText(line["title"]), acqMember(line, "isbn").is_null() ? sqlite::Value() : sqlite::Value(acqRawText(line["isbn"])),
             acqRawText(line["material_type_key"]), acqInteger(line, "quantity"), acqInteger(line, "unit_amount_minor"),
             acqInteger(line, "received_quantity")});
    }
    acqPatch(command.db, command.scope, "requests", request, Json{{"status", "ordered"}});
    return presented(command, "orders", acqRow(command.db, "orders", id, command.scope));
}

Json requestAction(AcqCommand& command, Json& request, const std::string& action, const Json& payload) {
    if (action == "order") return orderRequest(command, request, payload);
    std::string target;
    if (action == "submit" && statusIn(request, {"draft"})) target = "submitted";
    if (action == "approve" && statusIn(request, {"submitted"})) target = "approved";
    if (action == "reject" && statusIn(request, {"submitted"})) target = "rejected";
    if (action == "cancel" && statusIn(request, {"draft", "submitted", "approved", "rejected"})) target = "cancelled";
    if (target.empty()) acqFail("invalid_transition");
    if (action == "approve" && acqSettings(command.db, command.scope)["allow_self_approval"] != true &&
        acqMember(request, "created_by") == command.scope.actorId) {
        acqFail("different_approver_required");
    }
    if (action == "reject" || action == "cancel") requireReason(payload);
    acqPatch(command.db, command.scope, "requests", request, Json{{"status", target}});
    return presented(command, "requests", request);
}

Json issueOrder(AcqCommand& command, Json& order) {
    if (!statusIn(order, {"draft"})) acqFail("invalid_transition");
    const Json vendor = acqRow(command.db, "vendors", acqRawText(acqMember(order, "vendor_id")), command.scope);
    if (acqInteger(vendor, "active") != 1) acqFail("vendor_unavailable");
    const bool hard = acqSettings(command.db, command.scope)["budget_policy"] == "hard";
    std::optional<Json> budget;
    if (!acqMember(order, "budget_id").is_null()) {
        budget = acqRow(command.db, "budgets", acqRawText(order["budget_id"]), command.scope);
    }
    const long long total = acqInteger(order, "total_minor");
    const std::string date = acqRawText(acqMember(order, "document_date"));
    const bool currencyMatches = budget && acqMember(*budget, "currency_code") == acqMember(order, "currency_code");
    const bool usable = budget && acqInteger(*budget, "active") == 1 && currencyMatches &&
                        acqRawText((*budget)["period_start"]) <= date && date <= acqRawText((*budget)["period_end"]);
    const bool fits = usable && acqInteger(*budget, "allocated_minor") - acqInteger(*budget, "committed_minor") -
                                        acqInteger(*budget, "received_minor") >=
                                    total;
    if (!budget && hard) acqFail("budget_required");
    if (budget && !currencyMatches) acqFail("budget_currency_mismatch");
    if (budget && !usable) acqFail("budget_unavailable");
    if (!fits && hard) acqFail("budget_exceeded");
    if (budget) {
        acqPatch(command.db, command.scope, "budgets", *budget,
                 Json{{"committed_minor", acqInteger(*budget, "committed_minor") + total}});
    }
    acqPatch(command.db, command.scope, "orders", order, Json{{"status", "issued"}, {"vendor_snapshot_json", vendor.dump()}});
    Json result = presented(command, "orders", order);
    if (!fits) result["item"]["budget_warning"] = budget ? "budget_exceeded" : "budget_missing";
    return result;
}

Json orderAction(AcqCommand& command, Json& order, const std::string& action, const Json& payload) {
    if (action == "receive") return acqReceive(command, order, payload);
    if (action == "issue") return issueOrder(command, order);
    const bool allowed = (action == "complete" && statusIn(order, {"issued", "partially_received", "received"})) ||
                         (action == "cancel" && statusIn(order, {"draft", "issued", "partially_received"}));
    if (!allowed) acqFail("invalid_transition");
    requireReason(payload);
    if (!statusIn(order, {"draft"}) && !acqMember(order, "budget_id").is_null()) {
        Json budget = acqRow(command.db, "budgets", acqRawText(order["budget_id"]), command.scope);
        long long outstanding = 0;
        for (const auto& line : documentLines(command.db, acqRawText(order["id"]))) {
            outstanding += (acqInteger(line, "quantity") - acqInteger(line, "received_quantity")) *
                           acqInteger(line, "unit_amount_minor");
        }
        acqPatch(command.db, command.scope, "budgets", budget,
                 Json{{"committed_minor", acqInteger(budget, "committed_minor") - outstanding}});
    }
    acqPatch(command.db, command.scope, "orders", order,
             Json{{"status", action == "complete" ? "completed" : "cancelled"}});
    return presented(command, "orders", order);
}

Json billAction(AcqCommand& command, Json& bill, const std::string& action, const Json& payload) {
    if (action == "record" && statusIn(bill, {"draft"})) {
        acqPatch(command.db, command.scope, "bills", bill, Json{{"status", "recorded"}});
        const Json shown = acqPresent(command.db, "bills", bill, true, command.viewAccounts);
        command.database.accounts().postings().insertExternalFinancialDocumentInTransaction(
            command.db, command.scope.tenantId, command.scope.libraryId, "acquisition_bill", "BILL",
            acqRawText(bill["id"]), acqFinancialSnapshot(shown, "document_date"));
        return presented(command, "bills", bill);
    }
    if (action == "cancel" && statusIn(bill, {"draft", "recorded"})) {
        requireReason(payload);
        acqPatch(command.db, command.scope, "bills", bill, Json{{"status", "cancelled"}});
        return presented(command, "bills", bill);
    }
    if (action != "link-expense" || !statusIn(bill, {"recorded"})) acqFail("invalid_transition");
    acqPermit(command.database, "accounts.view");
    const std::string expenseId = acqText(acqMember(payload, "expense_id"), 200, true);
    const auto expense = command.db.queryOne(
        "SELECT status, currency_code, amount_minor FROM account_expenses WHERE id = ? AND tenant_id = ? AND "
        "library_id = ? LIMIT 1",
        {expenseId, command.scope.tenantId, command.scope.libraryId});
    if (!expense || (*expense)["status"] != "recorded" ||
        (*expense)["currency_code"] != acqMember(bill, "currency_code") ||
        acqInteger(*expense, "amount_minor") != acqInteger(bill, "total_minor")) {
        acqFail("expense_mismatch");
    }
    if (command.db.queryOne("SELECT 1 FROM acquisition_documents WHERE expense_id = ? LIMIT 1", {expenseId})) {
        acqFail("expense_already_linked");
    }
    acqPatch(command.db, command.scope, "bills", bill, Json{{"status", "linked"}, {"expense_id", expenseId}});
    return presented(command, "bills", bill);
}

}  // namespace

Json acqAction(AcqCommand& command, const std::string& resource, const std::string& action, const std::string& id,
               const Json& payload) {
    Json row = acqRow(command.db, resource, id, command.scope);
    acqVersion(row, payload);
    if (resource == "requests") return requestAction(command, row, action, payload);
    if (resource == "orders") return orderAction(command, row, action, payload);
    if (resource == "bills") return billAction(command, row, action, payload);
    if (resource == "receipts" && action == "handoff") return acqHandoff(command, row, payload);
    acqFail("invalid_transition");
}

}  // namespace shelvora::acquisitions
