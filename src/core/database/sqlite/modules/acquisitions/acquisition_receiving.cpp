#include "core/database/sqlite/modules/acquisitions/acquisition_receiving.h"

#include <map>
#include <set>

#include "core/database/sqlite/modules/accounts/account_postings.h"
#include "core/database/sqlite/modules/accounts_module.h"
#include "core/database/sqlite/modules/acquisitions/acquisition_presentation.h"
#include "core/database/sqlite/modules/acquisitions/acquisition_saves.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/acquisition_handoff.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"

namespace shelvora::acquisitions {

namespace {

long long receiptNumberOf(const Json& value) { return value.is_number_integer() ? value.get<long long>() : 0; }


// The first of the keys whose value is not null, else the fallback.
Json firstOf(const Json& map, std::initializer_list<const char*> keys, Json fallback) {
    for (const char* key : keys) {
        if (!acqMember(map, key).is_null()) return acqMember(map, key);
    }
    return fallback;
}

}  // namespace

Json acqFinancialSnapshot(const Json& record, const std::string& dateKey) {
    Json items = Json::array();
    const Json& lines = acqMember(record, "lines");
    if (lines.is_array()) {
        for (const auto& line : lines) {
            if (!line.is_object()) continue;
            const Json quantity = firstOf(line, {"accepted_quantity", "quantity"}, 1);
            const Json unit = !acqMember(line, "unit_amount_minor").is_null() ? line["unit_amount_minor"]
                                                                              : firstOf(record, {"total_minor"}, 0);
            items.push_back(Json{{"description", !acqMember(line, "title").is_null() ? line["title"]
                                                                                      : firstOf(record, {"title"}, "")},
                                 {"quantity", quantity},
                                 {"unit_amount_minor", unit},
                                 {"total_minor", receiptNumberOf(quantity) * receiptNumberOf(unit)}});
        }
    }
    if (items.empty()) {
        const Json total = firstOf(record, {"total_minor"}, 0);
        items.push_back(Json{{"description", firstOf(record, {"title"}, "")},
                             {"quantity", 1},
                             {"unit_amount_minor", total},
                             {"total_minor", total}});
    }
    long long itemsTotal = 0;
    for (const auto& item : items) itemsTotal += acqInteger(item, "total_minor");
    return Json{{"transaction_date", acqMember(record, dateKey)},
                {"party_name", firstOf(record, {"vendor_name"}, "")},
                {"description", firstOf(record, {"notes", "title"}, "")},
                {"reference", firstOf(record, {"reference", "order_number"}, "")},
                {"currency_code", firstOf(record, {"currency_code"}, "")},
                {"total_minor", firstOf(record, {"total_minor"}, itemsTotal)},
                {"status", firstOf(record, {"status"}, "")},
                {"items", std::move(items)}};
}

Json acqReceive(AcqCommand& command, Json& order, const Json& payload) {
    const Json& status = acqMember(order, "status");
    if (!(status == "issued" || status == "partially_received")) acqFail("invalid_transition");
    const Json& lines = acqMember(payload, "lines");
    if (!lines.is_array() || lines.empty() || lines.size() > 100) acqFail("invalid_payload");
    const std::string orderId = acqRawText(order["id"]);
    std::map<std::string, Json> orderLines;
    for (auto& line : command.db.query("SELECT * FROM acquisition_lines WHERE document_id = ? ORDER BY id LIMIT 100",
                                       {orderId})) {
        orderLines.emplace(acqRawText(line["id"]), std::move(line));
    }
    const std::string receiptId = SecurityService::generateUuidV7();
    command.db.execute(
        "INSERT INTO acquisition_receipts (id, tenant_id, library_id, order_id, received_date, reference, notes, "
        "version, created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)",
        {receiptId, command.scope.tenantId, command.scope.libraryId, orderId,
         acqDate(acqMember(payload, "received_date")), acqText(acqMember(payload, "reference"), 200),
         acqText(acqMember(payload, "notes"), 4000), command.scope.actorId, command.scope.now, command.scope.now});
    const auto lineIds = acqOrderedIds(lines.size());
    std::set<std::string> named;
    long long accepted = 0;
    long long rejected = 0;
    long long acceptedValue = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Json& line = lines[i];
        if (!line.is_object()) acqFail("invalid_payload");
        const std::string lineId = acqText(acqMember(line, "order_line_id"), 200, true);
        const auto found = orderLines.find(lineId);
        if (found == orderLines.end() || !named.insert(lineId).second) acqFail("invalid_payload");
        const auto quantityOf = [&](const char* key) {
            const Json& value = acqMember(line, key);
            return value.is_null() ? 0 : acqInt(value, 0, 10'000);
        };
        const long long lineAccepted = quantityOf("accepted_quantity");
        const long long lineRejected = quantityOf("rejected_quantity");
        const Json& orderLine = found->second;
        if (lineAccepted + lineRejected > acqInteger(orderLine, "quantity") - acqInteger(orderLine, "received_quantity")) {
            acqFail("receipt_quantity_exceeded");
        }
        const long long unit = acqInteger(orderLine, "unit_amount_minor");
        command.db.execute(
            "INSERT INTO acquisition_receipt_lines (id, receipt_id, order_line_id, title, accepted_quantity, "
            "rejected_quantity, handed_off_quantity, unit_amount_minor) VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
            {lineIds[i], receiptId, lineId, acqRawText(orderLine["title"]), lineAccepted, lineRejected, unit});
        command.db.execute("UPDATE acquisition_lines SET received_quantity = received_quantity + ? WHERE id = ?",
                           {lineAccepted, lineId});
        accepted += lineAccepted;
        rejected += lineRejected;
        acceptedValue += lineAccepted * unit;
    }
    if (accepted + rejected == 0) acqFail("invalid_payload");
    if (!acqMember(order, "budget_id").is_null()) {
        Json budget = acqRow(command.db, "budgets", acqRawText(order["budget_id"]), command.scope);
        const long long committed = acqInteger(budget, "committed_minor");
        if (committed < acceptedValue) acqFail("budget_consistency_error");
        acqPatch(command.db, command.scope, "budgets", budget,
                 Json{{"committed_minor", committed - acceptedValue},
                      {"received_minor", acqInteger(budget, "received_minor") + acceptedValue}});
    }
    const auto outstanding = command.db.queryValue(
        "SELECT COALESCE(SUM(quantity-received_quantity),0) FROM acquisition_lines WHERE document_id = ?", {orderId});
    const long long left = outstanding ? outstanding->toJson().get<long long>() : 0;
    const Json nextStatus = left == 0 ? Json("received") : accepted > 0 ? Json("partially_received") : status;
    acqPatch(command.db, command.scope, "orders", order, Json{{"status", nextStatus}});

    const Json receipt = acqRow(command.db, "receipts", receiptId, command.scope);
    const Json shown = acqPresent(command.db, "receipts", receipt, true, command.viewAccounts);
    command.database.accounts().postings().insertExternalFinancialDocumentInTransaction(
        command.db, command.scope.tenantId, command.scope.libraryId, "goods_receipt", "GRN", receiptId,
        acqFinancialSnapshot(shown, "received_date"));
    return Json{{"item", acqPresent(command.db, "receipts", receipt, true, command.viewAccounts)}};
}

Json acqHandoff(AcqCommand& command, Json& receipt, const Json& payload) {
    const std::string receiptId = acqRawText(receipt["id"]);
    const auto line = command.db.queryOne(
        "SELECT * FROM acquisition_receipt_lines WHERE id = ? AND receipt_id = ? LIMIT 1",
        {acqRawText(acqMember(payload, "receipt_line_id")), receiptId});
    if (!line) acqFail("not_found");
    const long long quantity = acqInt(acqMember(payload, "quantity"), 1, 100);
    if (acqInteger(*line, "accepted_quantity") - acqInteger(*line, "handed_off_quantity") < quantity) {
        acqFail("handoff_quantity_exceeded");
    }
    const std::string catalogId = acqText(acqMember(payload, "library_catalog_id"));
    acqPermit(command.database, catalogId.empty() ? "collections.create" : "collections.update");
    const Json& catalogPayload = acqMember(payload, "catalog_payload");
    if (!catalogPayload.is_object()) acqFail("invalid_payload");
    const Json& copyRows = acqMember(catalogPayload, "copyRows");
    if (!copyRows.is_array() || copyRows.size() != static_cast<std::size_t>(quantity)) {
        acqFail("handoff_copy_count_mismatch");
    }
    Json handoff;
    try {
        handoff = command.database.collectionItems().acquisitionHandoff().acquisitionCatalogHandoff(
            command.db, command.scope.tenantId, command.scope.libraryId,
            catalogId.empty() ? std::nullopt : std::optional<std::string>(catalogId), catalogPayload, quantity);
    } catch (const StateError& error) {
        const std::string message = error.what();
        if (message == "catalog_choice_required" || message == "handoff_requires_new_copies" ||
            message == "handoff_copy_count_mismatch" || message == "handoff_unavailable") {
            acqFail(message);
        }
        throw;
    }
    const std::string lineId = acqRawText((*line)["id"]);
    command.db.execute("UPDATE acquisition_receipt_lines SET handed_off_quantity = handed_off_quantity + ? WHERE id = ?",
                       {quantity, lineId});
    acqPatch(command.db, command.scope, "receipts", receipt, Json::object());
    command.db.execute(
        "INSERT INTO acquisition_handoffs (id, tenant_id, library_id, receipt_line_id, library_catalog_id, quantity, "
        "created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {SecurityService::generateUuidV7(), command.scope.tenantId, command.scope.libraryId, lineId,
         acqRawText(acqMember(handoff, "library_catalog_id")), quantity, command.scope.actorId, command.scope.now});
    Json item = acqPresent(command.db, "receipts", receipt, true, command.viewAccounts);
    item["handoff"] = handoff;
    return Json{{"item", std::move(item)}};
}

}  // namespace shelvora::acquisitions
