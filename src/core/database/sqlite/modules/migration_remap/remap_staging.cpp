#include <cctype>

#include "core/database/sqlite/modules/migration_remap/remap_actions.h"
#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/database/sqlite/modules/migration_remap/remap_limits.h"
#include "core/database/sqlite/modules/migration_remap/remap_targets.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"

namespace shelvora::remap {
namespace {


bool isHexFingerprint(const std::string& fingerprint) {
    return fingerprint.size() == 64 &&
           std::all_of(fingerprint.begin(), fingerprint.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Raw legacy columns that may hold secrets or images never reach the staged record.
bool isSensitiveColumn(std::string_view name) {
    const std::string lower = toLowerAscii(name);
    for (const char* word : {"pass", "token", "secret", "license", "image", "photo", "private"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    for (std::size_t at = lower.find("api"); at != std::string::npos; at = lower.find("api", at + 1)) {
        if (lower.compare(at + 3, 3, "key") == 0 || lower.compare(at + 4, 3, "key") == 0) return true;
    }
    return false;
}

}  // namespace

void checkStartRequest(const Json& payload) {
    const std::string fingerprint = text(member(payload, "source_fingerprint"), 64);
    if (!isHexFingerprint(fingerprint)) remapFail("remap_invalid_source");
    text(member(payload, "idempotency_key"));
}

Json start(sqlite::Connection& db, const Json& payload, const std::string& now) {
    const std::string tenant = text(member(payload, "tenant_id"));
    const std::string library = text(member(payload, "library_id"));
    const std::string actor = text(member(payload, "actor_id"));
    const std::string fingerprint = text(member(payload, "source_fingerprint"), 64);
    const std::string key = text(member(payload, "idempotency_key"));
    if (const auto earlier = db.queryOne("SELECT * FROM migration_remap_runs WHERE tenant_id = ? AND library_id = ? AND "
                                         "actor_id = ? AND idempotency_key = ?",
                                         {tenant, library, actor, key})) {
        if (column(*earlier, "source_fingerprint") != fingerprint) remapFail("remap_idempotency_conflict");
        return statusResult(db, *earlier);
    }
    const auto legacyRuns = db.query("SELECT lr.id FROM legacy_migration_runs lr WHERE lr.tenant_id = ? AND lr.library_id = ? "
                                     "AND lr.source_fingerprint = ? AND " +
                                         proofGuard(db, "lr") + " LIMIT 2",
                                     {tenant, library, fingerprint});
    if (legacyRuns.size() != 1) remapFail("remap_unproven_migration");
    const std::string legacyRunId = plainText(legacyRuns.front()["id"]);
    const Json requested = member(payload, "legacy_run_id");
    if (!requested.is_null() && plainText(requested) != legacyRunId) remapFail("remap_unproven_migration");
    const std::string runId = SecurityService::generateUuidV7();
    db.execute("INSERT INTO migration_remap_runs (id, tenant_id, library_id, actor_id, legacy_run_id, source_fingerprint, "
               "source_file_name, idempotency_key, status, next_sequence, processed, total, created_at, updated_at) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'staging', 0, 0, 0, ?, ?)",
               {runId, tenant, library, actor, legacyRunId, fingerprint,
                text(member(payload, "source_file_name"), 250, false), key, now, now});
    return statusResult(db, *db.queryOne("SELECT * FROM migration_remap_runs WHERE id = ?", {runId}));
}

void checkStageBatch(const Json& payload) {
    const Json records = member(payload, "records");
    if (!records.is_array() || records.size() > kMaxBatchRecords ||
        records.dump(-1, ' ', false, Json::error_handler_t::replace).size() > kMaxBatchBytes) {
        remapFail("remap_batch_too_large");
    }
}

Json stage(sqlite::Connection& db, const Json& payload, const std::string& now) {
    const Json records = member(payload, "records");
    const long long sequence = integer(member(payload, "sequence"), -1);
    const std::string batchHash = hash(records);
    const Json run = findRun(db, payload);
    const std::string runId = column(run, "id");
    const long long expected = integer(member(run, "next_sequence"), 0);
    if (sequence < expected) {
        // A replay of an accepted batch changes nothing.
        if (!db.queryOne("SELECT 1 FROM migration_remap_batches WHERE run_id = ? AND sequence = ? AND batch_hash = ?",
                         {runId, sequence, batchHash})) {
            remapFail("remap_idempotency_conflict");
        }
        return statusResult(db, run);
    }
    if (column(run, "status") != "staging" || sequence != expected) remapFail("remap_invalid_stage");
    const bool finalBatch = member(payload, "final_batch") == Json(true);
    db.execute("INSERT INTO migration_remap_batches (run_id, sequence, batch_hash, final_batch) VALUES (?, ?, ?, ?)",
               {runId, sequence, batchHash, finalBatch ? 1 : 0});

    sqlite::StatementCacheScope cache(db);
    long long ordinal = 0;
    for (const auto& element : records) {
        Json record = asMap(element);
        if (member(record, "legacy_target_id").is_null()) record["legacy_target_id"] = member(record, "target_id");
        text(member(record, "source_table"));
        text(member(record, "source_key"));
        const std::string targetTable = text(member(record, "target_table"));
        if (!isKnownTable(targetTable)) remapFail("remap_protected_field");
        const Json sourceValues = asMap(member(record, "source_values"));
        if (sourceValues.size() > kMaxSourceValues) remapFail("remap_batch_too_large");
        record.erase("baseline_values");
        const Json aliases = asMap(member(record, "source_aliases"));
        if (aliases.size() > kMaxAliases) remapFail("remap_invalid_source_alias");
        for (auto it = aliases.begin(); it != aliases.end(); ++it) {
            if (it.key() != "member_id" && it.key() != "accession") remapFail("remap_invalid_source_alias");
        }
        if (!aliases.empty()) {
            const Json resolution = resolveTarget(db, run, record);
            const std::string targetId = resolution.contains("reason") ? std::string() : plainText(member(resolution, "target_id"));
            for (auto it = aliases.begin(); it != aliases.end(); ++it) {
                const bool fits = (it.key() == "member_id" && targetTable == "members") ||
                                  (it.key() == "accession" && targetTable == "copies");
                if (!fits) remapFail("remap_invalid_source_alias");
                const std::string value(trimUnicodeSpace(plainText(it.value())));
                if (characterCount(value) > kMaxAliasCharacters || value.find('\0') != std::string::npos) {
                    remapFail("remap_invalid_request");
                }
                const std::string aliasText = alias(value);
                if (aliasText.empty()) continue;
                db.execute("INSERT OR IGNORE INTO migration_remap_aliases (run_id, target_table, lookup, alias_hash, "
                           "source_table, source_key, target_id) VALUES (?, ?, ?, ?, ?, ?, ?)",
                           {runId, targetTable, it.key(), hash(Json(aliasText)), plainText(member(record, "source_table")),
                            plainText(member(record, "source_key")), targetId});
            }
        }
        const std::string recordKey =
            hash(Json::array({member(record, "source_table"), member(record, "source_key"), member(record, "target_table"),
                              member(record, "legacy_target_id"), member(record, "discriminators")}));
        if (db.queryOne("SELECT 1 FROM migration_remap_sources WHERE run_id = ? AND record_key = ?", {runId, recordKey})) {
            remapFail("remap_duplicate_source_record");
        }
        Json kept = Json::object();
        for (auto it = sourceValues.begin(); it != sourceValues.end(); ++it) {
            if (isAllowed(targetTable, it.key())) kept[it.key()] = it.value();
        }
        Json fields = Json::object();
        const Json sentFields = asMap(member(record, "source_fields"));
        for (auto it = sentFields.begin(); it != sentFields.end(); ++it) {
            if (kept.contains(it.key())) fields[it.key()] = it.value();
        }
        record["source_values"] = std::move(kept);
        record["source_fields"] = std::move(fields);
        if (record.contains("raw_source_values")) {
            Json raw = Json::object();
            const Json sent = asMap(record["raw_source_values"]);
            for (auto it = sent.begin(); it != sent.end(); ++it) {
                if (!isSensitiveColumn(it.key())) raw[it.key()] = it.value();
            }
            if (raw.empty()) {
                record.erase("raw_source_values");
            } else {
                record["raw_source_values"] = std::move(raw);
            }
        }
        db.execute("INSERT INTO migration_remap_sources (run_id, sequence, ordinal, record_key, record_json, batch_hash) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   {runId, sequence, ordinal, recordKey, record.dump(-1, ' ', false, Json::error_handler_t::replace),
                    batchHash});
        ++ordinal;
    }
    db.execute("UPDATE migration_remap_runs SET status = ?, next_sequence = ?, total = ?, updated_at = ? WHERE id = ?",
               {finalBatch ? "analyzing" : "staging", sequence + 1,
                integer(member(run, "total"), 0) + static_cast<long long>(records.size()), now, runId});
    return statusResult(db, *db.queryOne("SELECT * FROM migration_remap_runs WHERE id = ?", {runId}));
}

}  // namespace shelvora::remap
