#include "core/config/app_settings.h"

#include "core/config/env.h"
#include "core/utils/text.h"

namespace shelvora {

std::string_view appModeName(AppMode mode) { return mode == AppMode::Cloud ? "cloud" : "local"; }

std::string_view themeModeName(ThemeMode mode) {
    switch (mode) {
        case ThemeMode::Light: return "light";
        case ThemeMode::Dark: return "dark";
        case ThemeMode::System: break;
    }
    return "system";
}

std::string normalizeLanguage(std::optional<std::string_view> code) {
    const std::string normalized = code ? toLowerAscii(trim(*code)) : std::string();
    if (normalized == "bn" || normalized == "ar") return normalized;
    return "en";
}

std::string builtInCloudApiUrl() {
    return env::setting(env::kCloudApiUrl).value_or(env::kDefaultCloudApiUrl);
}

}  // namespace shelvora
