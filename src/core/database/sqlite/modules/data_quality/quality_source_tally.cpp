#include "core/database/sqlite/modules/data_quality/quality_source_tally.h"

#include <array>

#include "core/database/sqlite/kept_tally.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/data_quality/quality_sources.h"

namespace shelvora::data_quality {
namespace {

// A count of `source` rows per organization and library, where a row counts while it is `live`
// and finds its `partner` row. The kept tally follows the source's own writes; the partner's
// triggers follow the partner rows coming, going or changing their key.
struct SourceTally {
    std::string source;
    std::string partner;
    std::string table;
    std::string countColumn;
    // Over the counted row "{row}".
    std::string live;
    // Over the counted row "{row}" and the partner row "{partner}".
    std::string match;
    // The partner's columns that `match` reads.
    std::vector<std::string> partnerColumns;
    // The index the partner's triggers find the counted rows by; without it (or, for `indexDefinition`
    // empty, when it is missing) the tally is not kept.
    std::string indexName;
    std::string indexDefinition;
    std::array<std::string, 3> triggers;
    std::array<std::string, 3> partnerTriggers;
};

std::string replaced(std::string text, const std::string& mark, const std::string& with) {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + with.size())) {
        text.replace(at, mark.size(), with);
    }
    return text;
}

std::string counted(const SourceTally& tally) {
    return tally.live + " AND EXISTS (SELECT 1 FROM " + tally.partner + " p WHERE " +
           replaced(tally.match, "{partner}", "p") + ")";
}

const SourceTally& catalogTally() {
    static const SourceTally tally{
        "library_catalogs", "catalogs", "data_quality_catalog_tally", "records",
        "{row}.tenant_id IS NOT NULL AND {row}.library_id IS NOT NULL AND ({row}.deleted_at IS NULL OR "
        "{row}.deleted_at = '')",
        "{partner}.id = {row}.catalog_id", {"id"},
        "library_catalogs_catalog_lookup", "library_catalogs(catalog_id)",
        {"data_quality_catalog_tally_insert", "data_quality_catalog_tally_update", "data_quality_catalog_tally_delete"},
        {"data_quality_catalog_tally_catalog_insert", "data_quality_catalog_tally_catalog_update",
         "data_quality_catalog_tally_catalog_delete"}};
    return tally;
}

sqlite::KeptTally keptTally(const SourceTally& tally, const std::string& countedRows) {
    return {tally.source,
            tally.table,
            tally.countColumn,
            {{"tenant_id", "", ""}, {"library_id", "", ""}},
            countedRows,
            {tally.triggers[0], tally.triggers[1], tally.triggers[2]}};
}

bool exists(sqlite::Connection& db, const char* type, const std::string& name) {
    return db.queryValue("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?", {std::string(type), name})
        .has_value();
}

bool tallyReady(sqlite::Connection& db, const SourceTally& tally) {
    const std::string countedRows = counted(tally);
    if (!exists(db, "index", tally.indexName) || !sqlite::keptTallyReady(db, keptTally(tally, countedRows))) {
        return false;
    }
    for (const auto& name : tally.partnerTriggers) {
        if (!exists(db, "trigger", name)) return false;
    }
    return true;
}

// Adds (`sign` "") or takes away (`sign` "-") the counted rows that find the partner row `row`.
std::string partnerStep(const SourceTally& tally, const std::string& row, const char* sign) {
    const std::string keys = "tenant_id, library_id";
    const std::string count = tally.countColumn;
    return "INSERT INTO " + tally.table + " (" + keys + ", " + count + ") SELECT r.tenant_id, r.library_id, " + sign +
           "COUNT(*) FROM " + tally.source + " r WHERE " + replaced(tally.live, "{row}", "r") + " AND " +
           replaced(replaced(tally.match, "{row}", "r"), "{partner}", row) +
           " GROUP BY r.tenant_id, r.library_id ON CONFLICT (" + keys + ") DO UPDATE SET " + count + " = " + count +
           " + excluded." + count + ";";
}

// A new partner row that no counted row finds yet (a record an import has just made) has nothing
// to count: one indexed probe instead of the count.
std::string partnerInsertCondition(const SourceTally& tally) {
    return "EXISTS (SELECT 1 FROM " + tally.source + " r WHERE " +
           replaced(replaced(tally.match, "{row}", "r"), "{partner}", "NEW") + ")";
}

void createPartnerInsertTrigger(sqlite::Connection& db, const SourceTally& tally) {
    db.execute("CREATE TRIGGER " + tally.partnerTriggers[0] + " AFTER INSERT ON " + tally.partner + " WHEN " +
               partnerInsertCondition(tally) + " BEGIN " + partnerStep(tally, "NEW", "") + " END");
}

void ensureSourceTally(sqlite::Connection& db, const SourceTally& tally) {
    if (!db.tableExists(tally.source) || !db.tableExists(tally.partner)) return;
    if (!tally.indexDefinition.empty()) {
        db.execute("CREATE INDEX IF NOT EXISTS " + tally.indexName + " ON " + tally.indexDefinition);
    }
    if (!exists(db, "index", tally.indexName)) return;
    // An insert trigger of an earlier version counts the same rows: it is only made again.
    if (db.queryValue("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ? AND instr(sql, ?) = 0",
                      {tally.partnerTriggers[0], partnerInsertCondition(tally)})) {
        db.execute("DROP TRIGGER " + tally.partnerTriggers[0]);
        createPartnerInsertTrigger(db, tally);
    }
    if (tallyReady(db, tally)) return;
    // Whatever is missing, the triggers are made again and the rows counted once more.
    for (const auto& name : tally.partnerTriggers) db.execute("DROP TRIGGER IF EXISTS " + name);
    for (const auto& name : tally.triggers) db.execute("DROP TRIGGER IF EXISTS " + name);
    std::string changed;
    for (const auto& column : tally.partnerColumns) {
        changed += (changed.empty() ? "" : " OR ") + ("OLD." + column + " IS NOT NEW." + column);
    }
    std::string columns;
    for (const auto& column : tally.partnerColumns) columns += (columns.empty() ? "" : ", ") + column;
    createPartnerInsertTrigger(db, tally);
    db.execute("CREATE TRIGGER " + tally.partnerTriggers[1] + " AFTER UPDATE OF " + columns + " ON " + tally.partner +
               " WHEN " + changed + " BEGIN " + partnerStep(tally, "OLD", "-") + " " + partnerStep(tally, "NEW", "") +
               " END");
    db.execute("CREATE TRIGGER " + tally.partnerTriggers[2] + " AFTER DELETE ON " + tally.partner + " BEGIN " +
               partnerStep(tally, "OLD", "-") + " END");
    const std::string countedRows = counted(tally);
    sqlite::ensureKeptTally(db, keptTally(tally, countedRows));
}

}  // namespace

void ensureQualitySourceTallies(sqlite::Connection& db) {
    // Stores made by an earlier build kept a member count of their own, the same number as the
    // dashboard's member tally: its triggers went with every member and link write.
    if (db.tableExists("data_quality_member_tally")) {
        for (const char* name : {"data_quality_member_tally_insert", "data_quality_member_tally_update",
                                 "data_quality_member_tally_delete", "data_quality_member_tally_member_insert",
                                 "data_quality_member_tally_member_update", "data_quality_member_tally_member_delete"}) {
            db.execute(std::string("DROP TRIGGER IF EXISTS ") + name);
        }
        db.execute("DROP TABLE data_quality_member_tally");
    }
    ensureSourceTally(db, catalogTally());
}

std::optional<long long> qualityTalliedSources(sqlite::Connection& db, const std::string& tenantId,
                                               const std::vector<std::string>& libraryIds, const std::string& phase) {
    std::string sql;
    if (phase == "members" && libraryIds.size() == 1) {
        // The dashboard's member tally counts a library's links to members of its organization;
        // links are unique per member and library, so that is the library's members, each once.
        if (!dashboard::memberTallyKept(db) || !exists(db, "index", "idx_member_libraries_unique")) return std::nullopt;
        sql = "SELECT COALESCE(SUM(members), 0) FROM dashboard_member_tally WHERE tenant_id = ? AND library_id = ?";
    } else if (phase == "catalog" && tallyReady(db, catalogTally())) {
        sql = "SELECT COALESCE(SUM(records), 0) FROM data_quality_catalog_tally WHERE tenant_id = ? AND library_id IN (" +
              placeholders(libraryIds.size()) + ")";
    } else {
        return std::nullopt;
    }
    sqlite::Params params{tenantId};
    for (const auto& id : libraryIds) params.emplace_back(id);
    const auto value = db.queryValue(sql, params);
    const auto& storage = value ? value->storage() : sqlite::Value().storage();
    return std::holds_alternative<std::int64_t>(storage) ? std::get<std::int64_t>(storage) : 0;
}

}  // namespace shelvora::data_quality
