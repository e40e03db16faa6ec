#pragma once

#include <string>
#include <string_view>

#include "core/localization/app_language.h"

// Counts in every language through ICU's plural rules: English one/other (0 is other), Bengali one
// for 0 and 1, Arabic zero/one/two/few/many/other. One rules object per language, built once.
namespace shelvora {

enum class PluralCategory { Zero, One, Two, Few, Many, Other };

// The category ICU's rules give the count in the language.
PluralCategory pluralCategory(AppLanguage language, long long count);

// The forms of one count-bearing text, "{count}" standing for the number. A form left empty falls
// back to `other`.
struct PluralForms {
    std::string_view one;
    std::string_view other;
    std::string_view zero = {};
    std::string_view two = {};
    std::string_view few = {};
    std::string_view many = {};
};

// The form for the count's category.
std::string_view pluralForm(AppLanguage language, const PluralForms& forms, long long count);

// That form with "{count}" replaced by `countText` (the count as digits when empty).
std::string pluralText(AppLanguage language, const PluralForms& forms, long long count,
                       std::string_view countText = {});

}  // namespace shelvora
