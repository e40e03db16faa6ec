#include "features/circulation_manager/domain/circulation_record_actions.h"

#include <algorithm>

#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/utils/text.h"
#include "core/domain/circulation/circulation_amounts.h"
#include "features/circulation_manager/domain/circulation_row_text.h"
#include "features/circulation_manager/domain/desk_queue_rules.h"
#include "features/collection_manager/domain/collection_batch_slices.h"

namespace shelvora::circulation_records {

namespace {

std::string recordLower(const Json& row, const char* key) { return toLowerAscii(circulationRowText(row, key)); }

bool recordIsOpen(const Json& row) {
    const auto closed = row.is_object() ? row.find("closedAt") : row.end();
    return closed == row.end() || closed->is_null();
}

bool recordChargePending(const Json& row, const char* kind) {
    const auto metadata = row.is_object() ? row.find("metadata") : row.end();
    if (metadata == row.end() || !metadata->is_object()) return false;
    return circulationRowText(*metadata, (std::string(kind) + "_status").c_str()) == "pending";
}

}  // namespace

bool isActiveLoanRow(const Json& row) {
    const std::string type = recordLower(row, "transactionType");
    return (type == "issue" || type == "renewal") && recordIsOpen(row) &&
           !collection::loanClosedByStatus(circulationRowText(row, "status")) &&
           !collection::loanClosedByStatus(circulationRowText(row, "storedStatus"));
}

bool isNotifiableRow(const Json& row) { return !circulationRowText(row, "memberId").empty(); }

bool maySendRecordNotifications(const HoldsPermission& holds) {
    return holds("circulation.return") || holds("collections.update");
}

std::vector<RecordAction> recordRowActions(const Json& row, const std::string& view, const HoldsPermission& holds) {
    using A = RecordAction;
    const std::string type = recordLower(row, "transactionType");
    const std::string status = recordLower(row, "status");
    const std::string copyStatus = recordLower(row, "copyStatus");
    const bool reservation = type == "reservation" && recordIsOpen(row);
    const bool returns = holds("circulation.return");
    const bool override = holds("circulation.override");
    const bool money = returns && holds("accounts.invoice.create") && holds("accounts.payment.record");
    const bool exceptions = view == "exceptions";

    std::vector<A> actions{A::details};
    if (!exceptions) {
        const bool copyReady = copyStatus == "available" || copyStatus == "in_stock" || copyStatus == "ready" ||
                               copyStatus == "active";
        if (reservation && status == "ready_for_pickup" && copyReady) actions.push_back(A::issueReserved);
        if (reservation) actions.push_back(A::cancelReservation);
        if (recordChargePending(row, "rental")) actions.push_back(A::collectRental);
        if (recordChargePending(row, "deposit")) actions.push_back(A::collectDeposit);
        if (override && recordChargePending(row, "rental")) actions.push_back(A::waiveRental);
        if (override && recordChargePending(row, "deposit")) actions.push_back(A::waiveDeposit);
    }
    if (isActiveLoanRow(row) && returns) actions.push_back(A::returnItem);
    if (!exceptions && isActiveLoanRow(row)) actions.push_back(A::renewItem);
    if (maySendRecordNotifications(holds) && isNotifiableRow(row)) actions.push_back(A::sendNotification);
    if (!exceptions) {
        if (returns && status == "lost" && copyStatus == "lost" && (type == "issue" || type == "renewal")) {
            actions.push_back(A::checkInFound);
        }
        if (money && status == "lost") {
            actions.push_back(A::collectCost);
            actions.push_back(A::settleExternally);
        }
        if (returns && override && status == "lost") actions.push_back(A::waiveWriteOff);
    }
    return actions;
}

bool isDestructiveRecordAction(RecordAction action) {
    return action == RecordAction::cancelReservation || action == RecordAction::waiveRental ||
           action == RecordAction::waiveDeposit || action == RecordAction::waiveWriteOff;
}

std::string recordActionChargeType(RecordAction action) {
    switch (action) {
        case RecordAction::collectRental:
        case RecordAction::waiveRental: return "rental";
        case RecordAction::collectDeposit:
        case RecordAction::waiveDeposit: return "deposit";
        default: return "";
    }
}

std::optional<long long> recordChargeAmountMinor(const Json& row, const std::string& chargeType) {
    const auto metadata = row.is_object() ? row.find("metadata") : row.end();
    if (metadata == row.end() || !metadata->is_object()) return std::nullopt;
    const auto amount = metadata->find(chargeType + "_amount");
    if (amount == metadata->end()) return std::nullopt;
    return circulation_amounts::minorUnitsOf(*amount);
}

std::vector<std::string> offeredReminderChannels(bool cloud) {
    if (cloud) return {"app", "email", "sms", "whatsapp"};
    return {"email", "sms", "whatsapp"};
}

bool reminderConsentShown(bool cloud, const std::vector<std::string>& chosen) {
    return !cloud && std::find(chosen.begin(), chosen.end(), "whatsapp") != chosen.end();
}

bool reminderSendEnabled(bool cloud, const std::vector<std::string>& chosen, bool consentTicked) {
    return !chosen.empty() && (!reminderConsentShown(cloud, chosen) || consentTicked);
}

std::vector<std::vector<std::string>> recordBatchSlices(const std::vector<std::string>& ids) {
    return sliceCollectionIds(ids, kRecordsBatchLimit);
}

Json mergeRecordBatchAnswers(const std::vector<Json>& answers) {
    long long success = 0;
    long long failed = 0;
    Json items = Json::array();
    Json completed = Json::array();
    for (const Json& answer : answers) {
        if (!answer.is_object()) continue;
        const desk_queue::Outcome outcome = desk_queue::batchOutcome(answer, 0);
        success += outcome.success;
        failed += outcome.failed;
        for (const char* key : {"items", "completedTransactionIds"}) {
            const auto list = answer.find(key);
            if (list == answer.end() || !list->is_array()) continue;
            Json& target = std::string_view(key) == "items" ? items : completed;
            for (const Json& entry : *list) target.push_back(entry);
        }
    }
    return Json{{"success", success}, {"failed", failed}, {"items", items}, {"completedTransactionIds", completed}};
}

RecordBatchFeedback recordBatchFeedback(const std::string& action, std::size_t selected, std::size_t handled,
                                        const Json& answer, AppLanguage language) {
    using Kind = RecordBatchFeedback::Kind;
    const desk_queue::Outcome outcome = desk_queue::batchOutcome(answer, handled, language);
    RecordBatchFeedback feedback;
    feedback.success = outcome.success;
    feedback.failed = outcome.failed;
    feedback.message = outcome.failureMessage;
    const long long left = static_cast<long long>(handled) - outcome.success;
    if (!outcome.failureMessage.empty()) {
        feedback.kind = Kind::failureMessage;
        feedback.error = true;
    } else if (action == "return" && left > 0) {
        feedback.kind = Kind::partialReturn;
        feedback.remaining = static_cast<int>(left);
    } else if (action == "renew" && selected == 1 && outcome.success == 1 && outcome.failed == 0) {
        feedback.kind = Kind::renewedOne;
    } else if (action == "return" && selected == 1 && outcome.success == 1 && outcome.failed == 0) {
        feedback.kind = Kind::returnedOne;
    } else if (outcome.failed == 0 && outcome.success >= 2) {
        feedback.kind = action == "return" ? Kind::returnedAll : Kind::renewedAll;
    } else {
        feedback.kind = Kind::counts;
    }
    return feedback;
}

std::vector<std::string> completedTransactionIds(const Json& answer) {
    std::vector<std::string> ids;
    const auto list = answer.is_object() ? answer.find("completedTransactionIds") : answer.end();
    if (list == answer.end() || !list->is_array()) return ids;
    for (const Json& id : *list) {
        std::string text = trim(id.is_string() ? id.get<std::string>() : id.dump());
        if (!text.empty()) ids.push_back(std::move(text));
    }
    return ids;
}

}  // namespace shelvora::circulation_records
