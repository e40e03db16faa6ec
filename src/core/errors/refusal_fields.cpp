#include "core/errors/refusal_fields.h"

namespace shelvora {

void writeRefusalFields(nlohmann::ordered_json& item, const std::exception& error) {
    const auto* refusal = dynamic_cast<const Refusal*>(&error);
    if (refusal == nullptr || refusal->refusalCode().empty()) return;
    item["code"] = refusal->refusalCode();
    if (refusal->refusalValues().empty()) return;
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [name, value] : refusal->refusalValues()) values[name] = value;
    item["values"] = std::move(values);
}

RefusalValues refusalValuesAt(const nlohmann::ordered_json& item) {
    RefusalValues values;
    if (!item.is_object()) return values;
    const auto found = item.find("values");
    if (found == item.end() || !found->is_object()) return values;
    for (const auto& [name, value] : found->items()) {
        values.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
    }
    return values;
}

}  // namespace shelvora
