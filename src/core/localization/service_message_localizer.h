#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// Puts the fixed English sentences and error codes of the services into the user's language: the
// authentication texts and every refusal code and fixed sentence of the refusal catalogue;
// anything it does not know is passed through, trimmed.
class ServiceMessageLocalizer {
public:
    // `message` is the service's message (callers substitute their own default when it has none);
    // `errorCode` is the service's error code, compared exactly.
    static std::string localize(AppLanguage language, std::string_view message,
                                const std::optional<std::string>& errorCode = std::nullopt);

    // `message` in `language` when it is a sentence of the message catalogue (the refusals' fixed
    // sentences included); nothing for a sentence it does not know.
    static std::optional<std::string> translate(AppLanguage language, std::string_view message);
};

}  // namespace shelvora
