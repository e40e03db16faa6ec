#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

struct sqlite3;

namespace shelvora::collection {

// The conditions of one register request, split by what they read: the copy (aliases cp, and l
// for the library's name) or its holding and record (lc, c). Each list's arguments in order.
struct AccessionRegisterConditions {
    std::vector<std::string> copy;
    sqlite::Params copyArgs;
    std::vector<std::string> holding;
    sqlite::Params holdingArgs;
    bool readsLibraryName = false;
    // The copies come from a list of rowids (an exact identifier probed library by library): no
    // index of the copies is walked to check each against the list.
    bool copiesByRowid = false;
    // The index the copies are read on, when a condition is written for one (the status filter).
    std::string copiesIndex;
    // Set when the conditions say only whose numbered live copies are listed: the organization's,
    // of every library or of these libraries, of any status or of the one filtered (lower-cased).
    // The count then reads the kept count of them (copy_register_count.h).
    struct Scope {
        std::string tenantId;
        std::optional<std::vector<std::string>> libraryIds;
        std::optional<std::string> loweredStatus;
    };
    std::optional<Scope> scopeOnly;

    // The copies as the FROM clause names them.
    std::string copies() const {
        if (copiesByRowid) return "copies cp NOT INDEXED";
        return copiesIndex.empty() ? "copies cp" : "copies cp INDEXED BY " + copiesIndex;
    }
    void addCopy(std::string sql) { copy.push_back(std::move(sql)); }
    void addHolding(std::string sql) { holding.push_back(std::move(sql)); }
};

// The register's total. A copy is listed only under a live holding that has its record, so a
// count that joins both for each of the organization's copies reads the holdings once per copy.
// When no condition reads the holding, the copies are counted through their own indexes instead (or,
// when nothing but whose copies are listed narrows them, read from the count kept per library),
// less the matching copies under the holdings that cannot be listed; those holdings (deleted,
// missing or without their record, almost always few) are read from the small side
// (unlisted_holding_candidates.h) and remembered until anything in the database changes.
class AccessionRegisterCount {
public:
    std::int64_t count(sqlite::Connection& db, const AccessionRegisterConditions& conditions);

    // The holdings whose copies the register never lists, as read for the last count.
    const std::vector<std::string>& unlistedHoldings(sqlite::Connection& db);

private:
    struct Stamp {
        sqlite3* handle = nullptr;
        std::int64_t changes = 0;
        std::int64_t dataVersion = 0;
        bool operator==(const Stamp&) const = default;
    };

    std::optional<Stamp> _stamp;
    std::vector<std::string> _unlisted;
};

}  // namespace shelvora::collection
