#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/localization/app_language.h"
#include "core/models/member_type.h"

namespace shelvora {

// The rules the member type screens apply to field definitions, and the labels they show them
// under. All are pure functions.
namespace MemberTypeFieldRules {

// "profile_image", "library_card_number", "full_name", "email": always listed first, in this order.
bool isFixedField(std::string_view key);
// The keys the "Data Fields" tab lists whatever their section.
bool isStandardFieldKey(std::string_view key);
// Whether the editor lists the field on its "Data Fields" tab ("common", "type_specific" or a
// standard key) or on its "Custom" tab ("custom").
bool isDataField(const MemberTypeField& field);
bool isCustomField(const MemberTypeField& field);

// Drops the barcode and QR fields, adds the profile image (first) and member id (last) when
// missing, and forces the values the built-in fields always have.
std::vector<MemberTypeField> normalize(const std::vector<MemberTypeField>& fields);

// The fixed fields first in their order, then by display order, then by label in lower case.
std::vector<MemberTypeField> ordered(const std::vector<MemberTypeField>& fields);

bool canToggleRequired(const MemberTypeField& field);
bool canToggleUnique(const MemberTypeField& field);

// "Teacher / Faculty" -> "TEACHER_FACULTY"; nothing usable -> "MEMBER_TYPE".
std::string codeFromName(std::string_view name);

// The template a new type proposes for the organization type.
std::string defaultTemplateKey(const std::optional<std::string>& organizationType,
                               const std::vector<MemberTypeTemplate>& templates);

// The blank template first, the others in the order received.
std::vector<MemberTypeTemplate> orderedTemplates(const std::vector<MemberTypeTemplate>& templates);

std::string templateLabel(std::string_view key, AppLanguage language);
std::string inputTypeLabel(std::string_view inputType, AppLanguage language);
// The well-known key's label in the language, otherwise the field's own label.
std::string fieldLabel(const MemberTypeField& field, AppLanguage language);

// The fields of the template with the key, or the three starting fields (name, e-mail, phone),
// normalized.
std::vector<MemberTypeField> templateFields(std::string_view key, const std::vector<MemberTypeTemplate>& templates);

}  // namespace MemberTypeFieldRules
}  // namespace shelvora
