#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

// The circulation engine's own ledger rows, written inside the circulation transaction:
// fine adjustments (waiver, deposit adjustment, outside settlement), the member's security
// deposit balance and the receivable left for a return. Amounts are integer minor units.
namespace shelvora::collection {

struct CirculationAdjustment {
    std::string action;  // "waive", "adjust_deposit", "adjust_repair_cost_deposit", "settled_externally"
    std::string responsibleBy;
    long long amountMinor = 0;
    std::string currencyCode;
    std::string description;
    std::string libraryId;
    std::string memberId;
    std::string occurredAt;
    std::string recordedAt;  // now on the store's clock
    std::optional<std::string> reference;
    std::string sourceId;
    std::string tenantId;
};

// The adjustment entry of the action's kind for the source, written once: a second call with the
// same kind and source answers the stored row. Answers {"transaction", "transaction_id"}.
Json recordReturnAdjustmentAccountTransaction(sqlite::Connection& transaction, const CirculationAdjustment& entry);

// Paid circulation deposits less posted deposit adjustments of the member in the library and
// currency, in minor units (may be negative); 0 without a member.
long long securityDepositBalanceMinor(sqlite::Connection& transaction, const std::string& tenantId,
                                      const std::string& libraryId, const std::string& memberId,
                                      const std::string& currencyCode);

struct CirculationReceivable {
    std::string tenantId;
    std::string libraryId;
    std::string memberId;
    std::string partyName;
    std::optional<std::string> partyContact;
    std::string dueDate;  // "YYYY-MM-DD"
    std::string currencyCode;
    long long amountMinor = 0;
    std::string sourceType;
    std::string sourceId;
    std::string description;
    std::string lineDescription;
    std::string reference;
    std::string idempotencyKey;
    std::string actorId;
    std::string now;
};
// An unpaid invoice of one line, numbered as the ledger numbers invoices; answers its id.
std::string insertCirculationReceivableInvoice(SqliteDatabase& database, sqlite::Connection& transaction,
                                               const CirculationReceivable& receivable);

}  // namespace shelvora::collection
