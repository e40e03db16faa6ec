#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/migration_remap/remap_error.h"

namespace shelvora {

// The remap's actions as the screens reach them: one typed operation per action, all funnelled
// through `execute`, in-process against the local store or over REST. Every call is synchronous
// and runs on a worker; a failure is always a MigrationRemapException (or an engine error passed
// on unchanged), never an error map.
class MigrationRemapRepository {
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char* kLogSource = "MigrationRemap";
    static constexpr long long kReportPerPage = 100;

    virtual ~MigrationRemapRepository() = default;

    // The action's result map. "source_manifest" and "analyze" have no typed operation.
    virtual Json execute(const std::string& action, const Json& payload) = 0;

    // Stops every pending rate-limit wait; an action that would wait again ends with "cancelled".
    // In-process actions never wait, so the local repository has nothing to stop.
    virtual void cancelPending() {}

    Json eligibility();
    Json start(const Json& payload);
    Json stage(const Json& payload);
    // The page next to a shown one, read from where that page ends: the findings "after" its last
    // finding or "before" its first (`key` holds the finding's order fields).
    struct FindingsKeyset {
        bool after = true;
        Json key;
    };

    // `keyset` names the neighbour of a shown page; the answer is the page `page` either way.
    Json findings(const std::string& runId, const std::string& entity, long long page, long long perPage,
                  const std::optional<std::string>& status = std::nullopt,
                  const std::optional<FindingsKeyset>& keyset = std::nullopt);
    Json preview(const std::string& runId, const std::vector<std::string>& proposalIds);
    Json previewMatching(const std::string& runId, const std::string& entity,
                         const std::vector<std::string>& excludedIds,
                         const std::optional<std::string>& status = std::nullopt);
    Json apply(const std::string& runId, const std::string& previewId, const std::string& confirmation,
               const std::string& requestId);
    // A page of the run's review: the page number, and the last answer's "next_after" where it
    // gave one (the local store reads its pages by that key).
    Json report(const std::string& runId, long long page, const Json& after = nullptr);
    Json cancel(const std::string& runId);
};

}  // namespace shelvora
