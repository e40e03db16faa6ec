#pragma once

#include <exception>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/services/service_result.h"

namespace shelvora {

// The state in which a lent item comes back; the wire form is the name.
enum class ReturnItemCondition { ok, lost, damaged };

// What is done about the charge or the item of a return.
enum class ReturnResolutionAction {
    returnItem,
    collectFine,
    collectItemCost,
    collectRepairCost,
    waive,
    adjustDeposit,
    adjustRepairCostDeposit,
    settledExternally,
    acceptReplacement,
};

// What becomes of a copy returned damaged.
enum class DamagedCopyOutcome { underRepair, available };

const char* returnItemConditionName(ReturnItemCondition condition);
// "return", "collect_fine", ...
const char* returnResolutionActionWireValue(ReturnResolutionAction action);
// "under_repair" or "available".
const char* damagedCopyOutcomeWireValue(DamagedCopyOutcome outcome);

// One resolution of one loan, as the desk sends it.
struct ReturnResolutionRequest {
    std::string transactionId;
    ReturnItemCondition condition = ReturnItemCondition::ok;
    ReturnResolutionAction action = ReturnResolutionAction::returnItem;
    // Major currency units as entered, sent as the number it is.
    std::optional<nlohmann::ordered_json> amount;
    std::optional<std::string> paymentMethod;
    std::optional<std::string> reference;
    std::optional<std::string> reason;
    std::optional<DamagedCopyOutcome> damageOutcome;
    std::optional<nlohmann::ordered_json> replacementCopy;
    // The retry key: the same for every attempt on one loan.
    std::string idempotencyKey;
    nlohmann::ordered_json metadata = nlohmann::ordered_json::object();

    // The wire map; optional keys only when set (blank texts and empty metadata count as unset).
    nlohmann::ordered_json toJson() const;
    // This request with another replacement copy map; the retry key stays.
    ReturnResolutionRequest withReplacementCopy(nlohmann::ordered_json copy) const;
};

// The failure of a cloud return validation or resolution. The desk branches on the status and the
// field-error keys (refresh the loan, or keep the request for an exact retry).
class ReturnResolutionServiceException : public std::exception {
public:
    ReturnResolutionServiceException(std::string code, std::optional<int> status, FieldErrors fieldErrors,
                                     std::optional<std::string> message,
                                     std::optional<nlohmann::ordered_json> refreshedContext = std::nullopt,
                                     bool requiresExactRetry = false);

    // Code = the result's error code, else "HTTP_<status>", else "RETURN_RESOLUTION_FAILED".
    template <typename T>
    static ReturnResolutionServiceException fromResult(const ServiceResult<T>& result) {
        return fromFailure(result.errorCode, result.statusCode, result.fieldErrors, result.message);
    }

    const std::string& code() const { return _code; }
    const std::optional<int>& status() const { return _status; }
    const FieldErrors& fieldErrors() const { return _fieldErrors; }
    const std::optional<std::string>& message() const { return _message; }
    const std::optional<nlohmann::ordered_json>& refreshedContext() const { return _refreshedContext; }
    bool requiresExactRetry() const { return _requiresExactRetry; }

    // 409, or 422 naming "amount", "transactionId" or "idempotencyKey" as a field's last part.
    bool shouldRefresh() const;
    ReturnResolutionServiceException withRefreshedContext(nlohmann::ordered_json context) const;
    ReturnResolutionServiceException requiringExactRetry() const;

    // "ReturnResolutionServiceException(<code>, status=<status|null>, fields=<keys>)".
    const char* what() const noexcept override { return _text.c_str(); }

private:
    static ReturnResolutionServiceException fromFailure(const std::optional<std::string>& errorCode,
                                                        const std::optional<int>& statusCode,
                                                        const FieldErrors& fieldErrors,
                                                        const std::optional<std::string>& message);

    std::string _code;
    std::optional<int> _status;
    FieldErrors _fieldErrors;
    std::optional<std::string> _message;
    std::optional<nlohmann::ordered_json> _refreshedContext;
    bool _requiresExactRetry = false;
    std::string _text;
};

}  // namespace shelvora
