#include "features/member_types/domain/member_type_custom_fields.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"

namespace shelvora::MemberTypeCustomFields {

namespace {

using Json = nlohmann::ordered_json;

std::string jsonAsText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump();
}

bool truthyFlag(const Json& value) {
    return (value.is_boolean() && value.get<bool>()) || (value.is_number() && value.get<double>() == 1.0) ||
           (value.is_string() && value.get<std::string>() == "1");
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

void endOption(std::string& buffer, std::vector<std::string>& out) {
    std::string option = trim(buffer);
    buffer.clear();
    if (option.size() > 1 && (option.front() == '"' || option.front() == '\'') && option.back() == option.front()) {
        option = option.substr(1, option.size() - 2);
    }
    replaceAll(option, "\\\"", "\"");
    replaceAll(option, "\\'", "'");
    if (option.empty() || option == "\"" || option == "'") return;
    if (std::find(out.begin(), out.end(), option) != out.end()) return;
    out.push_back(option);
}

}  // namespace

const Json* defaultValue(const MemberTypeField& field) {
    if (!field.validation.is_object()) return nullptr;
    const auto found = field.validation.find("default_value");
    return found == field.validation.end() ? nullptr : &*found;
}

std::string helpText(const MemberTypeField& field) {
    if (!field.validation.is_object()) return "";
    const auto found = field.validation.find("help_text");
    return found == field.validation.end() ? "" : jsonAsText(*found);
}

bool isUnique(const MemberTypeField& field) {
    if (!field.validation.is_object()) return false;
    const auto found = field.validation.find("unique");
    return found != field.validation.end() && truthyFlag(*found);
}

bool isSelectionInputType(std::string_view inputType) {
    return inputType == "single_select" || inputType == "dropdown" || inputType == "multi_select";
}

bool showsDefaultValueControl(const MemberTypeField& field) {
    if (field.fieldKey == "gender") return false;
    return isSelectionInputType(field.inputType) || field.inputType == "checkbox";
}

std::vector<std::string> parseSelectionOptions(std::string_view text) {
    std::vector<std::string> out;
    std::string buffer;
    bool escaped = false;
    char quote = 0;
    for (const char c : text) {
        if (escaped) {
            buffer += c;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '"' || c == '\'') {
            if (quote == 0) {
                quote = c;
            } else if (quote == c) {
                quote = 0;
            } else {
                buffer += c;
            }
        } else if (c == ',' && quote == 0) {
            endOption(buffer, out);
        } else {
            buffer += c;
        }
    }
    endOption(buffer, out);
    return out;
}

std::string formatOptions(const std::vector<std::string>& options) {
    std::string out;
    for (const auto& option : options) {
        std::string bare;
        for (const char c : option) {
            if (c != '"') bare += c;
        }
        bare = trim(bare);
        if (bare.empty()) continue;
        if (!out.empty()) out += ", ";
        out += "\"" + bare + "\"";
    }
    return out;
}

std::string defaultValueText(const MemberTypeField& field) {
    const Json* value = defaultValue(field);
    if (field.inputType == "multi_select" && value && value->is_array()) {
        std::vector<std::string> items;
        for (const auto& item : *value) items.push_back(jsonAsText(item));
        return formatOptions(items);
    }
    if (field.inputType == "checkbox") return value && truthyFlag(*value) ? "true" : "";
    return value ? jsonAsText(*value) : "";
}

Json patchValidation(const Json& validation, const Json& patch) {
    Json out = validation.is_object() ? validation : Json::object();
    if (!patch.is_object()) return out;
    for (auto entry = patch.begin(); entry != patch.end(); ++entry) {
        const Json& value = entry.value();
        const bool removes = value.is_null() || (value.is_string() && trim(value.get<std::string>()).empty()) ||
                             (value.is_array() && value.empty());
        if (removes) {
            out.erase(entry.key());
        } else {
            out[entry.key()] = value;
        }
    }
    return out;
}

MemberTypeField nextCustomField(const std::vector<MemberTypeField>& fields, std::string_view labelPrefix) {
    const auto customCount = std::count_if(fields.begin(), fields.end(),
                                           [](const MemberTypeField& f) { return f.section == "custom"; });
    long long n = static_cast<long long>(customCount) + 1;
    const auto taken = [&](long long candidate) {
        const std::string key = "custom_" + std::to_string(candidate);
        return std::any_of(fields.begin(), fields.end(), [&](const MemberTypeField& f) { return f.fieldKey == key; });
    };
    while (taken(n)) ++n;
    MemberTypeField field;
    field.fieldKey = "custom_" + std::to_string(n);
    field.label = std::string(labelPrefix) + " " + std::to_string(n);
    field.section = "custom";
    field.inputType = "text";
    field.required = false;
    field.locked = false;
    field.enabled = true;
    field.displayOrder = 100 + n;
    return field;
}

}  // namespace shelvora::MemberTypeCustomFields
