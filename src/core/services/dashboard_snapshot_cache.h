#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora {

class BackgroundExecutor;
class PreferencesStore;

// The last dashboard overview shown on this machine, per organization, user, library and period,
// so the dashboard can show figures at once while fresh ones load. Kept in the key-value
// preferences store as JSON text.
class DashboardSnapshotCache {
public:
    static constexpr const char* kKeyPrefix = "dashboard.snapshot.v1.";

    DashboardSnapshotCache() = delete;

    // kKeyPrefix and the URL-safe base64 (with "=" padding) of the compact JSON array
    // [organizationId, userKey, libraryId, period, "", ""]. The user key is taken as given.
    static std::string key(std::string_view organizationId, std::string_view libraryId, std::string_view period,
                           std::string_view userKey);

    // The stored overview; none when nothing is stored or what is stored is not a JSON object.
    static std::optional<nlohmann::ordered_json> read(PreferencesStore& store, std::string_view organizationId,
                                                      std::string_view libraryId, std::string_view period,
                                                      std::string_view userKey);
    static void write(PreferencesStore& store, std::string_view organizationId,
                      const nlohmann::ordered_json& overview, std::string_view libraryId, std::string_view period,
                      std::string_view userKey);
    // The same on `executor` (inline when there is none), after the caller has its answer; a
    // failure is only logged under `logSource` ("cache overview"): the snapshot only speeds up the
    // next start of the dashboard.
    static void writeAside(const std::shared_ptr<BackgroundExecutor>& executor,
                           std::shared_ptr<PreferencesStore> store, const char* logSource, std::string organizationId,
                           nlohmann::ordered_json overview, std::string libraryId, std::string period,
                           std::string userKey);
};

}  // namespace shelvora
