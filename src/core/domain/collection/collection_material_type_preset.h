#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

// A shared, read-only JSON object (a field set or a configuration); null means absent.
using SharedJsonObject = std::shared_ptr<const nlohmann::ordered_json>;

inline constexpr const char* kPeriodicalRecordFlow = "Periodical";
inline constexpr const char* kNonPeriodicalRecordFlow = "Non-periodical";

// One material type: a built-in of the program or one the organization saved (its own type, or
// its configuration of a built-in under the built-in key). An immutable value; its field sets and
// configurations are shared between copies and never changed in place.
struct CollectionMaterialTypePreset {
    std::optional<std::string> id;
    std::string key;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> iconKey;
    std::string nature;
    std::string format;
    std::string identifiers;
    std::string workflow;
    std::vector<std::string> behavior;
    bool showByDefault = false;
    // Empty: the default groups of the record flow and nature apply.
    std::vector<std::string> fieldGroups;
    SharedJsonObject dataFields;
    SharedJsonObject copyFields;
    SharedJsonObject categoryConfig;
    SharedJsonObject catalogingConfig;
    SharedJsonObject advancedConfig;
    std::optional<std::string> storedRecordFlow;
    bool userDefined = false;
    bool protectedPreset = false;

    // The fields copyWith may replace; an unset one keeps the current value, so copyWith never
    // clears an optional field.
    struct Changes {
        std::optional<std::string> id;
        std::optional<std::string> description;
        std::optional<std::string> iconKey;
        std::optional<std::string> identifiers;
        std::optional<std::string> workflow;
        std::optional<std::vector<std::string>> behavior;
        std::optional<std::vector<std::string>> fieldGroups;
        SharedJsonObject dataFields;
        SharedJsonObject copyFields;
        SharedJsonObject categoryConfig;
        SharedJsonObject catalogingConfig;
        SharedJsonObject advancedConfig;
        std::optional<bool> userDefined;
        std::optional<bool> protectedPreset;
    };

    // An organization's type from its JSON form; never fails on missing or wrongly typed entries.
    static CollectionMaterialTypePreset fromJson(const nlohmann::ordered_json& json);
    // The JSON form, with the effective field groups and the record flow written out.
    nlohmann::ordered_json toJson() const;
    CollectionMaterialTypePreset copyWith(const Changes& changes) const;

    // The stored record flow, else "Periodical" for nature "Serial" and "Non-periodical" otherwise.
    std::string recordFlow() const;
    bool isPeriodical() const;
    std::vector<std::string> effectiveFieldGroups() const;
};

// "bibliographic", then "periodical" for a periodical flow or nature "Serial", then "digital"
// or "physical", then "preservation" for natures "Archive" and "Special".
std::vector<std::string> defaultMaterialTypeFieldGroups(const std::string& recordFlow, const std::string& nature);

// The 23 built-in types in their fixed order.
const std::vector<CollectionMaterialTypePreset>& builtInCollectionMaterialTypes();
bool isBuiltInMaterialTypeKey(const std::string& key);
// The keys of the built-ins shown by default, in built-in order.
std::vector<std::string> defaultCatalogingMaterialTypeKeys();
// "All" followed by the distinct natures of the built-ins.
std::vector<std::string> collectionMaterialNatureOptions();

}  // namespace shelvora
