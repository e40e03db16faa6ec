#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/localization/app_language.h"
#include "core/models/member_type.h"

namespace shelvora::library_cards {

// One member field a card element can bind to.
struct LibraryCardDataField {
    std::string key;
    std::string label;
    bool operator==(const LibraryCardDataField&) const = default;
};

// The designer's binding choices: eight fixed fields, then every enabled, keyed field of the
// given (active) member types in display order, the first definition of a key winning; sorted by
// label in code-point order.
std::vector<LibraryCardDataField> libraryCardDataFields(AppLanguage language, const std::vector<MemberType>& memberTypes);
// The catalogue's label for the fixed keys, else the field's own label, else the key.
std::string memberFieldLabel(AppLanguage language, std::string_view key, std::string_view label);

}  // namespace shelvora::library_cards
