#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "core/localization/member_import_texts_screen.h"
#include "core/widgets/localization_scope.h"

// The member import screens' texts in the interface language.
namespace shelvora {

inline AppLanguage currentImportLanguage() { return appLanguageFromCode(LocalizationScope::currentLanguage()); }
inline const MemberImportScreenTexts& screenTexts() { return memberImportScreenTexts(currentImportLanguage()); }
// A failure's text as the banner shows it: its first "Exception: " removed.
inline std::string memberImportFailureText(std::string text) {
    const std::string prefix = "Exception: ";
    if (const auto at = text.find(prefix); at != std::string::npos) text.erase(at, prefix.size());
    return text;
}

inline QString qtext(std::string_view text) { return LocalizationScope::text(text); }

}  // namespace shelvora
