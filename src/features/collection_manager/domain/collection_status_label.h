#pragma once

#include <string>
#include <string_view>

namespace shelvora {

class AppLocalizations;

// The shown label of a copy status: the known statuses (any letter case, "_", "-" and blanks
// alike) in the user's language, any other status trimmed.
std::string collectionStatusLabel(const AppLocalizations& localizations, std::string_view status);

}  // namespace shelvora
