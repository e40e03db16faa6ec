#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The one table of scheduled reporting texts (the screens and the runner's e-mail), by key and
// language. A key is compared exactly, letter case included; a key the table lacks gives the
// "help_actionFailed" text of the language. The texts hold no placeholders.
std::string_view scheduledReportingText(AppLanguage language, std::string_view key);

}  // namespace shelvora
