#include "core/services/dashboard_snapshot_cache.h"

#include <algorithm>
#include <exception>

#include "core/services/preferences_store.h"
#include "core/utils/background_executor.h"
#include "core/utils/base64.h"
#include "core/utils/support_logger.h"

namespace shelvora {

std::string DashboardSnapshotCache::key(std::string_view organizationId, std::string_view libraryId,
                                        std::string_view period, std::string_view userKey) {
    const auto parts = nlohmann::json::array(
        {std::string(organizationId), std::string(userKey), std::string(libraryId), std::string(period), "", ""});
    std::string encoded = base64Encode(parts.dump());
    std::replace(encoded.begin(), encoded.end(), '+', '-');
    std::replace(encoded.begin(), encoded.end(), '/', '_');
    return kKeyPrefix + encoded;
}

std::optional<nlohmann::ordered_json> DashboardSnapshotCache::read(PreferencesStore& store,
                                                                   std::string_view organizationId,
                                                                   std::string_view libraryId, std::string_view period,
                                                                   std::string_view userKey) {
    const auto text = store.getString(key(organizationId, libraryId, period, userKey));
    if (!text) return std::nullopt;
    auto overview = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (!overview.is_object()) return std::nullopt;
    return overview;
}

void DashboardSnapshotCache::write(PreferencesStore& store, std::string_view organizationId,
                                   const nlohmann::ordered_json& overview, std::string_view libraryId,
                                   std::string_view period, std::string_view userKey) {
    store.set(key(organizationId, libraryId, period, userKey), overview.dump());
}

void DashboardSnapshotCache::writeAside(const std::shared_ptr<BackgroundExecutor>& executor,
                                        std::shared_ptr<PreferencesStore> store, const char* logSource,
                                        std::string organizationId, nlohmann::ordered_json overview,
                                        std::string libraryId, std::string period, std::string userKey) {
    if (!store) return;
    auto task = [store = std::move(store), logSource, organizationId = std::move(organizationId),
                 overview = std::move(overview), libraryId = std::move(libraryId), period = std::move(period),
                 userKey = std::move(userKey)] {
        try {
            write(*store, organizationId, overview, libraryId, period, userKey);
        } catch (const std::exception& error) {
            SupportLogger::error(logSource, "cache overview", error.what());
        }
    };
    if (executor) {
        executor->post(std::move(task));
    } else {
        task();
    }
}

}  // namespace shelvora
