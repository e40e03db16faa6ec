#include "features/circulation_manager/domain/return_resolution_rules.h"

#include <array>

#include "core/models/model_value_readers.h"
#include "core/utils/text.h"
#include "core/domain/circulation/circulation_amounts.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using Action = ReturnResolutionAction;

std::vector<Action> baseReturnActions(ReturnItemCondition condition) {
    switch (condition) {
        case ReturnItemCondition::lost:
            return {Action::collectItemCost, Action::acceptReplacement, Action::waive, Action::adjustDeposit,
                    Action::settledExternally};
        case ReturnItemCondition::damaged:
            return {Action::collectItemCost, Action::collectRepairCost, Action::acceptReplacement, Action::waive,
                    Action::adjustDeposit, Action::adjustRepairCostDeposit, Action::settledExternally};
        case ReturnItemCondition::ok: break;
    }
    return {Action::collectFine, Action::waive, Action::adjustDeposit, Action::settledExternally};
}

}  // namespace

std::vector<ReturnResolutionAction> permittedReturnResolutionActions(bool mayAddReplacementCopy, bool mayCollect,
                                                                     bool mayOverride, ReturnItemCondition condition) {
    std::vector<Action> permitted;
    for (const Action action : baseReturnActions(condition)) {
        bool allowed = mayOverride;
        if (action == Action::collectFine || action == Action::collectItemCost || action == Action::collectRepairCost) {
            allowed = mayCollect;
        } else if (action == Action::acceptReplacement) {
            allowed = mayAddReplacementCopy;
        }
        if (allowed) permitted.push_back(action);
    }
    return permitted;
}

std::string returnRowTransactionId(const Json& row) {
    if (!row.is_object()) return "";
    for (const char* key : {"activeTransactionId", "activeLoanTransactionId", "id"}) {
        const auto found = row.find(key);
        if (found != row.end() && !found->is_null()) return trim(model_values::textOf(*found));
    }
    return "";
}

std::string returnResolutionIdempotencyKey(const Json& row) {
    if (row.is_object()) {
        const auto own = row.find("returnResolutionIdempotencyKey");
        if (own != row.end()) {
            std::string key = trim(model_values::textOf(*own));
            if (!key.empty()) return key;
        }
    }
    const std::string transactionId = returnRowTransactionId(row);
    return transactionId.empty() ? "" : "return-" + transactionId;
}

ReturnItemCondition returnItemConditionFromText(const std::string& text) {
    if (text == "lost") return ReturnItemCondition::lost;
    if (text == "damaged") return ReturnItemCondition::damaged;
    return ReturnItemCondition::ok;
}

long long returnRowFineDueMinor(const Json& row) {
    if (!row.is_object() || !row.contains("fineAmountDue")) return 0;
    return circulation_amounts::minorUnitsOr0(row["fineAmountDue"]);
}

ReturnResolutionRequest plainReturnRequest(const Json& row, Json metadata) {
    ReturnResolutionRequest request;
    request.transactionId = returnRowTransactionId(row);
    request.condition = ReturnItemCondition::ok;
    request.action = Action::returnItem;
    request.idempotencyKey = returnResolutionIdempotencyKey(row);
    request.metadata = metadata.is_object() ? std::move(metadata) : Json::object();
    return request;
}

}  // namespace shelvora
