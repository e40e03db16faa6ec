#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config/app_config_dependencies.h"
#include "core/config/app_settings.h"
#include "core/models/library_access.h"
#include "core/services/network_diagnostic_result.h"

namespace shelvora {

// The signed-in user's access per library, by trimmed library id, in the order received.
using LibraryAccessMap = std::vector<std::pair<std::string, LibraryAccess>>;

// The argument structs below are filled with designated initialisers, naming only what is passed.

// Arguments of AppConfig::setSessionUser (sign-in and sign-out). Everything is applied: an absent
// value clears its field, so no role, permission or library outlives the session that had it.
struct SessionUserUpdate {
    std::optional<std::string> userId{};
    std::optional<std::string> name{};
    std::optional<std::string> email{};
    std::optional<std::string> designation{};
    std::optional<std::string> phone{};
    std::optional<std::string> dialingCode{};
    std::optional<std::string> country{};
    std::optional<std::string> countryIso{};
    std::optional<std::string> address{};
    std::optional<std::string> profileImage{};
    std::optional<std::string> role{};
    // The name the library gave the staff role ("Circulation Desk"); shown only, never a right.
    std::optional<std::string> roleName{};
    std::optional<std::vector<std::string>> permissions{};
    std::optional<std::vector<std::string>> libraryIds{};
    std::optional<std::vector<LibraryAccess>> libraryAccess{};
    // Accepted from the sign-in code and not used here.
    std::optional<std::string> staffStatus{};
    std::optional<bool> staffRoleActive{};
};

// Arguments of AppConfig::setEstablishmentDetails; an absent value leaves its field.
struct EstablishmentDetails {
    std::optional<std::string> name{};
    std::optional<std::string> address{};
    std::optional<std::string> website{};
    std::optional<std::string> logoUrl{};
    bool persistBusinessData = true;
};

// Arguments of AppConfig::updateSystemSettings; an absent value leaves its field. The currency
// changes only when a code is given.
struct SystemSettingsUpdate {
    std::optional<std::string> currencyCode{};
    std::optional<std::string> currencyName{};
    std::optional<std::string> currencySafeSymbol{};
    std::optional<std::string> currencySymbol{};
    std::optional<std::string> dateTimeFormat{};
    std::optional<std::string> timeFormat{};
    std::optional<std::string> timezone{};
};

// Arguments of AppConfig::updateRegistration: the administrator as the setup wizard collects it.
struct RegistrationUpdate {
    std::string name{};
    std::optional<std::string> designation{};  // applied only when given
    std::optional<std::string> email{};        // applied only when given
    std::string phone{};                       // without the dialing code
    std::string dialingCode{};
    std::string countryName{};
    std::string countryIso{};
};

// The one application state: installation settings ("config.json"), the business profile
// mirrored from the local database, the signed-in user and the start-up state. Listeners are
// called after every change, synchronously, on the thread that made it and outside every lock
// (the UI bridges them to its own thread). Reads are safe from any thread, also while
// initialize() runs on a worker. Setters that persist write "config.json" before they return;
// saves run one at a time and each writes the values current when it runs.
class AppConfig {
public:
    static constexpr const char* kLocalOrganizationId = "local-organization";

    using Listener = std::function<void()>;
    using ListenerId = std::uint64_t;

    // Creates the owned services; starts nothing. Throws std::invalid_argument when a required
    // dependency is missing.
    explicit AppConfig(AppConfigDependencies dependencies);
    ~AppConfig();
    AppConfig(const AppConfig&) = delete;
    AppConfig& operator=(const AppConfig&) = delete;

    // Start-up, once (later calls return at once): load "config.json", take over a restore
    // finished at start-up, open the local database, wire the services, load the business
    // profile, finish the restore hand-over, start the backup scheduler. isLoading turns false
    // only when every step succeeded; a failure of the database, the wiring or a later step is
    // thrown with isLoading still true.
    void initialize();
    // After initialize() threw: loading has ended and the values present stand (the splash,
    // which waits for as long as loading lasts, then goes on with them).
    void endLoadingAfterFailure();

    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);
    void notifyListeners();

    BackendManager& backendManager() const { return *_backendManager; }
    BackupService& backupService() const { return *_backupService; }
    CloudBackupService& cloudBackupService() const { return *_cloudBackupService; }

    // --- Installation settings ------------------------------------------------------------------
    AppSettings settings() const;
    bool isSetupComplete() const;
    AppMode mode() const;
    std::string language() const;
    ThemeMode themeMode() const;
    std::optional<ThemeMode> pendingLoginThemeMode() const;
    std::optional<std::string> tenantId() const;
    std::optional<std::string> activeLibraryId() const;
    std::optional<std::string> lastLogoId() const;
    std::optional<std::string> backupLocation() const;
    std::string apiEndpoint() const;
    bool isCustomEndpoint() const;
    bool isConnectionTested() const;
    std::optional<NetworkDiagnosticResult> connectionDiagnostic() const;
    bool isCloudRegistered() const;
    std::string dateTimeFormat() const;
    std::string timeFormat() const;
    std::string timezone() const;
    std::string currencyCode() const;
    std::string currencyName() const;
    std::string currencySymbol() const;
    std::string currencySafeSymbol() const;
    std::optional<std::string> lastLoginUserId() const;

    // --- Start-up state ---------------------------------------------------------------------------
    bool isLoading() const;
    bool configFileExists() const;
    // Why the local database did not open, when its opening failed (initialize then stops there).
    std::optional<StoreOpenFailure> localDatabaseFailure() const;

    // --- Business profile -------------------------------------------------------------------------
    std::optional<std::string> establishmentName() const;
    std::optional<std::string> establishmentAddress() const;
    std::optional<std::string> establishmentWebsite() const;
    std::optional<std::string> establishmentLogoUrl() const;
    std::string adminName() const;
    std::string adminDesignation() const;
    std::string adminEmail() const;
    std::string adminPhone() const;  // without the dialing code
    std::string adminDialingCode() const;
    std::string adminCountry() const;
    std::string adminCountryIso() const;
    std::string pendingPassword() const;
    std::string pendingConfirmPassword() const;

    // --- Signed-in user ---------------------------------------------------------------------------
    std::optional<std::string> sessionUserId() const;
    std::optional<std::string> sessionName() const;
    std::optional<std::string> sessionEmail() const;
    std::optional<std::string> sessionDesignation() const;
    std::optional<std::string> sessionPhone() const;
    std::optional<std::string> sessionDialingCode() const;
    std::optional<std::string> sessionCountry() const;
    std::optional<std::string> sessionCountryIso() const;
    std::optional<std::string> sessionAddress() const;
    std::optional<std::string> sessionProfileImage() const;
    std::optional<std::string> sessionRole() const;
    std::optional<std::string> sessionRoleName() const;
    std::vector<std::string> sessionPermissions() const;
    std::vector<std::string> sessionLibraryIds() const;
    LibraryAccessMap sessionLibraryAccess() const;

    // Full access only for the roles "admin", "owner" and "system_admin" in any letter case; no
    // role, or an empty one, is never an administrator.
    bool isAdmin() const;
    // isAdmin, else whether the key is one of the session permissions (exact comparison).
    bool hasPermission(std::string_view key) const;
    // The same check as a function value for services that check permissions themselves.
    std::function<bool(std::string_view)> permissionCheck() const;
    // The acting user's key: the first of lastLoginUserId, sessionEmail and adminEmail that is
    // set, trimmed.
    std::string currentUserKey() const;
    // Local mode: "local-organization" when the list holds it; cloud mode: tenantId when set;
    // otherwise the first id, or "local-organization" for an empty list.
    std::string tenantIdForCurrentMode(const std::vector<std::string>& tenantIds) const;

    // --- Setters: each changes its fields, notifies, then saves "config.json" unless noted -------
    void setSetupComplete(bool complete);
    void setMode(AppMode mode);              // rebuilds the services before notifying
    void setLanguage(std::string_view code);  // normalised; rebuilds the services before notifying
    void setThemeMode(ThemeMode mode);
    void setThemeModeForLogin(ThemeMode mode);
    // The theme chosen on the login screen, once; no notification, no save.
    std::optional<ThemeMode> takePendingLoginThemeMode();
    void setTenantId(std::optional<std::string> id);
    // Applies that library's access to a non-administrator and hands the actor to the local store.
    void setActiveLibraryId(std::optional<std::string> id);
    void setLastLoginUserId(std::optional<std::string_view> value);  // trimmed, lower-cased
    void setBackupLocation(std::optional<std::string> path);
    // A non-custom endpoint is always the built-in one; the connection counts as untested.
    void setApiEndpoint(std::string url, bool isCustom);
    void setConnectionTested(bool tested, std::optional<NetworkDiagnosticResult> diagnostic = std::nullopt);
    // Notifies, saves the business profile when asked, then saves "config.json" (also when the
    // profile failed, whose error is then rethrown).
    void setEstablishmentDetails(const EstablishmentDetails& details);
    // Notifies, saves the business profile and "config.json"; a profile failure is rethrown
    // after the file is written.
    void updateSystemSettings(const SystemSettingsUpdate& update);
    // Sets the administrator fields that differ, notifies and saves the business profile; does
    // nothing when nothing differs. Profile failures are thrown.
    void updateRegistration(const RegistrationUpdate& registration);
    // Held in memory only until commitPasswordForLogin.
    void setPassword(std::string text);
    void setConfirmPassword(std::string text);
    // With a pending password: saves the business profile (storing only the password's hash),
    // then forgets both pending texts and notifies. A failure is thrown and keeps them.
    void commitPasswordForLogin();
    void setIsCloudRegistered(bool registered);  // not stored
    // Not stored; hands the new actor to the local store.
    void setSessionUser(const SessionUserUpdate& user);

    // --- Persistence ------------------------------------------------------------------------------
    // Writes "config.json" from the current values. Failures go to the debug console and answer
    // false; the previous file then stays whole.
    bool saveConfig();
    // Writes the administrator and the organization to the local database, then notifies.
    // Throws what the store or the password hashing throws.
    void saveBusinessData();

    // --- Cloud endpoint ---------------------------------------------------------------------------
    // GET <apiEndpoint>/test-api-connection within 10 seconds; records the outcome (with the
    // diagnosis of a failure) and answers whether the server answered 200. Never throws.
    bool testConnection();
    // In cloud mode with an organization: takes the organization's name, logo, id and library
    // from <apiEndpoint>/branding. Failures are logged; nothing is thrown.
    void fetchBranding();

private:
    struct State {
        AppSettings settings;
        std::optional<ThemeMode> pendingLoginThemeMode;
        std::optional<NetworkDiagnosticResult> connectionDiagnostic;
        bool isCloudRegistered = false;
        bool configFileExists = false;
        bool isLoading = true;
        std::optional<std::string> establishmentAddress;
        std::optional<std::string> establishmentWebsite;
        std::string adminName;
        std::string adminDesignation;
        std::string adminEmail;
        std::string adminPhone;
        std::string adminDialingCode = "+1";
        std::string adminCountry = "USA";
        std::string adminCountryIso = "us";
        std::string pendingPassword;
        std::string pendingConfirmPassword;
        std::optional<std::string> sessionUserId;
        std::optional<std::string> sessionName;
        std::optional<std::string> sessionEmail;
        std::optional<std::string> sessionDesignation;
        std::optional<std::string> sessionPhone;
        std::optional<std::string> sessionDialingCode;
        std::optional<std::string> sessionCountry;
        std::optional<std::string> sessionCountryIso;
        std::optional<std::string> sessionAddress;
        std::optional<std::string> sessionProfileImage;
        std::optional<std::string> sessionRole;
        std::optional<std::string> sessionRoleName;
        std::vector<std::string> sessionPermissions;
        std::vector<std::string> sessionLibraryIds;
        LibraryAccessMap sessionLibraryAccess;
    };

    template <typename Get>
    auto read(Get&& get) const {
        std::lock_guard lock(_mutex);
        return get(_state);
    }
    template <typename Change>
    void update(Change&& change) {
        std::lock_guard lock(_mutex);
        change(_state);
    }

    static SessionActor sessionActorOf(const State& state);
    static bool isAdministrator(const State& state);
    static void applyActiveLibraryAccess(State& state);
    BackendSettings backendSettings() const;
    // A response of any status; throws HttpTransportError when none came.
    HttpResponse send(const HttpRequest& request) const;
    void rebuildServices();
    void loadConfig();
    void loadBusinessData();
    // Runs a profile save beside a config save so that one failing cannot skip the other.
    void saveBusinessDataThenConfig();

    AppConfigDependencies _dependencies;
    std::unique_ptr<BackendManager> _backendManager;
    std::unique_ptr<BackupService> _backupService;
    std::unique_ptr<CloudBackupService> _cloudBackupService;

    mutable std::mutex _mutex;  // guards _state
    State _state;
    std::mutex _saveMutex;      // one "config.json" write at a time
    std::mutex _listenerMutex;  // guards _listeners and _nextListenerId
    std::vector<std::pair<ListenerId, std::shared_ptr<Listener>>> _listeners;
    ListenerId _nextListenerId = 1;
    std::atomic<bool> _initializeStarted{false};
};

}  // namespace shelvora
