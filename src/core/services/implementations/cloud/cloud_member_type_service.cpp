#include "core/services/implementations/cloud/cloud_member_type_service.h"

#include <optional>
#include <stdexcept>

#include "core/api/secure_api_client.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;
using cloud::CloudQuery;

// Each operation's sentence when the server gives none.
constexpr const char* kMemberTypeLoadTypes = "Unable to load member types.";
constexpr const char* kMemberTypeLoadTemplates = "Unable to load member type templates.";
constexpr const char* kMemberTypeCreate = "Unable to create member type.";
constexpr const char* kMemberTypeUpdate = "Unable to update member type.";
constexpr const char* kMemberTypeUpdateStatus = "Unable to update member type status.";
constexpr const char* kMemberTypeDelete = "Unable to delete member type.";

// The data of a successful result, or CloudMemberTypeException with the server's message or
// the operation's sentence.
template <typename T>
T requireMemberTypeData(ServiceResult<T> result, const char* fallback) {
    return cloud::requireData<CloudMemberTypeException>(std::move(result), fallback);
}

// The answer's "member_type" object; a success without one is a failure of the operation.
ServiceResult<std::optional<MemberType>> readType(ServiceResult<std::optional<MemberType>> result) {
    if (result.success && result.data && !*result.data) result.data.reset();
    return result;
}

std::optional<MemberType> typeOf(const Json& answer) {
    const auto it = answer.find("member_type");
    if (it == answer.end() || !it->is_object()) return std::nullopt;
    return MemberType::fromJson(*it);
}

}  // namespace

CloudMemberTypeService::CloudMemberTypeService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudMemberTypeService needs the client");
}

MemberTypeListResult CloudMemberTypeService::getMemberTypes(const std::string& tenantId) {
    return requireMemberTypeData(_cloudApi->get<MemberTypeListResult>("/member-types" + cloud::tenantQuery(tenantId),
                                                                      MemberTypeListResult::fromJson),
                                 kMemberTypeLoadTypes);
}

MemberTypeTemplateResult CloudMemberTypeService::getTemplates(const std::string& tenantId) {
    return requireMemberTypeData(
        _cloudApi->get<MemberTypeTemplateResult>("/member-type-templates" + cloud::tenantQuery(tenantId),
                                                 MemberTypeTemplateResult::fromJson),
        kMemberTypeLoadTemplates);
}

MemberType CloudMemberTypeService::createMemberType(const MemberType& memberType) {
    return *requireMemberTypeData(
        readType(_cloudApi->post<std::optional<MemberType>>("/member-types", {.body = memberType.toJson()}, typeOf)),
        kMemberTypeCreate);
}

MemberType CloudMemberTypeService::updateMemberType(const MemberType& memberType) {
    // The id is one path segment: whatever it holds cannot reach another resource.
    const auto path = CloudPath("/member-types").segment(memberType.id).str();
    return *requireMemberTypeData(
        readType(_cloudApi->put<std::optional<MemberType>>(path, memberType.toJson(), typeOf)), kMemberTypeUpdate);
}

MemberType CloudMemberTypeService::updateMemberTypeStatus(const std::string& status, const std::string& id) {
    const auto path = CloudPath("/member-types").segment(id).literal("/status").str();
    Json body = Json::object();
    body["status"] = status;
    return *requireMemberTypeData(
        readType(_cloudApi->post<std::optional<MemberType>>(path, {.body = std::move(body)}, typeOf)),
        kMemberTypeUpdateStatus);
}

void CloudMemberTypeService::deleteMemberType(const std::string& id) {
    const auto result = _cloudApi->del(CloudPath("/member-types").segment(id).str());
    if (!result.success) {
        throw CloudMemberTypeException(cloud::failureMessage(result, kMemberTypeDelete), result.errorCode,
                                       result.statusCode);
    }
}

}  // namespace shelvora
