#include "core/services/implementations/cloud/cloud_membership_plan_service.h"

#include <optional>
#include <stdexcept>

#include "core/api/secure_api_client.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using cloud::CloudPath;
using cloud::CloudQuery;

// Each operation's sentence when the server gives none.
constexpr const char* kPlanLoad = "Unable to load membership plans.";
constexpr const char* kPlanCreate = "Unable to create membership plan.";
constexpr const char* kPlanUpdate = "Unable to update membership plan.";
constexpr const char* kPlanUpdateStatus = "Unable to update membership plan status.";
constexpr const char* kPlanClone = "Unable to clone membership plan.";
constexpr const char* kPlanDelete = "Unable to delete membership plan.";

using PlanResult = ServiceResult<std::optional<MembershipPlan>>;

// The data of a successful result, or CloudMembershipPlanException with the server's message or
// the operation's sentence.
template <typename T>
T requirePlanData(ServiceResult<T> result, const char* fallback) {
    return cloud::requireData<CloudMembershipPlanException>(std::move(result), fallback);
}

// The answer's "plan" object; a success without one is a failure of the operation.
MembershipPlan requirePlan(PlanResult result, const char* fallback) {
    if (result.success && result.data && !*result.data) result.data.reset();
    return *requirePlanData(std::move(result), fallback);
}

std::optional<MembershipPlan> planOf(const Json& answer) {
    const auto it = answer.find("plan");
    if (it == answer.end() || !it->is_object()) return std::nullopt;
    return MembershipPlan::fromJson(*it);
}

CloudPath planPath(const std::string& id) {
    // The id is one path segment: whatever it holds cannot reach another resource.
    return std::move(CloudPath("/membership-plans").segment(id));
}

}  // namespace

CloudMembershipPlanService::CloudMembershipPlanService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudMembershipPlanService needs the client");
}

MembershipPlanListResult CloudMembershipPlanService::getMembershipPlans(const std::string& tenantId) {
    // The tenant is always named, even when empty.
    const auto path = CloudQuery().add("tenant_id", tenantId).appendTo("/membership-plans");
    return requirePlanData(_cloudApi->get<MembershipPlanListResult>(path, MembershipPlanListResult::fromJson),
                           kPlanLoad);
}

MembershipPlan CloudMembershipPlanService::createMembershipPlan(const MembershipPlan& plan) {
    return requirePlan(
        _cloudApi->post<std::optional<MembershipPlan>>("/membership-plans", {.body = plan.toJson()}, planOf),
        kPlanCreate);
}

MembershipPlan CloudMembershipPlanService::updateMembershipPlan(const MembershipPlan& plan) {
    return requirePlan(_cloudApi->put<std::optional<MembershipPlan>>(planPath(plan.id).str(), plan.toJson(), planOf),
                       kPlanUpdate);
}

MembershipPlan CloudMembershipPlanService::updateMembershipPlanStatus(const std::string& id,
                                                                      const std::string& status) {
    Json body = Json::object();
    body["status"] = status;
    const auto path = planPath(id).literal("/status").str();
    return requirePlan(_cloudApi->post<std::optional<MembershipPlan>>(path, {.body = std::move(body)}, planOf),
                       kPlanUpdateStatus);
}

MembershipPlan CloudMembershipPlanService::cloneMembershipPlan(const std::string& id) {
    const auto path = planPath(id).literal("/clone").str();
    return requirePlan(_cloudApi->post<std::optional<MembershipPlan>>(path, {}, planOf), kPlanClone);
}

void CloudMembershipPlanService::deleteMembershipPlan(const std::string& id) {
    const auto result = _cloudApi->del(planPath(id).str());
    if (!result.success) {
        throw CloudMembershipPlanException(cloud::failureMessage(result, kPlanDelete), result.errorCode,
                                           result.statusCode);
    }
}

}  // namespace shelvora
