#include "core/database/sqlite/modules/collection_items/accession_register_count.h"

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/copy_register_count.h"
#include "core/database/sqlite/modules/collection_items/copy_register_status_index.h"
#include "core/database/sqlite/modules/collection_items/unlisted_holding_candidates.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

std::int64_t registerCountValue(const std::optional<sqlite::Value>& value) {
    if (!value) return 0;
    const Json count = value->toJson();
    return count.is_number_integer() ? count.get<std::int64_t>() : 0;
}

sqlite::Params registerCountArgs(const sqlite::Params& first, const sqlite::Params& second) {
    sqlite::Params args = first;
    args.insert(args.end(), second.begin(), second.end());
    return args;
}

}  // namespace

std::int64_t AccessionRegisterCount::count(sqlite::Connection& db, const AccessionRegisterConditions& conditions) {
    const std::string copyWhere = join(conditions.copy, " AND ");
    if (!conditions.holding.empty()) {
        return registerCountValue(db.queryValue(
            "SELECT COUNT(*) FROM " + conditions.copies() + " INNER JOIN library_catalogs lc ON lc.id = cp.library_catalog_id "
            "INNER JOIN catalogs c ON c.id = lc.catalog_id LEFT JOIN libraries l ON l.id = cp.library_id WHERE " +
                copyWhere + " AND lc.deleted_at IS NULL AND " + join(conditions.holding, " AND "),
            registerCountArgs(conditions.copyArgs, conditions.holdingArgs)));
    }
    // The library is joined by its key, so it never changes the count; only its name is read.
    const std::string from = "SELECT COUNT(*) FROM " + conditions.copies() + " " +
                             (conditions.readsLibraryName ? "LEFT JOIN libraries l ON l.id = cp.library_id " : "") +
                             "WHERE " + copyWhere;
    std::optional<std::int64_t> kept;
    if (conditions.scopeOnly) {
        kept = keptCopyRegisterCount(db, conditions.scopeOnly->tenantId, conditions.scopeOnly->libraryIds,
                                     conditions.scopeOnly->loweredStatus);
    }
    std::int64_t total = kept ? *kept : registerCountValue(db.queryValue(from, conditions.copyArgs));
    const auto& unlisted = unlistedHoldings(db);
    if (total > 0 && !unlisted.empty()) {
        sqlite::Params args = conditions.copyArgs;
        args.emplace_back(Json(unlisted).dump());
        // Beside a kept count the few unlisted holdings' copies are read by holding: the index the
        // conditions name (the status filter's) would pass every copy of the status.
        std::string subtracted = from;
        if (kept && db.schemaObjectExists("index", kCopiesOfHoldingIndex)) {
            subtracted = std::string("SELECT COUNT(*) FROM copies cp INDEXED BY ") + kCopiesOfHoldingIndex + " WHERE " +
                         copyWhere;
        }
        total -= registerCountValue(
            db.queryValue(subtracted + " AND cp.library_catalog_id IN (SELECT value FROM json_each(?))", args));
    }
    return total;
}

const std::vector<std::string>& AccessionRegisterCount::unlistedHoldings(sqlite::Connection& db) {
    // Any write of this connection moves its change count and any other connection's commit moves
    // the data version. Inside a transaction nothing is remembered: it may still roll back.
    const auto version = db.queryValue("PRAGMA data_version");
    const Stamp stamp{db.handle(), sqlite3_total_changes64(db.handle()), registerCountValue(version)};
    if (_stamp && *_stamp == stamp) return _unlisted;
    _unlisted = unlistedHoldingsWithLiveCopies(db);
    if (db.inTransaction()) {
        _stamp.reset();
    } else {
        _stamp = stamp;
    }
    return _unlisted;
}

}  // namespace shelvora::collection
