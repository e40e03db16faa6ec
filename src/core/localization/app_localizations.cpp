#include "core/localization/app_localizations.h"

#include <stdexcept>
#include <string>

#include "core/localization/app_localizations_ar.h"
#include "core/localization/app_localizations_bn.h"
#include "core/localization/app_localizations_en.h"

namespace shelvora {
namespace {

// The language subtag of a locale such as "bn", "bn_BD" or "ar-Arab-EG".
std::string_view languageCodeOf(std::string_view locale) {
    return locale.substr(0, locale.find_first_of("-_"));
}

// The catalogue of a language code, or none when the language has no catalogue.
const AppLocalizations* catalogueFor(std::string_view locale) {
    static const AppLocalizationsAr arabic;
    static const AppLocalizationsBn bengali;
    static const AppLocalizationsEn english;

    const std::string_view code = languageCodeOf(locale);
    if (code == "ar") return &arabic;
    if (code == "bn") return &bengali;
    if (code == "en") return &english;
    return nullptr;
}

}  // namespace

bool isSupportedAppLocale(std::string_view locale) { return catalogueFor(locale) != nullptr; }

const AppLocalizations& lookupAppLocalizations(std::string_view locale) {
    if (const AppLocalizations* catalogue = catalogueFor(locale)) return *catalogue;
    throw std::invalid_argument("No text catalogue for the unsupported locale \"" +
                                std::string(locale) + "\"; supported are \"ar\", \"bn\" and \"en\".");
}

const AppLocalizations& resolveAppLocalizations(std::string_view locale) {
    if (const AppLocalizations* catalogue = catalogueFor(locale)) return *catalogue;
    return *catalogueFor("en");
}

}  // namespace shelvora
