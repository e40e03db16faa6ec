#include "core/models/navigation_preference.h"

#include <algorithm>

#include "core/utils/text.h"

namespace shelvora {

NavigationPreference NavigationPreference::fromJson(const nlohmann::ordered_json& value) {
    NavigationPreference preference;
    if (!value.is_object()) return preference;

    const auto view = value.find("view");
    if (view != value.end() && view->is_string() && view->get<std::string>() == kViewQuick) {
        preference.view = kViewQuick;
    }

    auto ids = value.find("quickIds");
    if (ids == value.end()) ids = value.find("quick_ids");
    if (ids == value.end() || !ids->is_array()) return preference;
    for (const auto& item : *ids) {
        if (!item.is_string()) continue;
        std::string id = trim(item.get<std::string>());
        if (id.empty()) continue;
        if (std::find(preference.quickIds.begin(), preference.quickIds.end(), id) != preference.quickIds.end()) {
            continue;
        }
        preference.quickIds.push_back(std::move(id));
    }
    return preference;
}

nlohmann::ordered_json NavigationPreference::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["view"] = view;
    json["quickIds"] = quickIds;
    return json;
}

}  // namespace shelvora
