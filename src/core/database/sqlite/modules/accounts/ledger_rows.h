#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/accounts/account_access.h"
#include "core/database/sqlite/modules/accounts/account_values.h"

// The writing steps every ledger operation shares: documents with their numbers, ledger
// transactions, events and the member contact printed on invoices. Each writes through the
// scope's connection, inside the operation's (or the calling store's) transaction.
namespace shelvora::accounts {

// The millisecond part of the next number of one kind in the organization: the larger of now and
// the last one issued plus one. Two numbers made in one millisecond, or by a clock that went
// back, never share it. kind is a document type, or "invoice" for invoice numbers.
long long nextNumberMillis(LedgerScope& scope, std::string_view kind, std::string_view prefix);

// Completes a new donation or expense row: its idempotency key (none when blank), status
// "recorded", version 1, created and updated by the actor, now.
void stampRecordedEntry(LedgerScope& scope, Json& row, const std::string& idempotencyKey);

// The organization's row of a record table (invoices, donations, expenses) holding the retry key,
// when the key is not empty. A key belongs to one library: a row of another library is refused with
// "This record key was already used in another library." rather than answered.
std::optional<Json> recordWithKey(LedgerScope& scope, std::string_view table, const std::string& key,
                                  const std::string& libraryId);

// "INV-" and the next invoice millisecond.
std::string nextInvoiceNumber(LedgerScope& scope);

struct DocumentRequest {
    std::string libraryId;
    std::string sourceType;
    std::string sourceId;
    Json snapshot;
    std::optional<std::string> documentType;
    std::optional<std::string> numberPrefix;
};
// Issues one document and answers its row. The number is the snapshot's invoice number for an
// invoice document, else prefix, "-", the milliseconds and "-" with the first 8 characters of the
// source id.
Json insertDocument(LedgerScope& scope, const DocumentRequest& request);

struct TransactionEntry {
    std::string libraryId;
    std::string type;
    std::string direction;
    long long amountMinor = 0;
    std::string currencyCode;
    sqlite::Value transactionDate;
    std::string sourceType;
    std::string sourceId;
    sqlite::Value description;
    sqlite::Value reference;
    sqlite::Value category;
    sqlite::Value party;
};
void insertTransaction(LedgerScope& scope, const TransactionEntry& entry);

void insertEvent(LedgerScope& scope, std::string_view libraryId, std::string_view sourceType,
                 std::string_view sourceId, std::string_view eventType,
                 const std::optional<std::string>& reason = std::nullopt,
                 const std::optional<Json>& after = std::nullopt);

// Some of "party_address", "party_phone", "party_email" of a member; empty without one.
Json memberContactSnapshot(LedgerScope& scope, const std::optional<std::string>& memberId);

// Appends the documents of the given sources (each source's oldest first).
void appendDocumentsOf(LedgerScope& scope, std::string_view sourceType, const std::vector<std::string>& ids,
                       std::vector<Json>& documents);
// Orders documents of several sources by creation, keeping the order of equal times.
void sortOldestFirst(std::vector<Json>& documents);

}  // namespace shelvora::accounts
