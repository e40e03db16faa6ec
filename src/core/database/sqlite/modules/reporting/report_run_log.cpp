#include "core/database/sqlite/modules/reporting/report_run_log.h"

#include "core/services/security_service.h"

namespace shelvora::ReportRunLog {

namespace {

using Json = nlohmann::ordered_json;

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

}  // namespace

std::optional<std::string> loggedLibrary(const Json& configuration) {
    if (!configuration.is_object()) return std::nullopt;
    if (const auto ids = configuration.find("library_ids"); ids != configuration.end() && ids->is_array()) {
        if (ids->size() == 1 && !ids->front().is_null()) return textOf(ids->front());
    }
    const auto id = configuration.find("library_id");
    if (id == configuration.end() || id->is_null()) return std::nullopt;
    std::string text = textOf(*id);
    // A run that names no library is logged without one, not under "".
    if (text.empty()) return std::nullopt;
    return text;
}

void insert(sqlite::Connection& db, const ReportRunEntry& entry, SystemTime now) {
    const std::string timestamp = formatUtcIsoTime(now);
    db.execute(
        "INSERT INTO report_runs (id, tenant_id, library_id, user_id, module, report_key, action, "
        "configuration_json, row_count, duration_ms, outcome, generated_at, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {SecurityService::generateUuidV7(), entry.tenantId, loggedLibrary(entry.configuration), entry.userId,
         entry.module, entry.reportKey, entry.action, entry.configuration.dump(-1, ' ', false, Json::error_handler_t::replace), entry.rowCount, entry.durationMs,
         entry.outcome, timestamp, timestamp, timestamp});
}

}  // namespace shelvora::ReportRunLog
