#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/models/member_type.h"

namespace shelvora {

// How the member type editor reads and writes a field's options and its validation entries
// ("default_value", "unique", "help_text"); every other validation entry is left as it is.
namespace MemberTypeCustomFields {

const nlohmann::ordered_json* defaultValue(const MemberTypeField& field);
std::string helpText(const MemberTypeField& field);
// True for true, the number 1 or the text "1".
bool isUnique(const MemberTypeField& field);
bool isSelectionInputType(std::string_view inputType);
// Selection types and checkboxes have a default; gender never does (its default is fixed).
bool showsDefaultValueControl(const MemberTypeField& field);

// Options typed as one text: split at commas outside quotes; quotes group, a backslash escapes
// the next character; blanks trimmed, empty entries and repeats skipped.
std::vector<std::string> parseSelectionOptions(std::string_view text);
// Options as one editable text: `"Option A", "Option B"`.
std::string formatOptions(const std::vector<std::string>& options);
// The stored default as the default-value field shows it.
std::string defaultValueText(const MemberTypeField& field);

// A copy of the validation with the patch applied: none, a blank text or an empty list removes
// the key; any other value (false included) is set.
nlohmann::ordered_json patchValidation(const nlohmann::ordered_json& validation, const nlohmann::ordered_json& patch);

// The next custom field: key custom_<n> with n the number of custom fields plus one, raised past
// keys already taken; label "<labelPrefix> <n>", display order 100 + n.
MemberTypeField nextCustomField(const std::vector<MemberTypeField>& fields, std::string_view labelPrefix);

}  // namespace MemberTypeCustomFields
}  // namespace shelvora
