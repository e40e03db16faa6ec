#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::collection {

// The loans and reservations chosen for a reminder: every column of each circulation_transactions
// row of the organization that names a member and lies in a library the signed-in staff member
// may use, with the title's "primary_title". Ids are trimmed and de-duplicated; none gives none
// without touching the database. No order is imposed; whether a row is overdue is the caller's
// decision.
std::vector<nlohmann::ordered_json> overdueReminderSources(SqliteDatabase& database, const std::string& tenantId,
                                                           const std::vector<std::string>& transactionIds);

}  // namespace shelvora::collection
