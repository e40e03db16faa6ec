#include "core/domain/collection/material_json_values.h"

#include <algorithm>

#include "core/utils/text.h"

namespace shelvora::material_json {

std::optional<std::string> textForm(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

const Json& member(const Json& map, std::string_view key) {
    static const Json kNull;
    if (!map.is_object()) return kNull;
    const auto it = map.find(key);
    return it == map.end() ? kNull : *it;
}

bool hasKey(const Json& map, std::string_view key) { return map.is_object() && map.find(key) != map.end(); }

std::string trimmedText(const Json& map, std::string_view key) {
    return trim(textForm(member(map, key)).value_or(""));
}

std::optional<std::vector<std::string>> trimmedTextList(const Json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> items;
    for (const auto& element : value) {
        std::string text = trim(textForm(element).value_or(""));
        if (!text.empty()) items.push_back(std::move(text));
    }
    return items;
}

std::string fieldKey(const Json& field) { return textForm(member(field, "key")).value_or(""); }

bool listHasKey(const Json& list, std::string_view key) {
    if (!list.is_array()) return false;
    return std::any_of(list.begin(), list.end(),
                       [&](const Json& element) { return element.is_object() && fieldKey(element) == key; });
}

Json withOrder(Json field, int order) {
    field["order"] = order;
    return field;
}

void sortByOrder(std::vector<Json>& fields) {
    auto orderOf = [](const Json& field) {
        const Json& order = member(field, "order");
        return order.is_number() ? order.get<double>() : 0.0;
    };
    std::stable_sort(fields.begin(), fields.end(),
                     [&](const Json& a, const Json& b) { return orderOf(a) < orderOf(b); });
}

std::string slugKey(std::string_view text) {
    const std::string lower = toLowerAscii(text);
    std::string key;
    bool pendingSeparator = false;
    for (const char c : lower) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!kept) {
            pendingSeparator = true;
            continue;
        }
        if (pendingSeparator && !key.empty()) key += '_';
        pendingSeparator = false;
        key += c;
    }
    return key;
}

}  // namespace shelvora::material_json
