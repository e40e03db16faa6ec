#include "core/database/sqlite/modules/library_cards/card_values.h"

#include <charconv>
#include <cstdio>

#include "core/utils/text.h"

namespace shelvora::library_cards {

bool readFlag(const Json& value, bool fallback) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    if (value.is_string()) {
        const std::string word = toLowerAscii(trim(value.get_ref<const std::string&>()));
        if (word == "true" || word == "1") return true;
        if (word == "false" || word == "0") return false;
    }
    return fallback;
}

int writeFlag(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number()) return value.get<double>() != 0 ? 1 : 0;
    if (value.is_string()) {
        const std::string word = toLowerAscii(trim(value.get_ref<const std::string&>()));
        return word == "false" || word == "0" ? 0 : 1;
    }
    return value.is_null() ? 0 : 1;
}

std::optional<std::string> textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return std::nullopt;
}

std::optional<std::string> memberText(const Json& map, std::string_view key) {
    if (!map.is_object()) return std::nullopt;
    const auto found = map.find(key);
    return found == map.end() ? std::nullopt : textOf(*found);
}

Json memberValue(const Json& map, std::string_view key) {
    if (!map.is_object()) return Json();
    const auto found = map.find(key);
    return found == map.end() ? Json() : *found;
}

std::string trimmedMember(const Json& map, std::string_view key) { return trim(memberText(map, key).value_or("")); }

std::optional<double> realFrom(const Json& value) {
    if (value.is_number()) return value.get<double>();
    const auto text = textOf(value);
    if (!text) return std::nullopt;
    const std::string trimmed = trim(*text);
    if (trimmed.empty()) return std::nullopt;
    double parsed = 0;
    const char* begin = trimmed.data() + (trimmed.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, trimmed.data() + trimmed.size(), parsed);
    if (error != std::errc() || end != trimmed.data() + trimmed.size()) return std::nullopt;
    return parsed;
}

std::optional<long long> integerFrom(const Json& value) {
    const auto text = textOf(value);
    if (!text) return std::nullopt;
    const std::string trimmed = trim(*text);
    if (trimmed.empty()) return std::nullopt;
    long long parsed = 0;
    const char* begin = trimmed.data() + (trimmed.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, trimmed.data() + trimmed.size(), parsed);
    if (error != std::errc() || end != trimmed.data() + trimmed.size()) return std::nullopt;
    return parsed;
}

double roundedToThousandths(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return std::strtod(text, nullptr);
}

Json decodeJsonMap(const Json& value) {
    if (value.is_object()) return value;
    const std::string text = value.is_null() ? "{}" : (value.is_string() ? value.get<std::string>() : value.dump());
    Json decoded = Json::parse(text, nullptr, false);
    return decoded.is_object() ? decoded : Json::object();
}

sqlite::Value boundTexts(const std::vector<std::string>& values) { return Json(values).dump(); }

}  // namespace shelvora::library_cards
