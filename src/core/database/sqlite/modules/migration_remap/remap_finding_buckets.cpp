#include "core/database/sqlite/modules/migration_remap/remap_finding_buckets.h"

#include "core/database/sqlite/modules/migration_remap/remap_limits.h"
#include "core/database/sqlite/modules/migration_remap/remap_proposal_counts.h"

namespace shelvora::remap {
namespace {

constexpr const char* kBoundsTable =
    "CREATE TABLE IF NOT EXISTS migration_remap_finding_bounds (run_id TEXT NOT NULL, bucket INTEGER NOT NULL, "
    "source_table TEXT NOT NULL, source_key TEXT NOT NULL, target_table TEXT NOT NULL, field TEXT NOT NULL, "
    "id TEXT NOT NULL, PRIMARY KEY (run_id, bucket))";
constexpr const char* kBoundsOrder =
    "CREATE INDEX IF NOT EXISTS migration_remap_finding_bound_order ON migration_remap_finding_bounds "
    "(run_id, source_table, source_key, target_table, field, id)";

// The page order's columns of a row (`alias` with its dot, or none).
std::string orderOf(const std::string& alias) {
    return "(" + alias + "source_table, " + alias + "source_key, " + alias + "target_table, " + alias + "field, " + alias +
           "id)";
}

// Whether the proposal `alias` belongs to the collection, as the findings' entity filter asks.
std::string collectionOf(const std::string& alias) {
    std::string condition = kCollectionEntityCondition;
    const std::string column = "target_table";
    condition.replace(condition.find(column), column.size(), alias + column);
    return condition;
}

// The bucket of the proposal `alias`: the last bound at or before it, none before its run's
// buckets are written.
std::string bucketOf(const std::string& alias) {
    return "(SELECT b.bucket FROM migration_remap_finding_bounds b WHERE b.run_id = " + alias + "run_id AND " +
           orderOf("b.") + " <= " + orderOf(alias) +
           " ORDER BY b.source_table DESC, b.source_key DESC, b.target_table DESC, b.field DESC, b.id DESC LIMIT 1)";
}

const KeptCount& bucketCounts() {
    static const std::string fill =
        "INSERT INTO migration_remap_finding_buckets (run_id, bucket, status, collection, total) SELECT run_id, bucket, "
        "status, collection, COUNT(*) FROM (SELECT p.run_id, " + bucketOf("p.") + " AS bucket, p.status, " +
        collectionOf("p.") + " AS collection FROM migration_remap_proposals p WHERE p.run_id IN (SELECT run_id FROM "
        "migration_remap_finding_bounds)) WHERE bucket IS NOT NULL GROUP BY run_id, bucket, status, collection";
    static const std::string add =
        "INSERT INTO migration_remap_finding_buckets (run_id, bucket, status, collection, total) SELECT NEW.run_id, bucket, "
        "NEW.status, " + collectionOf("NEW.") + ", 1 FROM (SELECT " + bucketOf("NEW.") +
        " AS bucket) WHERE bucket IS NOT NULL ON CONFLICT (run_id, bucket, status, collection) DO UPDATE SET total = "
        "total + 1;";
    static const std::string remove =
        "UPDATE migration_remap_finding_buckets SET total = total - 1 WHERE run_id = OLD.run_id AND bucket = " +
        bucketOf("OLD.") + " AND status = OLD.status AND collection = " + collectionOf("OLD.") + ";";
    static const KeptCount count = {
        "migration_remap_finding_buckets",
        "migration_remap_proposals",
        "CREATE TABLE migration_remap_finding_buckets (run_id TEXT NOT NULL, bucket INTEGER NOT NULL, status TEXT NOT NULL, "
        "collection INTEGER NOT NULL, total INTEGER NOT NULL, PRIMARY KEY (run_id, bucket, status, collection))",
        fill.c_str(),
        add.c_str(),
        remove.c_str(),
        "run_id, status, source_table, source_key, target_table, field, id",
    };
    return count;
}

// The run's proposals numbered in page order.
constexpr const char* kNumbered =
    "(SELECT run_id, source_table, source_key, target_table, field, id, status, "
    "row_number() OVER (ORDER BY source_table, source_key, target_table, field, id) - 1 AS n "
    "FROM migration_remap_proposals WHERE run_id = ?)";

}  // namespace

void ensureFindingBuckets(sqlite::Connection& db) {
    db.execute(kBoundsTable);
    db.execute(kBoundsOrder);
    ensureKeptCount(db, bucketCounts());
    const auto unbucketed = db.query(
        "SELECT id FROM migration_remap_runs r WHERE status IN ('ready', 'completed') AND NOT EXISTS "
        "(SELECT 1 FROM migration_remap_finding_bounds b WHERE b.run_id = r.id)");
    for (const auto& run : unbucketed) writeFindingBuckets(db, run.at("id").get<std::string>());
}

void writeFindingBuckets(sqlite::Connection& db, const std::string& runId, long long rows) {
    db.execute("DELETE FROM migration_remap_finding_buckets WHERE run_id = ?", {runId});
    db.execute("DELETE FROM migration_remap_finding_bounds WHERE run_id = ?", {runId});
    // The first bucket starts below every key, the others at every `rows`-th proposal.
    db.execute("INSERT INTO migration_remap_finding_bounds (run_id, bucket, source_table, source_key, target_table, field, "
               "id) VALUES (?, 0, '', '', '', '', '')",
               {runId});
    db.execute(std::string("INSERT INTO migration_remap_finding_bounds (run_id, bucket, source_table, source_key, "
                           "target_table, field, id) SELECT run_id, n / ?, source_table, source_key, target_table, field, "
                           "id FROM ") + kNumbered + " WHERE n > 0 AND n % ? = 0",
               {rows, runId, rows});
    db.execute(std::string("INSERT INTO migration_remap_finding_buckets (run_id, bucket, status, collection, total) "
                           "SELECT run_id, n / ?, status, ") + kCollectionEntityCondition + ", COUNT(*) FROM " + kNumbered +
                   " GROUP BY 2, 3, 4",
               {rows, runId});
}

std::optional<FindingJump> findingJump(sqlite::Connection& db, const std::string& runId, const std::string& status,
                                       const std::string& entity, long long offset) {
    std::string where = "run_id = ?";
    sqlite::Params params{runId};
    if (!status.empty()) {
        where += " AND status = ?";
        params.emplace_back(status);
    }
    if (entity == "collection" || entity == "member") where += entity == "collection" ? " AND collection = 1" : " AND collection = 0";
    long long before = 0;
    for (const auto& bucket : db.query("SELECT bucket, SUM(total) AS total FROM migration_remap_finding_buckets WHERE " +
                                           where + " GROUP BY bucket ORDER BY bucket",
                                       params)) {
        const long long total = bucket.at("total").get<long long>();
        if (offset < before + total) {
            const auto bound = db.queryOne("SELECT source_table, source_key, target_table, field, id FROM "
                                           "migration_remap_finding_bounds WHERE run_id = ? AND bucket = ?",
                                           {runId, bucket.at("bucket").get<long long>()});
            if (!bound) return std::nullopt;
            FindingJump jump;
            for (const char* name : {"source_table", "source_key", "target_table", "field", "id"}) {
                jump.bound.emplace_back(bound->at(name).get<std::string>());
            }
            jump.skip = offset - before;
            return jump;
        }
        before += total;
    }
    return std::nullopt;
}

}  // namespace shelvora::remap
