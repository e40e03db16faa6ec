#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// The canonical shape of a material type's field configurations: the data fields ("basic",
// "classification", "publication", "custom") and the copy fields ("standard", "custom"). Whatever
// is stored (older shapes, missing or hand-edited entries) is read through these normalisers,
// which never fail and never change their inputs. System groups always hold the fields of the
// type's default profile; custom groups hold the user's own fields.
namespace shelvora::material_config {

using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

// The twelve field types the editor offers, in their order.
const Strings& materialFieldTypes();

// Split at line breaks and commas, parts trimmed, empty parts dropped.
Strings splitFieldOptions(std::string_view text);
// The field's own options: a list (a map item gives its name, else its code) or one text.
Strings fieldOptionsOf(const Json& field);
// The stock options of the field's key (or of a label naming a condition); "Option 1", "Option 2"
// for any other field.
Strings stockOptionsForField(const Json& field);
// A list's trimmed texts, a text split into options, anything else nothing.
Strings defaultValueList(const Json& value);
// Lower case, runs of other characters than a-z and 0-9 as one "_", "_" stripped from both ends;
// "custom_field" when nothing is left. Not made unique.
std::string slugifyFieldKey(std::string_view label);

// {"type": the trimmed type ("Text" when blank), and the entries the type adds}, computed from field.
Json customFieldTypeDefaults(std::string_view type, const Json& field);
// Whether the field's type has settings below its row (Dropdown, Multi Select, Checkbox, Long Text).
bool showsFieldTypeSettings(const Json& field);
// Whether the user may choose the options of this system field (status, lendingRestriction,
// acquisitionSource, condition).
bool configurableSystemFieldOptions(const Json& field);
// The "Image" fields among the custom data fields and custom copy fields together.
int customImageFieldCount(const Json& dataFields, const Json& copyFields);

// One field in canonical form; index is its 0-based position. A value that is no map gives a
// visible placeholder "Field <n>".
Json normalizeFieldMap(const Json& raw, int index);
// The custom fields: the saved list when it is a non-empty list, else the defaults.
Json normalizeFieldList(const Json& saved, const Json& defaults);
// The system fields of one group: exactly the default fields, with the saved choices of each.
Json normalizeSystemFieldList(const Json& saved, const Json& defaults);

// The data-field configuration of a type (older shapes migrated first). profileKey selects the
// default profile ("" for a new type).
Json normalizeDataFields(const Json& saved, const std::string& recordFlow, const std::string& nature,
                         const std::string& profileKey);
// The copy-field configuration; the standard group never holds numberOfCopies, callNumber, branch
// or collection.
Json normalizeCopyFields(const Json& saved, const std::string& recordFlow, const std::string& nature,
                         const std::string& profileKey);

}  // namespace shelvora::material_config
