#include "core/services/implementations/cloud/cloud_dashboard_service.h"

#include <exception>
#include <stdexcept>

#include "core/api/secure_api_client.h"
#include "core/services/dashboard_snapshot_cache.h"
#include "core/services/implementations/cloud/cloud_map_answer.h"
#include "core/utils/background_executor.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kDashboardSource = "CloudDashboardService";
constexpr const char* kCountsSource = "CloudNavigationCountService";

std::optional<NavigationCounts> countsOf(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    return NavigationCounts::fromJson(answer);
}

// The answer's "pagination.total" when it is a whole number.
std::optional<std::int64_t> totalOf(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    const auto pagination = answer.find("pagination");
    if (pagination == answer.end() || !pagination->is_object()) return std::nullopt;
    const auto total = pagination->find("total");
    if (total == pagination->end() || !total->is_number_integer()) return std::nullopt;
    if (total->is_number_unsigned()) return static_cast<std::int64_t>(total->get<std::uint64_t>() & INT64_MAX);
    return total->get<std::int64_t>();
}

}  // namespace

CloudDashboardService::CloudDashboardService(std::shared_ptr<SecureApiClient> cloudApi,
                                             std::shared_ptr<PreferencesStore> preferences,
                                             std::shared_ptr<BackgroundExecutor> executor, UserKeyProvider userKey)
    : _cloudApi(std::move(cloudApi)),
      _preferences(std::move(preferences)),
      _executor(std::move(executor)),
      _userKey(std::move(userKey)) {
    if (!_cloudApi) throw std::invalid_argument("CloudDashboardService needs the client");
    if (!_executor) throw std::invalid_argument("CloudDashboardService needs the executor");
    if (!_userKey) throw std::invalid_argument("CloudDashboardService needs the user key");
}

Json CloudDashboardService::getOverview(const std::string& organizationId, const std::string& libraryId,
                                        const std::string& period) {
    SupportLogger::action(kDashboardSource, "getOverview");
    cloud::FormQuery query;
    // Always asks the server for fresh figures: the kept snapshot is what shows meanwhile.
    query.add("tenant_id", organizationId).add("period", period).add("force_refresh", "1");
    if (!libraryId.empty()) query.add("library_id", libraryId);
    auto result = _cloudApi->get<std::optional<Json>>("/dashboard/overview?" + query.str(), cloud::answerObject);
    if (!result.success || !result.data || !*result.data) {
        SupportLogger::error(kDashboardSource, "getOverview", cloud::failureMessage(result, "No dashboard response"));
        throw CloudDashboardException(cloud::failureMessage(result, "Unable to load dashboard data."),
                                      result.errorCode, result.statusCode);
    }
    Json overview = std::move(**result.data);
    DashboardSnapshotCache::writeAside(_executor, _preferences, kDashboardSource, organizationId, overview, libraryId,
                                       period, _userKey());
    return overview;
}

std::optional<Json> CloudDashboardService::getCachedOverview(const std::string& organizationId,
                                                             const std::string& libraryId,
                                                             const std::string& period) {
    if (!_preferences) return std::nullopt;
    return DashboardSnapshotCache::read(*_preferences, organizationId, libraryId, period, _userKey());
}

CloudNavigationCountService::CloudNavigationCountService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudNavigationCountService needs the client");
}

NavigationCounts CloudNavigationCountService::getCounts(const std::string& organizationId,
                                                        const std::optional<std::string>& libraryId) {
    const std::string library = libraryId ? trim(*libraryId) : "";
    cloud::FormQuery query;
    query.add("tenant_id", organizationId);
    if (!library.empty()) query.add("library_id", library);
    auto result = _cloudApi->get<std::optional<NavigationCounts>>("/navigation/counts?" + query.str(), countsOf);
    if (!result.success || !result.data || !*result.data) {
        const auto message = cloud::failureMessage(result, "Navigation counts unavailable.");
        SupportLogger::error(kCountsSource, "getCounts", message);
        throw CloudDashboardException(message, result.errorCode, result.statusCode);
    }
    NavigationCounts counts = std::move(**result.data);
    if (library.empty()) return counts;

    // The open member service requests of the library; without them the first counts stand.
    cloud::FormQuery requests;
    requests.add("tenant_id", organizationId).add("library_id", library).add("page", "1").add("per_page", "1");
    const auto total =
        _cloudApi->get<std::optional<std::int64_t>>("/opac-service-requests?" + requests.str(), totalOf);
    if (total.success && total.data && *total.data && **total.data > 0) counts.counts["service_requests"] = **total.data;
    return counts;
}

}  // namespace shelvora
