#include "features/member_types/domain/member_type_editor_state.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "features/member_types/domain/member_type_custom_fields.h"
#include "features/member_types/domain/member_type_field_rules.h"

#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

}  // namespace

MemberTypeEditorState::MemberTypeEditorState(std::optional<MemberType> edited, std::string tenantId,
                                             const std::optional<std::string>& organizationType,
                                             std::vector<MemberTypeTemplate> templates)
    : _edited(std::move(edited)), _tenantId(std::move(tenantId)), _templates(std::move(templates)) {
    if (_edited) {
        name = _edited->name;
        code = _edited->code;
        description = _edited->description.value_or("");
        templateKey = _edited->templateKey;
        status = _edited->status;
        _fields = MemberTypeFieldRules::normalize(_edited->fields);
    } else {
        templateKey = MemberTypeFieldRules::defaultTemplateKey(organizationType, _templates);
        _fields = MemberTypeFieldRules::templateFields(templateKey, _templates);
    }
    _initial = fingerprint();
}

bool MemberTypeEditorState::passwordRequired() const { return !_edited || !_edited->defaultPasswordConfigured; }

std::vector<MemberTypeField> MemberTypeEditorState::dataFields() const {
    std::vector<MemberTypeField> out;
    for (const auto& field : MemberTypeFieldRules::ordered(_fields)) {
        if (MemberTypeFieldRules::isDataField(field)) out.push_back(field);
    }
    return out;
}

std::vector<MemberTypeField> MemberTypeEditorState::customFields() const {
    std::vector<MemberTypeField> out;
    for (const auto& field : MemberTypeFieldRules::ordered(_fields)) {
        if (MemberTypeFieldRules::isCustomField(field)) out.push_back(field);
    }
    return out;
}

void MemberTypeEditorState::selectTemplate(std::string_view key, AppLanguage language) {
    const auto found = std::find_if(_templates.begin(), _templates.end(),
                                    [&](const MemberTypeTemplate& t) { return t.key == key; });
    if (found == _templates.end()) return;
    templateKey = found->key;
    _fields = MemberTypeFieldRules::normalize(found->fields);
    name = found->key == "blank" ? "" : MemberTypeFieldRules::templateLabel(found->key, language);
    code = MemberTypeFieldRules::codeFromName(name);
}

MemberTypeField* MemberTypeEditorState::fieldKeyed(std::string_view key) {
    for (auto& field : _fields) {
        if (field.fieldKey == key) return &field;
    }
    return nullptr;
}

const MemberTypeField* MemberTypeEditorState::fieldKeyed(std::string_view key) const {
    for (const auto& field : _fields) {
        if (field.fieldKey == key) return &field;
    }
    return nullptr;
}

void MemberTypeEditorState::toggleField(std::string_view key, bool on) {
    for (auto& field : _fields) {
        if (field.fieldKey != key || field.locked) continue;
        field.enabled = on;
        if (!on) field.required = false;
    }
}

void MemberTypeEditorState::setRequired(std::string_view key, bool required) {
    for (auto& field : _fields) {
        if (field.fieldKey != key || !field.enabled || !MemberTypeFieldRules::canToggleRequired(field)) continue;
        field.required = required;
    }
}

bool MemberTypeEditorState::uniqueIsFixed(const MemberTypeField& field) {
    return field.fieldKey == "email" || field.fieldKey == "library_card_number";
}

void MemberTypeEditorState::setValidation(std::string_view key, const Json& patch) {
    for (auto& field : _fields) {
        if (field.fieldKey != key) continue;
        const bool touchesUnique = patch.is_object() && patch.contains("unique");
        if (touchesUnique && (field.inputType == "image" || uniqueIsFixed(field))) continue;
        field.validation = MemberTypeCustomFields::patchValidation(field.validation, patch);
    }
}

std::vector<MemberTypeField> MemberTypeEditorState::movableOf(const MemberTypeField& field) const {
    const bool custom = MemberTypeFieldRules::isCustomField(field);
    std::vector<MemberTypeField> movable;
    for (const auto& candidate : custom ? customFields() : dataFields()) {
        if (!MemberTypeFieldRules::isFixedField(candidate.fieldKey)) movable.push_back(candidate);
    }
    return movable;
}

bool MemberTypeEditorState::canMove(std::string_view key, int step) const {
    const auto* field = fieldKeyed(key);
    if (!field || MemberTypeFieldRules::isFixedField(key)) return false;
    const auto movable = movableOf(*field);
    const auto at = std::find_if(movable.begin(), movable.end(), [&](const MemberTypeField& f) { return f.fieldKey == key; });
    if (at == movable.end()) return false;
    const auto target = (at - movable.begin()) + step;
    return target >= 0 && target < static_cast<long>(movable.size());
}

void MemberTypeEditorState::moveField(std::string_view key, int step) {
    if (!canMove(key, step)) return;
    auto movable = movableOf(*fieldKeyed(key));
    const auto at = std::find_if(movable.begin(), movable.end(), [&](const MemberTypeField& f) { return f.fieldKey == key; });
    const auto from = at - movable.begin();
    std::swap(movable[from], movable[from + step]);
    for (std::size_t position = 0; position < movable.size(); ++position) {
        for (auto& field : _fields) {
            if (field.fieldKey == movable[position].fieldKey) field.displayOrder = 10 + static_cast<long long>(position);
        }
    }
}

void MemberTypeEditorState::addCustomField(std::string_view labelPrefix) {
    _fields.push_back(MemberTypeCustomFields::nextCustomField(_fields, labelPrefix));
}

void MemberTypeEditorState::replaceField(const MemberTypeField& field) {
    for (auto& stored : _fields) {
        if (stored.fieldKey == field.fieldKey) stored = field;
    }
}

void MemberTypeEditorState::removeField(std::string_view key) {
    std::erase_if(_fields, [&](const MemberTypeField& f) { return f.fieldKey == key; });
}

std::string MemberTypeEditorState::fingerprint() const {
    Json print = Json::object();
    print["name"] = trim(name);
    print["code"] = toUpperAscii(trim(code));
    print["description"] = trim(description);
    print["default_password"] = trim(defaultPassword);
    print["template_key"] = templateKey;
    print["status"] = status;
    Json fields = Json::array();
    for (const auto& field : _fields) fields.push_back(field.toJson());
    print["fields"] = std::move(fields);
    return print.dump();
}

MemberTypeSubmitError MemberTypeEditorState::check() const {
    if (trim(name).empty()) return MemberTypeSubmitError::NameRequired;
    if (trim(defaultPassword).empty() && passwordRequired()) return MemberTypeSubmitError::PasswordRequired;
    return MemberTypeSubmitError::None;
}

MemberType MemberTypeEditorState::build() const {
    MemberType type;
    type.id = _edited ? _edited->id : "";
    type.tenantId = _tenantId;
    type.name = trim(name);
    const std::string typedCode = toUpperAscii(trim(code));
    type.code = typedCode.empty() ? MemberTypeFieldRules::codeFromName(type.name) : typedCode;
    type.description = trim(description);
    type.templateKey = templateKey;
    const std::string password = trim(defaultPassword);
    if (!password.empty()) type.defaultPassword = password;
    type.defaultPasswordConfigured = false;
    type.status = status;
    type.displayOrder = 0;
    type.fields = MemberTypeFieldRules::normalize(_fields);
    return type;
}

}  // namespace shelvora
