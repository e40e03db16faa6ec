#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::collection {

// What a renewal of the loan gives: the days added (renewalDays, else loanDays, else 14; at least
// 1) to its due date (now when it has none), capped by an earlier requested date, then moved off
// the organization's holidays.
struct RenewalTerms {
    long long days = 14;
    std::string dueAt;
};
RenewalTerms renewalTerms(SqliteDatabase& database, sqlite::Connection& executor, const std::string& tenantId,
                          const Json& loan, const Json& policy, const std::optional<std::string>& requestedDueAt);

}  // namespace shelvora::collection
