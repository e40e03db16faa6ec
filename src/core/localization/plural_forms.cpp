#include "core/localization/plural_forms.h"

#include <memory>
#include <mutex>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

namespace shelvora {
namespace {

const icu::PluralRules* rulesFor(AppLanguage language) {
    static std::once_flag once;
    static std::unique_ptr<icu::PluralRules> rules[3];
    std::call_once(once, [] {
        const char* codes[3] = {"en", "bn", "ar"};
        for (int i = 0; i < 3; ++i) {
            UErrorCode status = U_ZERO_ERROR;
            rules[i].reset(icu::PluralRules::forLocale(icu::Locale(codes[i]), status));
            if (U_FAILURE(status)) rules[i].reset();
        }
    });
    return rules[static_cast<int>(language)].get();
}

PluralCategory categoryOfKeyword(const icu::UnicodeString& keyword) {
    if (keyword == UNICODE_STRING_SIMPLE("zero")) return PluralCategory::Zero;
    if (keyword == UNICODE_STRING_SIMPLE("one")) return PluralCategory::One;
    if (keyword == UNICODE_STRING_SIMPLE("two")) return PluralCategory::Two;
    if (keyword == UNICODE_STRING_SIMPLE("few")) return PluralCategory::Few;
    if (keyword == UNICODE_STRING_SIMPLE("many")) return PluralCategory::Many;
    return PluralCategory::Other;
}

}  // namespace

PluralCategory pluralCategory(AppLanguage language, long long count) {
    const icu::PluralRules* rules = rulesFor(language);
    if (rules == nullptr) return count == 1 ? PluralCategory::One : PluralCategory::Other;
    // ICU's rules take a double; counts shown on screens are far inside its exact range.
    return categoryOfKeyword(rules->select(static_cast<double>(count)));
}

std::string_view pluralForm(AppLanguage language, const PluralForms& forms, long long count) {
    std::string_view form;
    switch (pluralCategory(language, count)) {
        case PluralCategory::Zero: form = forms.zero; break;
        case PluralCategory::One: form = forms.one; break;
        case PluralCategory::Two: form = forms.two; break;
        case PluralCategory::Few: form = forms.few; break;
        case PluralCategory::Many: form = forms.many; break;
        case PluralCategory::Other: form = forms.other; break;
    }
    return form.empty() ? forms.other : form;
}

std::string pluralText(AppLanguage language, const PluralForms& forms, long long count, std::string_view countText) {
    const std::string digits = countText.empty() ? std::to_string(count) : std::string(countText);
    std::string text(pluralForm(language, forms, count));
    static constexpr std::string_view kPlaceholder = "{count}";
    for (std::size_t at = text.find(kPlaceholder); at != std::string::npos;
         at = text.find(kPlaceholder, at + digits.size())) {
        text.replace(at, kPlaceholder.size(), digits);
    }
    return text;
}

}  // namespace shelvora
