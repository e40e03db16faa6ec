#include "core/services/backend/backend_manager.h"

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/config/app_config_fixture.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/backend/unavailable_services.h"
#include "core/services/backend/unavailable_circulation_services.h"
#include "core/services/backend/unavailable_accounts_reporting_services.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/backend/unavailable_registration_public_labels_services.h"
#include "core/services/implementations/sqlite/sqlite_print_label_service.h"
#include "core/services/backend/unavailable_cards_reading_room_visitors_services.h"
#include "core/services/backend/unavailable_library_staff_services.h"
#include "core/services/backend/unavailable_member_services.h"
#include "core/services/backend/unavailable_membership_services.h"
#include "core/services/backend/unavailable_services.h"
#include "core/services/implementations/cloud/cloud_accounts_service.h"
#include "core/services/implementations/sqlite/sqlite_auth_service.h"
#include "core/services/implementations/sqlite/sqlite_accounts_service.h"
#include "core/services/implementations/sqlite/sqlite_reporting_service.h"
#include "core/services/implementations/sqlite/sqlite_library_card_service.h"
#include "core/services/implementations/sqlite/sqlite_reading_room_service.h"
#include "core/services/implementations/sqlite/sqlite_visitor_service.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/implementations/sqlite/sqlite_organization_calendar_service.h"
#include "core/services/implementations/sqlite/sqlite_registration_public_page_services.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/services/implementations/sqlite/sqlite_member_type_service.h"
#include "core/services/implementations/sqlite/sqlite_dashboard_service.h"
#include "core/services/implementations/sqlite/sqlite_navigation_count_service.h"
#include "core/services/implementations/sqlite/sqlite_membership_plan_service.h"
#include "core/services/implementations/sqlite/sqlite_staff_account_service.h"
#include "core/services/implementations/sqlite/sqlite_staff_role_service.h"
#include "core/services/implementations/cloud/cloud_audit_log_service.h"
#include "core/services/implementations/cloud/cloud_auth_service.h"
#include "core/services/implementations/cloud/cloud_circulation_service.h"
#include "core/services/implementations/cloud/cloud_dashboard_service.h"
#include "core/services/implementations/cloud/cloud_library_card_service.h"
#include "core/services/implementations/cloud/cloud_library_service.h"
#include "core/services/implementations/cloud/cloud_member_service.h"
#include "core/services/implementations/cloud/cloud_member_service_request_service.h"
#include "core/services/implementations/cloud/cloud_member_type_service.h"
#include "core/services/implementations/cloud/cloud_membership_plan_service.h"
#include "core/services/implementations/cloud/cloud_notification_management_service.h"
#include "core/services/implementations/cloud/cloud_organization_calendar_service.h"
#include "core/services/implementations/cloud/cloud_pending_registration_service.h"
#include "core/services/implementations/cloud/cloud_print_label_service.h"
#include "core/services/implementations/cloud/cloud_public_page_service.h"
#include "core/services/implementations/cloud/cloud_reading_room_service.h"
#include "core/services/implementations/cloud/cloud_reporting_service.h"
#include "core/services/implementations/cloud/cloud_staff_account_service.h"
#include "core/services/implementations/cloud/cloud_staff_role_service.h"
#include "core/services/implementations/cloud/cloud_visitor_service.h"
#include "core/services/implementations/sqlite/sqlite_audit_log_service.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/services/interfaces/accounts_service.h"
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
#include "support/fake_cloud_api.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// A probe that finds nothing, at once: no test may reach the real network.
class OfflineProbe final : public NetworkProbe {
public:
    std::optional<std::vector<std::string>> lookup(const std::string&, std::chrono::milliseconds) override {
        return std::nullopt;
    }
    std::optional<ProbeSocketError> connect(const std::string&, std::uint16_t, std::chrono::milliseconds) override {
        return ProbeSocketError{SocketErrorReason::Other, std::nullopt, "offline"};
    }
    ProbeHttpResult get(const std::string&, std::chrono::milliseconds) override {
        return ProbeHttpFailure{ProbeHttpFailure::Kind::Other, SocketErrorReason::Other, std::nullopt, "offline"};
    }
};

// The name of the class that fills a slot: a stand-in's intended name, or the real class's.
template <typename Interface>
std::string implementationOf(const std::shared_ptr<Interface>& service) {
    if (!service) return "<none>";
    if (auto* pending = dynamic_cast<UnavailableService<Interface>*>(service.get())) {
        return pending->implementationName();
    }
    // Cloud implementations, and the local stand-ins holding the place of the Sqlite ones.
    if (dynamic_cast<CloudAuthService*>(service.get())) return "CloudAuthService";
    if (dynamic_cast<SqliteAuthService*>(service.get())) return "SqliteAuthService";
    if (dynamic_cast<CloudLibraryService*>(service.get())) return "CloudLibraryService";
    if (dynamic_cast<SqliteLibraryService*>(service.get())) return "SqliteLibraryService";
    if (dynamic_cast<CloudStaffRoleService*>(service.get())) return "CloudStaffRoleService";
    if (dynamic_cast<SqliteStaffRoleService*>(service.get())) return "SqliteStaffRoleService";
    if (dynamic_cast<CloudStaffAccountService*>(service.get())) return "CloudStaffAccountService";
    if (dynamic_cast<SqliteStaffAccountService*>(service.get())) return "SqliteStaffAccountService";
    if (dynamic_cast<CloudMembershipPlanService*>(service.get())) return "CloudMembershipPlanService";
    if (dynamic_cast<SqliteMembershipPlanService*>(service.get())) return "SqliteMembershipPlanService";
    if (dynamic_cast<CloudMemberTypeService*>(service.get())) return "CloudMemberTypeService";
    if (dynamic_cast<SqliteMemberTypeService*>(service.get())) return "SqliteMemberTypeService";
    if (dynamic_cast<CloudMemberService*>(service.get())) return "CloudMemberService";
    if (dynamic_cast<SqliteMemberService*>(service.get())) return "SqliteMemberService";
    if (dynamic_cast<CloudMemberServiceRequestService*>(service.get())) return "CloudMemberServiceRequestService";
    if (dynamic_cast<CloudLibraryCardService*>(service.get())) return "CloudLibraryCardService";
    if (dynamic_cast<SqliteLibraryCardService*>(service.get())) return "SqliteLibraryCardService";
    if (dynamic_cast<CloudPrintLabelService*>(service.get())) return "CloudPrintLabelService";
    if (dynamic_cast<SqlitePrintLabelService*>(service.get())) return "SqlitePrintLabelService";
    if (dynamic_cast<CloudCirculationService*>(service.get())) return "CloudCirculationService";
    if (dynamic_cast<SqliteCirculationService*>(service.get())) return "SqliteCirculationService";
    if (dynamic_cast<CloudAccountsService*>(service.get())) return "CloudAccountsService";
    if (dynamic_cast<SqliteAccountsService*>(service.get())) return "SqliteAccountsService";
    if (dynamic_cast<CloudReportingService*>(service.get())) return "CloudReportingService";
    if (dynamic_cast<SqliteReportingService*>(service.get())) return "SqliteReportingService";
    if (dynamic_cast<CloudPendingRegistrationService*>(service.get())) return "CloudPendingRegistrationService";
    if (dynamic_cast<SqlitePendingRegistrationService*>(service.get())) return "SqlitePendingRegistrationService";
    if (dynamic_cast<CloudOrganizationCalendarService*>(service.get())) return "CloudOrganizationCalendarService";
    if (dynamic_cast<SqliteOrganizationCalendarService*>(service.get())) return "SqliteOrganizationCalendarService";
    if (dynamic_cast<CloudDashboardService*>(service.get())) return "CloudDashboardService";
    if (dynamic_cast<SqliteDashboardService*>(service.get())) return "SqliteDashboardService";
    if (dynamic_cast<CloudNavigationCountService*>(service.get())) return "CloudNavigationCountService";
    if (dynamic_cast<SqliteNavigationCountService*>(service.get())) return "SqliteNavigationCountService";
    if (dynamic_cast<CloudNotificationManagementService*>(service.get())) return "CloudNotificationManagementService";
    if (dynamic_cast<SqliteNotificationManagementService*>(service.get())) return "SqliteNotificationManagementService";
    if (dynamic_cast<CloudVisitorService*>(service.get())) return "CloudVisitorService";
    if (dynamic_cast<SqliteVisitorService*>(service.get())) return "SqliteVisitorService";
    if (dynamic_cast<CloudReadingRoomService*>(service.get())) return "CloudReadingRoomService";
    if (dynamic_cast<SqliteReadingRoomService*>(service.get())) return "SqliteReadingRoomService";
    if (dynamic_cast<CloudPublicPageService*>(service.get())) return "CloudPublicPageService";
    if (dynamic_cast<SqlitePublicPageService*>(service.get())) return "SqlitePublicPageService";
    if (dynamic_cast<CloudAuditLogService*>(service.get())) return "CloudAuditLogService";
    if (dynamic_cast<SqliteAuditLogService*>(service.get())) return "SqliteAuditLogService";
    return "<unknown>";
}

std::vector<std::string> slotsOf(const ServiceBackendManager& m) {
    return {implementationOf(m.auth()),          implementationOf(m.library()),
            implementationOf(m.staffRoles()),    implementationOf(m.staffAccounts()),
            implementationOf(m.membershipPlans()), implementationOf(m.memberTypes()),
            implementationOf(m.members()),       implementationOf(m.memberServiceRequests()),
            implementationOf(m.libraryCards()),  implementationOf(m.printLabels()),
            implementationOf(m.circulation()),   implementationOf(m.accounts()),
            implementationOf(m.reporting()),     implementationOf(m.pendingRegistrations()),
            implementationOf(m.organizationCalendar()), implementationOf(m.dashboard()),
            implementationOf(m.navigationCounts()), implementationOf(m.notifications()),
            implementationOf(m.visitors()),      implementationOf(m.readingRooms()),
            implementationOf(m.publicPage()),    implementationOf(m.auditLogs())};
}

std::vector<std::string> expectedSlots(const std::string& prefix) {
    std::vector<std::string> names;
    for (const char* name :
         {"AuthService", "LibraryService", "StaffRoleService", "StaffAccountService", "MembershipPlanService",
          "MemberTypeService", "MemberService", "MemberServiceRequestService", "LibraryCardService",
          "PrintLabelService", "CirculationService", "AccountsService", "ReportingService",
          "PendingRegistrationService", "OrganizationCalendarService", "DashboardService", "NavigationCountService",
          "NotificationManagementService", "VisitorService", "ReadingRoomService", "PublicPageService",
          "AuditLogService"}) {
        names.push_back(prefix + name);
    }
    if (prefix == "Sqlite") names[7] = "<none>";  // member service requests exist in the cloud only
    return names;
}

class BackendManagerTest : public AppConfigTest {
protected:
    void SetUp() override {
        AppConfigTest::SetUp();
        _store = std::make_unique<SqliteDatabase>(
            storeOptions(_folder.root() / "store" / "shelvora.sqlite", std::make_shared<FixedKeyProvider>(kKeyA)));
    }

    std::unique_ptr<AppConfig> startedWithManager() {
        BackendManagerDependencies dependencies;
        dependencies.session = cloud.session;
        dependencies.localDatabase = [this]() -> SqliteDatabase& { return *_store; };
        dependencies.executor = executor;
        dependencies.networkProbe = std::make_shared<OfflineProbe>();
        dependencies.otpApiUrl = cloud.server.url("/otp-service");
        AppConfigDependencies appDependencies = _fakes.dependencies();
        appDependencies.createBackendManager = makeBackendManagerFactory(dependencies);
        auto config = make(std::move(appDependencies));
        config->initialize();
        return config;
    }
    static ServiceBackendManager& managerOf(AppConfig& config) {
        return dynamic_cast<ServiceBackendManager&>(config.backendManager());
    }

    FakeCloudApi cloud;
    std::shared_ptr<ManualBackgroundExecutor> executor = std::make_shared<ManualBackgroundExecutor>();
    std::unique_ptr<SqliteDatabase> _store;
};

TEST_F(BackendManagerTest, EachModeFillsEverySlotWithItsOwnImplementations) {
    auto config = startedWithManager();
    ServiceBackendManager& manager = managerOf(*config);
    ASSERT_EQ(config->mode(), AppMode::Local);
    EXPECT_EQ(slotsOf(manager), expectedSlots("Sqlite"));
    const auto network = manager.network();

    config->setMode(AppMode::Cloud);
    EXPECT_EQ(slotsOf(manager), expectedSlots("Cloud"));
    config->setMode(AppMode::Local);
    EXPECT_EQ(slotsOf(manager), expectedSlots("Sqlite"));
    // Rebuilds replace the services, never the diagnosis.
    EXPECT_EQ(manager.network(), network);

    // The local sign-in answers from the local store: nobody is known there yet.
    const auto login = manager.auth()->login("admin", "secret");
    EXPECT_FALSE(login.success);
    EXPECT_EQ(login.message, "Invalid credentials");
}

TEST_F(BackendManagerTest, ClientsFollowTheLanguageAndTheEndpoint) {
    cloud.server.on("GET", "/branding", FakeHttpResponse::json(200, "{}"));
    cloud.server.on("GET", "/otp-service/otp/verify-email", FakeHttpResponse::json(200, "{}"));
    auto config = startedWithManager();
    ServiceBackendManager& manager = managerOf(*config);
    config->setApiEndpoint(cloud.server.url(), true);
    manager.rebuildServices();
    config->setLanguage("ar");

    EXPECT_EQ(manager.cloudApi()->baseUrl(), cloud.server.url());
    EXPECT_EQ(manager.otpApi()->baseUrl(), cloud.server.url("/otp-service"));
    const auto noData = SecureApiClient::FromJson<NoData>();
    ASSERT_TRUE(manager.cloudApi()->get<NoData>("/branding", noData).success);
    ASSERT_TRUE(manager.otpApi()->get<NoData>("/otp/verify-email", noData).success);
    for (const auto& request : cloud.server.requests()) {
        EXPECT_EQ(request.header("Accept-Language"), "ar") << request.path;
        EXPECT_EQ(request.header("X-Language"), "ar") << request.path;
    }
}

TEST_F(BackendManagerTest, ARebuildLeavesEarlierServicesWorkingForTheirHolders) {
    cloud.server.on("GET", "/audit-logs", FakeHttpResponse::json(200, R"({"logs":[{"id":"a1"}]})"));
    auto config = startedWithManager();
    config->setApiEndpoint(cloud.server.url(), true);
    config->setMode(AppMode::Cloud);
    ServiceBackendManager& manager = managerOf(*config);
    const auto held = manager.auditLogs();
    const auto heldClient = manager.cloudApi();

    manager.rebuildServices();  // as the login screen does before every attempt
    EXPECT_NE(manager.auditLogs(), held);
    EXPECT_NE(manager.cloudApi(), heldClient);
    cloud.signIn();
    EXPECT_EQ(held->getAuditLogs("m1", "member", std::nullopt).at(0).id, "a1");
}

TEST_F(BackendManagerTest, NothingIsAvailableBeforeInitialize) {
    BackendManagerDependencies dependencies;
    dependencies.session = cloud.session;
    dependencies.executor = executor;
    dependencies.networkProbe = std::make_shared<OfflineProbe>();
    auto config = make();
    ServiceBackendManager manager(*config, dependencies);
    // A rebuild before initialize has nothing to replace yet.
    manager.rebuildServices(BackendSettings{AppMode::Cloud, cloud.server.url(), "en"});
    EXPECT_THROW(manager.auth(), std::logic_error);
    EXPECT_THROW(manager.network(), std::logic_error);

    manager.initialize(BackendSettings{AppMode::Cloud, cloud.server.url(), "bn"});
    EXPECT_EQ(implementationOf(manager.auth()), "CloudAuthService");
    EXPECT_EQ(manager.cloudApi()->language(), "bn");
    EXPECT_THROW(ServiceBackendManager(*config, BackendManagerDependencies{}), std::invalid_argument);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
