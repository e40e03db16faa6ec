#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// The edits the material type editor's tabs make. Each takes the value a tab shows and returns a
// whole new value (or the partial field map a row sends); nothing is changed in place.
namespace shelvora::material_config {

using Json = nlohmann::ordered_json;

// What a field tab normalises its configuration against.
struct FieldTabScope {
    bool copyFields = false;  // the copy fields tab; otherwise the data or classification tab
    std::string recordFlow;
    std::string nature;
    std::string profileKey;
    Json normalize(const Json& config) const;
};

// The field at index of group with every entry of changes written over it.
Json updateConfiguredField(const FieldTabScope& scope, const Json& config, std::string_view group, int index,
                           const Json& changes);
// The field moved by delta and the group's orders renumbered from 1; nothing when the target is
// outside the group.
std::optional<Json> moveConfiguredField(const FieldTabScope& scope, const Json& config, std::string_view group,
                                        int index, int delta);
// A new visible text field appended to "custom" with the given label. Its key is
// "custom_field_<n+1>" ("custom_copy_field_<n+1>" on the copy tab), followed by "_2", "_3", ...
// while that key is used in this configuration or among otherKeys.
Json addCustomConfiguredField(const FieldTabScope& scope, const Json& config, const std::vector<std::string>& otherKeys,
                              std::string_view label);
// The custom field at index removed; the other orders stay.
Json deleteCustomConfiguredField(const FieldTabScope& scope, const Json& config, int index);
// Every field key of every group.
std::vector<std::string> configuredFieldKeys(const Json& config);

// What a label edit of a custom field sends: the label as typed and the field's key (made from the
// label only when the field has none).
Json fieldLabelChanges(const Json& field, std::string_view text);
// The types offered to a custom field: all twelve, without "Image" when the field is no image
// and imageCount is 2 or more.
std::vector<std::string> offeredFieldTypes(const Json& field, int imageCount);
// What choosing a type sends; nothing for a refused "Image".
std::optional<Json> fieldTypeChanges(const Json& field, std::string_view type, int imageCount);

// The options of a system field: the stock ones followed by its own, the active ones, and whether
// the user may choose among them.
struct SystemFieldOptionChoices {
    std::vector<std::string> all;
    std::vector<std::string> active;
    bool configurable = false;
};
SystemFieldOptionChoices systemFieldOptionChoices(const Json& field);
// What toggling one option sends ("options" and "defaultValue"); nothing when the only active
// option would be deselected.
std::optional<Json> systemFieldOptionToggle(const Json& field, const std::string& option, bool selected);

// The field group list after a chip is toggled: the five keys in their fixed order, always with
// "bibliographic".
std::vector<std::string> toggledFieldGroups(const std::vector<std::string>& current, std::string_view group,
                                            bool selected);

// The rows the category tab edits: map entries as {"code", "name", "default"}.
Json categoryTabRows(const Json& config);
Json withCategoryRowAdded(const Json& config);
Json withCategoryRowRemoved(const Json& config, int index);
// The row at index with changes over it and "default" false.
Json withCategoryRowChanged(const Json& config, int index, const Json& changes);
// The configuration with one entry replaced.
Json withCategoryEntry(const Json& config, std::string_view key, const Json& value);

// The cataloguing configuration for a chosen method: "advanced" or "simple", the flags following.
Json nextCatalogingConfig(const Json& config, std::string_view method);

}  // namespace shelvora::material_config
