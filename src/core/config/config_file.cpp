#include "core/config/config_file.h"

#include "core/config/paths.h"
#include "core/errors/errors.h"
#include "core/utils/atomic_file.h"
#include "core/utils/iso_time.h"
#include "core/utils/json_text.h"

namespace shelvora {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kModeCloud = "AppMode.cloud";
constexpr const char* kModeLocal = "AppMode.local";

const json* find(const json& document, const char* key) {
    const auto it = document.find(key);
    return it == document.end() ? nullptr : &*it;
}

bool isMissing(const json& document, const char* key) {
    const json* value = find(document, key);
    return value == nullptr || value->is_null();
}

// Nothing for a missing key or null; a value of another type damages the file.
std::optional<std::string> readText(const json& document, const char* key) {
    const json* value = find(document, key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    if (!value->is_string()) throw FormatError(std::string("\"") + key + "\" must be text");
    return value->get<std::string>();
}

std::optional<bool> readFlag(const json& document, const char* key) {
    const json* value = find(document, key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    if (!value->is_boolean()) throw FormatError(std::string("\"") + key + "\" must be true or false");
    return value->get<bool>();
}

// Compared with the written form exactly; anything else is the first value.
bool hasWrittenForm(const json& document, const char* key, std::string_view written) {
    const json* value = find(document, key);
    return value != nullptr && value->is_string() && value->get<std::string>() == written;
}

ThemeMode readThemeMode(const json& document) {
    if (hasWrittenForm(document, "theme_mode", "ThemeMode.light")) return ThemeMode::Light;
    if (hasWrittenForm(document, "theme_mode", "ThemeMode.dark")) return ThemeMode::Dark;
    return ThemeMode::System;
}

json configTextOrNull(const std::optional<std::string>& value) { return value ? json(*value) : json(); }

// "20260311T140509123Z": sortable and valid in file names on every platform.
std::string fileNameStamp(std::chrono::system_clock::time_point now) {
    std::string stamp;
    for (const char c : formatUtcIsoTime(now)) {
        if (c != '-' && c != ':' && c != '.') stamp += c;
    }
    return stamp;
}

}  // namespace

void ConfigFile::apply(const json& document, AppSettings& settings) {
    if (!document.is_object()) throw FormatError("the top level is not an object");

    settings.isSetupComplete = readFlag(document, "is_setup_complete").value_or(false);
    settings.mode = hasWrittenForm(document, "mode", kModeCloud) ? AppMode::Cloud : AppMode::Local;
    // Any language value is normalised; one that is not text counts as none.
    const json* language = find(document, "language");
    std::optional<std::string> languageText;
    if (language != nullptr && language->is_string()) languageText = language->get<std::string>();
    settings.language = normalizeLanguage(languageText);
    settings.themeMode = readThemeMode(document);
    settings.tenantId = readText(document, "tenant_id");
    settings.activeLibraryId = readText(document, "active_library_id");
    settings.lastLogoId = readText(document, "last_logo_id");
    settings.backupLocation = readText(document, "backup_location");
    settings.dateTimeFormat = readText(document, "date_time_format").value_or("d/m/Y");
    settings.timezone = readText(document, "timezone").value_or("UTC");
    settings.timeFormat = readText(document, "time_format").value_or("h:i A");
    settings.establishmentName = readText(document, "establishment_name");
    settings.establishmentLogoUrl = readText(document, "establishment_logo_url");

    // Currency parts may have been stored as any value; the currency table completes them.
    const auto code = jsonText(document, "currency_code");
    const auto name = jsonText(document, "currency_name");
    const auto symbol = jsonText(document, "currency_symbol");
    const auto safeSymbol = jsonText(document, "currency_safe_symbol");
    settings.currency = CurrencyService::normalize(code, name, safeSymbol, symbol);

    // Older files kept the last sign-in under "last_login_email".
    auto lastLogin = readText(document, "last_login_user_id");
    settings.lastLoginUserId = lastLogin ? lastLogin : readText(document, "last_login_email");

    if (const json* endpoint = find(document, "api_endpoint")) {
        if (!endpoint->is_string()) throw FormatError("\"api_endpoint\" must be text");
        const bool isCustom = readFlag(document, "is_custom_endpoint").value_or(true);
        settings.apiEndpoint = endpoint->get<std::string>();
        settings.isCustomEndpoint = isCustom;
    } else {
        // Without a stored address the flag alone cannot make the endpoint custom.
        settings.apiEndpoint = builtInCloudApiUrl();
        settings.isCustomEndpoint = false;
    }
    settings.isConnectionTested = readFlag(document, "is_connection_tested").value_or(false);

    // A half-stored regional setting is not trusted: zone and time format go back together.
    if (isMissing(document, "timezone") || isMissing(document, "date_time_format") ||
        isMissing(document, "time_format")) {
        settings.timezone = "UTC";
        settings.timeFormat = "h:i A";
    }
}

ConfigFile::LoadResult ConfigFile::load(const fs::path& file, AppSettings& settings) {
    std::error_code error;
    const bool exists = fs::exists(file, error);
    if (error) return {LoadStatus::Damaged, "cannot inspect " + file.string() + ": " + error.message()};
    if (!exists) return {LoadStatus::Missing, {}};

    const auto text = readWholeFile(file);
    if (!text) return {LoadStatus::Damaged, "cannot read " + file.string()};
    try {
        apply(json::parse(*text), settings);
    } catch (const std::exception& failure) {
        return {LoadStatus::Damaged, failure.what()};
    }

    if (!settings.backupLocation || settings.backupLocation->empty()) {
        try {
            settings.backupLocation = PathHelper::getDefaultBackupDirectory().string();
        } catch (const std::exception&) {
            // Without a home folder the location simply stays unset.
        }
    }
    return {LoadStatus::Loaded, {}};
}

nlohmann::ordered_json ConfigFile::toJson(const AppSettings& settings) {
    nlohmann::ordered_json document;
    document["is_setup_complete"] = settings.isSetupComplete;
    document["mode"] = settings.mode == AppMode::Cloud ? kModeCloud : kModeLocal;
    document["language"] = settings.language;
    document["theme_mode"] = "ThemeMode." + std::string(themeModeName(settings.themeMode));
    document["tenant_id"] = configTextOrNull(settings.tenantId);
    document["active_library_id"] = configTextOrNull(settings.activeLibraryId);
    document["last_logo_id"] = configTextOrNull(settings.lastLogoId);
    document["backup_location"] = configTextOrNull(settings.backupLocation);
    document["date_time_format"] = settings.dateTimeFormat;
    document["timezone"] = settings.timezone;
    document["time_format"] = settings.timeFormat;
    document["establishment_name"] = configTextOrNull(settings.establishmentName);
    document["establishment_logo_url"] = configTextOrNull(settings.establishmentLogoUrl);
    document["currency_code"] = settings.currency.code;
    document["currency_name"] = settings.currency.name;
    document["currency_symbol"] = settings.currency.symbol;
    document["currency_safe_symbol"] = settings.currency.safeSymbol;
    document["last_login_user_id"] = configTextOrNull(settings.lastLoginUserId);
    document["is_custom_endpoint"] = settings.isCustomEndpoint;
    document["is_connection_tested"] = settings.isConnectionTested;
    if (settings.isCustomEndpoint) document["api_endpoint"] = settings.apiEndpoint;
    return document;
}

void ConfigFile::write(const fs::path& file, const AppSettings& settings) {
    // Text that is not valid UTF-8 is replaced rather than failing the whole save. The settings
    // name the organization and its last user: owner-only.
    writeFileAtomically(file, toJson(settings).dump(-1, ' ', false, json::error_handler_t::replace),
                        FilePermissions::OwnerOnly);
}

fs::path ConfigFile::keepDamagedAside(const fs::path& file, std::chrono::system_clock::time_point now) {
    const std::string base = file.filename().string() + ".damaged-" + fileNameStamp(now);
    fs::path target = file.parent_path() / base;
    for (int suffix = 1; fs::exists(target); ++suffix) {
        target = file.parent_path() / (base + "-" + std::to_string(suffix));
    }
    fs::rename(file, target);
    return target;
}

}  // namespace shelvora
