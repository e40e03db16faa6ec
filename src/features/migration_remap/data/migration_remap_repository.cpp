#include "features/migration_remap/data/migration_remap_repository.h"

namespace shelvora {

namespace {

MigrationRemapRepository::Json textList(const std::vector<std::string>& ids) {
    MigrationRemapRepository::Json list = MigrationRemapRepository::Json::array();
    for (const auto& id : ids) list.push_back(id);
    return list;
}

}  // namespace

MigrationRemapRepository::Json MigrationRemapRepository::eligibility() {
    return execute("eligibility", Json::object());
}

MigrationRemapRepository::Json MigrationRemapRepository::start(const Json& payload) { return execute("start", payload); }

MigrationRemapRepository::Json MigrationRemapRepository::stage(const Json& payload) { return execute("stage", payload); }

MigrationRemapRepository::Json MigrationRemapRepository::findings(const std::string& runId, const std::string& entity,
                                                                  long long page, long long perPage,
                                                                  const std::optional<std::string>& status,
                                                                  const std::optional<FindingsKeyset>& keyset) {
    Json payload = {{"run_id", runId}, {"page", page}, {"per_page", perPage}};
    if (status) payload["status"] = *status;
    payload["entity"] = entity;
    if (keyset) payload[keyset->after ? "after" : "before"] = keyset->key;
    return execute("findings", payload);
}

MigrationRemapRepository::Json MigrationRemapRepository::preview(const std::string& runId,
                                                                 const std::vector<std::string>& proposalIds) {
    return execute("preview", Json{{"run_id", runId}, {"proposal_ids", textList(proposalIds)}});
}

MigrationRemapRepository::Json MigrationRemapRepository::previewMatching(const std::string& runId,
                                                                         const std::string& entity,
                                                                         const std::vector<std::string>& excludedIds,
                                                                         const std::optional<std::string>& status) {
    Json payload = {{"run_id", runId}, {"selection", "all_matching"}};
    if (status) payload["status"] = *status;
    payload["entity"] = entity;
    payload["excluded_ids"] = textList(excludedIds);
    return execute("preview", payload);
}

MigrationRemapRepository::Json MigrationRemapRepository::apply(const std::string& runId, const std::string& previewId,
                                                               const std::string& confirmation,
                                                               const std::string& requestId) {
    return execute("apply", Json{{"run_id", runId},
                                 {"preview_id", previewId},
                                 {"confirmation", confirmation},
                                 {"request_id", requestId}});
}

MigrationRemapRepository::Json MigrationRemapRepository::report(const std::string& runId, long long page,
                                                                const Json& after) {
    Json payload{{"run_id", runId}, {"page", page}, {"per_page", kReportPerPage}};
    if (!after.is_null()) payload["after"] = after;
    return execute("report", payload);
}

MigrationRemapRepository::Json MigrationRemapRepository::cancel(const std::string& runId) {
    return execute("cancel", Json{{"run_id", runId}});
}

}  // namespace shelvora
