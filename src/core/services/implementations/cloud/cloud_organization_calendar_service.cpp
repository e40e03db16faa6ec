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

constexpr const char* kCalendarSource = "OrganizationCalendar";
constexpr const char* kCalendarLoad = "Unable to load calendar.";
constexpr const char* kCalendarSave = "Unable to save calendar.";
constexpr const char* kCalendarRemove = "Unable to remove holiday.";

using Answer = ServiceResult<std::optional<Json>>;

Json requireCalendarAnswer(Answer result, const char* fallback) {
    return cloud::requireAnswer<CloudCalendarException>(std::move(result), fallback);
}

// The entry of `map` under `key`, null when it has none.
Json calendarEntry(const Json& map, const char* key) {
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
    SupportLogger::action(kCalendarSource, "load");
    const auto query = FormQuery()
                           .add("tenant_id", organizationId)
                           .add("year", std::to_string(year))
                           .add("month", std::to_string(month))
                           .str();
    return requireCalendarAnswer(
        _cloudApi->get<std::optional<Json>>("/organization/calendar?" + query, cloud::answerObject), kCalendarLoad);
}

Json CloudOrganizationCalendarService::saveSettings(const std::string& organizationId, const Json& settings) {
    SupportLogger::action(kCalendarSource, "save settings");
    // Only the two settings the server keeps: other keys of the screen's map stay here.
    Json body = Json::object();
    body["tenant_id"] = organizationId;
    body["weeklyHolidays"] = calendarEntry(settings, "weeklyHolidays");
    body["extendDueDate"] = calendarEntry(settings, "extendDueDate");
    return requireCalendarAnswer(
        _cloudApi->put<std::optional<Json>>("/organization/calendar/settings", body, cloud::answerObject),
        kCalendarSave);
}

Json CloudOrganizationCalendarService::saveHoliday(const std::string& organizationId, const Json& holiday) {
    SupportLogger::action(kCalendarSource, "save holiday");
    Json body = Json::object();
    body["tenant_id"] = organizationId;
    body["date"] = calendarEntry(holiday, "date");
    body["reason"] = calendarEntry(holiday, "reason");
    return requireCalendarAnswer(_cloudApi->post<std::optional<Json>>("/organization/calendar/holidays",
                                                                      {.body = std::move(body)}, cloud::answerObject),
                                 kCalendarSave);
}

Json CloudOrganizationCalendarService::deleteHoliday(const std::string& organizationId, const std::string& holidayId) {
    SupportLogger::action(kCalendarSource, "remove holiday");
    const auto path = CloudPath("/organization/calendar/holidays").segment(holidayId).str() + "?" +
                      FormQuery().add("tenant_id", organizationId).str();
    return requireCalendarAnswer(_cloudApi->del<std::optional<Json>>(path, {}, cloud::answerObject), kCalendarRemove);
}

Json CloudOrganizationCalendarService::previewHolidayImport(const std::string& organizationId,
                                                            const std::vector<Json>& rows) {
    SupportLogger::action(kCalendarSource, "preview holiday import");
    return requireCalendarAnswer(
        _cloudApi->post<std::optional<Json>>("/organization/calendar/import/preview",
                                             {.body = rowsBody(organizationId, rows)}, cloud::answerObject),
        kCalendarSave);
}

Json CloudOrganizationCalendarService::applyHolidayImport(const std::string& organizationId,
                                                          const std::vector<Json>& rows) {
    SupportLogger::action(kCalendarSource, "apply holiday import");
    return requireCalendarAnswer(
        _cloudApi->post<std::optional<Json>>("/organization/calendar/import/apply",
                                             {.body = rowsBody(organizationId, rows)}, cloud::answerObject),
        kCalendarSave);
}

}  // namespace shelvora
