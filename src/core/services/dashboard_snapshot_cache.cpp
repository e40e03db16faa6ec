#include "core/services/dashboard_snapshot_cache.h"

#include <algorithm>

#include "core/services/preferences_store.h"
#include "core/utils/base64.h"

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

}  // namespace shelvora
