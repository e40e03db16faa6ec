#include "core/services/implementations/sqlite/circulation_batch_runner.h"

#include <algorithm>
#include <stdexcept>

#include "core/errors/errors.h"

namespace shelvora::circulation_batch {

std::string errorText(const std::exception& error) {
    if (dynamic_cast<const StateError*>(&error)) return std::string("Bad state: ") + error.what();
    if (dynamic_cast<const std::invalid_argument*>(&error)) return std::string("Invalid argument(s): ") + error.what();
    return error.what();
}

nlohmann::ordered_json run(const std::vector<std::string>& ids, const std::string& idKey,
                           const std::string& successStatus,
                           const std::function<nlohmann::ordered_json(const std::string& id)>& operation) {
    using Json = nlohmann::ordered_json;
    Json items = Json::array();
    int failed = 0;
    const std::size_t count = std::min(ids.size(), kMaxBatchItems);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& id = ids[i];
        try {
            Json result = operation(id);
            items.push_back(Json{{idKey, id}, {"status", successStatus}, {"item", std::move(result)}});
        } catch (const std::exception& error) {
            ++failed;
            items.push_back(Json{{idKey, id}, {"status", "failed"}, {"message", errorText(error)}});
        }
    }
    const int total = static_cast<int>(items.size());
    return Json{{"message", "Batch completed."}, {"success", total - failed}, {"failed", failed}, {"items", items}};
}

}  // namespace shelvora::circulation_batch
