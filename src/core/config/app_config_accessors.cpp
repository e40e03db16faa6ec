// Plain reads of AppConfig's state, each under the state lock.
#include "core/config/app_config.h"

namespace shelvora {

AppSettings AppConfig::settings() const { return read([](const State& s) { return s.settings; }); }
bool AppConfig::isSetupComplete() const { return read([](const State& s) { return s.settings.isSetupComplete; }); }
AppMode AppConfig::mode() const { return read([](const State& s) { return s.settings.mode; }); }
std::string AppConfig::language() const { return read([](const State& s) { return s.settings.language; }); }
ThemeMode AppConfig::themeMode() const { return read([](const State& s) { return s.settings.themeMode; }); }
std::optional<ThemeMode> AppConfig::pendingLoginThemeMode() const {
    return read([](const State& s) { return s.pendingLoginThemeMode; });
}
std::optional<std::string> AppConfig::tenantId() const { return read([](const State& s) { return s.settings.tenantId; }); }
std::optional<std::string> AppConfig::activeLibraryId() const {
    return read([](const State& s) { return s.settings.activeLibraryId; });
}
std::optional<std::string> AppConfig::lastLogoId() const { return read([](const State& s) { return s.settings.lastLogoId; }); }
std::optional<std::string> AppConfig::backupLocation() const {
    return read([](const State& s) { return s.settings.backupLocation; });
}
std::string AppConfig::apiEndpoint() const { return read([](const State& s) { return s.settings.apiEndpoint; }); }
bool AppConfig::isCustomEndpoint() const { return read([](const State& s) { return s.settings.isCustomEndpoint; }); }
bool AppConfig::isConnectionTested() const { return read([](const State& s) { return s.settings.isConnectionTested; }); }
std::optional<NetworkDiagnosticResult> AppConfig::connectionDiagnostic() const {
    return read([](const State& s) { return s.connectionDiagnostic; });
}
bool AppConfig::isCloudRegistered() const { return read([](const State& s) { return s.isCloudRegistered; }); }
std::string AppConfig::dateTimeFormat() const { return read([](const State& s) { return s.settings.dateTimeFormat; }); }
std::string AppConfig::timeFormat() const { return read([](const State& s) { return s.settings.timeFormat; }); }
std::string AppConfig::timezone() const { return read([](const State& s) { return s.settings.timezone; }); }
std::string AppConfig::currencyCode() const { return read([](const State& s) { return s.settings.currency.code; }); }
std::string AppConfig::currencyName() const { return read([](const State& s) { return s.settings.currency.name; }); }
std::string AppConfig::currencySymbol() const { return read([](const State& s) { return s.settings.currency.symbol; }); }
std::string AppConfig::currencySafeSymbol() const {
    return read([](const State& s) { return s.settings.currency.safeSymbol; });
}
std::optional<std::string> AppConfig::lastLoginUserId() const {
    return read([](const State& s) { return s.settings.lastLoginUserId; });
}
bool AppConfig::isLoading() const { return read([](const State& s) { return s.isLoading; }); }

std::optional<StoreOpenFailure> AppConfig::localDatabaseFailure() const {
    if (!_dependencies.localDatabaseFailure) return std::nullopt;
    return _dependencies.localDatabaseFailure();
}
bool AppConfig::configFileExists() const { return read([](const State& s) { return s.configFileExists; }); }
std::optional<std::string> AppConfig::establishmentName() const {
    return read([](const State& s) { return s.settings.establishmentName; });
}
std::optional<std::string> AppConfig::establishmentAddress() const {
    return read([](const State& s) { return s.establishmentAddress; });
}
std::optional<std::string> AppConfig::establishmentWebsite() const {
    return read([](const State& s) { return s.establishmentWebsite; });
}
std::optional<std::string> AppConfig::establishmentLogoUrl() const {
    return read([](const State& s) { return s.settings.establishmentLogoUrl; });
}
std::string AppConfig::adminName() const { return read([](const State& s) { return s.adminName; }); }
std::string AppConfig::adminDesignation() const { return read([](const State& s) { return s.adminDesignation; }); }
std::string AppConfig::adminEmail() const { return read([](const State& s) { return s.adminEmail; }); }
std::string AppConfig::adminPhone() const { return read([](const State& s) { return s.adminPhone; }); }
std::string AppConfig::adminDialingCode() const { return read([](const State& s) { return s.adminDialingCode; }); }
std::string AppConfig::adminCountry() const { return read([](const State& s) { return s.adminCountry; }); }
std::string AppConfig::adminCountryIso() const { return read([](const State& s) { return s.adminCountryIso; }); }
std::string AppConfig::pendingPassword() const { return read([](const State& s) { return s.pendingPassword; }); }
std::string AppConfig::pendingConfirmPassword() const {
    return read([](const State& s) { return s.pendingConfirmPassword; });
}
std::optional<std::string> AppConfig::sessionUserId() const { return read([](const State& s) { return s.sessionUserId; }); }
std::optional<std::string> AppConfig::sessionName() const { return read([](const State& s) { return s.sessionName; }); }
std::optional<std::string> AppConfig::sessionEmail() const { return read([](const State& s) { return s.sessionEmail; }); }
std::optional<std::string> AppConfig::sessionDesignation() const {
    return read([](const State& s) { return s.sessionDesignation; });
}
std::optional<std::string> AppConfig::sessionPhone() const { return read([](const State& s) { return s.sessionPhone; }); }
std::optional<std::string> AppConfig::sessionDialingCode() const {
    return read([](const State& s) { return s.sessionDialingCode; });
}
std::optional<std::string> AppConfig::sessionCountry() const { return read([](const State& s) { return s.sessionCountry; }); }
std::optional<std::string> AppConfig::sessionCountryIso() const {
    return read([](const State& s) { return s.sessionCountryIso; });
}
std::optional<std::string> AppConfig::sessionAddress() const { return read([](const State& s) { return s.sessionAddress; }); }
std::optional<std::string> AppConfig::sessionProfileImage() const {
    return read([](const State& s) { return s.sessionProfileImage; });
}
std::optional<std::string> AppConfig::sessionRole() const { return read([](const State& s) { return s.sessionRole; }); }
std::optional<std::string> AppConfig::sessionRoleName() const {
    return read([](const State& s) { return s.sessionRoleName; });
}
std::vector<std::string> AppConfig::sessionPermissions() const {
    return read([](const State& s) { return s.sessionPermissions; });
}
std::vector<std::string> AppConfig::sessionLibraryIds() const {
    return read([](const State& s) { return s.sessionLibraryIds; });
}
LibraryAccessMap AppConfig::sessionLibraryAccess() const {
    return read([](const State& s) { return s.sessionLibraryAccess; });
}

}  // namespace shelvora
