#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/config/app_settings.h"

namespace shelvora {

// The version as users see it: the text before the first "+" (the build number), trimmed.
std::string publicAppVersion(std::string_view version);

// A tagline split at its first " - " into two trimmed parts; without it, the trimmed text and "".
std::pair<std::string, std::string> softwareInformationTaglineParts(std::string_view text);

// The plain-text summary the about screen copies for support requests: six lines in local mode,
// seven in cloud mode (the last with the organization id, or "N/A"). Each line ends with "\n".
std::string softwareInformationCopyText(std::string_view version, const std::optional<std::string>& osText,
                                        AppMode mode, const std::optional<std::string>& tenantId);

}  // namespace shelvora
