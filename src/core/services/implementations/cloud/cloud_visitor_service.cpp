#include "core/services/implementations/cloud/cloud_visitor_service.h"

#include <stdexcept>
#include <utility>

#include "core/api/http_client.h"
#include "core/services/implementations/cloud/cloud_library_scope.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "core/api/secure_api_client.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;

constexpr const char* kVisitorSource = "CloudVisitorService";
constexpr const char* kVisitorLoad = "Unable to load visitor data.";
constexpr const char* kVisitorRecord = "Unable to record visitor.";
constexpr const char* kVisitorCorrect = "Unable to correct visitor record.";
constexpr const char* kVisitorDelete = "Unable to delete visitor record.";

// A failed recording: the blocked exit is its own exception, everything else a message error.
template <typename T>
[[noreturn]] void throwRecordingFailure(const ServiceResult<T>& result, const char* fallback) {
    if (result.errorCode && *result.errorCode == VisitorExitBlockedException::kCode) {
        throw VisitorExitBlockedException();
    }
    throw CloudVisitorException(cloud::failureMessage(result, fallback), result.errorCode, result.statusCode);
}

template <typename T>
T requireRecorded(ServiceResult<T> result, const char* fallback) {
    if (!result.success || !result.data) throwRecordingFailure(result, fallback);
    return std::move(*result.data);
}

template <typename T>
T requireLoaded(ServiceResult<T> result) {
    if (!result.success || !result.data) {
        throw CloudVisitorException(cloud::failureMessage(result, kVisitorLoad), result.errorCode, result.statusCode);
    }
    return std::move(*result.data);
}

}  // namespace

CloudVisitorService::CloudVisitorService(std::shared_ptr<SecureApiClient> cloudApi) : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudVisitorService needs the client");
}

Json CloudVisitorService::_get(const std::string& path) {
    return requireLoaded(_cloudApi->get<Json>(path, cloud::wholeAnswer));
}

Json CloudVisitorService::_post(const std::string& action, const std::string& path, Json body) {
    SupportLogger::action(kVisitorSource, action);
    return requireRecorded(_cloudApi->post<Json>(path, {.body = std::move(body)}, cloud::wholeAnswer), kVisitorRecord);
}

Json CloudVisitorService::correct(const std::string& tenantId, const std::string& libraryId,
                                  const VisitCorrection& correction) {
    Json body = cloud::libraryScopeBody(tenantId, libraryId);
    body["purpose"] = cloud::textOrNull(correction.purpose);
    body["notes"] = cloud::textOrNull(correction.notes);
    body["entered_at"] = cloud::textOrNull(correction.enteredAt);
    // Without a new exit time the key is left out, unless the recorded exit is to be cleared.
    if (correction.exitedAt || correction.clearExit) body["exited_at"] = cloud::textOrNull(correction.exitedAt);
    body["guest_name"] = cloud::textOrNull(correction.guestName);
    body["guest_phone"] = cloud::textOrNull(correction.guestPhone);
    body["reason"] = correction.reason;
    SupportLogger::action(kVisitorSource, "correct");
    return requireRecorded(
        _cloudApi->put<Json>(CloudPath("/visitors").segment(correction.visitId).str(), body, cloud::wholeAnswer),
        kVisitorCorrect);
}

Json CloudVisitorService::createGuest(const std::string& tenantId, const std::string& libraryId,
                                      const std::string& name, const std::string& purpose,
                                      const std::optional<std::string>& phone,
                                      const std::optional<std::string>& notes) {
    Json body = cloud::libraryScopeBody(tenantId, libraryId);
    body["name"] = name;
    body["phone"] = cloud::textOrNull(phone);
    body["purpose"] = purpose;
    body["notes"] = cloud::textOrNull(notes);
    return _post("createGuest", "/visitors/guests", std::move(body));
}

void CloudVisitorService::deleteVisit(const std::string& tenantId, const std::string& libraryId,
                                      const std::string& visitId, const std::string& reason) {
    const auto path = cloud::libraryScopeQuery(tenantId, libraryId)
                          .add("reason", reason)
                          .appendTo(CloudPath("/visitors").segment(visitId).str());
    SupportLogger::action(kVisitorSource, "delete");
    // A delete never raises the blocked exit: any failure is a message error.
    const auto result = _cloudApi->del(path);
    if (!result.success) {
        throw CloudVisitorException(cloud::failureMessage(result, kVisitorDelete), result.errorCode, result.statusCode);
    }
}

Json CloudVisitorService::exit(const std::string& tenantId, const std::string& libraryId, const std::string& visitId) {
    return _post("exit", CloudPath("/visitors").segment(visitId).literal("/exit").str(),
                 cloud::libraryScopeBody(tenantId, libraryId));
}

Json CloudVisitorService::exitAll(const std::string& tenantId, const std::string& libraryId,
                                  const std::string& confirmationToken) {
    Json body = cloud::libraryScopeBody(tenantId, libraryId);
    body["confirmation_token"] = confirmationToken;
    return _post("exitAll", "/visitors/exit-all", std::move(body));
}

Json CloudVisitorService::getDetails(const std::string& tenantId, const std::string& libraryId,
                                     const std::string& visitId) {
    return _get(cloud::libraryScopeQuery(tenantId, libraryId).appendTo(CloudPath("/visitors").segment(visitId).str()));
}

Json CloudVisitorService::getSummary(const std::string& tenantId, const std::string& libraryId) {
    return _get(cloud::libraryScopeQuery(tenantId, libraryId).appendTo("/visitors/summary"));
}

Json CloudVisitorService::getVisits(const std::string& tenantId, const std::string& libraryId,
                                    const VisitListQuery& query) {
    if (query.limit < 1) throw std::invalid_argument("The visit list needs a page size of at least 1.");
    const long long page = static_cast<long long>(query.offset) / query.limit + 1;
    const auto path = cloud::libraryScopeQuery(tenantId, libraryId)
                          .add("search", query.search)
                          .add("visitor_type", query.visitorType)
                          .add("purpose", query.purpose)
                          .add("status", query.status)
                          .add("from", query.from)
                          .add("to", query.to)
                          .number("per_page", query.limit)
                          .number("page", page)
                          .appendTo("/visitors");
    return _get(path);
}

std::vector<Json> CloudVisitorService::lookupMembers(const std::string& tenantId, const std::string& libraryId,
                                                     const std::string& query, int /*limit*/) {
    // The server is always asked for 20 rows; the desk trims what it shows.
    const auto answer = _get(cloud::libraryScopeQuery(tenantId, libraryId)
                                 .add("q", query)
                                 .number("limit", 20)
                                 .appendTo("/visitors/member-lookup"));
    std::vector<Json> rows;
    const auto items = answer.find("items");
    if (items == answer.end() || !items->is_array()) return rows;
    for (const auto& item : *items) {
        if (item.is_object()) rows.push_back(item);
    }
    return rows;
}

Json CloudVisitorService::toggleMember(const std::string& tenantId, const std::string& libraryId,
                                       const std::string& memberId, const std::string& method) {
    Json body = cloud::libraryScopeBody(tenantId, libraryId);
    body["member_id"] = memberId;
    body["purpose"] = "other";
    body["method"] = method;
    return _post("toggleMember", "/visitors/member-toggle", std::move(body));
}

}  // namespace shelvora
