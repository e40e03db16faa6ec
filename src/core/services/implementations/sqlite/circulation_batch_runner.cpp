#include "core/services/implementations/sqlite/circulation_batch_runner.h"

#include "core/services/caller_failure_text.h"

#include <algorithm>
#include <stdexcept>

#include "core/errors/errors.h"
#include "core/errors/refusal_fields.h"

namespace shelvora::circulation_batch {

namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> firstBatchIds(const std::vector<std::string>& ids) {
    return {ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), kMaxBatchItems))};
}

// Collects the item results in order and counts the failed ones.
class BatchAnswer {
public:
    BatchAnswer(const std::string& idKey, const std::string& successStatus)
        : _idKey(idKey), _successStatus(successStatus) {}

    void succeeded(const std::string& id, Json result) {
        _items.push_back(Json{{_idKey, id}, {"status", _successStatus}, {"item", std::move(result)}});
    }
    void failed(const std::string& id, const std::string& message) {
        ++_failed;
        _items.push_back(Json{{_idKey, id}, {"status", "failed"}, {"message", message}});
    }
    // A refusal's code and named values go beside its sentence so the desk can say it in its
    // language.
    void failed(const std::string& id, const std::exception& error) {
        failed(id, errorText(error));
        writeRefusalFields(_items.back(), error);
    }
    void failed(const std::string& id, const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& caught) {
            failed(id, caught);
        } catch (...) {
            failed(id, std::string("Unknown error"));
        }
    }
    Json answer() const {
        const int total = static_cast<int>(_items.size());
        return Json{{"message", "Batch completed."}, {"success", total - _failed}, {"failed", _failed}, {"items", _items}};
    }

private:
    const std::string& _idKey;
    const std::string& _successStatus;
    Json _items = Json::array();
    int _failed = 0;
};

}  // namespace

std::string errorText(const std::exception& error) {
    if (dynamic_cast<const StateError*>(&error)) return std::string("Bad state: ") + error.what();
    if (dynamic_cast<const std::invalid_argument*>(&error)) return std::string("Invalid argument(s): ") + error.what();
    return callerFailureText(error, "CirculationBatch");
}

Json run(const std::vector<std::string>& ids, const std::string& idKey, const std::string& successStatus,
         const std::function<Json(const std::string& id)>& operation) {
    BatchAnswer answer(idKey, successStatus);
    for (const auto& id : firstBatchIds(ids)) {
        try {
            answer.succeeded(id, operation(id));
        } catch (const std::exception& error) {
            answer.failed(id, error);
        }
    }
    return answer.answer();
}

Json runTogether(const std::vector<std::string>& ids, const std::string& idKey, const std::string& successStatus,
                 const std::function<std::vector<ItemOutcome>(const std::vector<std::string>& ids)>& operation) {
    const std::vector<std::string> taken = firstBatchIds(ids);
    BatchAnswer answer(idKey, successStatus);
    std::vector<ItemOutcome> outcomes;
    try {
        outcomes = operation(taken);
    } catch (const std::exception& error) {
        for (const auto& id : taken) answer.failed(id, error);
        return answer.answer();
    }
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (i >= outcomes.size()) {
            answer.failed(taken[i], std::string("The item was not processed."));
        } else if (outcomes[i].error) {
            answer.failed(taken[i], outcomes[i].error);
        } else {
            answer.succeeded(taken[i], outcomes[i].item.value_or(Json()));
        }
    }
    return answer.answer();
}

}  // namespace shelvora::circulation_batch
