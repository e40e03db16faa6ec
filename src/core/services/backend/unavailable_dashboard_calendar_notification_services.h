#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/errors/errors.h"
#include "core/services/interfaces/dashboard_service.h"
#include "core/services/interfaces/navigation_count_service.h"
#include "core/services/interfaces/notification_management_service.h"
#include "core/services/interfaces/organization_calendar_service.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

// The local dashboard, navigation count, calendar and notification services until they are
// built: every operation refuses with a plain sentence, so a screen shows why instead of failing
// silently.
inline constexpr const char* kDashboardLocalUnavailable = "This action is not available in local mode yet.";

class UnavailableDashboardService final : public DashboardService {
public:
    nlohmann::ordered_json getOverview(const std::string&, const std::string&, const std::string&) override {
        throw refusalError(RefusalCode::local_mode_unavailable);
    }
    std::optional<nlohmann::ordered_json> getCachedOverview(const std::string&, const std::string&,
                                                            const std::string&) override {
        throw refusalError(RefusalCode::local_mode_unavailable);
    }
};

class UnavailableNavigationCountService final : public NavigationCountService {
public:
    NavigationCounts getCounts(const std::string&, const std::optional<std::string>&) override {
        throw refusalError(RefusalCode::local_mode_unavailable);
    }
};

class UnavailableOrganizationCalendarService final : public OrganizationCalendarService {
public:
    Map getCalendar(const std::string&, int, int) override { refuse(); }
    Map saveSettings(const std::string&, const Map&) override { refuse(); }
    Map saveHoliday(const std::string&, const Map&) override { refuse(); }
    Map deleteHoliday(const std::string&, const std::string&) override { refuse(); }
    Map previewHolidayImport(const std::string&, const std::vector<Map>&) override { refuse(); }
    Map applyHolidayImport(const std::string&, const std::vector<Map>&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw refusalError(RefusalCode::local_mode_unavailable); }
};

class UnavailableNotificationManagementService final : public NotificationManagementService {
public:
    Map overview(const std::string&) override { refuse(); }
    Map saveRules(const std::string&, const std::vector<Map>&, const std::optional<std::string>&) override {
        refuse();
    }
    Map saveTemplate(const std::string&, const Map&) override { refuse(); }
    Map previewTemplate(const std::string&, const Map&) override { refuse(); }
    Map restoreTemplate(const std::string&, const std::string&) override { refuse(); }
    Map saveGateway(const std::string&, const Map&) override { refuse(); }
    Map testGateway(const std::string&, const std::string&) override { refuse(); }
    Map sendGatewayTest(const std::string&, const std::string&, const std::string&,
                        const std::optional<Map>& = std::nullopt) override {
        refuse();
    }
    Map history(const std::string&, const Map& = Map::object()) override { refuse(); }
    void processPending(const std::string&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw refusalError(RefusalCode::local_mode_unavailable); }
};

}  // namespace shelvora
