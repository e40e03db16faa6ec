#pragma once

#include <string_view>

#include "core/localization/app_language.h"
#include "core/localization/plural_forms.h"
#include "core/localization/refusal_catalogue.h"

// The shape of one row of the refusal catalogue. Each area's rows live in their own file
// (refusal_rows_<area>.h); refusal_catalogue.cpp joins them into the one table.
namespace shelvora::refusal_rows {

// One code's sentence in the three languages. A sentence that names "{count}" gives every form
// its language needs; the others give only `other`.
struct RefusalEntry {
    RefusalCode code;
    PluralForms english;
    PluralForms bengali;
    PluralForms arabic;

    constexpr const PluralForms& in(AppLanguage language) const {
        switch (language) {
            case AppLanguage::English: return english;
            case AppLanguage::Bengali: return bengali;
            case AppLanguage::Arabic: break;
        }
        return arabic;
    }
};

using C = RefusalCode;

// One form for every count: `other` holds the sentence.
constexpr PluralForms fixed(std::string_view sentence) { return PluralForms{{}, sentence}; }

}  // namespace shelvora::refusal_rows
