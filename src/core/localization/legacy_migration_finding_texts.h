#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The sentence of a previous database's analysis finding in the language, from its code and, for
// a counted finding, its count. The store keeps the analysis's English sentence; nullopt for a
// code this table does not know, or a counted one without its count (the stored sentence is
// shown then).
std::optional<std::string> legacyMigrationFindingText(AppLanguage language, std::string_view code,
                                                      std::optional<long long> count);

}  // namespace shelvora
