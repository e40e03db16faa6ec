#include "core/config/app_config.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "core/config/config_file.h"
#include "core/config/paths.h"
#include "core/utils/debug_print.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {
namespace fs = std::filesystem;

namespace {

AppConfigDependencies checked(AppConfigDependencies dependencies) {
    std::vector<std::string> missing;
    const auto require = [&missing](bool present, const char* name) {
        if (!present) missing.emplace_back(name);
    };
    require(bool(dependencies.createBackendManager), "createBackendManager");
    require(bool(dependencies.createBackupService), "createBackupService");
    require(bool(dependencies.createCloudBackupService), "createCloudBackupService");
    require(bool(dependencies.businessProfile), "businessProfile");
    require(bool(dependencies.initLocalDatabase), "initLocalDatabase");
    require(bool(dependencies.setLocalActor), "setLocalActor");
    require(bool(dependencies.clearLocalCredentials), "clearLocalCredentials");
    require(bool(dependencies.acknowledgeRestoredSession), "acknowledgeRestoredSession");
    if (!missing.empty()) throw std::invalid_argument("AppConfig needs " + join(missing, ", "));
    if (!dependencies.clock) dependencies.clock = std::make_shared<SystemClock>();
    return dependencies;
}

template <typename T>
std::unique_ptr<T> created(std::unique_ptr<T> object, const char* name) {
    if (!object) throw std::invalid_argument(std::string("AppConfig: no ") + name + " was created");
    return object;
}

}  // namespace

AppConfig::AppConfig(AppConfigDependencies dependencies) : _dependencies(checked(std::move(dependencies))) {
    _backendManager = created(_dependencies.createBackendManager(*this), "BackendManager");
    _backupService = created(_dependencies.createBackupService(*this), "BackupService");
    _cloudBackupService = created(_dependencies.createCloudBackupService(*this), "CloudBackupService");
}

AppConfig::~AppConfig() = default;

// --- Start-up ----------------------------------------------------------------------------------

void AppConfig::initialize() {
    if (_initializeStarted.exchange(true)) return;

    update([](State& s) { s.isLoading = true; });
    notifyListeners();
    debugPrint("AppConfig: Initializing AppConfig...");

    loadConfig();

    // A restore finished at start-up brings back one local organization; nothing of the
    // previous installation's cloud or library choice may survive it.
    const std::optional<std::string> restoredTenant =
        _dependencies.restoredTenantId ? _dependencies.restoredTenantId() : std::nullopt;
    const auto takeOverRestoredOrganization = [&restoredTenant](State& s) {
        s.settings.mode = AppMode::Local;
        s.settings.tenantId = restoredTenant;
        s.settings.activeLibraryId.reset();
    };
    if (restoredTenant) update(takeOverRestoredOrganization);
    debugPrint(std::string("AppConfig: Configuration loaded. isSetupComplete: ") +
               (isSetupComplete() ? "true" : "false"));

    debugPrint("AppConfig: Initializing local database...");
    _dependencies.initLocalDatabase();

    debugPrint("AppConfig: Initializing BackendManager...");
    _backendManager->initialize(backendSettings());

    debugPrint("AppConfig: Loading business data...");
    try {
        loadBusinessData();
    } catch (const std::exception& failure) {
        SupportLogger::log(std::string("AppConfig: CRITICAL error loading business data: ") + failure.what());
    }

    if (restoredTenant) {
        // The restored database has its own staff: nobody stays signed in or remembered.
        update([&](State& s) {
            takeOverRestoredOrganization(s);
            s.settings.lastLoginUserId.reset();
            s.sessionUserId.reset();
            s.sessionName.reset();
            s.sessionEmail.reset();
            s.sessionRole.reset();
            s.sessionRoleName.reset();
            s.sessionPermissions.clear();
            s.sessionLibraryAccess.clear();
        });
        _dependencies.clearLocalCredentials();
        // Acknowledging deletes the restore journal; while the file still names the old
        // organization the journal must stay, so that the next start repeats this hand-over.
        if (saveConfig()) {
            _dependencies.acknowledgeRestoredSession();
            if (_dependencies.clearStartupRestore) _dependencies.clearStartupRestore();
        } else {
            SupportLogger::log("AppConfig: Restored organization not saved; the hand-over repeats at the next start.");
        }
    }

    debugPrint("AppConfig: Initializing local backup scheduler...");
    _backupService->initialize();

    debugPrint("AppConfig: Initialization complete.");
    update([](State& s) {
        s.isLoading = false;
        s.configFileExists = true;
    });
    notifyListeners();
}

void AppConfig::endLoadingAfterFailure() {
    update([](State& s) { s.isLoading = false; });
    notifyListeners();
}

void AppConfig::loadConfig() {
    fs::path file;
    try {
        file = PathHelper::getConfigFile();
    } catch (const std::exception& failure) {
        debugPrint(std::string("AppConfig: Error loading/parsing config: ") + failure.what());
        return;
    }
    debugPrint("AppConfig: Loading config from " + file.string() + "...");

    AppSettings settings = read([](const State& s) { return s.settings; });
    const ConfigFile::LoadResult result = ConfigFile::load(file, settings);
    if (result.status == ConfigFile::LoadStatus::Missing) {
        debugPrint("AppConfig: Config file NOT found. Triggering saveConfig()...");
        saveConfig();
        return;
    }
    update([&settings](State& s) {
        s.settings = settings;
        s.configFileExists = true;
    });
    if (result.status == ConfigFile::LoadStatus::Loaded) return;

    debugPrint("AppConfig: Error loading/parsing config: " + result.error);
    // Keep the damaged file for support before the current values replace it; when it cannot be
    // moved it stays untouched until the next change rewrites it.
    try {
        const fs::path aside = ConfigFile::keepDamagedAside(file, _dependencies.clock->now());
        debugPrint("AppConfig: Damaged config kept as " + aside.string());
    } catch (const std::exception& failure) {
        debugPrint(std::string("AppConfig: Could not keep the damaged config aside: ") + failure.what());
        return;
    }
    saveConfig();
}

// --- Listeners ---------------------------------------------------------------------------------

AppConfig::ListenerId AppConfig::addListener(Listener listener) {
    std::lock_guard lock(_listenerMutex);
    const ListenerId id = _nextListenerId++;
    _listeners.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

void AppConfig::removeListener(ListenerId id) {
    std::lock_guard lock(_listenerMutex);
    std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

void AppConfig::notifyListeners() {
    std::vector<std::shared_ptr<Listener>> listeners;
    {
        std::lock_guard lock(_listenerMutex);
        for (const auto& entry : _listeners) listeners.push_back(entry.second);
    }
    // Outside every lock: a listener may read this object or add and remove listeners.
    for (const auto& listener : listeners) (*listener)();
}

// --- Reads -------------------------------------------------------------------------------------

bool AppConfig::isAdministrator(const State& state) {
    // Deny by default: a missing or empty role grants nothing.
    if (!state.sessionRole) return false;
    const std::string role = toLowerAscii(*state.sessionRole);
    return role == "admin" || role == "owner" || role == "system_admin";
}

SessionActor AppConfig::sessionActorOf(const State& state) {
    SessionActor actor{state.sessionUserId, isAdministrator(state), state.sessionLibraryIds, state.sessionPermissions};
    if (state.settings.mode == AppMode::Local && state.sessionUserId) actor.tenantId = state.settings.tenantId;
    return actor;
}

bool AppConfig::isAdmin() const { return read([](const State& s) { return isAdministrator(s); }); }

bool AppConfig::hasPermission(std::string_view key) const {
    return read([key](const State& s) {
        return isAdministrator(s) ||
               std::find(s.sessionPermissions.begin(), s.sessionPermissions.end(), key) != s.sessionPermissions.end();
    });
}

std::function<bool(std::string_view)> AppConfig::permissionCheck() const {
    return [this](std::string_view key) { return hasPermission(key); };
}

std::string AppConfig::currentUserKey() const {
    return read([](const State& s) {
        if (s.settings.lastLoginUserId) return trim(*s.settings.lastLoginUserId);
        if (s.sessionEmail) return trim(*s.sessionEmail);
        return trim(s.adminEmail);
    });
}

std::string AppConfig::tenantIdForCurrentMode(const std::vector<std::string>& tenantIds) const {
    const auto [mode, tenant] = read([](const State& s) { return std::pair(s.settings.mode, s.settings.tenantId); });
    if (mode == AppMode::Local &&
        std::find(tenantIds.begin(), tenantIds.end(), kLocalOrganizationId) != tenantIds.end()) {
        return kLocalOrganizationId;
    }
    if (mode == AppMode::Cloud && tenant) return *tenant;
    return tenantIds.empty() ? std::string(kLocalOrganizationId) : tenantIds.front();
}

BackendSettings AppConfig::backendSettings() const {
    return read([](const State& s) {
        return BackendSettings{s.settings.mode, s.settings.apiEndpoint, s.settings.language};
    });
}

void AppConfig::rebuildServices() { _backendManager->rebuildServices(backendSettings()); }

// --- Setters -----------------------------------------------------------------------------------

void AppConfig::setSetupComplete(bool complete) {
    update([complete](State& s) { s.settings.isSetupComplete = complete; });
    notifyListeners();
    saveConfig();
}

void AppConfig::setMode(AppMode mode) {
    update([mode](State& s) { s.settings.mode = mode; });
    rebuildServices();
    notifyListeners();
    saveConfig();
}

void AppConfig::setLanguage(std::string_view code) {
    update([language = normalizeLanguage(code)](State& s) { s.settings.language = language; });
    rebuildServices();
    notifyListeners();
    saveConfig();
}

void AppConfig::setThemeMode(ThemeMode mode) {
    update([mode](State& s) { s.settings.themeMode = mode; });
    notifyListeners();
    saveConfig();
}

void AppConfig::setThemeModeForLogin(ThemeMode mode) {
    update([mode](State& s) { s.pendingLoginThemeMode = mode; });
    setThemeMode(mode);
}

std::optional<ThemeMode> AppConfig::takePendingLoginThemeMode() {
    std::lock_guard lock(_mutex);
    return std::exchange(_state.pendingLoginThemeMode, std::nullopt);
}

void AppConfig::setTenantId(std::optional<std::string> id) {
    SessionActor actor;
    bool signedIn = false;
    bool changed = false;
    update([&](State& s) {
        changed = s.settings.tenantId != id;
        s.settings.tenantId = std::move(id);
        signedIn = s.sessionUserId.has_value();
        actor = sessionActorOf(s);
    });
    // The local store follows the session's organization.
    if (signedIn && changed) _dependencies.setLocalActor(actor);
    notifyListeners();
    saveConfig();
}

void AppConfig::applyActiveLibraryAccess(State& state) {
    // An administrator's role and permissions are never replaced by one library's access.
    if (isAdministrator(state) || state.sessionLibraryAccess.empty()) return;
    const auto& accesses = state.sessionLibraryAccess;
    const auto found = state.settings.activeLibraryId
                           ? std::find_if(accesses.begin(), accesses.end(),
                                          [&](const auto& entry) { return entry.first == *state.settings.activeLibraryId; })
                           : accesses.end();
    if (found == accesses.end()) {
        state.sessionPermissions.clear();
        return;
    }
    state.sessionRole = found->second.role;
    state.sessionPermissions = found->second.permissions;
}

void AppConfig::setActiveLibraryId(std::optional<std::string> id) {
    SessionActor actor;
    update([&](State& s) {
        s.settings.activeLibraryId = std::move(id);
        applyActiveLibraryAccess(s);
        actor = sessionActorOf(s);
    });
    _dependencies.setLocalActor(actor);
    notifyListeners();
    saveConfig();
}

void AppConfig::setLastLoginUserId(std::optional<std::string_view> value) {
    std::optional<std::string> normalized;
    if (value) {
        std::string text = toLowerAscii(trim(*value));
        if (!text.empty()) normalized = std::move(text);
    }
    update([&normalized](State& s) { s.settings.lastLoginUserId = std::move(normalized); });
    notifyListeners();
    saveConfig();
}

void AppConfig::setBackupLocation(std::optional<std::string> path) {
    const std::string shown = path.value_or("");
    update([&path](State& s) { s.settings.backupLocation = std::move(path); });
    SupportLogger::log("AppConfig: Backup location updated: " + shown);
    notifyListeners();
    saveConfig();
}

void AppConfig::setApiEndpoint(std::string url, bool isCustom) {
    std::string endpoint = isCustom ? std::move(url) : builtInCloudApiUrl();
    update([&endpoint, isCustom](State& s) {
        s.settings.apiEndpoint = std::move(endpoint);
        s.settings.isCustomEndpoint = isCustom;
        s.settings.isConnectionTested = false;
    });
    notifyListeners();
    saveConfig();
}

void AppConfig::setConnectionTested(bool tested, std::optional<NetworkDiagnosticResult> diagnostic) {
    update([tested, diagnostic](State& s) {
        s.settings.isConnectionTested = tested;
        s.connectionDiagnostic = diagnostic;
    });
    notifyListeners();
    saveConfig();
}

void AppConfig::saveBusinessDataThenConfig() {
    std::exception_ptr profileFailure;
    try {
        saveBusinessData();
    } catch (...) {
        profileFailure = std::current_exception();
    }
    saveConfig();
    if (profileFailure) std::rethrow_exception(profileFailure);
}

void AppConfig::setEstablishmentDetails(const EstablishmentDetails& details) {
    update([&details](State& s) {
        if (details.name) s.settings.establishmentName = details.name;
        if (details.address) s.establishmentAddress = details.address;
        if (details.website) s.establishmentWebsite = details.website;
        if (details.logoUrl) s.settings.establishmentLogoUrl = details.logoUrl;
    });
    notifyListeners();
    if (details.persistBusinessData) {
        saveBusinessDataThenConfig();
    } else {
        saveConfig();
    }
}

void AppConfig::updateSystemSettings(const SystemSettingsUpdate& change) {
    update([&change](State& s) {
        if (change.currencyCode) {
            s.settings.currency = CurrencyService::normalize(change.currencyCode, change.currencyName,
                                                             change.currencySafeSymbol, change.currencySymbol);
        }
        if (change.timezone) s.settings.timezone = *change.timezone;
        if (change.dateTimeFormat) s.settings.dateTimeFormat = *change.dateTimeFormat;
        if (change.timeFormat) s.settings.timeFormat = *change.timeFormat;
    });
    notifyListeners();
    saveBusinessDataThenConfig();
}

void AppConfig::updateRegistration(const RegistrationUpdate& registration) {
    bool changed = false;
    update([&](State& s) {
        const auto assign = [&changed](std::string& field, const std::string& value) {
            if (field == value) return;
            field = value;
            changed = true;
        };
        assign(s.adminName, registration.name);
        if (registration.designation) assign(s.adminDesignation, *registration.designation);
        if (registration.email) assign(s.adminEmail, *registration.email);
        assign(s.adminPhone, registration.phone);
        assign(s.adminDialingCode, registration.dialingCode);
        assign(s.adminCountry, registration.countryName);
        assign(s.adminCountryIso, toLowerAscii(registration.countryIso));
    });
    if (!changed) return;
    notifyListeners();
    saveBusinessData();
}

void AppConfig::setPassword(std::string text) {
    update([&text](State& s) { s.pendingPassword = std::move(text); });
    notifyListeners();
}

void AppConfig::setConfirmPassword(std::string text) {
    update([&text](State& s) { s.pendingConfirmPassword = std::move(text); });
    notifyListeners();
}

void AppConfig::commitPasswordForLogin() {
    if (read([](const State& s) { return s.pendingPassword.empty(); })) return;
    saveBusinessData();
    update([](State& s) {
        s.pendingPassword.clear();
        s.pendingConfirmPassword.clear();
    });
    notifyListeners();
}

void AppConfig::setIsCloudRegistered(bool registered) {
    update([registered](State& s) { s.isCloudRegistered = registered; });
    notifyListeners();
}

void AppConfig::setSessionUser(const SessionUserUpdate& user) {
    SessionActor actor;
    update([&](State& s) {
        s.sessionUserId = user.userId ? std::optional(trim(*user.userId)) : std::nullopt;
        s.sessionName = user.name;
        s.sessionEmail = user.email;
        s.sessionDesignation = user.designation;
        s.sessionPhone = user.phone;
        s.sessionDialingCode = user.dialingCode;
        s.sessionCountry = user.country;
        s.sessionCountryIso = user.countryIso;
        s.sessionAddress = user.address;
        s.sessionProfileImage = user.profileImage;
        // A sign-in (or sign-out) replaces every right of the previous session: what it does not
        // pass is cleared, never kept.
        s.sessionRole = user.role;
        s.sessionRoleName = user.roleName;
        s.sessionPermissions = user.permissions.value_or(std::vector<std::string>{});
        std::vector<std::string> ids;
        for (const auto& id : user.libraryIds.value_or(std::vector<std::string>{})) {
            if (isBlank(id) || std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
            ids.push_back(id);
        }
        s.sessionLibraryIds = std::move(ids);
        LibraryAccessMap accesses;
        for (const auto& access : user.libraryAccess.value_or(std::vector<LibraryAccess>{})) {
            std::string id = trim(access.libraryId);
            if (id.empty()) continue;
            const auto existing =
                std::find_if(accesses.begin(), accesses.end(), [&id](const auto& entry) { return entry.first == id; });
            if (existing != accesses.end()) {
                existing->second = access;
            } else {
                accesses.emplace_back(std::move(id), access);
            }
        }
        s.sessionLibraryAccess = std::move(accesses);
        applyActiveLibraryAccess(s);
        actor = sessionActorOf(s);
    });
    // The local store acts for the same person with the same rights.
    _dependencies.setLocalActor(actor);
    notifyListeners();
}

// --- "config.json" -----------------------------------------------------------------------------

bool AppConfig::saveConfig() {
    std::lock_guard saveLock(_saveMutex);
    fs::path file;
    try {
        file = PathHelper::getConfigFile();
        if (!fs::exists(file)) SupportLogger::log("AppConfig: Creating NEW config.json file.");
        // Taken under the save lock, so every save writes the values current when it runs.
        const AppSettings current = settings();
        debugPrint("AppConfig: Saving config to " + file.string() + "...");
        ConfigFile::write(file, current);
        debugPrint("AppConfig: Config saved successfully.");
        return true;
    } catch (const std::exception& failure) {
        debugPrint("AppConfig: Error saving config" + (file.empty() ? std::string() : " to " + file.string()) +
                   ": " + failure.what());
        return false;
    }
}

}  // namespace shelvora
