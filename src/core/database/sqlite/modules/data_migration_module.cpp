#include "core/database/sqlite/modules/data_migration_module.h"

#include <algorithm>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/data_migration/member_search_rebuild.h"
#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/database/sqlite/modules/material_types/material_type_tables.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

using namespace data_migration;

constexpr const char* kRefused = "The current staff role cannot perform this action.";

// The run columns a save writes, in order, with the map key and how the value is read.
enum class Kind { Text, TextOrEmpty, Nullable, Counter, JsonList, JsonObject };
struct SavedColumn {
    const char* column;
    const char* key;
    Kind kind;
    const char* fallback;
};
constexpr SavedColumn kSavedColumns[] = {
    {"tenant_id", "tenantId", Kind::Text, ""},
    {"direction", "direction", Kind::Text, ""},
    {"protocol_version", "protocolVersion", Kind::Text, ""},
    {"source_instance_id", "sourceInstanceId", Kind::TextOrEmpty, ""},
    {"destination_instance_id", "destinationInstanceId", Kind::Nullable, ""},
    {"status", "status", Kind::Text, "draft"},
    {"stage", "stage", Kind::Text, "connect"},
    {"categories_json", "categories", Kind::JsonList, ""},
    {"library_mappings_json", "libraryMappings", Kind::JsonObject, ""},
    {"user_mappings_json", "userMappings", Kind::JsonObject, ""},
    {"manifest_checksum", "manifestChecksum", Kind::Nullable, ""},
    {"resume_token_encrypted", "resumeTokenEncrypted", Kind::Nullable, ""},
    {"expected_records", "expectedRecords", Kind::Counter, ""},
    {"expected_bytes", "expectedBytes", Kind::Counter, ""},
    {"processed_records", "processedRecords", Kind::Counter, ""},
    {"processed_bytes", "processedBytes", Kind::Counter, ""},
    {"created_records", "createdRecords", Kind::Counter, ""},
    {"matched_records", "matchedRecords", Kind::Counter, ""},
    {"skipped_records", "skippedRecords", Kind::Counter, ""},
    {"conflict_count", "conflictCount", Kind::Counter, ""},
    {"failed_records", "failedRecords", Kind::Counter, ""},
};

const Json& member(const Json& map, const char* key) {
    static const Json none;
    if (!map.is_object()) return none;
    const auto found = map.find(key);
    return found == map.end() ? none : *found;
}

Json savedValue(const Json& run, const SavedColumn& column) {
    const Json& value = member(run, column.key);
    switch (column.kind) {
        case Kind::Text:
        case Kind::TextOrEmpty: {
            if (value.is_null()) return column.fallback;
            return migrationText(run, column.key);
        }
        case Kind::Nullable: {
            const auto text = migrationNullable(value);
            return text ? Json(*text) : Json(nullptr);
        }
        case Kind::Counter:
            return migrationInt(value);
        case Kind::JsonList:
            return canonicalJsonText(value.is_null() ? Json::array() : value);
        case Kind::JsonObject:
            return canonicalJsonText(value.is_null() ? Json::object() : value);
    }
    return nullptr;
}

sqlite::Value param(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_number_integer()) return sqlite::Value(value.get<long long>());
    return sqlite::Value(value.get<std::string>());
}

}  // namespace

DataMigrationModule::DataMigrationModule(SqliteDatabase& database)
    : _database(database), _memberSearchBatch(data_migration::kMemberSearchRebuildBatch) {}

void DataMigrationModule::requireFullAccess() const {
    if (!_database.currentActorHasFullAccess()) throw StateError(kRefused);
}

std::string DataMigrationModule::requireOwnOrganization(const std::string& organizationId) {
    requireFullAccess();
    const std::string organization = trim(organizationId);
    if (organization.empty()) throw std::invalid_argument("Organization ID is required.");
    if (const auto session = _database.currentActorTenantId(); session && *session != organization) {
        throw StateError(kRefused);
    }
    ensureStoreTables();
    return organization;
}

void DataMigrationModule::ensureStoreTables() {
    const std::uint64_t opening = _database.openings();
    if (_preparedOpening.load() == opening) return;
    _database.withConnection([&](sqlite::Connection& db) {
        members::ensureMemberTables(db);
        _database.collectionItems().schema().ensureTables(db);
        material_types::ensureMaterialTypeTables(db);
        // The accounts of an organization are found through its members and staff.
        db.execute("CREATE INDEX IF NOT EXISTS idx_members_tenant_user ON members (tenant_id, user_id)");
        if (db.tableExists("library_access")) {
            db.execute("CREATE INDEX IF NOT EXISTS idx_library_access_tenant_user ON library_access (tenant_id, user_id)");
        }
    });
    _preparedOpening = opening;
}

void DataMigrationModule::setCrashPointForTesting(std::function<void(std::string_view)> crashPoint) {
    _crashPoint = std::move(crashPoint);
}

void DataMigrationModule::setMemberSearchBatchForTesting(std::size_t members) {
    _memberSearchBatch = members > 0 ? members : data_migration::kMemberSearchRebuildBatch;
}

void DataMigrationModule::crashPoint(std::string_view step) const {
    if (_crashPoint) _crashPoint(step);
}

Json DataMigrationModule::saveDataMigrationRun(const Json& run) {
    requireFullAccess();
    const Json& remote = member(run, "remoteJobId");
    const std::string jobKey = trim(remote.is_null() ? migrationText(run, "id") : migrationText(run, "remoteJobId"));
    if (jobKey.empty()) throw std::invalid_argument("Remote job ID is required.");
    const std::string tenant = migrationText(run, "tenantId");
    if (const auto session = _database.currentActorTenantId(); session && *session != trim(tenant)) {
        throw StateError(kRefused);
    }

    Json values = Json::object();
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto existing = db.queryOne("SELECT id FROM data_migration_runs WHERE remote_job_id = ?", {jobKey});
        const std::string now = migrationNow(_database.clock());
        values["id"] = existing ? existing->at("id").get<std::string>() : SecurityService::generateUuidV7();
        values["remote_job_id"] = jobKey;
        for (const auto& column : kSavedColumns) values[column.column] = savedValue(run, column);
        const Json& summary = member(run, "summary");
        values["summary_json"] = summary.is_null() ? Json(nullptr) : Json(canonicalJsonText(summary));
        values["updated_at"] = now;
        if (!existing) values["created_at"] = now;

        std::vector<std::string> names;
        sqlite::Params params;
        for (const auto& [column, value] : values.items()) {
            names.push_back(column);
            params.push_back(param(value));
        }
        if (!existing) {
            std::vector<std::string> marks(names.size(), "?");
            db.execute("INSERT INTO data_migration_runs (" + join(names, ", ") + ") VALUES (" + join(marks, ", ") + ")",
                       params);
        } else {
            std::vector<std::string> sets;
            sqlite::Params updateParams;
            for (std::size_t i = 1; i < names.size(); ++i) {
                sets.push_back(names[i] + " = ?");
                updateParams.push_back(params[i]);
            }
            updateParams.push_back(params[0]);
            db.execute("UPDATE data_migration_runs SET " + join(sets, ", ") + " WHERE id = ?", updateParams);
        }
    });
    _database.markAsDirty();
    return values;
}

void DataMigrationModule::updateDataMigrationRunState(const std::string& runId, const std::string& stage,
                                                      const std::string& status,
                                                      const std::optional<std::string>& failureCode,
                                                      const std::optional<std::string>& failureMessage,
                                                      bool finished) {
    requireFullAccess();
    _database.executeTransaction([&](sqlite::Connection& db) {
        const std::string now = migrationNow(_database.clock());
        sqlite::Params params{status, stage, failureCode, failureMessage, now};
        params.push_back(finished ? sqlite::Value(now) : sqlite::Value());
        params.push_back(now);
        params.push_back(runId);
        std::string sql =
            "UPDATE data_migration_runs SET status = ?, stage = ?, failure_code = ?, failure_message = ?, "
            "last_heartbeat_at = ?, finished_at = ?, updated_at = ? WHERE id = ?";
        if (const auto session = _database.currentActorTenantId()) {
            sql += " AND tenant_id = ?";
            params.push_back(*session);
        }
        db.execute(sql, params);
    });
    _database.markAsDirty();
}

Json DataMigrationModule::decodeDataMigrationRun(const Json& row) {
    Json decoded = row;
    const Json categories = migrationJsonMapOrList(member(row, "categories_json"), Json::array());
    decoded["categories"] = categories;
    decoded["libraryMappings"] = migrationJsonMap(member(row, "library_mappings_json"));
    decoded["userMappings"] = migrationJsonMap(member(row, "user_mappings_json"));
    decoded["summary"] = migrationJsonMap(member(row, "summary_json"));
    return decoded;
}

std::vector<Json> DataMigrationModule::getDataMigrationHistory(const std::string& organizationId, int limit) {
    const std::string organization = requireOwnOrganization(organizationId);
    const long long size = std::clamp(limit, 1, 100);
    std::vector<Json> runs;
    _database.withConnection([&](sqlite::Connection& db) {
        for (const auto& row : db.query("SELECT * FROM data_migration_runs WHERE tenant_id = ? ORDER BY created_at "
                                        "DESC, rowid DESC LIMIT ?",
                                        {organization, size})) {
            runs.push_back(decodeDataMigrationRun(row));
        }
    });
    return runs;
}

std::vector<Json> DataMigrationModule::getRecoverableDataMigrationRuns(const std::string& organizationId) {
    const std::string organization = requireOwnOrganization(organizationId);
    std::vector<Json> runs;
    _database.withConnection([&](sqlite::Connection& db) {
        for (const auto& row : db.query("SELECT * FROM data_migration_runs WHERE tenant_id = ? AND status IN ('draft', "
                                        "'prepared', 'running', 'paused', 'failed') ORDER BY updated_at DESC, rowid "
                                        "DESC LIMIT 20",
                                        {organization})) {
            runs.push_back(decodeDataMigrationRun(row));
        }
    });
    return runs;
}

}  // namespace shelvora
