#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/database/sqlite/modules/collection_items/accession_settings.h"
#include "core/database/sqlite/modules/collection_items/collection_import_job_records.h"
#include "core/database/sqlite/modules/collection_items/collection_import_preview.h"
#include "core/database/sqlite/modules/collection_items/collection_import_processing.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/copy_state.h"
#include "core/database/sqlite/modules/collection_items/import_error_flag.h"
#include "core/database/sqlite/modules/collection_items/import_item_payloads.h"
#include "core/database/sqlite/modules/collection_items/import_field_definitions.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

const std::set<std::string> jobStoreKFinishedJobStatuses = {"completed", "completed_with_errors", "failed", "cancelled"};
const std::set<std::string> jobStoreKClosedForRows = {"processing", "completed", "cancelled", "failed"};

std::string jobStoreImportTenant(const std::string& tenantId) {
    const std::string tenant = trim(tenantId);
    if (tenant.empty()) throw refusalError(RefusalCode::organization_required);
    return tenant;
}

// The row's "libraryIds" (a list or a single value) and "libraryId", trimmed, blanks dropped.
std::vector<std::string> jobStoreRowLibraryIds(const Json& row) {
    std::vector<std::string> ids;
    auto add = [&](const Json& value) {
        const std::string id = trim(scalarText(value));
        if (!id.empty()) ids.push_back(id);
    };
    const Json& listed = member(row, "libraryIds");
    if (listed.is_array()) {
        for (const auto& id : listed) add(id);
    } else {
        add(listed);
    }
    if (row.is_object() && row.contains("libraryId")) add(row["libraryId"]);
    return ids;
}

std::string jobStoreCanonicalText(const Json& value) { return canonicalizeJsonValue(value).dump(); }

}  // namespace

CollectionImportJobs::CollectionImportJobs(SqliteDatabase& database, CollectionSchema& schema, ItemCreation& creation)
    : _database(database),
      _schema(schema),
      _processing(std::make_unique<CollectionImportProcessing>(database, schema, creation)) {}

CollectionImportJobs::~CollectionImportJobs() = default;

std::string CollectionImportJobs::prepare(const std::string& tenantId, bool forWrite) {
    const std::string tenant = jobStoreImportTenant(tenantId);
    _database.requireCurrentActorPermission(kImportPermission);
    if (forWrite) _schema.ensureTables();
    else _schema.ensureTablesForRead();
    return tenant;
}

std::string CollectionImportJobs::now() const {
    return importJobTime(_database.clock());
}

Json CollectionImportJobs::createCollectionImportJob(const std::string& tenantId, bool dryRun,
                                                     std::optional<long long> expectedTotal,
                                                     const std::string& idempotencyKey, const std::string& mode) {
    const std::string tenant = prepare(tenantId, true);
    const std::string key = trim(idempotencyKey);
    const auto actor = _database.currentActorId();
    Json answer;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const std::string at = now();
        if (!key.empty()) {
            const auto held = db.queryOne("SELECT * FROM collection_import_jobs WHERE tenant_id = ? AND "
                                          "idempotency_key = ?",
                                          {tenant, key});
            if (held && jobStoreKFinishedJobStatuses.count(memberText(*held, "status")) == 0) {
                answer = Json{{"job", serializeCollectionImportJob(*held)}};
                return;
            }
            if (held) {
                db.execute("UPDATE collection_import_jobs SET idempotency_key = NULL, updated_at = ? WHERE id = ?",
                           {at, scalarText((*held)["id"])});
            }
        }
        const std::string id = newId();
        db.execute("INSERT INTO collection_import_jobs (id, tenant_id, mode, dry_run, status, phase, expected_total, "
                   "processed_count, success_count, duplicate_count, failed_count, idempotency_key, summary_json, "
                   "created_by, updated_by, created_at, updated_at) "
                   "VALUES (?, ?, ?, ?, 'draft', 'uploading', ?, 0, 0, 0, 0, ?, NULL, ?, ?, ?, ?)",
                   {id, tenant, trim(mode).empty() ? std::string("create") : trim(mode), dryRun ? 1 : 0, expectedTotal,
                    key.empty() ? std::optional<std::string>() : key, actor, actor, at, at});
        answer = collectionImportJobAnswer(requireImportJob(db, tenant, id));
    });
    return answer;
}

Json CollectionImportJobs::appendCollectionImportJobRows(const std::string& tenantId, const std::string& jobId,
                                                         const Json& rows, std::optional<long long> startRow) {
    const std::string tenant = prepare(tenantId, true);
    if (!rows.is_array() || rows.empty()) {
        return _database.withConnection(
            [&](sqlite::Connection& db) { return collectionImportJobAnswer(requireImportJob(db, tenant, jobId)); });
    }
    if (rows.size() > kMaxRowsPerAppend) throw refusalError(RefusalCode::collection_import_rows_limit);
    for (const auto& row : rows) {
        const Json& copies = member(row, "copyRows");
        if (copies.is_array() && copies.size() > kMaxCopyRowsPerSave) throw refusalError(RefusalCode::copy_table_rows_limit);
    }
    const auto actor = _database.currentActorId();
    Json answer;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const sqlite::Row job = requireImportJob(db, tenant, jobId);
        const std::string id = scalarText(job["id"]);
        if (jobStoreKClosedForRows.count(memberText(job, "status")) > 0) {
            throw refusalError(RefusalCode::import_job_closed);
        }
        const long long next = db.queryValue("SELECT COALESCE(MAX(row_number), 0) + 1 FROM collection_import_job_items "
                                             "WHERE collection_import_job_id = ?",
                                             {id})
                                   ->toJson()
                                   .get<long long>();
        const long long first = startRow.value_or(next);
        if (first < 1 || first > next) throw StateError("collection_import_upload_gap");
        const long long last = first + static_cast<long long>(rows.size()) - 1;

        // The rows already stored in this range, read once: a replay must carry the same payload.
        std::map<long long, std::string> stored;
        for (const auto& row : db.query(std::string("SELECT row_number, payload_json FROM ") + kImportItemPayloadsTable +
                                            " WHERE collection_import_job_id = ? AND row_number BETWEEN ? AND ?",
                                        {id, first, last})) {
            stored[row["row_number"].get<long long>()] = scalarText(row["payload_json"]);
        }
        std::vector<std::string> requested;
        std::vector<std::size_t> fresh;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (auto& library : jobStoreRowLibraryIds(rows[i])) requested.push_back(std::move(library));
            const auto it = stored.find(first + static_cast<long long>(i));
            if (it == stored.end()) {
                fresh.push_back(i);
                continue;
            }
            const Json storedPayload = Json::parse(it->second, nullptr, false);
            if (storedPayload.is_discarded() || jobStoreCanonicalText(storedPayload) != jobStoreCanonicalText(rows[i])) {
                throw StateError("collection_import_upload_conflict");
            }
        }
        if (!requested.empty()) ItemCreation::validatedCollectionLibraryIds(db, tenant, requested);
        if (fresh.empty()) {
            answer = collectionImportJobAnswer(job);
            answer["appended"] = rows.size();
            answer["inserted"] = 0;
            return;
        }

        std::vector<std::string> targets = collectionImportJobTargets(job);
        for (const auto& library : requested) {
            if (std::find(targets.begin(), targets.end(), library) == targets.end()) targets.push_back(library);
        }
        const std::string at = now();
        {
            const sqlite::StatementCacheScope statements(db);
            for (const std::size_t i : fresh) {
                const long long rowNumber = first + static_cast<long long>(i);
                db.execute(std::string("INSERT INTO collection_import_job_items (id, tenant_id, collection_import_job_id, "
                                       "row_number, status, attempts, ") +
                               kImportErrorFlagColumn + ", created_at, updated_at) VALUES (?, ?, ?, ?, 'pending', 0, "
                                                        "?, ?, ?)",
                           {newId(), tenant, id, rowNumber, payloadHasImportErrors(rows[i]) ? 1 : 0, at, at});
                insertImportItemPayload(db, id, rowNumber, rows[i].dump());
            }
        }
        db.execute("UPDATE collection_import_jobs SET status = 'ready', phase = 'uploaded', target_library_ids_json = ?, "
                   "updated_by = ?, updated_at = ? WHERE id = ?",
                   {targets.empty() ? std::optional<std::string>() : Json(targets).dump(), actor, at, id});
        answer = collectionImportJobAnswer(requireImportJob(db, tenant, id));
        answer["appended"] = rows.size();
        answer["inserted"] = fresh.size();
    });
    return answer;
}

Json CollectionImportJobs::startCollectionImportJob(const std::string& tenantId, const std::string& jobId) {
    const std::string tenant = prepare(tenantId, true);
    Json answer;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const sqlite::Row job = requireImportJob(db, tenant, jobId);
        if (memberText(job, "phase") == "validation_failed") throw refusalError(RefusalCode::marc_file_unparsable);
        if (!trim(memberText(job, "cancel_requested_at")).empty()) throw refusalError(RefusalCode::import_job_cancelled);
        const std::string status = memberText(job, "status");
        if (status == "completed" || status == "cancelled") throw refusalError(RefusalCode::import_job_finished);
        const std::string at = now();
        const std::string id = scalarText(job["id"]);
        db.execute("UPDATE collection_import_jobs SET status = 'processing', phase = 'processing', "
                   "started_at = COALESCE(NULLIF(started_at, ''), ?), updated_by = ?, updated_at = ? WHERE id = ?",
                   {at, _database.currentActorId(), at, id});
        answer = collectionImportJobAnswer(requireImportJob(db, tenant, id));
    });
    return answer;
}

Json CollectionImportJobs::processCollectionImportJob(const std::string& tenantId, const std::string& jobId,
                                                      int limit) {
    return _processing->processCollectionImportJob(tenantId, jobId, limit);
}

void CollectionImportJobs::setProcessingHoldTarget(std::chrono::steady_clock::duration target) {
    _processing->setHoldTarget(target);
}

Json CollectionImportJobs::getCollectionImportJob(const std::string& tenantId, const std::string& jobId) {
    const std::string tenant = prepare(tenantId, false);
    return _database.withConnection(
        [&](sqlite::Connection& db) { return collectionImportJobAnswer(requireImportJob(db, tenant, jobId)); });
}

Json CollectionImportJobs::getCollectionImportJobItems(const std::string& tenantId, const std::string& jobId,
                                                       bool errorsOnly, int limit, int offset,
                                                       std::optional<long long> afterRowNumber, bool withTotal) {
    const std::string tenant = prepare(tenantId, false);
    limit = std::clamp(limit, 1, kMaxItemsPageSize);
    offset = std::max(offset, 0);
    return _database.withConnection([&](sqlite::Connection& db) {
        const sqlite::Row job = requireImportJob(db, tenant, jobId);
        _database.requireCurrentActorLibraryAccess(collectionImportJobTargets(job));
        // The job lookup checked the organization; the job's rows are all its own.
        const std::string id = scalarText(job["id"]);
        const std::string filter = std::string(" FROM collection_import_job_items WHERE collection_import_job_id = ?") +
                                   (errorsOnly ? std::string(" AND ") + kImportErrorRowCondition : std::string());
        const std::optional<long long> total =
            withTotal ? std::optional<long long>(db.queryValue("SELECT COUNT(*)" + filter, {id})->toJson().get<long long>())
                      : std::nullopt;
        sqlite::Params params{id};
        std::string page = filter;
        if (afterRowNumber) {
            page += " AND row_number > ?";
            params.emplace_back(*afterRowNumber);
        }
        params.emplace_back(limit);
        params.emplace_back(offset);
        Json items = Json::array();
        for (const auto& row : db.query(std::string("SELECT row_number, status, ") + kImportItemPayloadColumn +
                                            ", result_json" + page +
                                            " ORDER BY row_number LIMIT ? OFFSET ?",
                                        params)) {
            items.push_back(collectionImportItemView(row));
        }
        Json answer = Json{{"items", items}};
        if (total) answer["total"] = *total;
        answer["offset"] = offset;
        answer["limit"] = limit;
        return answer;
    });
}

Json CollectionImportJobs::getCollectionImportJobItem(const std::string& tenantId, const std::string& jobId,
                                                      long long rowNumber) {
    const std::string tenant = prepare(tenantId, false);
    return _database.withConnection([&](sqlite::Connection& db) {
        const sqlite::Row job = requireImportJob(db, tenant, jobId);
        _database.requireCurrentActorLibraryAccess(collectionImportJobTargets(job));
        const auto row = db.queryOne(std::string("SELECT row_number, status, ") + kImportItemPayloadColumn +
                                         ", result_json FROM collection_import_job_items WHERE tenant_id = ? AND "
                                         "collection_import_job_id = ? AND row_number = ? LIMIT 1",
                                     {tenant, scalarText(job["id"]), rowNumber});
        if (!row) throw refusalError(RefusalCode::import_record_not_found);
        Json view = collectionImportItemView(*row);
        view["payload"] = mapFromJson(member(*row, "payload_json"));
        return view;
    });
}

Json CollectionImportJobs::cancelCollectionImportJob(const std::string& tenantId, const std::string& jobId) {
    const std::string tenant = prepare(tenantId, true);
    Json answer;
    std::string endedId;
    // Rows and job in one transaction: a failure between them must not leave cancelled rows under
    // a job that the next processing call would close as completed.
    _database.executeTransaction([&](sqlite::Connection& db) {
        const sqlite::Row job = requireImportJob(db, tenant, jobId);
        const std::string status = memberText(job, "status");
        if (status == "completed") throw refusalError(RefusalCode::import_job_finished);
        if (status == "cancelled") {
            answer = collectionImportJobAnswer(job);
            return;
        }
        const std::string id = scalarText(job["id"]);
        const std::string at = now();
        db.execute("UPDATE collection_import_job_items SET status = 'cancelled', processing_token = NULL, "
                   "updated_at = ? WHERE collection_import_job_id = ? AND status IN ('pending', 'processing')",
                   {at, id});
        db.execute("UPDATE collection_import_jobs SET status = 'cancelled', phase = 'cancelled', "
                   "cancel_requested_at = ?, completed_at = ?, updated_by = ?, updated_at = ? WHERE id = ?",
                   {at, at, _database.currentActorId(), at, id});
        answer = collectionImportJobAnswer(refreshCollectionImportJobCounts(db, tenant, id, at));
        endedId = id;
    });
    if (!endedId.empty()) _processing->jobEnded(endedId);
    return answer;
}

Json CollectionImportJobs::finalizeMarcImportStaging(const std::string& tenantId, const std::string& jobId,
                                                     const Json& staging) {
    const std::string tenant = prepare(tenantId, true);
    Json answer;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const sqlite::Row job = requireImportJob(db, tenant, jobId);
        _database.requireCurrentActorLibraryAccess(collectionImportJobTargets(job));
        const std::string status = memberText(job, "status");
        if (status != "draft" && status != "ready") throw refusalError(RefusalCode::import_staging_finished);
        const bool fatal = member(staging, "fatal") == true;
        const Json& total = member(staging, "total");
        Json summary = collectionImportJobSummary(job);
        summary["requested"] = total;
        summary["staging"] = staging;
        const std::string id = scalarText(job["id"]);
        db.execute("UPDATE collection_import_jobs SET expected_total = ?, status = ?, phase = ?, summary_json = ?, "
                   "updated_at = ? WHERE tenant_id = ? AND id = ?",
                   {total.is_number_integer() ? sqlite::Value(total.get<long long>()) : sqlite::Value(),
                    fatal ? "failed" : "ready", fatal ? "validation_failed" : "uploaded", summary.dump(), now(), tenant,
                    id});
        answer = collectionImportJobAnswer(requireImportJob(db, tenant, id));
    });
    return answer;
}

Json CollectionImportJobs::previewCollectionItemImportRows(const std::string& tenantId, const Json& rows) {
    const std::string tenant = trim(tenantId);
    if (tenant.empty()) return previewImportRowsWithoutTenant(rows);
    _database.requireCurrentActorPermission(kImportPermission);
    _schema.ensureTables();
    return _database.withConnection([&](sqlite::Connection& db) {
        const Json definitions = collectionImportFieldDefinitions(db, tenant);
        const std::string accessionMode = tenantAccessionMode(db, tenant);
        return previewImportRows(db, tenant, rows, definitions, accessionMode);
    });
}

}  // namespace shelvora::collection
