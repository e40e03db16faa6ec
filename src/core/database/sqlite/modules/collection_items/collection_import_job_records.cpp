#include "core/database/sqlite/modules/collection_items/collection_import_job_records.h"

#include "core/utils/clock.h"

#include <algorithm>
#include <set>

#include "core/database/sqlite/text_index_merge_pause.h"
#include "core/errors/errors.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

// The column's text; "" when NULL.
std::string jobRecordColumnText(const sqlite::Row& row, const char* column) { return scalarText(member(row, column)); }

// The column's trimmed text; null when NULL or empty.
Json jobRecordNullableColumn(const sqlite::Row& row, const char* column) {
    const auto text = nullableText(member(row, column));
    return text ? Json(*text) : Json(nullptr);
}

// The value's text read as an integer; the fallback when it does not read as one.
long long jobRecordIntegerOf(const Json& value, long long fallback = 0) {
    if (value.is_number_integer()) return value.get<long long>();
    const std::string text = trim(scalarText(value));
    if (text.empty()) return fallback;
    std::size_t used = 0;
    try {
        const long long number = std::stoll(text, &used);
        return used == text.size() ? number : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

Json jobRecordStoredSummary(const sqlite::Row& job) { return mapFromJson(member(job, "summary_json")); }

std::string jobRecordValueOr(const sqlite::Row& row, const char* column, const char* fallback) {
    const Json& value = member(row, column);
    return value.is_null() ? std::string(fallback) : scalarText(value);
}

}  // namespace

std::string importJobTime(const Clock& clock, int secondsBack) {
    return formatUtcIsoTimeMillis(clock.now() - std::chrono::seconds(secondsBack));
}

sqlite::Row requireImportJob(sqlite::Connection& db, const std::string& tenantId, const std::string& jobId) {
    auto row = db.queryOne("SELECT * FROM collection_import_jobs WHERE id = ? AND tenant_id = ?", {trim(jobId), tenantId});
    if (!row) throw refusalError(RefusalCode::import_job_not_found);
    return *row;
}

std::vector<std::string> collectionImportJobTargets(const sqlite::Row& job) {
    const Json& text = member(job, "target_library_ids_json");
    if (!text.is_string()) return {};
    const Json parsed = Json::parse(text.get<std::string>(), nullptr, false);
    std::vector<std::string> ids;
    if (!parsed.is_array()) return ids;
    std::set<std::string> seen;
    for (const auto& entry : parsed) {
        const std::string id = trim(scalarText(entry));
        if (!id.empty() && seen.insert(id).second) ids.push_back(id);
    }
    return ids;
}

bool collectionImportJobIsDryRun(const sqlite::Row& job) { return jobRecordIntegerOf(member(job, "dry_run"), 0) == 1; }

Json collectionImportJobSummary(const sqlite::Row& job) {
    const Json stored = jobRecordStoredSummary(job);
    const Json& requested = stored.contains("requested") ? stored["requested"] : member(job, "expected_total");
    Json summary = Json{{"requested", jobRecordIntegerOf(requested)},
                        {"processed", jobRecordIntegerOf(member(job, "processed_count"))},
                        {"imported", jobRecordIntegerOf(member(job, "success_count"))},
                        {"duplicates", jobRecordIntegerOf(member(job, "duplicate_count"))},
                        {"failed", jobRecordIntegerOf(member(job, "failed_count"))},
                        {"dryRun", collectionImportJobIsDryRun(job)}};
    for (const auto& [key, value] : stored.items()) summary[key] = value;
    return summary;
}

Json serializeCollectionImportJob(const sqlite::Row& job) {
    Json record = Json{{"id", jobRecordColumnText(job, "id")},
                       {"tenantId", jobRecordColumnText(job, "tenant_id")},
                       {"mode", jobRecordValueOr(job, "mode", "create")},
                       {"dryRun", collectionImportJobIsDryRun(job)},
                       {"status", jobRecordValueOr(job, "status", "draft")},
                       {"phase", jobRecordValueOr(job, "phase", "uploading")},
                       {"expectedTotal", member(job, "expected_total")},
                       {"processedCount", jobRecordIntegerOf(member(job, "processed_count"))},
                       {"successCount", jobRecordIntegerOf(member(job, "success_count"))},
                       {"duplicateCount", jobRecordIntegerOf(member(job, "duplicate_count"))},
                       {"failedCount", jobRecordIntegerOf(member(job, "failed_count"))},
                       {"idempotencyKey", jobRecordNullableColumn(job, "idempotency_key")},
                       {"targetLibraryIds", collectionImportJobTargets(job)},
                       {"summary", jobRecordStoredSummary(job)}};
    for (const auto& [key, column] : {std::pair{"createdBy", "created_by"}, std::pair{"updatedBy", "updated_by"},
                                      std::pair{"startedAt", "started_at"}, std::pair{"completedAt", "completed_at"},
                                      std::pair{"cancelRequestedAt", "cancel_requested_at"},
                                      std::pair{"createdAt", "created_at"}, std::pair{"updatedAt", "updated_at"}}) {
        record[key] = jobRecordNullableColumn(job, column);
    }
    return record;
}

Json collectionImportJobAnswer(const sqlite::Row& job) {
    return Json{{"job", serializeCollectionImportJob(job)}, {"summary", collectionImportJobSummary(job)}};
}

bool payloadHasImportErrors(const Json& payload) {
    const Json& errors = member(payload, "importErrors");
    return errors.is_array() && !errors.empty();
}

void releaseEarlierImportClaims(sqlite::Connection& db, const std::string& now) {
    if (!db.tableExists("collection_import_jobs") || !db.tableExists("collection_import_job_items")) return;
    // An import call that stopped midway (the program ended) leaves the search indexes' merges paused.
    for (const char* table : kImportMergePausedTextIndexes) sqlite::endStoppedTextIndexMergePause(db, table);
    for (const auto& job : db.query("SELECT id FROM collection_import_jobs WHERE status = 'processing'")) {
        db.execute("UPDATE collection_import_job_items SET status = 'pending', processing_token = NULL, updated_at = ? "
                   "WHERE collection_import_job_id = ? AND status = 'processing'",
                   {now, scalarText(member(job, "id"))});
    }
}

long long importSheetRowNumber(const Json& payload, long long rowNumber) {
    const Json& number = member(payload, "sourceRowNumber");
    return number.is_number_integer() && number.get<long long>() > 0 ? number.get<long long>() : rowNumber;
}

Json collectionImportItemView(const sqlite::Row& item) {
    const Json payload = mapFromJson(member(item, "payload_json"));
    const std::string status = scalarText(member(item, "status"));
    const Json& title = member(member(member(payload, "dataFields"), "basic"), "title");
    Json errors = member(payload, "importErrors").is_array() ? payload["importErrors"] : Json::array();
    Json result = nullptr;
    if (member(item, "result_json").is_string()) {
        result = Json::parse(item["result_json"].get<std::string>(), nullptr, false);
        if (result.is_discarded()) result = nullptr;
    }
    if (errors.empty() && status == "failed") {
        const std::string message = trim(memberText(result, "message"));
        if (!message.empty()) errors.push_back(message);
    }
    const Json& position = member(item, "row_number");
    return Json{{"rowNumber", position},
                {"sheetRowNumber",
                 importSheetRowNumber(payload, position.is_number_integer() ? position.get<long long>() : 0)},
                {"status", payloadHasImportErrors(payload) ? std::string("failed") : status},
                {"title", title.is_null() ? Json("") : title},
                {"errors", errors},
                {"warnings", member(payload, "importWarnings").is_array() ? payload["importWarnings"] : Json::array()},
                {"result", result}};
}

sqlite::Row refreshCollectionImportJobCounts(sqlite::Connection& db, const std::string& tenantId,
                                             const std::string& jobId, const std::string& now) {
    std::map<std::string, long long> byStatus;
    long long requested = 0;
    for (const auto& row : db.query("SELECT status, COUNT(*) AS n FROM collection_import_job_items WHERE "
                                    "collection_import_job_id = ? GROUP BY status",
                                    {jobId})) {
        const long long n = row["n"].get<long long>();
        byStatus[scalarText(member(row, "status"))] += n;
        requested += n;
    }
    const long long imported = byStatus["imported"] + byStatus["validated"];
    const long long duplicates = byStatus["duplicate"] + byStatus["partial_duplicate"];
    const long long failed = byStatus["failed"];
    const long long processed = imported + duplicates + failed;
    const sqlite::Row job = requireImportJob(db, tenantId, jobId);
    const Json summary = Json{{"requested", requested}, {"processed", processed}, {"imported", imported},
                              {"duplicates", duplicates}, {"failed", failed},     {"dryRun", collectionImportJobIsDryRun(job)}};
    db.execute("UPDATE collection_import_jobs SET summary_json = ?, expected_total = COALESCE(expected_total, ?), "
               "processed_count = ?, success_count = ?, duplicate_count = ?, failed_count = ?, updated_at = ? "
               "WHERE id = ?",
               {summary.dump(), requested, processed, imported, duplicates, failed, now, jobId});
    return requireImportJob(db, tenantId, jobId);
}

namespace {

// Rows are appended without gaps from 1, so the last number is the number of rows (one look down
// the job's row-number index).
long long appendedImportRows(sqlite::Connection& db, const std::string& jobId) {
    return jobRecordIntegerOf(db.queryValue("SELECT COALESCE(MAX(row_number), 0) FROM collection_import_job_items "
                                            "WHERE collection_import_job_id = ?",
                                            {jobId})
                                  ->toJson());
}

}  // namespace

sqlite::Row incrementCollectionImportJobCounts(sqlite::Connection& db, const sqlite::Row& job,
                                               const std::map<std::string, long long>& counters,
                                               const std::string& now) {
    const auto count = [&](const char* status) {
        const auto it = counters.find(status);
        return it == counters.end() ? 0LL : it->second;
    };
    const long long imported = count("imported") + count("validated");
    const long long duplicates = count("duplicate") + count("partial_duplicate");
    const long long failed = count("failed");
    const long long processed = jobRecordIntegerOf(member(job, "processed_count")) + imported + duplicates + failed;
    long long requested = jobRecordIntegerOf(member(job, "expected_total"));
    // A job made without a total requests every row appended to it, not the rows of its first
    // hold (which the total would otherwise keep to the end).
    if (requested < 1) {
        requested = std::max({processed, jobRecordIntegerOf(member(jobRecordStoredSummary(job), "requested")),
                              appendedImportRows(db, scalarText(member(job, "id")))});
    }
    const Json summary = Json{{"requested", requested},
                              {"processed", processed},
                              {"imported", jobRecordIntegerOf(member(job, "success_count")) + imported},
                              {"duplicates", jobRecordIntegerOf(member(job, "duplicate_count")) + duplicates},
                              {"failed", jobRecordIntegerOf(member(job, "failed_count")) + failed},
                              {"dryRun", collectionImportJobIsDryRun(job)}};
    const std::string id = scalarText(member(job, "id"));
    db.execute("UPDATE collection_import_jobs SET summary_json = ?, expected_total = COALESCE(expected_total, ?), "
               "processed_count = ?, success_count = ?, duplicate_count = ?, failed_count = ?, updated_at = ? "
               "WHERE id = ?",
               {summary.dump(), requested, processed, summary["imported"].get<long long>(),
                summary["duplicates"].get<long long>(), summary["failed"].get<long long>(), now, id});
    return requireImportJob(db, scalarText(member(job, "tenant_id")), id);
}

sqlite::Row finalizeCollectionImportJob(sqlite::Connection& db, const std::string& tenantId, const std::string& jobId,
                                        const std::string& status, const std::string& phase, const std::string& now) {
    refreshCollectionImportJobCounts(db, tenantId, jobId, now);
    db.execute("UPDATE collection_import_jobs SET status = ?, phase = ?, completed_at = COALESCE(NULLIF(completed_at, "
               "''), ?), updated_at = ? WHERE id = ?",
               {status, phase, now, now, jobId});
    return requireImportJob(db, tenantId, jobId);
}

sqlite::Row completeCollectionImportJob(sqlite::Connection& db, const sqlite::Row& job, const std::string& now) {
    const std::string tenantId = scalarText(member(job, "tenant_id"));
    const std::string jobId = scalarText(member(job, "id"));
    const long long rows = appendedImportRows(db, jobId);
    if (jobRecordIntegerOf(member(job, "processed_count")) != rows) {
        return finalizeCollectionImportJob(db, tenantId, jobId, "completed", "completed", now);
    }
    const Json summary = Json{{"requested", rows},
                              {"processed", rows},
                              {"imported", jobRecordIntegerOf(member(job, "success_count"))},
                              {"duplicates", jobRecordIntegerOf(member(job, "duplicate_count"))},
                              {"failed", jobRecordIntegerOf(member(job, "failed_count"))},
                              {"dryRun", collectionImportJobIsDryRun(job)}};
    db.execute("UPDATE collection_import_jobs SET summary_json = ?, expected_total = COALESCE(expected_total, ?), "
               "status = 'completed', phase = 'completed', completed_at = COALESCE(NULLIF(completed_at, ''), ?), "
               "updated_at = ? WHERE id = ?",
               {summary.dump(), rows, now, now, jobId});
    return requireImportJob(db, tenantId, jobId);
}

}  // namespace shelvora::collection
