#pragma once

#include <string_view>

#include "core/localization/app_language.h"

// The texts of the acquisition screens, looked up by key in one table of English, Bengali and
// Arabic rows. Several keys are composed at run time from a prefix ("pages_", "statuses_",
// "events_", "settings_", "actions_", "errors_") and a word the store or the page supplies, so a
// key the table does not hold is ordinary and answers the fallback text.
namespace shelvora {

class AppLocalizations;


// The key's text in the language of `localizations` (Arabic for any language other than English
// and Bengali); the text of "errors_actionFailed" for a key the table does not hold. Keys are
// compared exactly. Never empty.
std::string_view acquisitionText(const AppLocalizations& localizations, std::string_view key);
std::string_view acquisitionText(AppLanguage language, std::string_view key);

// The texts the page writes out itself rather than taking from the table.
struct AcquisitionPageWords {
    std::string_view reports;
    std::string_view printDocument;
    std::string_view deleteAction;
    std::string_view cancel;
};
const AcquisitionPageWords& acquisitionPageWords(AppLanguage language);

}  // namespace shelvora
