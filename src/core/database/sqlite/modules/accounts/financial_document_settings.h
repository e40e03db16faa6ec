#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/database/sqlite/modules/accounts/account_access.h"
#include "core/database/sqlite/modules/accounts/account_values.h"

// The look and fixed texts of printed financial documents, per organization ("tenant" scope) or
// per library ("library:<id>" scope), and the regeneration of an issued document.
namespace shelvora::accounts {

// The record a scope without a stored row reads.
Json defaultFinancialDocumentSettings(std::string_view tenant, const std::optional<std::string>& libraryId);

// The scope's stored row as it is, else the defaults record (a library without a row does not
// inherit the organization's row here).
Json readFinancialDocumentSettings(sqlite::Connection& db, std::string_view tenant,
                                   const std::optional<std::string>& libraryId);

// The settings in effect for ledger writes of one library: the library's row, else the
// organization's, else the numbering defaults alone.
Json financialDocumentSettingsInTransaction(sqlite::Connection& db, std::string_view tenant,
                                            std::string_view libraryId);

// Stores the scope's whole record from values (a setting left out takes its default; only the
// colour falls back to the stored one). Keys outside the settings, "library_id" and "actor_id"
// are refused as invalid arguments; the colour and year are checked and normalised.
Json saveFinancialDocumentSettings(LedgerScope& scope, const Json& values);

// Stamps the document as regenerated (one event) and answers it with its current
// "financial_state" and its snapshot (an invoice's with its current non-reversed payments).
// Refuses "Account document not found.".
Json regenerateAccountDocument(LedgerScope& scope, std::string_view documentId);

}  // namespace shelvora::accounts
