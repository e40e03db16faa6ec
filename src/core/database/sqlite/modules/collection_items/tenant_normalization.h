#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

class SqliteDatabase;

// Moves the catalogue rows kept under one organization id to another (the repository moves the
// configured organization to "local-organization" before each local operation) and rebuilds the
// organization-dependent keys and derived rows.
class TenantNormalization {
public:
    explicit TenantNormalization(SqliteDatabase& database);

    // Does nothing when either id is blank or both are equal (after trimming), or when the cheap
    // probe finds no row that would move; otherwise one transaction, rolled back on any failure.
    // Once a pair is settled (nothing left to move), later calls skip the probe until the store's
    // change counter moves; after that, rows of the source that were found unable to move (the
    // target holds the same record in the same library) are not probed again until something
    // writes to the source's adoptions, holdings or copies or a new adoption or holding appears.
    void normalizeCollectionItemTenant(const std::string& targetTenantId, const std::string& sourceTenantId);

    // True when some row of the source organization would move (each probe reads one row).
    static bool tenantRowsNeedMoving(sqlite::Connection& executor, const std::string& targetTenantId,
                                     const std::string& sourceTenantId);
    // The move itself, on the caller's transaction: adoptions, holdings and copies that the
    // target lacks, then the ownership refresh.
    static void moveCollectionItemTenantRows(sqlite::Connection& transaction, const std::string& now,
                                             const std::string& targetTenantId, const std::string& sourceTenantId);
    // Brings identifiers, events, relations, loans, derived rows, batches and numbering series
    // in line with the copies and holdings they belong to; rewrites only rows that differ.
    static void refreshCollectionTenantOwnership(sqlite::Connection& transaction, const std::string& now,
                                                 const std::string& targetTenantId,
                                                 const std::string& sourceTenantId);

    // A short text that changes whenever a row that the source's row probes read is written:
    // count and latest change of the source's adoptions, holdings and copies, and the newest
    // adoption and holding of any organization.
    // None when it cannot be read (the probes then run in full).
    static std::optional<std::string> settledRowsSignature(sqlite::Connection& executor,
                                                           const std::string& sourceTenantId);

private:
    struct Settled {
        std::string target;
        std::string source;
        std::uint64_t changeCounter = 0;
        // What the row probes saw (settledRowsSignature); equal again: they would answer the same.
        std::optional<std::string> rowsSignature;
    };

    SqliteDatabase& _database;
    std::mutex _mutex;
    std::optional<Settled> _settled;
};

}  // namespace shelvora
