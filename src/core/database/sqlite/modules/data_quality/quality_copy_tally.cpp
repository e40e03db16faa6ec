#include "core/database/sqlite/modules/data_quality/quality_copy_tally.h"

#include <array>

#include "core/database/sqlite/modules/data_quality/quality_sources.h"

namespace shelvora::data_quality {
namespace {

constexpr const char* kTally = "data_quality_copy_tally";
constexpr std::array<const char*, 3> kTriggers = {"data_quality_copy_tally_insert", "data_quality_copy_tally_delete",
                                                  "data_quality_copy_tally_update"};

// The tally's change for the copy row `row` (NEW or OLD): `sign` for a live copy of a library.
std::string tallyChange(const std::string& row, const char* sign) {
    return "INSERT INTO data_quality_copy_tally (tenant_id, library_id, copies) SELECT " + row + ".tenant_id, " + row +
           ".library_id, " + sign + " WHERE " + row + ".tenant_id IS NOT NULL AND " + row +
           ".library_id IS NOT NULL AND (" + row + ".deleted_at IS NULL OR " + row +
           ".deleted_at = '') ON CONFLICT (tenant_id, library_id) DO UPDATE SET copies = copies + excluded.copies;";
}

bool tallyComplete(sqlite::Connection& db) {
    if (!db.tableExists(kTally)) return false;
    for (const char* name : kTriggers) {
        if (!db.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?", {name})) return false;
    }
    return true;
}

}  // namespace

void ensureQualityCopyTally(sqlite::Connection& db) {
    if (!db.tableExists("copies") || tallyComplete(db)) return;
    for (const char* name : kTriggers) db.execute(std::string("DROP TRIGGER IF EXISTS ") + name);
    db.execute(std::string("DROP TABLE IF EXISTS ") + kTally);
    // The keys compare as the copies' own columns do (no affinity of their own).
    db.execute(
        "CREATE TABLE data_quality_copy_tally (tenant_id NOT NULL, library_id NOT NULL, copies INTEGER NOT NULL, "
        "PRIMARY KEY (tenant_id, library_id)) WITHOUT ROWID");
    db.execute(
        "INSERT INTO data_quality_copy_tally (tenant_id, library_id, copies) SELECT tenant_id, library_id, COUNT(*) "
        "FROM copies WHERE tenant_id IS NOT NULL AND library_id IS NOT NULL AND (deleted_at IS NULL OR deleted_at = "
        "'') GROUP BY tenant_id, library_id");
    db.execute("CREATE TRIGGER data_quality_copy_tally_insert AFTER INSERT ON copies BEGIN " + tallyChange("NEW", "1") +
               " END");
    db.execute("CREATE TRIGGER data_quality_copy_tally_delete AFTER DELETE ON copies BEGIN " + tallyChange("OLD", "-1") +
               " END");
    db.execute(
        "CREATE TRIGGER data_quality_copy_tally_update AFTER UPDATE OF tenant_id, library_id, deleted_at ON copies "
        "WHEN OLD.tenant_id IS NOT NEW.tenant_id OR OLD.library_id IS NOT NEW.library_id OR OLD.deleted_at IS NOT "
        "NEW.deleted_at BEGIN " + tallyChange("OLD", "-1") + " " + tallyChange("NEW", "1") + " END");
}

long long qualityLiveCopies(sqlite::Connection& db, const std::string& tenantId,
                            const std::vector<std::string>& libraryIds) {
    sqlite::Params params{tenantId};
    for (const auto& id : libraryIds) params.emplace_back(id);
    const auto value = db.queryValue("SELECT COALESCE(SUM(copies), 0) FROM data_quality_copy_tally WHERE tenant_id = ? "
                                     "AND library_id IN (" + placeholders(libraryIds.size()) + ")",
                                     params);
    if (!value) return 0;
    const auto& storage = value->storage();
    return std::holds_alternative<std::int64_t>(storage) ? std::get<std::int64_t>(storage) : 0;
}

}  // namespace shelvora::data_quality
