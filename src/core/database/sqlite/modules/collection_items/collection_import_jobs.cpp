#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>

#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

constexpr const char* kImportPermission = "collections.import";
constexpr const char* kImportJobColumns =
    "id, tenant_id, mode, dry_run, status, phase, expected_total, processed_count, success_count, duplicate_count, "
    "failed_count, idempotency_key, target_library_ids_json, created_at, updated_at, started_at, completed_at, "
    "cancel_requested_at";
const std::set<std::string> kFinishedJobStatuses = {"completed", "failed", "cancelled"};

std::string importTenant(const std::string& tenantId) {
    const std::string tenant = trim(tenantId);
    if (tenant.empty()) throw StateError("Tenant is required.");
    return tenant;
}

std::vector<std::string> importJobTargets(const sqlite::Row& job) {
    const Json& text = member(job, "target_library_ids_json");
    if (!text.is_string()) return {};
    const Json parsed = Json::parse(text.get<std::string>(), nullptr, false);
    return parsed.is_array() ? stringList(parsed) : std::vector<std::string>{};
}

Json importJobMap(const sqlite::Row& row) {
    const auto integer = [&](const char* key) { return member(row, key).is_null() ? Json(nullptr) : row[key]; };
    return Json{{"id", member(row, "id")},
                {"tenantId", member(row, "tenant_id")},
                {"mode", member(row, "mode")},
                {"dryRun", member(row, "dry_run") == 1},
                {"status", member(row, "status")},
                {"phase", member(row, "phase")},
                {"expectedTotal", integer("expected_total")},
                {"processedCount", integer("processed_count")},
                {"successCount", integer("success_count")},
                {"duplicateCount", integer("duplicate_count")},
                {"failedCount", integer("failed_count")},
                {"targetLibraryIds", importJobTargets(row)},
                {"createdAt", member(row, "created_at")},
                {"updatedAt", member(row, "updated_at")},
                {"startedAt", member(row, "started_at")},
                {"completedAt", member(row, "completed_at")},
                {"cancelRequestedAt", member(row, "cancel_requested_at")}};
}

sqlite::Row requireImportJob(sqlite::Connection& db, const std::string& tenantId, const std::string& jobId) {
    auto row = db.queryOne(std::string("SELECT ") + kImportJobColumns + " FROM collection_import_jobs WHERE id = ? AND "
                                                                  "tenant_id = ?",
                           {trim(jobId), tenantId});
    if (!row) throw StateError("Collection import job not found.");
    return *row;
}

// Row counts by status, over the job's index.
Json importJobSummary(sqlite::Connection& db, const std::string& jobId) {
    Json summary = Json{{"total", 0},     {"pending", 0}, {"processing", 0}, {"imported", 0},
                        {"duplicate", 0}, {"failed", 0},  {"cancelled", 0}};
    long long total = 0;
    for (const auto& row : db.query("SELECT status, COUNT(*) AS count FROM collection_import_job_items WHERE "
                                    "collection_import_job_id = ? GROUP BY status",
                                    {jobId})) {
        const long long count = row["count"].get<long long>();
        total += count;
        const std::string status = member(row, "status").is_string() ? row["status"].get<std::string>() : "pending";
        summary[status] = summary.value(status, Json(0)).get<long long>() + count;
    }
    summary["total"] = total;
    return summary;
}

// A cancelled or finished job takes no further step.
void refuseFinishedImportJob(const std::string& status) {
    if (status == "cancelled") throw StateError("This import job has been cancelled.");
    if (kFinishedJobStatuses.count(status) > 0) throw StateError("This import job is already finished.");
}

Json importJobAnswer(sqlite::Connection& db, const std::string& tenantId, const std::string& jobId) {
    return Json{{"job", importJobMap(requireImportJob(db, tenantId, jobId))}, {"summary", importJobSummary(db, jobId)}};
}


}  // namespace

CollectionImportJobs::CollectionImportJobs(SqliteDatabase& database, CollectionSchema& schema, ItemCreation& creation)
    : _database(database), _schema(schema), _creation(creation) {}

Json CollectionImportJobs::createCollectionImportJob(const std::string& tenantId, bool dryRun,
                                                     std::optional<long long> expectedTotal,
                                                     const std::string& idempotencyKey, const std::string& mode) {
    const std::string tenant = importTenant(tenantId);
    _database.requireCurrentActorPermission(kImportPermission);
    _schema.ensureTables();
    const std::string key = trim(idempotencyKey);
    Json answer;
    _database.executeTransaction([&](sqlite::Connection& db) {
        if (!key.empty()) {
            const auto held = db.queryOne(std::string("SELECT ") + kImportJobColumns +
                                              " FROM collection_import_jobs WHERE tenant_id = ? AND idempotency_key = ?",
                                          {tenant, key});
            if (held && kFinishedJobStatuses.count(member(*held, "status").get<std::string>()) == 0) {
                answer = Json{{"job", importJobMap(*held)}};
                return;
            }
            if (held) db.execute("UPDATE collection_import_jobs SET idempotency_key = NULL WHERE id = ?", {(*held)["id"].get<std::string>()});
        }
        const std::string id = newId();
        const std::string now = utcNow();
        db.execute("INSERT INTO collection_import_jobs (id, tenant_id, mode, dry_run, status, phase, expected_total, "
                   "idempotency_key, target_library_ids_json, created_by, updated_by, created_at, updated_at) "
                   "VALUES (?, ?, ?, ?, 'draft', 'uploading', ?, ?, '[]', ?, ?, ?, ?)",
                   {id, tenant, trim(mode).empty() ? std::string("create") : trim(mode), dryRun ? 1 : 0, expectedTotal,
                    key.empty() ? std::optional<std::string>() : key, _database.currentActorId(),
                    _database.currentActorId(), now, now});
        answer = importJobAnswer(db, tenant, id);
    });
    return answer;
}

Json CollectionImportJobs::appendCollectionImportJobRows(const std::string& tenantId, const std::string& jobId,
                                                         const Json& rows, std::optional<long long> startRow) {
    const std::string tenant = importTenant(tenantId);
    _database.requireCurrentActorPermission(kImportPermission);
    _schema.ensureTables();
    if (!rows.is_array() || rows.empty()) {
        return _database.withConnection([&](sqlite::Connection& db) { return importJobAnswer(db, tenant, jobId); });
    }
    if (rows.size() > kMaxRowsPerAppend) throw StateError("Collection import rows are limited to 1000 per request.");
    for (const auto& row : rows) {
        const Json& copies = member(row, "copyRows");
        if (copies.is_array() && copies.size() > kMaxCopyRowsPerSave) throw StateError(kCopyRowLimitMessage);
    }
    Json answer;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto job = requireImportJob(db, tenant, jobId);
        const std::string id = job["id"].get<std::string>();
        const std::string status = member(job, "status").get<std::string>();
        if (status == "processing" || kFinishedJobStatuses.count(status) > 0) {
            throw StateError("This import job can no longer accept rows.");
        }
        const long long highest =
            db.queryValue("SELECT COALESCE(MAX(row_number), 0) FROM collection_import_job_items WHERE "
                          "collection_import_job_id = ?",
                          {id})
                ->toJson()
                .get<long long>();
        const long long first = startRow.value_or(highest + 1);
        if (first < 1 || first > highest + 1) {
            throw StateError("Import rows must continue from row " + std::to_string(highest + 1) + ".");
        }
        const long long last = first + static_cast<long long>(rows.size()) - 1;
        // Rows already stored in this range, read once: a replay must carry the same payload.
        std::map<long long, std::string> stored;
        for (const auto& row : db.query("SELECT row_number, payload_json FROM collection_import_job_items WHERE "
                                        "collection_import_job_id = ? AND row_number BETWEEN ? AND ?",
                                        {id, first, last})) {
            stored[row["row_number"].get<long long>()] = row["payload_json"].get<std::string>();
        }
        std::vector<std::string> targets = importJobTargets(job);
        const std::string now = utcNow();
        long long inserted = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const long long number = first + static_cast<long long>(i);
            const std::string payload = rows[i].dump();
            if (const auto it = stored.find(number); it != stored.end()) {
                if (it->second != payload) {
                    throw StateError("Import row " + std::to_string(number) + " was already sent with other values.");
                }
                continue;
            }
            for (const auto& library : ItemCreation::libraryIdsForCollectionPayload(rows[i])) {
                if (std::find(targets.begin(), targets.end(), library) == targets.end()) targets.push_back(library);
            }
            const std::string rowId = newId();
            db.execute("INSERT INTO collection_import_job_items (id, tenant_id, collection_import_job_id, row_number, "
                       "status, payload_json, attempts, created_at, updated_at) VALUES (?, ?, ?, ?, 'pending', ?, 0, ?, ?)",
                       {rowId, tenant, id, number, payload, now, now});
            ++inserted;
        }
        db.execute("UPDATE collection_import_jobs SET target_library_ids_json = ?, updated_by = ?, updated_at = ? "
                   "WHERE id = ?",
                   {Json(targets).dump(), _database.currentActorId(), now, id});
        answer = importJobAnswer(db, tenant, id);
        answer["appended"] = rows.size();
        answer["inserted"] = inserted;
    });
    return answer;
}

Json CollectionImportJobs::changeJob(const std::string& tenantId, const std::string& jobId,
                                     const std::function<void(sqlite::Connection&, const std::string&)>& change) {
    const std::string tenant = importTenant(tenantId);
    _database.requireCurrentActorPermission(kImportPermission);
    _schema.ensureTables();
    Json answer;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto job = requireImportJob(db, tenant, jobId);
        const std::string id = job["id"].get<std::string>();
        refuseFinishedImportJob(member(job, "status").get<std::string>());
        change(db, id);
        answer = importJobAnswer(db, tenant, id);
    });
    return answer;
}

Json CollectionImportJobs::startCollectionImportJob(const std::string& tenantId, const std::string& jobId) {
    return changeJob(tenantId, jobId, [&](sqlite::Connection& db, const std::string& id) {
        const std::string now = utcNow();
        db.execute("UPDATE collection_import_jobs SET status = 'processing', phase = 'processing', "
                   "started_at = COALESCE(started_at, ?), updated_by = ?, updated_at = ? WHERE id = ?",
                   {now, _database.currentActorId(), now, id});
    });
}

Json CollectionImportJobs::processCollectionImportJob(const std::string& tenantId, const std::string& jobId,
                                                      int limit) {
    if (limit > kMaxProcessLimit) {
        throw StateError("Collection import processing is limited to 5000 rows per request.");
    }
    const std::string tenant = importTenant(tenantId);
    _database.requireCurrentActorPermission(kImportPermission);
    _schema.ensureTables();
    const auto started = std::chrono::steady_clock::now();
    const std::string token = newId();
    std::string id;
    std::vector<sqlite::Row> claimed;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto job = requireImportJob(db, tenant, jobId);
        id = job["id"].get<std::string>();
        const std::string status = member(job, "status").get<std::string>();
        refuseFinishedImportJob(status);
        if (status != "processing") throw StateError("Start this import job before processing it.");
        db.execute("UPDATE collection_import_job_items SET status = 'processing', processing_token = ?, "
                   "attempts = attempts + 1, updated_at = ? WHERE id IN (SELECT id FROM collection_import_job_items "
                   "WHERE collection_import_job_id = ? AND status = 'pending' ORDER BY row_number LIMIT ?)",
                   {token, utcNow(), id, std::max(limit, 1)});
        claimed = db.query("SELECT id, row_number, payload_json FROM collection_import_job_items WHERE "
                           "collection_import_job_id = ? AND processing_token = ? ORDER BY row_number",
                           {id, token});
    });

    for (const auto& row : claimed) {
        std::string status = "failed";
        std::optional<std::string> result;
        std::optional<std::string> error;
        try {
            Json payload = Json::parse(row["payload_json"].get<std::string>());
            payload["tenant_id"] = tenant;
            const Json saved = _creation.createCollectionItemRow(payload);
            status = member(saved, "duplicate") == true ? "duplicate" : "imported";
            result = Json{{"id", member(saved, "id")}, {"catalogId", member(saved, "catalogId")},
                          {"libraryCatalogIds", member(saved, "libraryCatalogIds")}}
                         .dump();
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        _database.executeTransaction([&](sqlite::Connection& db) {
            const std::string now = utcNow();
            db.execute("UPDATE collection_import_job_items SET status = ?, result_json = ?, error_message = ?, "
                       "processing_token = NULL, processed_at = ?, updated_at = ? WHERE id = ?",
                       {status, result, error, now, now, row["id"].get<std::string>()});
        });
    }

    Json answer;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const Json summary = importJobSummary(db, id);
        const bool hasMore = summary["pending"].get<long long>() + summary["processing"].get<long long>() > 0;
        const std::string now = utcNow();
        db.execute("UPDATE collection_import_jobs SET processed_count = ?, success_count = ?, duplicate_count = ?, "
                   "failed_count = ?, status = CASE WHEN ? THEN status ELSE 'completed' END, "
                   "phase = CASE WHEN ? THEN phase ELSE 'completed' END, "
                   "completed_at = CASE WHEN ? THEN completed_at ELSE ? END, updated_at = ? WHERE id = ?",
                   {summary["imported"].get<long long>() + summary["duplicate"].get<long long>() +
                        summary["failed"].get<long long>(),
                    summary["imported"].get<long long>(), summary["duplicate"].get<long long>(),
                    summary["failed"].get<long long>(), hasMore ? 1 : 0, hasMore ? 1 : 0, hasMore ? 1 : 0, now, now,
                    id});
        answer = importJobAnswer(db, tenant, id);
        answer["hasMore"] = hasMore;
    });
    if (!claimed.empty()) _database.markAsDirty();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    answer["processed"] = claimed.size();
    answer["elapsedMs"] = elapsed;
    answer["rowsPerSecond"] =
        elapsed == 0 ? static_cast<double>(claimed.size()) : static_cast<double>(claimed.size()) * 1000.0 / elapsed;
    return answer;
}

Json CollectionImportJobs::getCollectionImportJob(const std::string& tenantId, const std::string& jobId) {
    const std::string tenant = importTenant(tenantId);
    _database.requireCurrentActorPermission(kImportPermission);
    _schema.ensureTablesForRead();
    return _database.withConnection([&](sqlite::Connection& db) { return importJobAnswer(db, tenant, jobId); });
}

Json CollectionImportJobs::getCollectionImportJobItems(const std::string& tenantId, const std::string& jobId,
                                                       bool errorsOnly, int limit, int offset) {
    const std::string tenant = importTenant(tenantId);
    _database.requireCurrentActorPermission(kImportPermission);
    _schema.ensureTablesForRead();
    limit = std::clamp(limit, 1, 100);
    offset = std::max(offset, 0);
    return _database.withConnection([&](sqlite::Connection& db) {
        const auto job = requireImportJob(db, tenant, jobId);
        const auto targets = importJobTargets(job);
        if (!targets.empty()) _database.requireCurrentActorLibraryAccess(targets);
        const std::string id = job["id"].get<std::string>();
        const std::string where =
            std::string(" FROM collection_import_job_items WHERE collection_import_job_id = ?") +
            (errorsOnly ? " AND (status = 'failed' OR (json_valid(payload_json) AND "
                          "json_array_length(json_extract(payload_json, '$.importErrors')) > 0))"
                        : "");
        const long long total = db.queryValue("SELECT COUNT(*)" + where, {id})->toJson().get<long long>();
        Json items = Json::array();
        for (const auto& row : db.query("SELECT id, row_number, status, payload_json, result_json, error_message, "
                                        "attempts, processed_at" +
                                            where + " ORDER BY row_number LIMIT ? OFFSET ?",
                                        {id, limit, offset})) {
            items.push_back(Json{{"id", row["id"]},
                                 {"rowNumber", row["row_number"]},
                                 {"status", row["status"]},
                                 {"payload", mapFromJson(row["payload_json"])},
                                 {"result", mapFromJson(row["result_json"])},
                                 {"errorMessage", row["error_message"]},
                                 {"attempts", row["attempts"]},
                                 {"processedAt", row["processed_at"]}});
        }
        return Json{{"items", items}, {"total", total}, {"offset", offset}, {"limit", limit}};
    });
}

Json CollectionImportJobs::cancelCollectionImportJob(const std::string& tenantId, const std::string& jobId) {
    return changeJob(tenantId, jobId, [&](sqlite::Connection& db, const std::string& id) {
        const std::string now = utcNow();
        db.execute("UPDATE collection_import_job_items SET status = 'cancelled', processing_token = NULL, "
                   "updated_at = ? WHERE collection_import_job_id = ? AND status IN ('pending', 'processing')",
                   {now, id});
        db.execute("UPDATE collection_import_jobs SET status = 'cancelled', phase = 'cancelled', "
                   "cancel_requested_at = ?, completed_at = ?, updated_by = ?, updated_at = ? WHERE id = ?",
                   {now, now, _database.currentActorId(), now, id});
    });
}

}  // namespace shelvora::collection
