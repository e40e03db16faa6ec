#include "features/collection_manager/domain/collection_label_list.h"

#include <initializer_list>

#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

// The text of the first of `keys` present and not null in `map`, trimmed ("" when none is).
std::string firstPresentText(const Json& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto found = map.find(key);
        if (found == map.end() || found->is_null()) continue;
        return trim(found->is_string() ? found->get<std::string>() : found->dump());
    }
    return {};
}

}  // namespace

std::vector<std::string> copyIdsFromBatchResult(const Json& answer) {
    std::vector<std::string> ids;
    if (!answer.is_object() || !answer.contains("copies") || !answer["copies"].is_array()) return ids;
    for (const auto& copy : answer["copies"]) {
        if (copy.is_object()) ids.push_back(firstPresentText(copy, {"copyId", "copy_id", "id"}));
    }
    return distinctTrimmed(ids);
}

std::string labelListIdFromResult(const Json& answer) {
    if (!answer.is_object()) return {};
    std::string id = firstPresentText(answer, {"id", "uuid", "list_id", "listId"});
    if (id.empty() && answer.contains("list") && answer["list"].is_object()) {
        id = firstPresentText(answer["list"], {"id", "uuid", "list_id", "listId"});
    }
    return id;
}

}  // namespace shelvora
