#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/modules/accounts/account_access.h"
#include "core/database/sqlite/modules/accounts/account_values.h"
#include "core/database/sqlite/modules/accounts/ledger_list_query.h"

// Invoices, donations and expenses as the accounts desk keeps them. Each function runs on the
// scope's transaction; the module opens it, checks the permission key and audits the change.
namespace shelvora::accounts {

// Creates a record; a repeated idempotency key answers the stored one (an invoice's whole record,
// a donation's or expense's {"item"}). The bool tells whether anything was written.
std::pair<Json, bool> createAccountRecord(LedgerScope& scope, std::string_view recordType, const Json& payload);

// The record with its lines, payments, documents and events (the AccountRecord).
Json getAccountRecord(LedgerScope& scope, std::string_view recordType, std::string_view id);

// {"items", "total", "limit", "offset"}.
Json listAccountRecords(LedgerScope& scope, std::string_view recordType, const LedgerListQuery& query);

// Edits an open invoice that nothing has been paid on, under the version the editor loaded.
Json updateAccountInvoice(LedgerScope& scope, std::string_view invoiceId, const Json& payload);

// Cancels a record once; a donation's or expense's transaction is cancelled with it.
Json cancelAccountRecord(LedgerScope& scope, std::string_view recordType, std::string_view id,
                         const std::optional<std::string>& reason);

// A LIKE pattern that finds text anywhere, with the user's %, _ and \ taken literally.
std::string containsPattern(std::string_view search);

}  // namespace shelvora::accounts
