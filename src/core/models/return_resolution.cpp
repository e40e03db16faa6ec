#include "core/models/return_resolution.h"

#include <utility>

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void putTrimmed(Json& map, const char* key, const std::optional<std::string>& value) {
    if (!value) return;
    auto text = trimmed(*value);
    if (!text.empty()) map[key] = std::move(text);
}

}  // namespace

const char* returnItemConditionName(ReturnItemCondition condition) {
    switch (condition) {
        case ReturnItemCondition::lost: return "lost";
        case ReturnItemCondition::damaged: return "damaged";
        case ReturnItemCondition::ok: break;
    }
    return "ok";
}

const char* returnResolutionActionWireValue(ReturnResolutionAction action) {
    switch (action) {
        case ReturnResolutionAction::collectFine: return "collect_fine";
        case ReturnResolutionAction::collectItemCost: return "collect_item_cost";
        case ReturnResolutionAction::collectRepairCost: return "collect_repair_cost";
        case ReturnResolutionAction::waive: return "waive";
        case ReturnResolutionAction::adjustDeposit: return "adjust_deposit";
        case ReturnResolutionAction::adjustRepairCostDeposit: return "adjust_repair_cost_deposit";
        case ReturnResolutionAction::settledExternally: return "settled_externally";
        case ReturnResolutionAction::acceptReplacement: return "accept_replacement";
        case ReturnResolutionAction::returnItem: break;
    }
    return "return";
}

const char* damagedCopyOutcomeWireValue(DamagedCopyOutcome outcome) {
    return outcome == DamagedCopyOutcome::underRepair ? "under_repair" : "available";
}

Json ReturnResolutionRequest::toJson() const {
    Json map = Json::object();
    map["transactionId"] = transactionId;
    map["condition"] = returnItemConditionName(condition);
    map["action"] = returnResolutionActionWireValue(action);
    if (amount) map["amount"] = *amount;
    putTrimmed(map, "paymentMethod", paymentMethod);
    putTrimmed(map, "reference", reference);
    putTrimmed(map, "reason", reason);
    if (damageOutcome) map["damageOutcome"] = damagedCopyOutcomeWireValue(*damageOutcome);
    if (replacementCopy) map["replacementCopy"] = *replacementCopy;
    map["idempotencyKey"] = trimmed(idempotencyKey);
    if (metadata.is_object() && !metadata.empty()) map["metadata"] = metadata;
    return map;
}

ReturnResolutionRequest ReturnResolutionRequest::withReplacementCopy(Json copy) const {
    ReturnResolutionRequest next = *this;
    next.replacementCopy = std::move(copy);
    return next;
}

ReturnResolutionServiceException::ReturnResolutionServiceException(std::string code, std::optional<int> status,
                                                                   FieldErrors fieldErrors,
                                                                   std::optional<std::string> message,
                                                                   std::optional<Json> refreshedContext,
                                                                   bool requiresExactRetry)
    : _code(std::move(code)),
      _status(status),
      _fieldErrors(std::move(fieldErrors)),
      _message(std::move(message)),
      _refreshedContext(std::move(refreshedContext)),
      _requiresExactRetry(requiresExactRetry) {
    std::string fields;
    for (const auto& [key, messages] : _fieldErrors) {
        if (!fields.empty()) fields += ",";
        fields += key;
    }
    _text = "ReturnResolutionServiceException(" + _code + ", status=" +
            (_status ? std::to_string(*_status) : std::string("null")) + ", fields=" + fields + ")";
}

ReturnResolutionServiceException ReturnResolutionServiceException::fromFailure(
    const std::optional<std::string>& errorCode, const std::optional<int>& statusCode, const FieldErrors& fieldErrors,
    const std::optional<std::string>& message) {
    std::string code;
    if (errorCode && !errorCode->empty()) {
        code = *errorCode;
    } else if (statusCode) {
        code = "HTTP_" + std::to_string(*statusCode);
    } else {
        code = "RETURN_RESOLUTION_FAILED";
    }
    return ReturnResolutionServiceException(std::move(code), statusCode, fieldErrors, message);
}

bool ReturnResolutionServiceException::shouldRefresh() const {
    if (_status == 409) return true;
    if (_status != 422) return false;
    for (const auto& [key, messages] : _fieldErrors) {
        const auto dot = key.rfind('.');
        const std::string last = dot == std::string::npos ? key : key.substr(dot + 1);
        if (last == "amount" || last == "transactionId" || last == "idempotencyKey") return true;
    }
    return false;
}

ReturnResolutionServiceException ReturnResolutionServiceException::withRefreshedContext(Json context) const {
    return ReturnResolutionServiceException(_code, _status, _fieldErrors, _message, std::move(context),
                                            _requiresExactRetry);
}

ReturnResolutionServiceException ReturnResolutionServiceException::requiringExactRetry() const {
    return ReturnResolutionServiceException(_code, _status, _fieldErrors, _message, _refreshedContext, true);
}

}  // namespace shelvora
