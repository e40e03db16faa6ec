#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// Puts the fixed English sentences and error codes of the authentication services into the
// user's language; anything it does not know is passed through, trimmed.
class ServiceMessageLocalizer {
public:
    // `message` is the service's message (callers substitute their own default when it has none);
    // `errorCode` is the service's error code, compared exactly.
    static std::string localize(AppLanguage language, std::string_view message,
                                const std::optional<std::string>& errorCode = std::nullopt);
};

}  // namespace shelvora
