#include "features/collection_manager/domain/material_type_configuration_compare.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

namespace shelvora::material_config {
namespace {

void appendStable(const nlohmann::ordered_json& value, std::string& out) {
    if (value.is_object()) {
        std::vector<std::pair<const std::string*, const nlohmann::ordered_json*>> entries;
        entries.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) entries.emplace_back(&it.key(), &it.value());
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
        out += '{';
        bool first = true;
        for (const auto& [key, entry] : entries) {
            if (!first) out += ',';
            first = false;
            out += *key;
            out += ':';
            appendStable(*entry, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            appendStable(item, out);
        }
        out += ']';
    } else if (value.is_string()) {
        out += value.get_ref<const std::string&>();
    } else {
        out += value.dump();
    }
}

}  // namespace

std::string stableMapString(const nlohmann::ordered_json& value) {
    std::string out;
    appendStable(value, out);
    return out;
}

bool sameMap(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
    return stableMapString(a) == stableMapString(b);
}

bool sameStringSet(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::set<std::string> first(a.begin(), a.end());
    const std::set<std::string> second(b.begin(), b.end());
    return first == second;
}

}  // namespace shelvora::material_config
