#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// The register's exact searches read the copies their value names, as a list of rowids, instead
// of walking the organization's or library's copies and testing each: no index of the copies
// begins with a searched value, and by the organization or library alone the engine walks them
// all. The register still applies its own exact test to every copy a probe gives.
namespace shelvora::collection {

// One rowid list (the SQL of a select of copy rowids) with its arguments in order.
struct RegisterProbe {
    std::string sql;
    sqlite::Params args;
};

// The copies of `libraries` (never empty) whose `column` (accession_number, barcode, qr_code or
// rfid_uid) is `value`, on the (organization, library, value) indexes.
RegisterProbe copyColumnProbe(const std::string& tenantId, const std::vector<std::string>& libraries,
                              const std::string& column, const std::string& value);

// The copies of `libraries` (never empty) whose shelf location, trimmed and lower-cased, is
// `key` (the shelf code lookup's own index), and, when given, whose stored value is `exact`.
RegisterProbe shelfLocationProbe(const std::string& tenantId, const std::vector<std::string>& libraries,
                                 const std::string& key, const std::optional<std::string>& exact);

// The copies of `libraries` (never empty) whose accession number, barcode, QR code or RFID passes
// the LIKE `pattern`, read from each value's own index of the copies.
RegisterProbe copyValuesMatching(const std::string& tenantId, const std::vector<std::string>& libraries,
                                 const std::string& pattern);

// The candidates of an "every field" search whose values pass `test` ("= ?", or a LIKE pattern
// with one argument, `argument`, that only values holding `value` can pass): the copies of the
// holdings whose search text holds the value (every copy and holding value the register compares
// but the library's name, the material type and the holding's acquisition defaults), of the
// holdings of the material types that pass, of the holdings whose acquisition defaults hold a
// value that passes (by the table of their values; on a store without it, `defaultsHoldValue`, a
// test of the holding `held` with one argument, read for each holding of the organization), and
// of the libraries whose name passes. None when the value is shorter than the search text index
// can answer or the index does not exist; the caller then tests every copy.
std::optional<RegisterProbe> everyFieldCandidates(sqlite::Connection& db, const std::string& tenantId,
                                                  const std::string& value, const std::string& test,
                                                  const std::string& argument, const std::string& defaultsHoldValue);

// The candidates of a vendor or source search for `value` whose values pass `test` and
// `argument` as above: the copies of the holdings whose search text holds it (a copy's and a
// holding's own vendor and source are in it) and of those whose acquisition defaults keep a value
// that passes. None when the value is too short or the index does not exist.
std::optional<RegisterProbe> acquisitionFieldCandidates(sqlite::Connection& db, const std::string& tenantId,
                                                        const std::string& value, const std::string& test,
                                                        const std::string& argument,
                                                        const std::string& defaultsHoldValue);

}  // namespace shelvora::collection
