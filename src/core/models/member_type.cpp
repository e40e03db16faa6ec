#include "core/models/member_type.h"

#include "core/models/model_value_readers.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using namespace model_values;

// The value of the first key present (and not null), or null.
Json memberTypeModelFirstOf(const Json& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto it = map.find(key);
        if (it != map.end() && !it->is_null()) return *it;
    }
    return nullptr;
}

// An explicit false or "0" switches the flag off; anything else, absence included, leaves it on.
bool memberTypeModelReadEnabled(const Json& map) {
    const auto it = map.find("enabled");
    if (it == map.end()) return true;
    if (it->is_boolean()) return it->get<bool>();
    return textOf(*it) != "0";
}

// The key-value elements of map[key] when it is a list, each read by `read`.
template <typename T, typename Read>
std::vector<T> memberTypeModelReadObjects(const Json& map, const char* key, Read read) {
    std::vector<T> out;
    if (!map.is_object()) return out;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_array()) return out;
    for (const auto& element : *it) {
        if (element.is_object()) out.push_back(read(element));
    }
    return out;
}

Json memberTypeModelOptionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

MemberTypeField MemberTypeField::fromJson(const Json& map) {
    MemberTypeField field;
    if (!map.is_object()) return field;
    field.id = readOptionalText(map, "id");
    field.fieldKey = textOf(memberTypeModelFirstOf(map, {"field_key", "key"}));
    field.label = readText(map, "label");
    field.section = readText(map, "section", "general");
    field.inputType = memberTypeInputType(memberTypeModelFirstOf(map, {"input_type"}));
    field.required = readFlag(map, "required");
    field.locked = readFlag(map, "locked");
    field.enabled = memberTypeModelReadEnabled(map);
    field.options = stringList(memberTypeModelFirstOf(map, {"options", "options_json"}));
    // Only a real object counts; JSON text is not decoded here.
    const Json validation = memberTypeModelFirstOf(map, {"validation", "validation_json"});
    field.validation = validation.is_object() ? validation : Json::object();
    field.displayOrder = readWholeNumber(map, "display_order");
    return field;
}

Json MemberTypeField::toJson() const {
    Json out = Json::object();
    out["field_key"] = fieldKey;
    out["label"] = label;
    out["section"] = section;
    out["input_type"] = memberTypeInputType(Json(inputType));
    out["required"] = required;
    out["locked"] = locked;
    out["enabled"] = enabled;
    out["options"] = options;
    out["validation"] = validation.is_object() ? validation : Json::object();
    out["display_order"] = displayOrder;
    return out;
}

MemberTypeField MemberTypeField::copyWith(const Changes& changes) const {
    MemberTypeField copy = *this;
    if (changes.displayOrder) copy.displayOrder = *changes.displayOrder;
    if (changes.enabled) copy.enabled = *changes.enabled;
    if (changes.label) copy.label = *changes.label;
    if (changes.locked) copy.locked = *changes.locked;
    if (changes.options) copy.options = *changes.options;
    if (changes.required) copy.required = *changes.required;
    if (changes.validation) copy.validation = *changes.validation;
    return copy;
}

MemberType MemberType::fromJson(const Json& map) {
    MemberType type;
    if (!map.is_object()) return type;
    type.id = readText(map, "id");
    type.tenantId = readText(map, "tenant_id");
    type.name = readText(map, "name");
    type.code = readText(map, "code");
    type.description = readOptionalText(map, "description");
    type.templateKey = readText(map, "template_key", "blank");
    type.defaultPassword = readOptionalText(map, "default_password");
    type.defaultPasswordConfigured = readFlag(map, "default_password_configured");
    type.status = readText(map, "status", "active");
    type.displayOrder = readWholeNumber(map, "display_order");
    type.fields = memberTypeModelReadObjects<MemberTypeField>(map, "fields", MemberTypeField::fromJson);
    type.createdAt = readOptionalText(map, "created_at");
    type.updatedAt = readOptionalText(map, "updated_at");
    return type;
}

Json MemberType::toJson() const {
    Json out = Json::object();
    out["tenant_id"] = tenantId;
    out["name"] = name;
    out["code"] = code;
    out["description"] = memberTypeModelOptionalText(description);
    out["template_key"] = templateKey;
    if (defaultPassword && !defaultPassword->empty()) out["default_password"] = *defaultPassword;
    out["status"] = status;
    out["display_order"] = displayOrder;
    Json list = Json::array();
    for (const auto& field : fields) list.push_back(field.toJson());
    out["fields"] = std::move(list);
    return out;
}

MemberTypeTemplate MemberTypeTemplate::fromJson(const Json& map) {
    MemberTypeTemplate result;
    if (!map.is_object()) return result;
    result.key = readText(map, "key", "blank");
    result.name = readText(map, "name");
    result.description = readOptionalText(map, "description");
    result.fields = memberTypeModelReadObjects<MemberTypeField>(map, "fields", MemberTypeField::fromJson);
    return result;
}

MemberTypeTemplateResult MemberTypeTemplateResult::fromJson(const Json& answer) {
    return {memberTypeModelReadObjects<MemberTypeTemplate>(answer, "templates", MemberTypeTemplate::fromJson)};
}

MemberTypeListResult MemberTypeListResult::fromJson(const Json& answer) {
    return {memberTypeModelReadObjects<MemberType>(answer, "member_types", MemberType::fromJson)};
}

}  // namespace shelvora
