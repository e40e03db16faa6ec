#include "core/database/sqlite/modules/module_row_values.h"

#include <chrono>

#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/utils/clock.h"

namespace shelvora::ModuleRowValues {

sqlite::Value toParam(const nlohmann::ordered_json& value) {
    if (value.is_null()) return {};
    if (value.is_boolean()) return sqlite::Value(value.get<bool>());
    if (value.is_number_integer()) return sqlite::Value(value.get<long long>());
    if (value.is_number_float()) return sqlite::Value(value.get<double>());
    if (value.is_string()) return sqlite::Value(value.get<std::string>());
    return sqlite::Value(value.dump());
}

std::optional<std::string> text(const nlohmann::ordered_json& map, std::string_view key) {
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

bool isEmpty(const nlohmann::ordered_json& map, std::string_view key) {
    const auto value = text(map, key);
    return !value || isBlank(*value);
}

bool has(const nlohmann::ordered_json& map, std::string_view key) {
    if (!map.is_object()) return false;
    const auto it = map.find(key);
    return it != map.end() && !it->is_null();
}

bool isOn(const nlohmann::ordered_json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    if (value.is_string()) {
        const std::string word = toLowerAscii(trim(value.get<std::string>()));
        return word == "1" || word == "true";
    }
    return false;
}

bool isOff(const nlohmann::ordered_json& value) {
    if (value.is_boolean()) return !value.get<bool>();
    if (value.is_number()) return value.get<double>() == 0;
    if (value.is_string()) {
        const std::string word = toLowerAscii(trim(value.get<std::string>()));
        return word == "0" || word == "false";
    }
    return false;
}

bool isStoredOne(const nlohmann::ordered_json& value) {
    return value.is_number_integer() && value.get<long long>() == 1;
}

std::string digitsOf(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    return digits;
}

// The store's clock: every caller runs inside one of its transactions or connection uses.
std::string nowIso() { return formatUtcIsoTime(currentStoreClock().now()); }

}  // namespace shelvora::ModuleRowValues
