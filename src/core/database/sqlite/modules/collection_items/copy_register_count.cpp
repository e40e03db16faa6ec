#include "core/database/sqlite/modules/collection_items/copy_register_count.h"

#include <string_view>

#include "core/database/sqlite/kept_tally.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {
namespace {

// The register counts a copy as its index of numbered copies holds it. Written so that it is never
// NULL: a copy whose accession number is NULL counts 0, and an update that numbers it is seen.
const sqlite::KeptTally& registerCountTally() {
    static const sqlite::KeptTally tally{
        "copies",
        kCopyRegisterCountTable,
        "copy_count",
        {{"tally_key", "quote({row}.tenant_id) || ',' || quote({row}.library_id) || ',' || quote({row}.status)",
          "TEXT NOT NULL"},
         {"tenant_id", "", "TEXT"},
         {"library_id", "", "TEXT"},
         {"status", "", "TEXT"}},
        "{row}.deleted_at IS NULL AND COALESCE({row}.accession_number, '') <> ''",
        {"copy_register_count_v2_insert", "copy_register_count_v2_update", "copy_register_count_v2_delete"},
        {},
        1};
    return tally;
}

// The tally's earlier form, counted per library alone.
constexpr const char* kEarlierTriggers[] = {"copy_register_count_v1_insert", "copy_register_count_v1_update",
                                            "copy_register_count_v1_delete"};

}  // namespace

bool copyRegisterCountReady(sqlite::Connection& db) { return sqlite::keptTallyReady(db, registerCountTally()); }

void ensureCopyRegisterCount(sqlite::Connection& db) {
    if (!db.tableExists("copies") || copyRegisterCountReady(db)) return;
    // All or nothing: the register trusts the tally once its triggers exist.
    sqlite::Savepoint savepoint(db, "copy_register_count");
    // The tally is counted again whole: an earlier one (or one left without its triggers) goes.
    for (const char* name : kEarlierTriggers) db.execute(std::string("DROP TRIGGER IF EXISTS ") + name);
    db.execute(std::string("DROP TABLE IF EXISTS ") + kCopyRegisterCountTable);
    sqlite::ensureKeptTally(db, registerCountTally());
    savepoint.release();
}

std::optional<std::int64_t> keptCopyRegisterCount(sqlite::Connection& db, const std::string& tenantId,
                                                  const std::optional<std::vector<std::string>>& libraryIds,
                                                  const std::optional<std::string>& loweredStatus) {
    if (!copyRegisterCountReady(db)) return std::nullopt;
    std::string sql = std::string("SELECT IFNULL(SUM(copy_count), 0) FROM ") + kCopyRegisterCountTable +
                      " WHERE tenant_id = ?";
    sqlite::Params args{tenantId};
    if (loweredStatus) {
        // As the register's status filter compares.
        sql += " AND LOWER(status) = ?";
        args.emplace_back(*loweredStatus);
    }
    if (libraryIds) {
        if (libraryIds->empty()) return 0;
        // As the register's own condition: a library named twice is counted once.
        std::string in;
        for (const auto& id : *libraryIds) {
            in += in.empty() ? "?" : ", ?";
            args.emplace_back(id);
        }
        sql += " AND library_id IN (" + in + ")";
    }
    const auto value = db.queryValue(sql, args);
    if (!value) return 0;
    const auto counted = value->toJson();
    if (!counted.is_number_integer()) return std::nullopt;
    return counted.get<std::int64_t>();
}

std::optional<std::vector<std::optional<std::string>>> copyRegisterLibraries(sqlite::Connection& db,
                                                                             const std::string& tenantId) {
    if (!copyRegisterCountReady(db)) return std::nullopt;
    std::vector<std::optional<std::string>> libraries;
    for (const auto& row : db.query(std::string("SELECT library_id FROM ") + kCopyRegisterCountTable +
                                        " WHERE tenant_id = ? GROUP BY library_id HAVING SUM(copy_count) > 0",
                                    {tenantId})) {
        const auto& id = row["library_id"];
        libraries.push_back(id.is_string() ? std::optional<std::string>(id.get<std::string>()) : std::nullopt);
    }
    return libraries;
}

}  // namespace shelvora::collection
