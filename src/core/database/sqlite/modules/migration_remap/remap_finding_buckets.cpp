#include "core/database/sqlite/modules/migration_remap/remap_finding_buckets.h"

#include <algorithm>
#include <limits>

#include "core/database/sqlite/modules/migration_remap/remap_limits.h"
#include "core/database/sqlite/modules/migration_remap/remap_proposal_counts.h"

namespace shelvora::remap {
namespace {

constexpr const char* kBoundsTable =
    "CREATE TABLE IF NOT EXISTS migration_remap_finding_bounds (run_id TEXT NOT NULL, bucket INTEGER NOT NULL, "
    "source_table TEXT NOT NULL, source_key TEXT NOT NULL, target_table TEXT NOT NULL, field TEXT NOT NULL, "
    "id TEXT NOT NULL, PRIMARY KEY (run_id, bucket))";
// Runs whose cut has begun and not yet reached their last proposal.
constexpr const char* kCutsTable =
    "CREATE TABLE IF NOT EXISTS migration_remap_finding_cuts (run_id TEXT NOT NULL PRIMARY KEY)";
constexpr const char* kBoundsOrder =
    "CREATE INDEX IF NOT EXISTS migration_remap_finding_bound_order ON migration_remap_finding_bounds "
    "(run_id, source_table, source_key, target_table, field, id)";

constexpr const char* kOrderNames[] = {"source_table", "source_key", "target_table", "field", "id"};
const std::string kBoundColumns = "source_table, source_key, target_table, field, id";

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
        // Counts made again start from no bounds: every ready run is then cut anew.
        "DELETE FROM migration_remap_finding_bounds",
        add.c_str(),
        remove.c_str(),
        "run_id, status, source_table, source_key, target_table, field, id",
    };
    return count;
}

}  // namespace

void ensureFindingBuckets(sqlite::Connection& db) {
    db.execute(kBoundsTable);
    db.execute(kBoundsOrder);
    db.execute(kCutsTable);
    ensureKeptCount(db, bucketCounts());
    const auto unbucketed = db.query(
        "SELECT id FROM migration_remap_runs r WHERE status IN ('ready', 'completed') AND NOT EXISTS "
        "(SELECT 1 FROM migration_remap_finding_bounds b WHERE b.run_id = r.id)");
    for (const auto& run : unbucketed) writeFindingBuckets(db, run.at("id").get<std::string>());
}

bool findingBucketsBegun(sqlite::Connection& db, const std::string& runId) {
    return db.queryOne("SELECT 1 FROM migration_remap_finding_bounds WHERE run_id = ? LIMIT 1", {runId}).has_value();
}

void restartFindingBuckets(sqlite::Connection& db, const std::string& runId) {
    db.execute("DELETE FROM migration_remap_finding_buckets WHERE run_id = ?", {runId});
    db.execute("DELETE FROM migration_remap_finding_bounds WHERE run_id = ?", {runId});
    db.execute("DELETE FROM migration_remap_finding_cuts WHERE run_id = ?", {runId});
}

bool cutFindingBuckets(sqlite::Connection& db, const std::string& runId, long long sliceRows, long long rows) {
    sqlite::StatementCacheScope cache(db);
    const auto frontier = db.queryOne("SELECT bucket, " + kBoundColumns + " FROM migration_remap_finding_bounds WHERE "
                                      "run_id = ? ORDER BY bucket DESC LIMIT 1",
                                      {runId});
    long long bucket = 0;
    sqlite::Params bound;
    if (!frontier) {
        // The first bucket starts below every key.
        db.execute("DELETE FROM migration_remap_finding_buckets WHERE run_id = ?", {runId});
        db.execute("INSERT INTO migration_remap_finding_bounds (run_id, bucket, " + kBoundColumns +
                       ") VALUES (?, 0, '', '', '', '', '')",
                   {runId});
        db.execute("INSERT OR IGNORE INTO migration_remap_finding_cuts (run_id) VALUES (?)", {runId});
        bound.assign(std::size(kOrderNames), sqlite::Value(std::string()));
    } else {
        if (!db.queryOne("SELECT 1 FROM migration_remap_finding_cuts WHERE run_id = ?", {runId})) return true;
        bucket = frontier->at("bucket").get<long long>();
        for (const char* name : kOrderNames) bound.emplace_back(frontier->at(name).get<std::string>());
    }

    // The frontier bucket's count is made only once the bound after it is known: until then the
    // triggers may have counted a proposal in it that lies past that bound. Its rows are replaced.
    const auto groups = db.query(std::string("SELECT DISTINCT status, ") + kCollectionEntityCondition +
                                     " AS collection FROM migration_remap_proposal_counts WHERE run_id = ? AND total > 0",
                                 {runId});
    const std::string range = std::string("SELECT COUNT(*) FROM migration_remap_proposals INDEXED BY "
                                          "migration_remap_proposal_status_entity_order WHERE run_id = ? AND status = ? "
                                          "AND ") + kCollectionEntityCondition + " = ? AND " + orderOf("") +
                              " >= (?, ?, ?, ?, ?)";
    const auto countBucket = [&](const sqlite::Params& from, const std::optional<sqlite::Params>& to) {
        db.execute("DELETE FROM migration_remap_finding_buckets WHERE run_id = ? AND bucket = ?", {runId, bucket});
        for (const auto& group : groups) {
            sqlite::Params params{runId, group.at("status").get<std::string>(), group.at("collection").get<long long>()};
            params.insert(params.end(), from.begin(), from.end());
            if (to) params.insert(params.end(), to->begin(), to->end());
            // Each range is read from the status and entity order index alone, between two bound
            // row values (bound parameters, so that the engine seeks them).
            const auto total = db.queryValue(to ? range + " AND " + orderOf("") + " < (?, ?, ?, ?, ?)" : range, params);
            const long long counted = total ? total->toJson().get<long long>() : 0;
            if (counted == 0) continue;
            db.execute("INSERT INTO migration_remap_finding_buckets (run_id, bucket, status, collection, total) VALUES "
                       "(?, ?, ?, ?, ?)",
                       {runId, bucket, params[1], params[2], counted});
        }
    };
    const long long buckets = std::max(1LL, sliceRows / std::max(1LL, rows));
    for (long long cut = 0; cut < buckets; ++cut) {
        // The next bound is the proposal `rows` after this one, walked on the order index alone.
        sqlite::Params params{runId};
        params.insert(params.end(), bound.begin(), bound.end());
        params.emplace_back(rows);
        const auto next = db.queryOne("SELECT " + kBoundColumns + " FROM migration_remap_proposals INDEXED BY "
                                      "migration_remap_proposal_order WHERE run_id = ? AND " + orderOf("") +
                                      " >= (?, ?, ?, ?, ?) ORDER BY source_table, source_key, target_table, field, id "
                                      "LIMIT 1 OFFSET ?",
                                      params);
        if (!next) {
            countBucket(bound, std::nullopt);
            db.execute("DELETE FROM migration_remap_finding_cuts WHERE run_id = ?", {runId});
            return true;
        }
        sqlite::Params following;
        for (const char* name : kOrderNames) following.emplace_back(next->at(name).get<std::string>());
        db.execute("INSERT INTO migration_remap_finding_bounds (run_id, bucket, " + kBoundColumns +
                       ") VALUES (?, ?, ?, ?, ?, ?, ?)",
                   [&] {
                       sqlite::Params values{runId, bucket + 1};
                       values.insert(values.end(), following.begin(), following.end());
                       return values;
                   }());
        countBucket(bound, following);
        bound = std::move(following);
        ++bucket;
    }
    return false;
}

void writeFindingBuckets(sqlite::Connection& db, const std::string& runId, long long rows) {
    restartFindingBuckets(db, runId);
    while (!cutFindingBuckets(db, runId, std::numeric_limits<long long>::max(), rows)) {
    }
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
            const auto bound = db.queryOne("SELECT " + kBoundColumns + " FROM migration_remap_finding_bounds WHERE "
                                           "run_id = ? AND bucket = ?",
                                           {runId, bucket.at("bucket").get<long long>()});
            if (!bound) return std::nullopt;
            FindingJump jump;
            for (const char* name : kOrderNames) {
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
