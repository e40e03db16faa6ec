#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// The text values each holding's acquisition defaults keep under a vendor or source key, at any
// depth, one row per organization, value and holding, so that an exact search finds the holdings
// whose defaults name a value by the value instead of reading every holding's defaults. Triggers
// on the holdings keep the rows in step with the defaults, by the same test the register applies
// to a holding; a row of a holding gone or changed meanwhile only adds a candidate the register's
// own test then drops. Each organization's distinct values are kept once more with a trigram
// index, so that a contains search tests the few values that hold its trigrams, not every row.
namespace shelvora::collection {

// The keys the register reads a copy's vendor and acquisition source from.
const std::vector<std::string>& acquisitionVendorKeys();
const std::vector<std::string>& acquisitionSourceKeys();

// The JSON of `column` as the table-valued source "acquisition" (text that is no JSON holds
// nothing), and the condition that keeps its text values stored under one of `keys`.
std::string acquisitionTree(const std::string& column);
std::string acquisitionKeyTest(const std::vector<std::string>& keys);

// Creates the table and its triggers and fills it from every holding when it is new, when one of
// its triggers was missing or of another form (writes may have gone by unseen); the same for the
// distinct values and their index, filled from the table. Does nothing while the holdings table
// is missing; may run any number of times.
void ensureHoldingAcquisitionValues(sqlite::Connection& db);
bool holdingAcquisitionValuesExist(sqlite::Connection& db);

// A select of holding ids with its arguments in order.
struct AcquisitionValueHoldings {
    std::string sql;
    sqlite::Params args;
};

// The ids of the holdings of `tenantId` whose defaults keep a value that passes `test` with
// `argument` ("= ?", read by the table's key, or "LIKE ? ESCAPE ..."). A pattern with `phrase`
// (a trigram phrase every passing value holds) tests only the values the trigram index finds;
// without one it is tested along all the organization's rows.
AcquisitionValueHoldings holdingsKeepingAcquisitionValue(sqlite::Connection& db, const std::string& tenantId,
                                                         const std::string& test, const std::string& argument,
                                                         const std::optional<std::string>& phrase = std::nullopt);

}  // namespace shelvora::collection
