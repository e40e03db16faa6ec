#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

// The desk's return resolution request (a return with its condition and one settling action),
// read and checked before any database work, and the staff permissions each action needs.
namespace shelvora::collection {

inline constexpr std::size_t kReturnResolutionKeyLimit = 120;

struct ReturnResolutionRequest {
    std::string tenantId;
    std::string transactionId;
    std::string condition;  // "ok", "lost", "damaged"
    std::string action;
    std::optional<double> amount;  // major units as sent
    long long amountMinor = 0;     // the amount in minor units once checked
    std::optional<std::string> paymentMethod;  // trimmed, as sent
    std::optional<std::string> reference;
    std::optional<std::string> reason;
    std::optional<std::string> damageOutcome;  // lower-cased
    Json replacementCopy;                      // the map sent, else null
    std::optional<std::string> idempotencyKey;
    Json metadata = Json::object();
    std::chrono::system_clock::time_point returnedAt;
    std::string fingerprint;
};

// Refuses (StateError; the permission refusals CirculationValidationException) what the request
// checks refuse, in their order, and answers the request read. The return time is parsed on the
// executor's organization clock when it carries no zone.
ReturnResolutionRequest readReturnResolutionRequest(const SqliteDatabase& database, sqlite::Connection& executor,
                                                    const std::string& tenantId, const Json& request);

// Refuses with CirculationValidationException when the acting staff member lacks a permission
// the action needs; full access needs none.
void requireReturnResolutionPermissions(const SqliteDatabase& database, const std::string& action);

// SHA-256 (lower-case hex) of the request without its retry key, free metadata and return time,
// keys sorted and numbers written with at most six decimals.
std::string returnResolutionRequestFingerprint(const Json& request);

// The ledger category of an action ("Return resolution" for the others).
std::string returnResolutionCategory(const std::string& action);

// The retry key of the request: trimmed, none when blank.
std::optional<std::string> returnResolutionKey(const Json& request);
// A request field as trimmed text, none when absent or blank.
std::optional<std::string> returnResolutionText(const Json& request, const char* key);

}  // namespace shelvora::collection
