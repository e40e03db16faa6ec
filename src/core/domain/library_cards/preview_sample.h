#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/localization/app_language.h"

namespace shelvora::library_cards {

using Json = nlohmann::ordered_json;

// The sample data a preview shows, in the order the preview offers them.
enum class PreviewDataMode { Ideal, Maximum, Minimum };
// "ideal", "max", "min": the keys of the stored sample data.
std::string_view previewModeKey(PreviewDataMode mode);

// The organization a card speaks for: its name and address fill "{{organization_name}}" and
// "{{organization_address}}", its logo the logo elements. Empty: none known.
struct CardOrganization {
    std::string name;
    std::string address;
    std::string logoUrl;
};

// The member values that fill a card's bindings. No value is ever missing: an empty text stands
// for none.
struct PreviewSample {
    std::string memberName;
    std::string memberId;  // library card number, membership number or member id
    std::string memberType;
    std::string expiryDate;
    std::string barcode;
    std::string address;
    std::string photo;  // data address, web address or file path
    std::string organizationLogoUrl;
    std::string organizationName;
    std::string organizationAddress;
    std::map<std::string, std::string> fields;  // every other value by binding key
    // What a field without a value shows: the designer's "*" marks where a value will go; a card
    // printed for a real member shows nothing there.
    std::string missingValue = "*";

    // fields[key] trimmed, or missingValue when absent or empty.
    std::string fieldValue(std::string_view key) const;

    // The sample of one card-list member: what every generated card is filled with.
    static PreviewSample fromMember(const Json& member, const CardOrganization& organization);
    // The preview's sample: stored sample data when there is any, else the shortest, typical or
    // longest values among `members`, else the built-in values. `sampleData` null: none stored.
    static PreviewSample forMode(PreviewDataMode mode, const std::vector<Json>& members, const Json& sampleData,
                                 const CardOrganization& organization, AppLanguage language = AppLanguage::English);
    // The built-in values of a mode, in the language's catalogue.
    static PreviewSample canonicalFallback(PreviewDataMode mode, AppLanguage language = AppLanguage::English,
                                           const CardOrganization& organization = {});
    // The stored sample data's values for the mode; none when it has no "fields" map.
    static std::optional<PreviewSample> fromSampleData(PreviewDataMode mode, const Json& sampleData,
                                                       const CardOrganization& organization);

    // Any value as trimmed text: lists joined with ", ", a map by its "name", "display_value" or
    // "value", else as a phone number ("dialing_code" and "phone").
    static std::string normalize(const Json& value);
    // The display value (else value) of the member's dynamic field `key`; "" when it has none.
    static std::string fieldValueOf(const Json& member, std::string_view key);
    // The first key with a value, as a member column or as a dynamic field; "" when none has one.
    static std::string valueForAny(const Json& member, std::initializer_list<std::string_view> keys);
    // Among the members' distinct values, the shortest ("min"), the longest ("max") or the lower
    // middle ("ideal"), counting user-perceived characters; `fallback` when none has a value.
    static std::string pick(const std::vector<Json>& members, std::string_view modeKey, const std::string& fallback,
                            std::initializer_list<std::string_view> keys);
};

// The text with every binding replaced by the sample's value for its key.
std::string resolvePreviewBinding(std::string_view text, const PreviewSample& sample);

}  // namespace shelvora::library_cards
