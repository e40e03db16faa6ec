#pragma once

#include <optional>
#include <string>

#include "core/database/sqlite/modules/accounts/account_records.h"

// Read-only views of the ledger: the paged list of money movements and the summary of a period.
namespace shelvora::accounts {

// Transactions of every status, newest first ({"items", "total", "limit", "offset"}); the query's
// status is not used.
Json listAccountTransactions(LedgerScope& scope, const LedgerListQuery& query);

// Posted income and expense, their difference, the balance due on open invoices, the eight largest
// categories of each side, the ten newest movements and the currency to show them in.
Json getAccountsSummary(LedgerScope& scope, const std::optional<std::string>& dateFrom,
                        const std::optional<std::string>& dateTo, const std::optional<std::string>& libraryId);

}  // namespace shelvora::accounts
