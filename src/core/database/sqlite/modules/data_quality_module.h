#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

class SqliteDatabase;

// The data-quality review of local mode (db.dataQuality()): scans that walk the members,
// catalogue records and copies of the libraries in their scope, one batch of 100 rows per call,
// run every row through the review's rules and keep the findings with the records behind them.
// Every operation takes the organization and the caller's access map ("memberLibraryIds",
// "collectionLibraryIds", "memberEditLibraryIds", "catalogEditLibraryIds"); a scan belongs to
// the staff member who started it. Refusals are StateErrors with the review's sentences
// (std::invalid_argument for an unknown category). Successful starts, batches and cancels raise
// the change counter; nothing here writes an audit entry.
class DataQualityModule {
public:
    using Json = nlohmann::ordered_json;

    // Rows removed per transaction when a new scan clears the actor's earlier ones: a step's
    // statements take about 25 ms at this size for a scan of 1M records, and the pages two steps
    // share (where one ends and the next begins, the inner pages) are written once per commit.
    static constexpr int kRemovalRowsPerTransaction = 8000;

    explicit DataQualityModule(SqliteDatabase& database);

    // Creates a scan over the access map's two review lists, after removing the same actor's
    // earlier scans of the organization; answers {"scan": ...}.
    Json startDataQualityScan(const std::string& tenantId, const Json& access);
    // One batch of a running scan in one transaction; a failing batch is rolled back, logged and
    // leaves the scan "failed" (not raised). Answers {"scan": ...}.
    Json processDataQualityScan(const std::string& tenantId, const std::string& scanId, const Json& access);
    Json cancelDataQualityScan(const std::string& tenantId, const std::string& scanId, const Json& access);
    Json getDataQualityScan(const std::string& tenantId, const std::string& scanId, const Json& access);
    // {"items", "total", "page", "perPage"}: the scan's visible findings (of the category when one
    // is given), 25 per page, each with its first five records.
    Json getDataQualityFindings(const std::string& tenantId, const std::string& scanId, const Json& access,
                                const std::optional<std::string>& category, long long page);
    // {"items", "total", "page", "perPage"}: the records of one visible finding, 25 per page, each
    // with its "allowedActions".
    Json getDataQualityFindingEntities(const std::string& tenantId, const std::string& scanId,
                                       const std::string& findingId, const Json& access, long long page);

private:
    void ensureTables();
    std::string now() const;
    std::string actorId() const;
    sqlite::Row requireScan(sqlite::Connection& db, const std::string& tenantId, const std::string& scanId,
                            const Json& access) const;
    Json scanAnswer(sqlite::Connection& db, const sqlite::Row& scan) const;
    Json entityPage(sqlite::Connection& db, long long findingId, const Json& access, long long page, int size) const;
    Json withScan(const std::string& tenantId, const std::string& scanId, const Json& access);

    SqliteDatabase& _database;
    std::atomic<std::uint64_t> _preparedOpening{0};
};

}  // namespace shelvora
