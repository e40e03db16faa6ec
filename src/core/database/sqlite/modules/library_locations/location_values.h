#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/sqlite_connection.h"

// Shared pieces of the shelf location and stock check store: the matching rule as SQL, the
// location map and the code rule.
namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::library_locations {

using Json = nlohmann::ordered_json;

// Active copies of location row `l` (aliases as named), by the matching rule; served by the
// normalized shelf index on copies.
inline constexpr const char* kReferenceCountSql =
    "(SELECT COUNT(*) FROM copies c WHERE c.tenant_id = l.tenant_id AND c.library_id = l.library_id "
    "AND LOWER(TRIM(c.shelf_location)) = LOWER(TRIM(l.code)) AND c.deleted_at IS NULL)";

// Whether copy row `c` is on loan: an open issue or renewal, or a lending status.
inline const std::string& copyOnLoanSql() {
    static const std::string sql =
        "(EXISTS (SELECT 1 FROM circulation_transactions t WHERE t.copy_id = c.id "
        "AND (t.closed_at IS NULL OR t.closed_at = '') AND LOWER(t.transaction_type) IN ('issue', 'renewal') AND " +
        collection::loanStatusOpen("t") + ") OR LOWER(COALESCE(c.status, '')) IN ('checked_out', 'issued', 'on_loan'))";
    return sql;
}

// The value as text, trimmed; none when that is empty or the value is absent.
std::optional<std::string> nullableText(const Json& map, const char* key);

// A stored row with its "reference_count" as the location map the screens read.
Json serializeLocation(const Json& row);

// The code rule inside the writing transaction: a code is required and unique in its library
// without regard to case and surrounding blanks (the row `excludeId` left out).
void validateLocationCode(sqlite::Connection& db, const std::string& libraryId, const std::string& code,
                          const std::string& excludeId);

// One audit entry of the store on the writing transaction, for the session's actor.
void recordStoreAudit(SqliteDatabase& database, sqlite::Connection& db, const std::string& type, const std::string& id,
                      const char* event, const std::string& tenantId, std::optional<Json> oldValues,
                      std::optional<Json> newValues);

// Active copies of the library carrying the code by the matching rule.
long long locationReferenceCount(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId,
                                 const std::string& code);

// A row member as text (numbers as JSON writes them); empty when absent or null.
std::string rowText(const Json& row, const char* key);
// The same, null when absent or null.
Json rowTextOrNull(const Json& row, const char* key);
// An optional text as a JSON value (null when none).
Json optionalJson(const std::optional<std::string>& value);

// An integer read loosely: numbers, numeric text; otherwise the fallback.
long long integerOf(const Json& value, long long fallback = 0);

}  // namespace shelvora::library_locations
