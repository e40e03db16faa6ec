#include "core/database/sqlite/modules/print_labels/print_label_jobs.h"

#include <algorithm>

#include "core/database/sqlite/modules/module_row_values.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/text.h"

namespace shelvora::print_labels {

namespace {

constexpr const char* kJobColumns =
    "id, tenant_id, template_id, list_id, job_type, source_mode, filters_json, copy_ids_json, output_type, status, "
    "total, processed, success, failed, progress, report_json, export_path, started_at, completed_at, created_at";
constexpr std::int64_t kMaxTotal = 2147483648LL;
constexpr std::int64_t kMaxBatch = 500;

std::optional<sqlite::Row> jobRow(sqlite::Connection& db, const std::string& id, const std::string& tenantId) {
    return db.queryOne(std::string("SELECT ") + kJobColumns + " FROM print_label_jobs WHERE id = ? AND tenant_id = ? "
                       "LIMIT 1",
                       {id, tenantId});
}

}  // namespace

Json serializeJobRow(const sqlite::Row& row) {
    Json job = Json::object();
    job["id"] = row.value("id", Json());
    job["tenant_id"] = row.value("tenant_id", Json());
    job["template_id"] = row.value("template_id", Json());
    job["list_id"] = row.value("list_id", Json());
    job["job_type"] = textOr(row, "job_type", "generate");
    job["source_mode"] = textOr(row, "source_mode", "list");
    job["filters"] = decodeJsonMap(row.value("filters_json", Json()));
    job["copy_ids"] = decodeJsonList(row.value("copy_ids_json", Json()));
    job["output_type"] = textOr(row, "output_type", "pdf");
    job["status"] = textOr(row, "status", "queued");
    for (const char* key : {"total", "processed", "success", "failed", "progress"}) {
        job[key] = wholeNumber(row.value(key, Json()));
    }
    job["report"] = decodeJsonMap(row.value("report_json", Json()));
    job["export_path"] = row.value("export_path", Json());
    job["started_at"] = row.value("started_at", Json());
    job["completed_at"] = row.value("completed_at", Json());
    job["created_at"] = row.value("created_at", Json());
    return job;
}

long long estimateJobTotal(sqlite::Connection& db, const std::vector<std::string>& copyIds,
                           const std::optional<std::string>& listId, const std::string& sourceMode,
                           const std::string& tenantId) {
    const auto count = [&](const char* sql, const sqlite::Params& params) {
        const auto value = db.queryValue(sql, params);
        return value ? wholeNumber(value->toJson()) : 0;
    };
    if (sourceMode == "selected") return static_cast<long long>(copyIds.size());
    if (sourceMode == "list" && listId && !listId->empty()) {
        return count("SELECT COUNT(*) FROM print_label_list_items WHERE tenant_id = ? AND list_id = ?",
                     {tenantId, *listId});
    }
    if (sourceMode == "all") {
        return count("SELECT COUNT(*) FROM copies WHERE tenant_id = ? AND deleted_at IS NULL", {tenantId});
    }
    return 0;
}

Json createJob(const SqliteDatabase& database, sqlite::Connection& db, const Json& payload,
               const std::string& tenantId) {
    const std::string sourceMode = textOf(payloadMember(payload, "source_mode", "sourceMode"), "list");
    const auto copyIds = cleanIds(payloadMember(payload, "copy_ids", "copyIds"));
    const Json* listMember = payloadMember(payload, "list_id", "listId");
    const std::optional<std::string> listId =
        listMember ? std::optional<std::string>(textOf(listMember, "")) : std::nullopt;
    const Json* templateMember = payloadMember(payload, "template_id", "templateId");
    const Json* filters = payloadMember(payload, "filters", "filters");
    const std::string outputType = textOf(payloadMember(payload, "output_type", "outputType"), "pdf");

    sqlite::Row row = Json::object();
    row["id"] = newId(database, kJobIdPrefix);
    const std::string now = nowStamp(database);
    row["tenant_id"] = tenantId;
    row["template_id"] = templateMember ? Json(textOf(templateMember, "")) : Json();
    row["list_id"] = listId ? Json(*listId) : Json();
    row["job_type"] = "generate";
    row["source_mode"] = sourceMode;
    row["filters_json"] = (filters ? *filters : Json::object()).dump();
    row["copy_ids_json"] = Json(copyIds).dump();
    row["output_type"] = outputType;
    row["status"] = "queued";
    row["total"] = estimateJobTotal(db, copyIds, listId, sourceMode, tenantId);
    for (const char* key : {"processed", "success", "failed", "progress"}) row[key] = 0;
    row["report_json"] = Json{{"message", "Queued for label rendering."}}.dump();
    row["export_path"] = Json();
    row["started_at"] = Json();
    row["completed_at"] = Json();
    row["created_at"] = now;
    db.execute(
        "INSERT INTO print_label_jobs (id, tenant_id, template_id, list_id, job_type, source_mode, filters_json, "
        "copy_ids_json, output_type, status, total, processed, success, failed, progress, report_json, created_at, "
        "updated_at) VALUES (?, ?, ?, ?, 'generate', ?, ?, ?, ?, 'queued', ?, 0, 0, 0, 0, ?, ?, ?)",
        {row["id"].get<std::string>(), tenantId, sqlite::Value(row["template_id"].is_null()
                                                                   ? std::optional<std::string>()
                                                                   : row["template_id"].get<std::string>()),
         sqlite::Value(listId), sourceMode, row["filters_json"].get<std::string>(),
         row["copy_ids_json"].get<std::string>(), outputType, row["total"].get<long long>(),
         row["report_json"].get<std::string>(), now, now});
    return serializeJobRow(row);
}

Json processJob(const SqliteDatabase& database, sqlite::Connection& db, const std::string& jobId, long long limit,
                const std::string& tenantId) {
    // The store's lock keeps other calls out of this transaction; the write is still conditioned
    // on the count read, so a batch is never counted twice.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto found = jobRow(db, jobId, tenantId);
        if (!found) break;
        sqlite::Row row = *found;
        const std::int64_t total = std::clamp<std::int64_t>(wholeNumber(row["total"]), 1, kMaxTotal);
        const std::int64_t step = std::clamp<std::int64_t>(limit, 1, kMaxBatch);
        const std::int64_t read = wholeNumber(row["processed"]);
        const std::int64_t processed = std::clamp<std::int64_t>(read + step, 0, total);
        const bool completed = processed >= total;
        const std::int64_t progress = processed * 100 / total;
        const std::string now = nowStamp(database);
        const std::string outputType = textOr(row, "output_type", "pdf");
        Json report = Json::object();
        report["success"] = processed;
        report["failed"] = 0;
        report["output_type"] = outputType;
        report["note"] = completed ? "Label rendering completed." : "Label rendering in progress.";
        const Json startedAt = row["started_at"].is_null() ? Json(now) : row["started_at"];
        const Json completedAt = completed ? Json(now) : Json();
        db.execute(
            "UPDATE print_label_jobs SET status = ?, processed = ?, success = ?, failed = 0, progress = ?, "
            "started_at = ?, completed_at = ?, report_json = ?, updated_at = ? "
            "WHERE id = ? AND tenant_id = ? AND processed IS ?",
            {completed ? "completed" : "running", processed, processed, progress,
             startedAt.get<std::string>(), completedAt.is_null() ? sqlite::Value() : sqlite::Value(now), report.dump(),
             now, jobId, tenantId, ModuleRowValues::toParam(row["processed"])});
        if (db.changes() != 1) continue;
        row["status"] = completed ? "completed" : "running";
        row["processed"] = processed;
        row["success"] = processed;
        row["failed"] = 0;
        row["progress"] = progress;
        row["started_at"] = startedAt;
        row["completed_at"] = completedAt;
        row["report_json"] = report.dump();
        return serializeJobRow(row);
    }
    throw refusalError(RefusalCode::print_label_job_not_found);
}

}  // namespace shelvora::print_labels
