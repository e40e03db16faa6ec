#include "features/circulation_manager/domain/sequential_return_runner.h"

#include "features/circulation_manager/domain/return_resolution_rules.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

Json SequentialReturnResult::toJson() const {
    Json map = Json::object();
    map["success"] = completedTransactionIds.size();
    map["failed"] = failed;
    map["items"] = Json(items);
    map["completedTransactionIds"] = Json(completedTransactionIds);
    map["cancelled"] = cancelled;
    return map;
}

std::string returnRunErrorText(std::exception_ptr error) {
    if (!error) return "";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        return known.what();
    } catch (...) {
        return "Unknown error";
    }
}

SequentialReturnResult runSequentialReturnResolutions(std::vector<Json>& rows, const SequentialReturnSteps& steps) {
    SequentialReturnResult result;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        Json& row = rows[index];
        const std::string transactionId = returnRowTransactionId(row);
        if (transactionId.empty()) {
            result.items.push_back(Json{{"status", "failed"}});
            result.failed = 1;
            return result;
        }
        std::optional<ReturnResolutionRequest> request;
        Json answer;
        try {
            request = steps.buildRequest(row, index);
            if (!request) {
                result.cancelled = true;
                return result;
            }
            answer = steps.submit(*request);
        } catch (...) {
            result.error = std::current_exception();
            result.items.push_back(Json{{"status", "failed"}, {"error", returnRunErrorText(result.error)}});
            result.failed = 1;
            if (steps.onFailure) steps.onFailure(row, index, result.error);
            return result;
        }
        Json item = Json::object();
        item["status"] = "success";
        item["item"] = answer.is_object() && answer.contains("item") ? answer["item"] : Json();
        item["result"] = answer;
        result.items.push_back(std::move(item));
        result.completedTransactionIds.push_back(transactionId);
        if (steps.onResolved) steps.onResolved(row, index, answer, *request);
    }
    return result;
}

}  // namespace shelvora
