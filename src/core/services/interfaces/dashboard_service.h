#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

// The dashboard's overview (figures, lists and chart data belonging to the dashboard screen) and
// the last overview kept on this machine, so the screen can show something at once. Failures
// are thrown.
class DashboardService {
public:
    virtual ~DashboardService() = default;

    // `libraryId` empty: all libraries. `period` such as "weekly", "monthly" or "yearly".
    virtual nlohmann::ordered_json getOverview(const std::string& organizationId, const std::string& libraryId,
                                               const std::string& period) = 0;
    // The last overview kept for the same scope and user; none when there is none.
    virtual std::optional<nlohmann::ordered_json> getCachedOverview(const std::string& organizationId,
                                                                    const std::string& libraryId,
                                                                    const std::string& period) = 0;
};

}  // namespace shelvora
