#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/services/currency_service.h"

namespace shelvora {

enum class AppMode { Local, Cloud };
enum class ThemeMode { System, Light, Dark };

// "local" / "cloud"; "system" / "light" / "dark".
std::string_view appModeName(AppMode mode);
std::string_view themeModeName(ThemeMode mode);

// Trimmed and lower-cased; "en", "bn" and "ar" stay, anything else (and nothing) becomes "en".
std::string normalizeLanguage(std::optional<std::string_view> code);

// The cloud REST base URL of this deployment (SHELVORA_CLOUD_API_URL, else the placeholder).
std::string builtInCloudApiUrl();

// The installation settings kept in "config.json", with the values of a new installation.
struct AppSettings {
    bool isSetupComplete = false;
    AppMode mode = AppMode::Local;
    std::string language = "en";
    ThemeMode themeMode = ThemeMode::System;
    std::optional<std::string> tenantId;
    std::optional<std::string> activeLibraryId;
    std::optional<std::string> lastLogoId;
    std::optional<std::string> backupLocation;
    std::string dateTimeFormat = "d/m/Y";
    std::string timezone = "UTC";
    std::string timeFormat = "h:i A";
    std::optional<std::string> establishmentName;
    std::optional<std::string> establishmentLogoUrl;
    CurrencyOption currency = CurrencyService::normalize(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    std::optional<std::string> lastLoginUserId;
    bool isCustomEndpoint = false;
    bool isConnectionTested = false;
    std::string apiEndpoint = builtInCloudApiUrl();

    bool operator==(const AppSettings&) const = default;
};

}  // namespace shelvora
