#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/organization_calendar_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud calendar request; its text is the message alone.
class CloudCalendarException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// The organization calendar through "/organization/calendar"; answers pass through unchanged.
class CloudOrganizationCalendarService final : public OrganizationCalendarService {
public:
    explicit CloudOrganizationCalendarService(std::shared_ptr<SecureApiClient> cloudApi);

    Map getCalendar(const std::string& organizationId, int month, int year) override;
    Map saveSettings(const std::string& organizationId, const Map& settings) override;
    Map saveHoliday(const std::string& organizationId, const Map& holiday) override;
    Map deleteHoliday(const std::string& organizationId, const std::string& holidayId) override;
    Map previewHolidayImport(const std::string& organizationId, const std::vector<Map>& rows) override;
    Map applyHolidayImport(const std::string& organizationId, const std::vector<Map>& rows) override;

private:
    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
