#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// The circulation engine is part of the catalogue store (db.collectionItems().circulation(),
// modules/collection_items/circulation_*): the shared records (one stored time form, UTC with
// milliseconds, so text order is time order; the serialised transaction; metadata; copy, member
// and open-row resolution), the event chain, the effective policy (plan rule merged with the first
// matching borrowing rule, and the plan's access check), the issue checks, the hand-on of a freed
// copy to the title's reservations, and one file per operation (issue, renewal with its fine
// settlement, return, reservations, preview, borrowing rules). Every write is one transaction
// under the session's actor (SessionActorScope); its notification is queued after the commit, and
// a queue failure is logged, never reported as a failed loan. A batch issue is one transaction
// with a savepoint per copy: it keeps its statements prepared, reads the member, plan, borrowing
// rules and currency once (circulation_issue_reads; loan counts and holds are read per copy, since
// each copy changes them) and queues the batch's notifications in one more transaction. The unique
// active-copy key is the last guard against a copy lent twice. Loans link to the member's open
// visit (modules/visitors/visitor_circulation_link).

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class SqliteDatabase;
}

// The shared pieces of the circulation engine: the serialised transaction row, metadata, the
// active-copy key, chain roots, the currency, time texts and the resolution of copies, members
// and open transactions. Everything runs on the caller's executor and opens no transaction.
namespace shelvora::collection {

// A policy refusal the caller must tell apart from other failures (the same-title limit).
class CirculationValidationException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kActiveCirculationMessage = "This copy already has an active circulation.";
inline constexpr const char* kTransactionNotFoundMessage = "Circulation transaction was not found.";
inline constexpr const char* kMemberNotAvailableMessage = "Member is not available.";
inline constexpr const char* kTenantRequiredMessage = "Tenant is required.";

// --- Time ----------------------------------------------------------------------------------------

// The one stored form of every circulation time: UTC, always with milliseconds and "Z"
// ("2026-03-11T14:05:09.123Z"), so that text order is time order.
std::string circulationTimeText(std::chrono::system_clock::time_point time);
// Now on the store's clock (SqliteDatabaseOptions.clock), so tests can pin any instant.
std::chrono::system_clock::time_point circulationClockNow(const SqliteDatabase& database);
// Now on the store's clock in that form.
std::string circulationNow(const SqliteDatabase& database);
// An ISO-8601 date or date-time; a text without a zone is the organization's wall clock. None
// for anything else.
std::optional<std::chrono::system_clock::time_point> parseCirculationTime(sqlite::Connection& executor,
                                                                          std::string_view text);
// 23:59:59 on the organization's wall clock of the day it shows at the instant.
std::chrono::system_clock::time_point organizationEndOfDay(sqlite::Connection& executor,
                                                           std::chrono::system_clock::time_point instant);

// --- Values --------------------------------------------------------------------------------------

// Trimmed, lower-cased, every run of white space or hyphens replaced by "_"; the fallback when
// the value is null or blank.
std::string circulationWord(const Json& value, const char* fallback = "");
// An integer from the value's text form (a JSON integer or a text of one); none otherwise.
std::optional<long long> circulationInteger(const Json& value);
// The value's integer, else the fallback.
long long circulationIntegerOr(const Json& value, long long fallback);
// `days` whole days after `from`, the days held to the loan period's range: a stored rule of
// 90,000 days would otherwise carry the clock past its reach and wrap the due date centuries back.
std::chrono::system_clock::time_point circulationDaysAfter(std::chrono::system_clock::time_point from, long long days);
// A decimal amount (number or numeric text) in minor units; 0 when absent or not a number.
long long circulationMinorUnits(const Json& value);
// Minor units as the decimal major-unit number that metadata and requests carry.
Json circulationMajorUnits(long long minor);
// JSON text of a map, compact; none when it is empty or not a map.
std::optional<std::string> circulationJsonText(const Json& map);

// --- Rows ----------------------------------------------------------------------------------------

// The sixteen serialised columns, joined by ", " (never the key or the actors).
const std::string& circulationTransactionSelectColumns();
// The CirculationTransaction of a row: sixteen keys in order, metadata decoded.
Json serializeCirculationTransaction(const Json& row);
// A copy of the map without the keys the store never keeps in metadata.
Json circulationMetadata(const Json& map);
// The row's metadata with circulationMetadata(extra) laid over it.
Json mergeCirculationMetadata(const Json& row, const Json& extra);
// tenant_id:library_id:copy_id (the row's id when it has no copy_id).
std::string activeCirculationLookupKey(const Json& row);
// root_transaction_id, else renewed_from_transaction_id of the metadata, else the row's id.
std::string circulationRootTransactionId(const Json& row);
// The organization's currency code, upper case; "USD" when none is stored.
std::string circulationCurrencyCode(sqlite::Connection& executor, const std::string& tenantId);
// Whether an engine failure is a violation of the one-open-loan-per-copy key.
bool isActiveCirculationConstraintError(const std::exception& error);
// Refuses with message unless the row's type (trimmed, lower-cased) is one of allowedTypes.
void assertCirculationTransactionType(const Json& row, const std::vector<std::string>& allowedTypes,
                                      const std::string& message);

// --- Resolution ----------------------------------------------------------------------------------

// The tenant's open transaction by id or uuid (sixteen columns); kTransactionNotFoundMessage.
Json activeCirculationTransactionForMutation(sqlite::Connection& executor, const std::string& tenantId,
                                             const std::string& transactionRef);
// The copy by id or uuid, else by exactly one identifier, with its holding's catalog_id and
// material_type_key; checks the actor's access to its library.
Json copyForCirculation(const SqliteDatabase& database, sqlite::Connection& executor, const std::string& tenantId,
                        const std::string& copyRef, const std::string& libraryId);
// The member's whole row; kMemberNotAvailableMessage when there is none.
Json circulationMemberForPolicy(sqlite::Connection& executor, const std::string& tenantId,
                                const std::string& memberId);
// A member that exists (trimmed id) and the libraries they are limited to (none: every library).
struct CirculationMemberLibraries {
    std::string memberId;
    std::vector<std::string> libraryIds;
};
// Refuses a blank reference and a member the tenant does not have.
CirculationMemberLibraries circulationMemberLibraries(sqlite::Connection& executor, const std::string& tenantId,
                                                      const std::string& memberRef);
// The member id when the member may borrow in the library; refuses otherwise.
const std::string& memberAvailableInLibrary(const CirculationMemberLibraries& member, const std::string& libraryId);
// The member id when the member exists and may borrow in the copy's library.
std::string validatedCirculationMemberId(sqlite::Connection& executor, const std::string& tenantId,
                                         const std::string& copyLibraryId, const std::string& memberRef);

}  // namespace shelvora::collection
