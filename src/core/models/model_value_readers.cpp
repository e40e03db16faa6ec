#include "core/models/model_value_readers.h"

#include <charconv>

#include "core/utils/text.h"

namespace shelvora::model_values {

std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump();
}

std::vector<std::string> stringList(const Json& value) {
    std::vector<std::string> out;
    if (value.is_array()) {
        for (const auto& entry : value) out.push_back(textOf(entry));
        return out;
    }
    if (!value.is_string()) return out;
    const auto text = value.get<std::string>();
    if (isBlank(text)) return out;
    const auto decoded = Json::parse(text, nullptr, false);
    if (!decoded.is_discarded() && decoded.is_array()) {
        for (const auto& entry : decoded) out.push_back(textOf(entry));
        return out;
    }
    for (const auto& piece : split(text, ',')) {
        auto trimmed = trim(piece);
        if (!trimmed.empty()) out.push_back(std::move(trimmed));
    }
    return out;
}

Json listValue(const Json& value) {
    if (value.is_array()) return value;
    if (!value.is_string() || isBlank(value.get<std::string>())) return Json::array();
    const auto decoded = Json::parse(value.get<std::string>(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_array()) return Json::array();
    return decoded;
}

std::string displayValue(const Json& value) {
    if (value.is_array()) {
        std::vector<std::string> parts;
        for (const auto& entry : value) parts.push_back(textOf(entry));
        return join(parts, ", ");
    }
    if (value.is_boolean()) return value.get<bool>() ? "Yes" : "No";
    if (value.is_object()) {
        const auto phone = trim(value.contains("phone") ? textOf(value["phone"]) : "");
        if (phone.empty()) return "";
        const auto code = trim(value.contains("dialing_code") ? textOf(value["dialing_code"]) : "");
        return code.empty() ? phone : code + " " + phone;
    }
    return textOf(value);
}

Json membershipRuleValue(const Json& value) {
    Json current = value;
    if (value.is_string()) {
        const auto trimmed = trim(value.get<std::string>());
        if (trimmed.empty() || toLowerAscii(trimmed) == "null") return nullptr;
        auto decoded = Json::parse(trimmed, nullptr, false);
        if (decoded.is_discarded()) return value;
        current = std::move(decoded);
    }
    if (current.is_object() && current.contains("value")) return current["value"];
    return current;
}

Json normalizeMembershipRuleValue(const Json& value, std::string_view valueType) {
    if (toLowerAscii(valueType) != "boolean" || value.is_boolean()) return value;
    if (value.is_number()) return value.get<double>() != 0.0;
    if (value.is_null()) return value;
    const auto text = toLowerAscii(trim(textOf(value)));
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return value;
}

std::string memberTypeInputType(const Json& value) {
    const auto text = trim(value.is_null() ? std::string("text") : textOf(value));
    if (text == "dropdown") return "single_select";
    if (text.empty()) return "text";
    return text;
}

std::string cleanMemberEmailDomainSuffix(const Json& value) {
    auto text = toLowerAscii(trim(textOf(value)));
    if (!text.empty() && text.front() == '.') text.erase(0, 1);
    return text == "auto" || text == "local" ? text : "local";
}

namespace {

const Json* entry(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(std::string(key));
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

}  // namespace

std::string readText(const Json& object, std::string_view key, std::string_view fallback) {
    const auto* value = entry(object, key);
    return value ? textOf(*value) : std::string(fallback);
}

std::optional<std::string> readOptionalText(const Json& object, std::string_view key) {
    const auto* value = entry(object, key);
    if (!value) return std::nullopt;
    return textOf(*value);
}

bool readFlag(const Json& object, std::string_view key) {
    const auto* value = entry(object, key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number_integer()) return value->get<long long>() == 1;
    if (value->is_number_float()) return value->get<double>() == 1.0;
    return value->is_string() && value->get<std::string>() == "1";
}

long long readWholeNumber(const Json& object, std::string_view key, long long fallback) {
    const auto* value = entry(object, key);
    if (!value) return fallback;
    const auto text = textOf(*value);
    long long parsed = 0;
    const auto* begin = text.data();
    const auto* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(begin, end, parsed);
    if (text.empty() || error != std::errc() || ptr != end) return fallback;
    return parsed;
}

const Json* readObject(const Json& object, std::string_view key) {
    const auto* value = entry(object, key);
    return value && value->is_object() ? value : nullptr;
}

}  // namespace shelvora::model_values
