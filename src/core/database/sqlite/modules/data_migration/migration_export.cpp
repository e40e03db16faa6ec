#include "core/database/sqlite/modules/data_migration/migration_export.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/config/paths.h"
#include "core/database/data_migration_manifest.h"
#include "core/database/sqlite/modules/data_migration/migration_scope.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/guarded_files.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/text.h"

namespace shelvora {

namespace data_migration {

namespace {

constexpr std::string_view kLegacyRunColumns[] = {
    "id",          "tenant_id",      "library_id", "source_fingerprint", "source_file_name",
    "source_size", "schema_fingerprint", "legacy_family", "engine_version", "status",
    "started_at",  "completed_at",   "created_at", "updated_at",         "transfer_job_id", "timezone"};
constexpr std::string_view kLegacyMappingColumns[] = {"id",          "migration_run_id", "tenant_id", "source_table",
                                                      "source_key",  "target_table",     "target_id", "outcome",
                                                      "warning_code", "created_at",      "transfer_job_id"};

template <std::size_t N>
void keepOnly(Json& record, const std::string_view (&columns)[N]) {
    Json kept = Json::object();
    for (const auto& [key, value] : record.items()) {
        if (std::find(std::begin(columns), std::end(columns), key) != std::end(columns)) kept[key] = value;
    }
    record = std::move(kept);
}

}  // namespace

std::map<std::string, std::string> accountUuidsFor(sqlite::Connection& db, const std::vector<Json>& rows) {
    Json numbers = Json::array();
    std::set<std::string> seen;
    const auto note = [&](const Json& row, const std::string& column) {
        const std::string text = trim(migrationText(row, column));
        if (isMigrationIntegerText(text) && text[0] != '-' && seen.insert(text).second) numbers.push_back(std::stoll(text));
    };
    for (const auto& row : rows) {
        note(row, "user_id");
        for (const auto& column : actorColumns()) note(row, column);
    }
    std::map<std::string, std::string> uuids;
    if (numbers.empty()) return uuids;
    for (const auto& row : db.query("SELECT id, uuid FROM users WHERE id IN (SELECT value FROM json_each(?))",
                                    {numbers.dump()})) {
        const std::string uuid = trim(migrationText(row, "uuid"));
        if (!uuid.empty()) uuids[migrationText(row, "id")] = uuid;
    }
    return uuids;
}

bool fewScopedRows(sqlite::Connection& db, const std::string& localTable, const MigrationScope& scope) {
    if (!scope.byLibrary) return false;
    // Only where a whole index leads with the scope's columns counts the rows without reading the
    // table, and where rows have a rowid to be looked up by.
    const std::string table = sqlite::quoteIdentifier(localTable);
    if (db.queryValue("SELECT 1 FROM pragma_table_list WHERE name = ? AND wr = 1", {localTable})) return false;
    bool indexed = false;
    for (const auto& index : db.query("SELECT name FROM pragma_index_list(?) WHERE partial = 0", {localTable})) {
        const auto columns = db.query("SELECT name FROM pragma_index_info(?) ORDER BY seqno LIMIT 2",
                                      {migrationText(index, "name")});
        if (columns.size() == 2 && migrationText(columns[0], "name") == "tenant_id" &&
            migrationText(columns[1], "name") == "library_id") {
            indexed = true;
            break;
        }
    }
    if (!indexed) return false;
    sqlite::Params params = scope.args;
    params.emplace_back(static_cast<std::int64_t>(kFewScopedRows));
    const auto counted =
        db.queryValue("SELECT COUNT(*) FROM (SELECT 1 FROM " + table + " WHERE " + scope.condition + " LIMIT ?)", params);
    return counted && counted->toJson().get<long long>() < kFewScopedRows;
}

ChunkQuery chunkQuery(const std::string& localTable, const std::string& cursorColumn, const MigrationScope& scope,
                      bool accounts, const std::string& after, long long size, bool few) {
    const std::string table = sqlite::quoteIdentifier(localTable);
    const std::string quotedCursor = table + "." + sqlite::quoteIdentifier(cursorColumn);
    std::vector<std::string> terms;
    ChunkQuery query{{}, scope.args};
    if (few) {
        // The scope's rows through the index of its columns first (the join keeps that order of
        // its loops), each looked up by rowid and sorted.
        query.sql = "SELECT " + table + ".* FROM (SELECT rowid AS scoped FROM " + table + " WHERE " + scope.condition +
                    ") AS scope CROSS JOIN " + table + " ON " + table + ".rowid = scope.scoped";
    } else {
        query.sql = "SELECT * FROM " + table;
        // The scope is checked on each row read in the cursor's order (unary plus: its columns
        // choose no index). Through an index of the scope's columns the first page would read and
        // sort all of the organization's rows, which are nearly the whole table of this store.
        if (!scope.condition.empty()) terms.push_back("+(" + scope.condition + ")");
    }
    if (accounts) terms.emplace_back("uuid IS NOT NULL AND TRIM(uuid) <> ''");
    if (!after.empty()) {
        terms.push_back(quotedCursor + " > ?");
        query.params.emplace_back(after);
    }
    if (!terms.empty()) query.sql += " WHERE " + join(terms, " AND ");
    query.sql += " ORDER BY " + quotedCursor + " ASC LIMIT ?";
    query.params.emplace_back(size + 1);
    return query;
}

void exportRecord(const std::string& table, Json& record, const std::map<std::string, std::string>& accountUuids) {
    if (table == "users") {
        record["id"] = record.contains("uuid") ? record["uuid"] : Json(nullptr);
        record.erase("uuid");
    }
    if (table == "legacy_migration_runs") {
        keepOnly(record, kLegacyRunColumns);
        return;
    }
    if (table == "legacy_migration_mappings") {
        const Json metadata = migrationJsonMap(record.contains("metadata_json") ? record["metadata_json"] : Json());
        const Json target = record.contains("target_id") ? record["target_id"] : Json(nullptr);
        keepOnly(record, kLegacyMappingColumns);
        Json kept = Json::object();
        kept["provenance_original_target_id"] =
            metadata.contains("provenance_original_target_id") ? metadata["provenance_original_target_id"] : target;
        for (const char* key : {"identity_type", "identity_key"}) {
            if (metadata.contains(key) && !metadata[key].is_null()) kept[key] = metadata[key];
        }
        record["metadata_json"] = canonicalJsonText(kept);
        return;
    }
    const auto uuidOf = [&](const std::string& number) -> std::optional<std::string> {
        const auto found = accountUuids.find(trim(number));
        if (found == accountUuids.end()) return std::nullopt;
        return found->second;
    };
    if (table != "users" && record.contains("user_id")) {
        if (const auto uuid = uuidOf(migrationText(record, "user_id"))) record["user_id"] = *uuid;
    }
    for (const auto& column : actorColumns()) {
        if (!record.contains(column)) continue;
        const std::string number = trim(migrationText(record, column));
        // A name (a migrated payment's collector) names no account and leaves as it is; a number
        // leaves as its account's UUID, or as nothing when no account has it.
        if (number.empty() || !isMigrationIntegerText(number)) continue;
        const auto uuid = uuidOf(number);
        record[column] = uuid ? Json(*uuid) : Json(nullptr);
    }
    removeSecretLikeColumns(record);
}

}  // namespace data_migration

using namespace data_migration;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFilePageSize = 25;

std::string hashFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw StateError("The migration file could not be read.");
    Sha256Stream digest;
    std::string buffer(64 * 1024, '\0');
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0) digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    if (in.bad()) throw StateError("The migration file could not be read.");
    return digest.hexDigest();
}

// The stored path as a regular file inside the data folder (links resolved), else nothing: a
// stored path never makes the transfer read a file outside the installation's own data.
std::optional<fs::path> transferableFile(const fs::path& dataFolder, const std::string& stored) {
    if (stored.empty() || stored.find('\0') != std::string::npos) return std::nullopt;
    fs::path path(stored);
    if (path.is_relative()) path = dataFolder / path;
    const auto inside = guarded_files::canonicalInside(dataFolder, path);
    if (!inside) return std::nullopt;
    std::error_code error;
    const auto status = fs::symlink_status(*inside, error);
    if (error || !fs::is_regular_file(status)) return std::nullopt;
    return inside;
}

}  // namespace

Json DataMigrationModule::readDataMigrationChunk(const std::string& table, const std::string& organizationId,
                                                 const std::vector<std::string>& libraryIds,
                                                 const std::optional<std::string>& cursor, int pageSize) {
    if (!DataMigrationManifest::supportsTable(table)) throw std::invalid_argument("Unsupported migration table.");
    const std::string organization = requireOwnOrganization(organizationId);
    const std::string localTable = DataMigrationManifest::localTable(table);
    const long long size = std::clamp(pageSize, 1, 500);
    const std::vector<std::string> libraries = distinctTrimmed(libraryIds);

    Json chunk = Json::object();
    _database.withConnection([&](sqlite::Connection& db) {
        if (!migrationTableExists(db, localTable)) {
            throw StateError("The selected data set is unavailable in this Local setup.");
        }
        const auto scope = migrationScope(db, localTable, organization, libraries);
        if (!scope) throw StateError("The data set cannot be safely scoped.");
        const std::string cursorColumn = table == "users" ? "uuid" : DataMigrationManifest::cursorColumn(table);
        if (!migrationColumns(db, localTable).contains(cursorColumn)) {
            throw StateError("The data set has no stable migration cursor.");
        }
        const ChunkQuery query = chunkQuery(localTable, cursorColumn, *scope, table == "users",
                                            cursor ? trim(*cursor) : std::string(), size,
                                            fewScopedRows(db, localTable, *scope));
        std::vector<Json> rows = db.query(query.sql, query.params);
        const bool more = static_cast<long long>(rows.size()) > size;
        if (more) rows.resize(static_cast<std::size_t>(size));

        const auto uuids = accountUuidsFor(db, rows);
        Json records = Json::array();
        std::optional<std::string> lastKey;
        for (auto& row : rows) {
            lastKey = migrationText(row, cursorColumn);
            requireTransferable(row, table, *lastKey);
            exportRecord(table, row, uuids);
            records.push_back(std::move(row));
        }
        chunk["table"] = table;
        const std::string checksum = recordsChecksum(records);
        chunk["records"] = std::move(records);
        chunk["nextAfter"] = lastKey ? Json(*lastKey) : Json(nullptr);
        chunk["done"] = !more;
        chunk["checksum"] = checksum;
    });
    return chunk;
}

Json DataMigrationModule::buildDataMigrationSourceSummary(const std::vector<std::string>& categories,
                                                          const std::string& organizationId,
                                                          const std::vector<std::string>& libraryIds) {
    const std::string organization = requireOwnOrganization(organizationId);
    const auto tables = DataMigrationManifest::tablesFor(categories);
    const std::vector<std::string> libraries = distinctTrimmed(libraryIds);
    Json summary = {{"tables", Json::array()}, {"estimatedBytes", 0}, {"warnings", Json::array()}};
    _database.withConnection([&](sqlite::Connection& db) {
        for (const auto& table : tables) {
            const std::string localTable = DataMigrationManifest::localTable(table);
            if (!migrationTableExists(db, localTable)) {
                summary["warnings"].push_back(table + " is unavailable in this Local setup.");
                continue;
            }
            const auto scope = migrationScope(db, localTable, organization, libraries);
            if (!scope) {
                summary["warnings"].push_back(table + " could not be safely scoped and was excluded.");
                continue;
            }
            std::string sql = "SELECT COUNT(*) AS total FROM " + sqlite::quoteIdentifier(localTable);
            if (!scope->condition.empty()) sql += " WHERE " + scope->condition;
            const auto total = db.queryOne(sql, scope->args);
            summary["tables"].push_back(
                {{"table", table}, {"records", total ? migrationInt(total->at("total")) : 0}, {"checksum", nullptr}});
        }
    });
    return summary;
}

Json DataMigrationModule::listDataMigrationFiles(const std::optional<std::string>& cursor,
                                                 const std::string& organizationId) {
    const std::string organization = requireOwnOrganization(organizationId);
    std::string cursorTable;
    std::string cursorKey;
    const bool hasCursor = cursor && !trim(*cursor).empty();
    if (hasCursor) {
        const std::string text = trim(*cursor);
        const auto colon = text.find(':');
        cursorTable = text.substr(0, colon);
        cursorKey = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    }
    const fs::path dataFolder = PathHelper::getDataDirectory();
    Json files = Json::array();
    _database.withConnection([&](sqlite::Connection& db) {
        for (const auto& kind : transferredFileColumns()) {
            if (files.size() > kFilePageSize) break;
            const std::string table = kind.table;
            if (hasCursor && table < cursorTable) continue;
            if (!migrationTableExists(db, table)) continue;
            const auto columns = migrationColumns(db, table);
            if (!columns.contains(kind.fileColumn) || !columns.contains(kind.keyColumn)) continue;
            const std::string key = sqlite::quoteIdentifier(kind.keyColumn);
            const std::string file = sqlite::quoteIdentifier(kind.fileColumn);
            std::string where;
            sqlite::Params params;
            if (table == "tenants") {
                where = "id = ?";
                params = {organization};
            } else if (table == "users") {
                const auto scope = migrationScope(db, "users", organization, {});
                where = "(" + scope->condition + ")";
                params = scope->args;
            } else {
                if (!columns.contains("tenant_id")) continue;
                where = "tenant_id = ?";
                params = {organization};
            }
            // Rows without a file are passed over in SQL; missing files on disk below.
            where += " AND " + file + " IS NOT NULL AND TRIM(" + file + ") <> ''";
            std::string after;
            if (hasCursor && table == cursorTable && !cursorKey.empty()) after = cursorKey;
            while (files.size() <= kFilePageSize) {
                sqlite::Params page = params;
                std::string sql = "SELECT " + key + " AS k, " + file + " AS f";
                if (columns.contains("mime_type")) sql += ", mime_type AS m";
                sql += " FROM " + sqlite::quoteIdentifier(table) + " WHERE " + where;
                if (!after.empty()) {
                    sql += " AND " + key + " > ?";
                    page.emplace_back(after);
                }
                sql += " ORDER BY " + key + " ASC LIMIT 100";
                const auto rows = db.query(sql, page);
                if (rows.empty()) break;
                for (const auto& row : rows) {
                    after = migrationText(row, "k");
                    if (files.size() > kFilePageSize) break;
                    const std::string sourceId = trim(after);
                    const std::string stored = trim(migrationText(row, "f"));
                    if (sourceId.empty() || stored.empty()) continue;
                    const auto path = transferableFile(dataFolder, stored);
                    if (!path) continue;
                    std::error_code error;
                    const auto size = fs::file_size(*path, error);
                    if (error) continue;
                    const std::string mime = trim(migrationText(row, "m"));
                    files.push_back({{"table", table},
                                     {"sourceId", sourceId},
                                     {"cursor", table + ":" + sourceId},
                                     {"path", stored},
                                     {"name", fs::path(stored).filename().string()},
                                     {"mimeType", mime.empty() ? "application/octet-stream" : mime},
                                     {"byteSize", static_cast<long long>(size)},
                                     {"checksum", hashFile(*path)}});
                }
                if (rows.size() < 100) break;
            }
        }
    });
    const bool more = files.size() > kFilePageSize;
    if (more) files.erase(files.size() - 1);
    const Json nextAfter = files.empty() ? Json(nullptr) : files.back()["cursor"];
    Json page = Json::object();
    page["files"] = std::move(files);
    page["nextAfter"] = nextAfter;
    page["done"] = !more;
    return page;
}

}  // namespace shelvora
