#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/secure_api_client.h"
#include "core/config/app_config_dependencies.h"

namespace shelvora {

class AccountsService;
class AppConfig;
class AuditLogService;
class AuthService;
class BackgroundExecutor;
class CirculationService;
class CloudSessionService;
class DashboardService;
class LibraryCardService;
class LibraryService;
class MemberService;
class MemberServiceRequestService;
class MemberTypeService;
class MembershipPlanService;
class NavigationCountService;
class NetworkDiagnosticService;
class NetworkProbe;
class NotificationManagementService;
class OrganizationCalendarService;
class PendingRegistrationService;
class PrintLabelService;
class PublicPageService;
class ReadingRoomService;
class ReportingService;
class SqliteDatabase;
class StaffAccountService;
class StaffRoleService;
class VisitorService;

struct BackendManagerDependencies {
    // Required: the one cloud session of the application.
    std::shared_ptr<CloudSessionService> session;
    // The local store of local mode. Unset: SqliteDatabase::instance().
    std::function<SqliteDatabase&()> localDatabase;
    // Runs requests nobody waits for (the sign-out notice). Unset: a worker thread of its own.
    std::shared_ptr<BackgroundExecutor> executor;
    // What the network diagnosis probes with. Unset: the system's resolver and sockets.
    std::shared_ptr<NetworkProbe> networkProbe;
    // Base URL of the one-time-code service. Unset: the deployment setting, else a placeholder
    // that never resolves.
    std::optional<std::string> otpApiUrl;
    ApiTimeouts timeouts;
    // Removes a local profile picture that a deleted record leaves behind; true when a file went.
    // Unset: pictures stay.
    std::function<bool(const std::filesystem::path&)> deleteProfileImage;
    // Stores a member's new picture (bytes, file stem) under a new name, keeping earlier ones;
    // answers its path. Unset: member pictures cannot be changed in local mode.
    std::function<std::optional<std::filesystem::path>(std::string_view, std::string_view)> saveMemberProfileImage;
};

// The switchboard between the screens and the two back ends: one implementation of every
// service interface for the current mode, the two REST clients and the network diagnosis. It
// only builds sets of services; it never decides anything per request.
//
// Every rebuild makes a whole new set and swaps it in at once, so no caller sees half a set;
// callers that hold a service from an earlier set keep using it. Getters may be called from any
// thread; calling one before initialize is a programming error (std::logic_error).
class ServiceBackendManager final : public BackendManager {
public:
    static constexpr const char* kOtpApiUrlSetting = "SHELVORA_OTP_API_URL";
    static constexpr const char* kDefaultOtpApiUrl = "https://otp.shelvora.invalid";

    // Keeps `owner` (which creates and outlives the manager) to read its state at rebuilds.
    ServiceBackendManager(AppConfig& owner, BackendManagerDependencies dependencies);
    ~ServiceBackendManager() override;

    // Once: the network diagnosis, then the services of the settings' mode.
    void initialize(const BackendSettings& settings) override;
    // A new set for a changed mode, language or endpoint; nothing before initialize.
    void rebuildServices(const BackendSettings& settings) override;
    // A new set from the owner's current settings: before every sign-in attempt and after the
    // endpoint is saved.
    void rebuildServices();

    std::shared_ptr<SecureApiClient> otpApi() const;
    std::shared_ptr<SecureApiClient> cloudApi() const;
    std::shared_ptr<AuthService> auth() const;
    std::shared_ptr<LibraryService> library() const;
    std::shared_ptr<StaffRoleService> staffRoles() const;
    std::shared_ptr<StaffAccountService> staffAccounts() const;
    std::shared_ptr<MembershipPlanService> membershipPlans() const;
    std::shared_ptr<MemberTypeService> memberTypes() const;
    std::shared_ptr<MemberService> members() const;
    // Cloud mode only; null in local mode.
    std::shared_ptr<MemberServiceRequestService> memberServiceRequests() const;
    std::shared_ptr<LibraryCardService> libraryCards() const;
    std::shared_ptr<PrintLabelService> printLabels() const;
    std::shared_ptr<CirculationService> circulation() const;
    std::shared_ptr<AccountsService> accounts() const;
    std::shared_ptr<ReportingService> reporting() const;
    std::shared_ptr<PendingRegistrationService> pendingRegistrations() const;
    std::shared_ptr<OrganizationCalendarService> organizationCalendar() const;
    std::shared_ptr<DashboardService> dashboard() const;
    std::shared_ptr<NavigationCountService> navigationCounts() const;
    std::shared_ptr<NotificationManagementService> notifications() const;
    std::shared_ptr<VisitorService> visitors() const;
    std::shared_ptr<ReadingRoomService> readingRooms() const;
    std::shared_ptr<PublicPageService> publicPage() const;
    std::shared_ptr<AuditLogService> auditLogs() const;
    // Set once by initialize and never replaced.
    std::shared_ptr<NetworkDiagnosticService> network() const;
    std::shared_ptr<CloudSessionService> session() const { return _dependencies.session; }

private:
    struct ServiceSet;

    std::shared_ptr<const ServiceSet> current() const;
    std::shared_ptr<const ServiceSet> build(const BackendSettings& settings) const;
    std::shared_ptr<SecureApiClient> makeClient(const std::string& baseUrl, const std::string& language) const;

    AppConfig& _owner;
    BackendManagerDependencies _dependencies;
    std::string _otpApiUrl;
    std::string _otpProductCode;  // the one-time-code service's product code (a deployment setting)
    mutable std::mutex _mutex;  // guards _network and _services
    std::shared_ptr<NetworkDiagnosticService> _network;
    std::shared_ptr<const ServiceSet> _services;
};

// What AppConfig's dependencies create the manager with.
std::function<std::unique_ptr<BackendManager>(AppConfig&)> makeBackendManagerFactory(
    BackendManagerDependencies dependencies);

}  // namespace shelvora
