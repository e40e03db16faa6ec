#include "core/services/backend/backend_manager.h"

#include <stdexcept>

#include "core/config/app_config.h"
#include "core/config/env.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/backend/unavailable_member_services.h"
#include "core/services/backend/unavailable_membership_services.h"
#include "core/services/backend/unavailable_library_staff_services.h"
#include "core/services/backend/unavailable_cards_reading_room_visitors_services.h"
#include "core/services/backend/unavailable_services.h"
#include "core/services/backend/unavailable_registration_public_labels_services.h"
#include "core/services/implementations/cloud/cloud_member_service_request_service.h"
#include "core/services/implementations/cloud/cloud_pending_registration_service.h"
#include "core/services/implementations/cloud/cloud_print_label_service.h"
#include "core/services/implementations/cloud/cloud_public_page_service.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/cloud/cloud_dashboard_service.h"
#include "core/services/implementations/cloud/cloud_notification_management_service.h"
#include "core/services/implementations/cloud/cloud_organization_calendar_service.h"
#include "core/services/preferences_store.h"
#include "core/services/cloud_session.h"
#include "core/services/implementations/cloud/cloud_audit_log_service.h"
#include "core/services/implementations/cloud/cloud_auth_service.h"
#include "core/services/implementations/cloud/cloud_library_card_service.h"
#include "core/services/implementations/cloud/cloud_library_service.h"
#include "core/services/implementations/cloud/cloud_member_service.h"
#include "core/services/implementations/cloud/cloud_member_type_service.h"
#include "core/services/implementations/cloud/cloud_membership_plan_service.h"
#include "core/services/implementations/cloud/cloud_staff_account_service.h"
#include "core/services/implementations/cloud/cloud_reading_room_service.h"
#include "core/services/implementations/cloud/cloud_staff_role_service.h"
#include "core/services/implementations/cloud/cloud_visitor_service.h"
#include "core/services/implementations/sqlite/sqlite_accounts_service.h"
#include "core/services/implementations/sqlite/sqlite_reporting_service.h"
#include "core/services/implementations/sqlite/sqlite_audit_log_service.h"
#include "core/services/implementations/sqlite/sqlite_auth_service.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_library_card_service.h"
#include "core/services/implementations/sqlite/sqlite_reading_room_service.h"
#include "core/services/implementations/sqlite/sqlite_visitor_service.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/services/implementations/sqlite/sqlite_member_type_service.h"
#include "core/services/implementations/sqlite/sqlite_dashboard_service.h"
#include "core/services/implementations/sqlite/sqlite_navigation_count_service.h"
#include "core/services/implementations/sqlite/sqlite_membership_plan_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/services/implementations/sqlite/sqlite_organization_calendar_service.h"
#include "core/services/implementations/sqlite/sqlite_print_label_service.h"
#include "core/services/implementations/sqlite/sqlite_registration_public_page_services.h"
#include "core/services/implementations/sqlite/sqlite_staff_account_service.h"
#include "core/services/implementations/sqlite/sqlite_staff_role_service.h"
#include "core/services/interfaces/accounts_service.h"
#include "core/services/backend/unavailable_accounts_reporting_services.h"
#include "core/services/implementations/cloud/cloud_accounts_service.h"
#include "core/services/implementations/cloud/cloud_reporting_service.h"
#include "core/services/backend/unavailable_circulation_services.h"
#include "core/services/implementations/cloud/cloud_circulation_service.h"
#include "core/services/interfaces/circulation_service.h"
#include "core/services/interfaces/dashboard_service.h"
#include "core/services/interfaces/library_card_service.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/member_service.h"
#include "core/services/interfaces/member_service_request_service.h"
#include "core/services/interfaces/member_type_service.h"
#include "core/services/interfaces/membership_plan_service.h"
#include "core/services/interfaces/navigation_count_service.h"
#include "core/services/interfaces/notification_management_service.h"
#include "core/services/interfaces/organization_calendar_service.h"
#include "core/services/interfaces/pending_registration_service.h"
#include "core/services/interfaces/print_label_service.h"
#include "core/services/interfaces/public_page_service.h"
#include "core/services/interfaces/reading_room_service.h"
#include "core/services/interfaces/reporting_service.h"
#include "core/services/interfaces/staff_account_service.h"
#include "core/services/interfaces/staff_role_service.h"
#include "core/services/interfaces/visitor_service.h"
#include "core/services/network_diagnostic_service.h"
#include "core/utils/background_executor.h"
#include "core/utils/clock.h"

namespace shelvora {

struct ServiceBackendManager::ServiceSet {
    std::shared_ptr<SecureApiClient> otpApi;
    std::shared_ptr<SecureApiClient> cloudApi;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<LibraryService> library;
    std::shared_ptr<StaffRoleService> staffRoles;
    std::shared_ptr<StaffAccountService> staffAccounts;
    std::shared_ptr<MembershipPlanService> membershipPlans;
    std::shared_ptr<MemberTypeService> memberTypes;
    std::shared_ptr<MemberService> members;
    std::shared_ptr<MemberServiceRequestService> memberServiceRequests;
    std::shared_ptr<LibraryCardService> libraryCards;
    std::shared_ptr<PrintLabelService> printLabels;
    std::shared_ptr<CirculationService> circulation;
    std::shared_ptr<AccountsService> accounts;
    std::shared_ptr<ReportingService> reporting;
    std::shared_ptr<PendingRegistrationService> pendingRegistrations;
    std::shared_ptr<OrganizationCalendarService> organizationCalendar;
    std::shared_ptr<DashboardService> dashboard;
    std::shared_ptr<NavigationCountService> navigationCounts;
    std::shared_ptr<NotificationManagementService> notifications;
    std::shared_ptr<VisitorService> visitors;
    std::shared_ptr<ReadingRoomService> readingRooms;
    std::shared_ptr<PublicPageService> publicPage;
    std::shared_ptr<AuditLogService> auditLogs;
};

namespace {

// The implementations that are not built yet, named as the mode's class will be.
template <typename Interface>
std::shared_ptr<Interface> pending(const char* prefix, const char* name) {
    return std::make_shared<UnavailableService<Interface>>(std::string(prefix) + name);
}

template <typename Set>
void fillPending(Set& set, const char* prefix) {
    set.library = std::string_view(prefix) == "Cloud"
                      ? std::shared_ptr<LibraryService>(std::make_shared<CloudLibraryService>(set.cloudApi))
                      : std::make_shared<UnavailableLibraryService>();
    set.staffRoles = std::string_view(prefix) == "Cloud"
                         ? std::shared_ptr<StaffRoleService>(std::make_shared<CloudStaffRoleService>(set.cloudApi))
                         : std::make_shared<UnavailableStaffRoleService>();
    set.staffAccounts =
        std::string_view(prefix) == "Cloud"
            ? std::shared_ptr<StaffAccountService>(std::make_shared<CloudStaffAccountService>(set.cloudApi))
            : std::make_shared<UnavailableStaffAccountService>();
    set.membershipPlans =
        std::string_view(prefix) == "Cloud"
            ? std::shared_ptr<MembershipPlanService>(std::make_shared<CloudMembershipPlanService>(set.cloudApi))
            : std::make_shared<UnavailableMembershipPlanService>();
    set.memberTypes = std::string_view(prefix) == "Cloud"
                          ? std::shared_ptr<MemberTypeService>(std::make_shared<CloudMemberTypeService>(set.cloudApi))
                          : std::make_shared<UnavailableMemberTypeService>();
    // The notification service comes before the services that share it; the local one is set
    // by build().
    if (std::string_view(prefix) == "Cloud") {
        set.notifications = std::make_shared<CloudNotificationManagementService>(set.cloudApi);
    }
    set.members = std::string_view(prefix) == "Cloud"
                      ? std::shared_ptr<MemberService>(std::make_shared<CloudMemberService>(set.cloudApi))
                      : std::make_shared<UnavailableMemberService>();
    set.libraryCards =
        std::string_view(prefix) == "Cloud"
            ? std::shared_ptr<LibraryCardService>(std::make_shared<CloudLibraryCardService>(set.cloudApi))
            : std::make_shared<UnavailableLibraryCardService>();
    // The local label service needs the store: build() sets it.
    set.printLabels = std::string_view(prefix) == "Cloud"
                          ? std::shared_ptr<PrintLabelService>(std::make_shared<CloudPrintLabelService>(set.cloudApi))
                          : nullptr;
    set.circulation = std::string_view(prefix) == "Cloud"
                          ? std::shared_ptr<CirculationService>(std::make_shared<CloudCirculationService>(set.cloudApi))
                          : std::make_shared<UnavailableCirculationService>();
    set.accounts = std::string_view(prefix) == "Cloud"
                       ? std::shared_ptr<AccountsService>(std::make_shared<CloudAccountsService>(set.cloudApi))
                       : std::make_shared<UnavailableAccountsService>();
    // The local reporting service needs the store: build() sets it.
    set.reporting = std::string_view(prefix) == "Cloud"
                        ? std::shared_ptr<ReportingService>(std::make_shared<CloudReportingService>(set.cloudApi))
                        : nullptr;
    set.pendingRegistrations =
        std::string_view(prefix) == "Cloud"
            ? std::shared_ptr<PendingRegistrationService>(std::make_shared<CloudPendingRegistrationService>(set.cloudApi))
            : std::make_shared<UnavailablePendingRegistrationService>();
    set.organizationCalendar = std::string_view(prefix) == "Cloud"
                                   ? std::shared_ptr<OrganizationCalendarService>(
                                         std::make_shared<CloudOrganizationCalendarService>(set.cloudApi))
                                   : std::make_shared<UnavailableOrganizationCalendarService>();
    // The cloud dashboard needs the executor and the user key: build() sets it.
    set.dashboard = std::make_shared<UnavailableDashboardService>();
    set.navigationCounts = std::string_view(prefix) == "Cloud"
                               ? std::shared_ptr<NavigationCountService>(
                                     std::make_shared<CloudNavigationCountService>(set.cloudApi))
                               : std::make_shared<UnavailableNavigationCountService>();
    set.visitors = std::string_view(prefix) == "Cloud"
                       ? std::shared_ptr<VisitorService>(std::make_shared<CloudVisitorService>(set.cloudApi))
                       : nullptr;
    set.readingRooms =
        std::string_view(prefix) == "Cloud"
            ? std::shared_ptr<ReadingRoomService>(std::make_shared<CloudReadingRoomService>(set.cloudApi))
            : nullptr;
    set.publicPage = std::string_view(prefix) == "Cloud"
                         ? std::shared_ptr<PublicPageService>(std::make_shared<CloudPublicPageService>(set.cloudApi))
                         : std::make_shared<UnavailablePublicPageService>();
}

}  // namespace

ServiceBackendManager::ServiceBackendManager(AppConfig& owner, BackendManagerDependencies dependencies)
    : _owner(owner), _dependencies(std::move(dependencies)) {
    if (!_dependencies.session) throw std::invalid_argument("ServiceBackendManager needs the cloud session");
    if (!_dependencies.localDatabase) {
        _dependencies.localDatabase = []() -> SqliteDatabase& { return SqliteDatabase::instance(); };
    }
    if (!_dependencies.executor) _dependencies.executor = std::make_shared<ThreadBackgroundExecutor>("service background work");
    if (!_dependencies.networkProbe) _dependencies.networkProbe = NetworkDiagnosticService::defaultProbe();
    _otpApiUrl = _dependencies.otpApiUrl.value_or(env::setting(kOtpApiUrlSetting).value_or(kDefaultOtpApiUrl));
    _otpProductCode = env::setting(SqliteAuthService::kOtpProductCodeSetting)
                          .value_or(SqliteAuthService::kDefaultOtpProductCode);
}

ServiceBackendManager::~ServiceBackendManager() = default;

void ServiceBackendManager::initialize(const BackendSettings& settings) {
    {
        std::lock_guard lock(_mutex);
        if (!_network) _network = std::make_shared<NetworkDiagnosticService>(_dependencies.networkProbe);
    }
    rebuildServices(settings);
}

void ServiceBackendManager::rebuildServices(const BackendSettings& settings) {
    {
        // Before initialize there is nothing to replace: initialize builds the first set.
        std::lock_guard lock(_mutex);
        if (!_network) return;
    }
    auto services = build(settings);
    std::lock_guard lock(_mutex);
    _services = std::move(services);
}

void ServiceBackendManager::rebuildServices() {
    rebuildServices(BackendSettings{_owner.mode(), _owner.apiEndpoint(), _owner.language()});
}

std::shared_ptr<SecureApiClient> ServiceBackendManager::makeClient(const std::string& baseUrl,
                                                                   const std::string& language) const {
    SecureApiClientOptions options;
    options.session = _dependencies.session;
    // The diagnosis of the manager's first build serves every later client too.
    options.diagnose = [network = network()](const std::string& url) { return network->diagnose(url); };
    options.timeouts = _dependencies.timeouts;
    return std::make_shared<SecureApiClient>(baseUrl, language, std::move(options));
}

std::shared_ptr<const ServiceBackendManager::ServiceSet> ServiceBackendManager::build(
    const BackendSettings& settings) const {
    auto set = std::make_shared<ServiceSet>();
    set->otpApi = makeClient(_otpApiUrl, settings.language);
    set->cloudApi = makeClient(settings.apiEndpoint, settings.language);
    if (settings.mode == AppMode::Cloud) {
        set->auth = std::make_shared<CloudAuthService>(set->cloudApi, _dependencies.session, _dependencies.executor);
        set->auditLogs = std::make_shared<CloudAuditLogService>(set->cloudApi);
        fillPending(*set, "Cloud");
        set->dashboard = std::make_shared<CloudDashboardService>(
            set->cloudApi, std::make_shared<JsonFilePreferencesStore>(JsonFilePreferencesStore::defaultFile()),
            _dependencies.executor, [&owner = _owner] { return owner.currentUserKey(); });
        set->memberServiceRequests = std::make_shared<CloudMemberServiceRequestService>(set->cloudApi);
    } else {
        SqliteDatabase& database = _dependencies.localDatabase();
        set->auth = std::make_shared<SqliteAuthService>(database, set->otpApi, _otpProductCode);
        set->auditLogs = std::make_shared<SqliteAuditLogService>(database);
        set->notifications =
            std::make_shared<SqliteNotificationManagementService>(database, NotificationSenderSettings::fromEnvironment());
        fillPending(*set, "Sqlite");
        set->circulation = std::make_shared<SqliteCirculationService>(database, set->notifications,
                                                                      _dependencies.executor, std::make_shared<SystemClock>());
        set->library = std::make_shared<SqliteLibraryService>(database);
        set->libraryCards = std::make_shared<SqliteLibraryCardService>(database);
        set->visitors = std::make_shared<SqliteVisitorService>(database);
        set->readingRooms = std::make_shared<SqliteReadingRoomService>(database);
        set->staffRoles = std::make_shared<SqliteStaffRoleService>(database);
        set->staffAccounts =
            std::make_shared<SqliteStaffAccountService>(database, _dependencies.deleteProfileImage);
        set->membershipPlans = std::make_shared<SqliteMembershipPlanService>(database);
        set->memberTypes = std::make_shared<SqliteMemberTypeService>(database);
        // The member and accounts services share the set's one notification service.
        set->members = std::make_shared<SqliteMemberService>(
            database, set->notifications, _dependencies.executor,
            MemberProfileImageFiles{_dependencies.saveMemberProfileImage, _dependencies.deleteProfileImage});
        set->accounts = std::make_shared<SqliteAccountsService>(database, set->notifications, _dependencies.executor);
        set->reporting = std::make_shared<SqliteReportingService>(database);
        set->organizationCalendar = std::make_shared<SqliteOrganizationCalendarService>(database);
        set->pendingRegistrations = std::make_shared<SqlitePendingRegistrationService>(database);
        set->publicPage = std::make_shared<SqlitePublicPageService>();
        set->printLabels = std::make_shared<SqlitePrintLabelService>(database);
        set->navigationCounts = std::make_shared<SqliteNavigationCountService>(database);
        set->dashboard = std::make_shared<SqliteDashboardService>(
            database, set->notifications, std::make_shared<JsonFilePreferencesStore>(JsonFilePreferencesStore::defaultFile()),
            _dependencies.executor, [&owner = _owner] { return owner.currentUserKey(); });
        set->memberServiceRequests = nullptr;
    }
    return set;
}

std::shared_ptr<const ServiceBackendManager::ServiceSet> ServiceBackendManager::current() const {
    std::lock_guard lock(_mutex);
    if (!_services) throw std::logic_error("The backend manager is used before its initialize().");
    return _services;
}

std::shared_ptr<NetworkDiagnosticService> ServiceBackendManager::network() const {
    std::lock_guard lock(_mutex);
    if (!_network) throw std::logic_error("The backend manager is used before its initialize().");
    return _network;
}

std::shared_ptr<SecureApiClient> ServiceBackendManager::otpApi() const { return current()->otpApi; }
std::shared_ptr<SecureApiClient> ServiceBackendManager::cloudApi() const { return current()->cloudApi; }
std::shared_ptr<AuthService> ServiceBackendManager::auth() const { return current()->auth; }
std::shared_ptr<LibraryService> ServiceBackendManager::library() const { return current()->library; }
std::shared_ptr<StaffRoleService> ServiceBackendManager::staffRoles() const { return current()->staffRoles; }
std::shared_ptr<StaffAccountService> ServiceBackendManager::staffAccounts() const {
    return current()->staffAccounts;
}
std::shared_ptr<MembershipPlanService> ServiceBackendManager::membershipPlans() const {
    return current()->membershipPlans;
}
std::shared_ptr<MemberTypeService> ServiceBackendManager::memberTypes() const { return current()->memberTypes; }
std::shared_ptr<MemberService> ServiceBackendManager::members() const { return current()->members; }
std::shared_ptr<MemberServiceRequestService> ServiceBackendManager::memberServiceRequests() const {
    return current()->memberServiceRequests;
}
std::shared_ptr<LibraryCardService> ServiceBackendManager::libraryCards() const { return current()->libraryCards; }
std::shared_ptr<PrintLabelService> ServiceBackendManager::printLabels() const { return current()->printLabels; }
std::shared_ptr<CirculationService> ServiceBackendManager::circulation() const { return current()->circulation; }
std::shared_ptr<AccountsService> ServiceBackendManager::accounts() const { return current()->accounts; }
std::shared_ptr<ReportingService> ServiceBackendManager::reporting() const { return current()->reporting; }
std::shared_ptr<PendingRegistrationService> ServiceBackendManager::pendingRegistrations() const {
    return current()->pendingRegistrations;
}
std::shared_ptr<OrganizationCalendarService> ServiceBackendManager::organizationCalendar() const {
    return current()->organizationCalendar;
}
std::shared_ptr<DashboardService> ServiceBackendManager::dashboard() const { return current()->dashboard; }
std::shared_ptr<NavigationCountService> ServiceBackendManager::navigationCounts() const {
    return current()->navigationCounts;
}
std::shared_ptr<NotificationManagementService> ServiceBackendManager::notifications() const {
    return current()->notifications;
}
std::shared_ptr<VisitorService> ServiceBackendManager::visitors() const { return current()->visitors; }
std::shared_ptr<ReadingRoomService> ServiceBackendManager::readingRooms() const { return current()->readingRooms; }
std::shared_ptr<PublicPageService> ServiceBackendManager::publicPage() const { return current()->publicPage; }
std::shared_ptr<AuditLogService> ServiceBackendManager::auditLogs() const { return current()->auditLogs; }

std::function<std::unique_ptr<BackendManager>(AppConfig&)> makeBackendManagerFactory(
    BackendManagerDependencies dependencies) {
    return [dependencies = std::move(dependencies)](AppConfig& owner) -> std::unique_ptr<BackendManager> {
        return std::make_unique<ServiceBackendManager>(owner, dependencies);
    };
}

}  // namespace shelvora
