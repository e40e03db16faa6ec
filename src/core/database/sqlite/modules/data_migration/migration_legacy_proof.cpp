#include "core/database/sqlite/modules/data_migration/migration_legacy_proof.h"

#include <algorithm>

#include "core/database/data_migration_manifest.h"
#include "core/database/legacy_record_identifier.h"
#include "core/database/sqlite/modules/data_migration/migration_scope.h"
#include "core/utils/text.h"

namespace shelvora::data_migration {

namespace {

bool isLowerHex(const std::string& text, std::size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isLegacyRecordId(const std::string& text) { return text.starts_with("lm_") && isLowerHex(text.substr(3), 28); }

MergeOutcome reject(MergeContext& context, const Json& record, const char* code) {
    recordConflict(context, record, code, conflictSentence(code));
    return MergeOutcome::Skipped;
}

std::string lastPathSegment(const std::string& text) {
    const auto slash = text.find_last_of("/\\");
    return trim(slash == std::string::npos ? text : text.substr(slash + 1));
}

// Inserts the proven values; a row of the same id, or one the table refuses, is a conflict.
MergeOutcome insertProof(MergeContext& context, const Json& record, const Json& values) {
    const std::string id = trim(migrationText(values, "id"));
    if (context.db.queryOne("SELECT 1 FROM " + sqlite::quoteIdentifier(context.table) + " WHERE id = ?", {id})) {
        return reject(context, record, "legacy_provenance_conflict");
    }
    try {
        insertMigrationValues(context.db, context.table, values);
    } catch (const sqlite::TransactionAbortedError&) {
        throw;
    } catch (const sqlite::SqliteError& error) {
        if (!error.isConstraintViolation()) throw;
        return reject(context, record, "legacy_provenance_constraint");
    }
    saveMapping(context, context.table, sourceKeyOf(context.table, record), id, "created", values);
    return MergeOutcome::Created;
}

MergeOutcome mergeLegacyRun(MergeContext& context, const Json& record, Json values) {
    const std::string fingerprint = migrationText(record, "source_fingerprint");
    if (migrationText(record, "status") != "completed" || !isLowerHex(fingerprint, 64) ||
        trim(migrationText(record, "completed_at")).empty()) {
        return reject(context, record, "legacy_source_unverified");
    }
    const auto library = localLibraryFor(context, migrationText(record, "library_id"));
    if (!library) return reject(context, record, "legacy_library_unmapped");
    values["library_id"] = *library;
    if (values.contains("source_file_name")) {
        const std::string name = lastPathSegment(migrationText(record, "source_file_name"));
        values["source_file_name"] = name.empty() ? "legacy.sl3" : name;
    }
    for (const char* dropped : {"report_json", "started_by", "failure_reason"}) values.erase(dropped);

    if (const auto same = context.db.queryOne(
            "SELECT id, library_id, status FROM legacy_migration_runs WHERE tenant_id = ? AND source_fingerprint = ?",
            {context.organization, fingerprint})) {
        if (migrationText(*same, "library_id") == *library && migrationText(*same, "status") == "completed") {
            saveMapping(context, context.table, sourceKeyOf(context.table, record), migrationText(*same, "id"),
                        "matched", values);
            return MergeOutcome::Matched;
        }
        return reject(context, record, "legacy_provenance_conflict");
    }
    return insertProof(context, record, values);
}

MergeOutcome mergeLegacyMapping(MergeContext& context, const Json& record, Json values) {
    const auto runMapping = findMapping(context.db, context.runId, "legacy_migration_runs",
                                        trim(migrationText(record, "migration_run_id")));
    const std::string legacyRunId = runMapping ? trim(migrationText(*runMapping, "destination_id")) : std::string();
    const auto legacyRun =
        legacyRunId.empty()
            ? std::nullopt
            : context.db.queryOne(
                  "SELECT id, library_id, source_fingerprint FROM legacy_migration_runs WHERE id = ? AND tenant_id = ?",
                  {legacyRunId, context.organization});
    if (!legacyRun) return reject(context, record, "legacy_source_unmapped");

    const std::string targetTable = migrationText(record, "target_table");
    if (targetTable == "legacy_migration_runs" || targetTable == "legacy_migration_mappings" ||
        !DataMigrationManifest::supportsTable(targetTable)) {
        return reject(context, record, "legacy_target_unsupported");
    }
    const std::string fingerprint = migrationText(*legacyRun, "source_fingerprint");
    const std::string sourceKey = migrationText(record, "source_key");
    const std::string kind = "mapping-" + migrationText(record, "source_table") + "-" + targetTable;
    if (trim(migrationText(record, "id")) != legacyRecordIdentifier(fingerprint, kind, sourceKey)) {
        return reject(context, record, "legacy_identity_unverified");
    }
    const auto targetMapping = findMapping(context.db, context.runId, targetTable, trim(migrationText(record, "target_id")));
    const std::string destination = targetMapping ? trim(migrationText(*targetMapping, "destination_id")) : std::string();
    if (destination.empty()) return reject(context, record, "legacy_target_unmapped");

    const std::string targetLocal = DataMigrationManifest::localTable(targetTable);
    const auto scope =
        migrationScope(context.db, targetLocal, context.organization, {migrationText(*legacyRun, "library_id")});
    if (!scope) return reject(context, record, "legacy_target_scope");
    {
        sqlite::Params params{destination};
        params.insert(params.end(), scope->args.begin(), scope->args.end());
        std::string sql = "SELECT 1 FROM " + sqlite::quoteIdentifier(targetLocal) + " WHERE id = ?";
        if (!scope->condition.empty()) sql += " AND (" + scope->condition + ")";
        if (!context.db.queryOne(sql, params)) return reject(context, record, "legacy_target_scope");
    }

    const Json metadata = migrationJsonMap(record.contains("metadata_json") ? record.at("metadata_json") : Json());
    const std::string original = metadata.contains("provenance_original_target_id")
                                     ? migrationText(metadata, "provenance_original_target_id")
                                     : migrationText(record, "target_id");
    if (!isLegacyRecordId(original)) return reject(context, record, "legacy_identity_unverified");
    const char* recordKind = targetTable == "copies"                     ? "copy"
                             : targetTable == "members"                  ? "member"
                             : targetTable == "circulation_transactions" ? "circulation"
                                                                         : nullptr;
    if (recordKind != nullptr && original != legacyRecordIdentifier(fingerprint, recordKind, sourceKey)) {
        return reject(context, record, "legacy_identity_unverified");
    }

    values["migration_run_id"] = migrationText(*legacyRun, "id");
    values["target_id"] = destination;
    Json kept = {{"provenance_original_target_id", original}};
    for (const char* key : {"identity_type", "identity_key"}) {
        if (metadata.contains(key) && !metadata.at(key).is_null()) kept[key] = metadata.at(key);
    }
    values["metadata_json"] = canonicalJsonText(kept);

    if (const auto same = context.db.queryOne(
            "SELECT id, target_id FROM legacy_migration_mappings WHERE migration_run_id = ? AND source_table = ? AND "
            "source_key = ? AND target_table = ?",
            {migrationText(*legacyRun, "id"), migrationText(record, "source_table"), sourceKey, targetTable})) {
        if (migrationText(*same, "target_id") == destination) {
            saveMapping(context, context.table, sourceKeyOf(context.table, record), migrationText(*same, "id"),
                        "matched", values);
            return MergeOutcome::Matched;
        }
        return reject(context, record, "legacy_provenance_conflict");
    }
    return insertProof(context, record, values);
}

}  // namespace

MergeOutcome mergeLegacyProof(MergeContext& context, const Json& record) {
    if (std::find(context.categories.begin(), context.categories.end(), "legacy_provenance") ==
        context.categories.end()) {
        return reject(context, record, "legacy_extension_not_negotiated");
    }
    const auto& columns = context.columnsOf(context.table);
    Json values = Json::object();
    for (const auto& [column, value] : record.items()) {
        if (columns.contains(column)) values[column] = value;
    }
    values["tenant_id"] = context.organization;
    if (columns.contains("transfer_job_id")) values["transfer_job_id"] = context.runId;
    if (context.table == "legacy_migration_runs") return mergeLegacyRun(context, record, std::move(values));
    return mergeLegacyMapping(context, record, std::move(values));
}

}  // namespace shelvora::data_migration
