#include "core/services/implementations/cloud/cloud_member_service_request_service.h"

#include <cmath>
#include <stdexcept>

#include "core/api/secure_api_client.h"
#include "core/models/model_value_readers.h"
#include "core/services/implementations/cloud/cloud_form_query.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;
using model_values::textOf;

constexpr const char* kList = "Unable to load member service requests.";
constexpr const char* kReview = "Unable to update member service request.";
constexpr const char* kDelete = "Unable to delete member service request.";

// The text of request[key], "" when absent.
std::string field(const Json& request, const char* key) {
    if (!request.is_object()) return "";
    const auto it = request.find(key);
    return it == request.end() ? "" : textOf(*it);
}

Json copied(const Json& request, const char* key) {
    if (!request.is_object()) return nullptr;
    const auto it = request.find(key);
    return it == request.end() ? Json(nullptr) : *it;
}

bool isWholeNumber(const Json& value) {
    if (value.is_number_integer()) return true;
    if (!value.is_number_float()) return false;
    const double number = value.get<double>();
    return std::isfinite(number) && std::trunc(number) == number;
}

std::string requestPath(const std::string& id) { return CloudPath("/opac-service-requests").segment(id).str(); }

}  // namespace

CloudMemberServiceRequestService::CloudMemberServiceRequestService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudMemberServiceRequestService needs the client");
}

MemberServiceRequestPage CloudMemberServiceRequestService::list(const std::string& libraryId, int page,
                                                                const std::string& status,
                                                                const std::string& tenantId,
                                                                const std::string& type) {
    std::vector<std::pair<std::string, std::string>> query{
        {"tenant_id", tenantId}, {"library_id", libraryId}, {"page", std::to_string(page)}, {"per_page", "20"}};
    if (!type.empty()) query.emplace_back("type", type);
    if (!status.empty()) query.emplace_back("status", status);
    return cloud::requireData(
        _cloudApi->get<MemberServiceRequestPage>("/opac-service-requests" + cloud::formQuery(query),
                                                 MemberServiceRequestPage::fromJson),
        kList);
}

Json CloudMemberServiceRequestService::review(const Json& request, const std::string& libraryId,
                                              const std::string& reply, const std::string& status,
                                              const std::string& tenantId) {
    const std::string ownLibrary = field(request, "libraryId");
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["library_id"] = ownLibrary.empty() ? libraryId : ownLibrary;
    body["source"] = copied(request, "source");
    body["revision"] = copied(request, "revision");
    body["status"] = status;
    body["reply"] = trim(reply);
    const auto itemOf = [](const Json& answer) -> Json {
        const auto it = answer.is_object() ? answer.find("item") : answer.end();
        if (it == answer.end() || !it->is_object()) throw std::invalid_argument("the answer has no \"item\" map");
        return *it;
    };
    return cloud::requireData(_cloudApi->patch<Json>(requestPath(field(request, "id")), body, itemOf), kReview);
}

void CloudMemberServiceRequestService::remove(const Json& request, const std::string& libraryId,
                                              const std::string& reason, const std::string& tenantId) {
    const std::string id = trim(field(request, "id"));
    const std::string source = trim(field(request, "source"));
    const Json revision = copied(request, "revision");
    std::string library = trim(field(request, "libraryId"));
    if (library.empty()) library = trim(libraryId);
    const Json* actions = request.is_object() ? model_values::readObject(request, "actions") : nullptr;
    const bool canDelete = actions && actions->contains("canDelete") && actions->at("canDelete") == true;
    const std::string cleanReason = trim(reason);
    const bool knownSource = source == "application" || source == "enquiry" || source == "suggestion";
    if (id.empty() || tenantId.empty() || library.empty() || !canDelete || !knownSource || !isWholeNumber(revision) ||
        cleanReason.size() < 3) {
        throw std::invalid_argument(kInvalidDeletion);
    }
    Json body = Json::object();
    body["tenant_id"] = tenantId;
    body["library_id"] = library;
    body["source"] = source;
    body["revision"] = revision;
    body["reason"] = cleanReason;
    const auto deletedOf = [](const Json& answer) {
        return answer.is_object() && answer.contains("deleted") && answer.at("deleted") == true;
    };
    const auto result = _cloudApi->del<bool>(requestPath(id), {.body = std::move(body), .logBody = false}, deletedOf);
    cloud::requireSuccess(result, kDelete);
    if (!result.data || !*result.data) throw cloud::CloudServiceError(kDelete, result.errorCode, result.statusCode);
}

}  // namespace shelvora
