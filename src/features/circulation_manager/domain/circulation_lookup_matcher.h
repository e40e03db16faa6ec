#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

// Whether a desk lookup row matches the scanned or typed text on one of the search fields the
// desk has switched on. `settings` maps setting keys ("searchItemByBarcode",
// "searchMemberByEmail"...) to booleans; a missing key is off. A blank query matches every row.
// Without `exact` a value matches when it contains the query (letter case and surrounding blanks
// ignored); with it the two must be equal.
class CirculationLookupMatcher {
public:
    CirculationLookupMatcher() = delete;

    // Standard identifiers (ISBN, ISSN) also match in their digits-and-X form, so a hyphenated
    // or prefixed ISBN finds the plain digits.
    static bool itemMatchesEnabledIdentifier(const nlohmann::ordered_json& row, const nlohmann::ordered_json& settings,
                                             std::string_view query, bool exact);
    static bool memberMatchesEnabledIdentifier(const nlohmann::ordered_json& row,
                                               const nlohmann::ordered_json& settings, std::string_view query,
                                               bool exact);
};

}  // namespace shelvora
