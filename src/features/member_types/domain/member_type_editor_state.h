#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/localization/app_language.h"
#include "core/models/member_type.h"

namespace shelvora {

// Why the member type editor refuses to send a type.
enum class MemberTypeSubmitError { None, NameRequired, PasswordRequired };

// What the member type editor holds while it is open, with its operations on the fields. The
// dialog draws it; nothing here touches a service.
class MemberTypeEditorState {
public:
    // A new type (no `edited`) starts from the proposed template's fields, status "active".
    MemberTypeEditorState(std::optional<MemberType> edited, std::string tenantId,
                          const std::optional<std::string>& organizationType, std::vector<MemberTypeTemplate> templates);

    bool isNew() const { return !_edited; }
    // A new type, or one whose default password is not configured, must be given one.
    bool passwordRequired() const;
    const std::vector<MemberTypeTemplate>& templates() const { return _templates; }

    std::string name, code, description, defaultPassword;
    std::string templateKey;
    std::string status = "active";

    const std::vector<MemberTypeField>& fields() const { return _fields; }
    // The "Data Fields" tab's fields and the "Custom" tab's, each in display order.
    std::vector<MemberTypeField> dataFields() const;
    std::vector<MemberTypeField> customFields() const;

    // Replaces the fields (custom ones included), the name and the code from the template.
    void selectTemplate(std::string_view key, AppLanguage language);
    void toggleField(std::string_view key, bool on);
    void setRequired(std::string_view key, bool required);
    void setValidation(std::string_view key, const nlohmann::ordered_json& patch);
    // The member id and the e-mail are always unique: their switch shows on and stays on.
    static bool uniqueIsFixed(const MemberTypeField& field);
    // Moves a field one place up (-1) or down (+1) among the movable fields of its tab.
    void moveField(std::string_view key, int step);
    bool canMove(std::string_view key, int step) const;
    void addCustomField(std::string_view labelPrefix);
    void replaceField(const MemberTypeField& field);
    void removeField(std::string_view key);

    bool dirty() const { return fingerprint() != _initial; }
    std::string fingerprint() const;

    // The type to send, or why there is none.
    MemberTypeSubmitError check() const;
    MemberType build() const;

private:
    MemberTypeField* fieldKeyed(std::string_view key);
    const MemberTypeField* fieldKeyed(std::string_view key) const;
    std::vector<MemberTypeField> movableOf(const MemberTypeField& field) const;

    std::optional<MemberType> _edited;
    std::string _tenantId;
    std::vector<MemberTypeTemplate> _templates;
    std::vector<MemberTypeField> _fields;
    std::string _initial;
};

}  // namespace shelvora
