#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "core/localization/app_localizations.h"

namespace shelvora::LocalizationScope {

// The catalogue of the language the interface shows now; English until a language is set.
// Screens read it when they build and again when they receive QEvent::LanguageChange.
const AppLocalizations& current();
// "en", "bn" or "ar".
std::string currentLanguage();

// Makes `language` (normalised: anything unknown is English) the interface language. When it
// differs from the current one, every open window and its widgets receive QEvent::LanguageChange.
void setLanguage(std::string_view language);

// A catalogue text (UTF-8) as a QString.
inline QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace shelvora::LocalizationScope
