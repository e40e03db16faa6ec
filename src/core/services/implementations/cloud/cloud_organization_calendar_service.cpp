#include "core/services/implementations/cloud/cloud_organization_calendar_service.h"

#include <stdexcept>

#include "core/api/secure_api_client.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;
using cloud::FormQuery;

constexpr const char* kSource = "OrganizationCalendar";
constexpr const char* kLoad = "Unable to load calendar.";
constexpr const char* kSave = "Unable to save calendar.";
constexpr const char* kRemove = "Unable to remove holiday.";

using Answer = ServiceResult<std::optional<Json>>;

Json require(Answer result, const char* fallback) {
    return cloud::requireAnswer<CloudCalendarException>(std::move(result), fallback);
}

// The entry of `map` under `key`, null when it has none.
Json entry(const Json& map, const char* key) {
    if (!map.is_object()) return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? Json() : *it;
}

Json rowsBody(const std::string& organizationId, const std::vector<Json>& rows) {
    Json body = Json::object();
    body["tenant_id"] = organizationId;
    body["rows"] = Json::array();
    for (const auto& row : rows) body["rows"].push_back(row);
    return body;
}

}  // namespace

CloudOrganizationCalendarService::CloudOrganizationCalendarService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudOrganizationCalendarService needs the client");
}

Json CloudOrganizationCalendarService::getCalendar(const std::string& organizationId, int month, int year) {
    SupportLogger::action(kSource, "load");
    const auto query = FormQuery()
                           .add("tenant_id", organizationId)
                           .add("year", std::to_string(year))
                           .add("month", std::to_string(month))
                           .str();
    return require(_cloudApi->get<std::optional<Json>>("/organization/calendar?" + query, cloud::answerObject),
                   kLoad);
}

Json CloudOrganizationCalendarService::saveSettings(const std::string& organizationId, const Json& settings) {
    SupportLogger::action(kSource, "save settings");
    // Only the two settings the server keeps: other keys of the screen's map stay here.
    Json body = Json::object();
    body["tenant_id"] = organizationId;
    body["weeklyHolidays"] = entry(settings, "weeklyHolidays");
    body["extendDueDate"] = entry(settings, "extendDueDate");
    return require(_cloudApi->put<std::optional<Json>>("/organization/calendar/settings", body, cloud::answerObject),
                   kSave);
}

Json CloudOrganizationCalendarService::saveHoliday(const std::string& organizationId, const Json& holiday) {
    SupportLogger::action(kSource, "save holiday");
    Json body = Json::object();
    body["tenant_id"] = organizationId;
    body["date"] = entry(holiday, "date");
    body["reason"] = entry(holiday, "reason");
    return require(_cloudApi->post<std::optional<Json>>("/organization/calendar/holidays", {.body = std::move(body)},
                                                        cloud::answerObject),
                   kSave);
}

Json CloudOrganizationCalendarService::deleteHoliday(const std::string& organizationId, const std::string& holidayId) {
    SupportLogger::action(kSource, "remove holiday");
    const auto path = CloudPath("/organization/calendar/holidays").segment(holidayId).str() + "?" +
                      FormQuery().add("tenant_id", organizationId).str();
    return require(_cloudApi->del<std::optional<Json>>(path, {}, cloud::answerObject), kRemove);
}

Json CloudOrganizationCalendarService::previewHolidayImport(const std::string& organizationId,
                                                            const std::vector<Json>& rows) {
    SupportLogger::action(kSource, "preview holiday import");
    return require(_cloudApi->post<std::optional<Json>>("/organization/calendar/import/preview",
                                                        {.body = rowsBody(organizationId, rows)}, cloud::answerObject),
                   kSave);
}

Json CloudOrganizationCalendarService::applyHolidayImport(const std::string& organizationId,
                                                          const std::vector<Json>& rows) {
    SupportLogger::action(kSource, "apply holiday import");
    return require(_cloudApi->post<std::optional<Json>>("/organization/calendar/import/apply",
                                                        {.body = rowsBody(organizationId, rows)}, cloud::answerObject),
                   kSave);
}

}  // namespace shelvora
