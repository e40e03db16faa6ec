#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/localization/app_language.h"

namespace shelvora {

struct MemberTypeField;
struct OrganizationSettings;

// The kinds of icon the member screens draw beside a field; each kind is one glyph.
enum class MemberFieldIcon {
    Person, Mail, Phone, Student, Card, Identity, Tag, Level, Number, Course, Organisation, School,
    Period, Date, Job, Place, Note, List, Checklist, CheckBox, Image, Field
};

// The label to show for a field key: the fixed label of a well-known key in the language,
// otherwise the label its member type stores.
std::string memberFieldLabel(std::string_view key, std::string_view storedLabel, AppLanguage language);
std::string memberFieldLabel(const MemberTypeField& field, AppLanguage language);

// The icon of a field: the key decides first, then the input type.
MemberFieldIcon memberFieldIcon(std::string_view inputType, std::string_view key);

// The display text of a stored value: lists joined with ", ", booleans "Yes"/"No", a phone map
// as dialing code and number, anything else as trimmed text.
std::string memberDisplayValue(const nlohmann::ordered_json& value);

// "YYYY-MM-DD" when the text begins with such a date (a timestamp keeps its date as written),
// otherwise the trimmed text; blank gives "".
std::string normalizeMemberDate(std::string_view value);

// The member form's field order: single-line before multiline, then the key's rank in `priority`
// (1000 when absent), then display order.
std::vector<MemberTypeField> sortedMemberEntryFields(const std::vector<MemberTypeField>& fields,
                                                     const std::map<std::string, int>& priority = {});

// Whether the organization is a school, college, university or educational institute.
bool isEducationalOrganization(const std::optional<OrganizationSettings>& settings);

}  // namespace shelvora
