#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

class CirculationIssueReads;

// One copy of a batch: its issued loan (serialised), or the error that refused it.
struct CirculationBatchOutcome {
    std::string copyRef;
    std::optional<Json> item;
    std::exception_ptr error;
};

// The desk's settlement of a lost loan; amounts in major units as the desk sends them.
struct LostItemResolution {
    std::string transactionId;
    std::string resolution;  // "collected", "settled_externally", "waived"
    double replacementCost = 0;
    double overdueFine = 0;
    std::optional<std::string> currency;  // "INR" when absent
    std::optional<std::string> paymentMethod;
    std::optional<std::string> reference;
    std::optional<std::string> reason;
    std::optional<std::string> idempotencyKey;
    std::optional<std::string> resolvedAt;  // ISO-8601; absent or blank: now
};

// Exact filters of the event history; blank ones filter nothing.
struct CirculationEventFilters {
    std::optional<std::string> libraryId;
    std::optional<std::string> rootTransactionId;
    std::optional<std::string> transactionId;
    std::optional<std::string> copyId;
    std::optional<std::string> memberId;
    std::optional<std::string> eventType;
};

// The desk list's filters and page; blank texts filter nothing.
struct CirculationListQuery {
    std::optional<std::string> libraryId;
    std::optional<std::string> view;  // "reservations", "exceptions", "dashboard"/"all", else open loans
    std::optional<std::string> smartList;
    std::optional<std::string> status;
    std::optional<std::string> materialType;
    std::optional<std::string> search;
    std::optional<std::string> searchField;  // "member", "title", "accession", "barcode", "rfid", else all
    std::optional<std::string> searchMatch;  // "exact", "starts", else contains
    int limit = 50;
    int offset = 0;
};

// The local circulation engine's writes and its policy preview: issue, renewal, plain return with
// the hand-on to reservations, reservations and cancellation, and the borrowing rules. Each write
// runs in one transaction under the session's actor; its notification is queued after the commit
// (a failure there is logged, never reported as a failed write) and the change counter is raised
// once. Staff permissions are the service's to check; library access is checked where a copy is
// resolved. Refusals are StateError sentences (the same-title limit CirculationValidationException).
class CirculationStore {
public:
    CirculationStore(SqliteDatabase& database, CollectionSchema& schema);

    // Lends one copy (id, uuid or identifier) to a member; answers the new loan.
    Json issueCollectionCopy(const std::string& tenantId, const std::string& copyRef,
                             const std::optional<std::string>& requestedDueAt, const std::string& libraryId,
                             const std::string& memberRef, const Json& metadata);
    // Lends each copy to the member as issueCollectionCopy does (no requested due date), in one
    // transaction: a refused copy leaves nothing behind and the rest go on. Notifications are
    // queued after the commit. Answers one outcome per copy, in order.
    std::vector<CirculationBatchOutcome> issueCollectionCopies(const std::string& tenantId,
                                                               const std::vector<std::string>& copyRefs,
                                                               const std::string& libraryId,
                                                               const std::string& memberRef, const Json& metadata);
    // Closes the open loan and opens its successor "renewal" row; an outstanding fine needs a
    // fineResolution. Answers the new row.
    Json renewCollectionCopy(const std::string& tenantId, const std::string& transactionId,
                             const std::optional<std::string>& dueAt, const Json& metadata,
                             const std::optional<Json>& fineResolution = std::nullopt);
    // Closes the open loan as returned and hands the copy on. Answers the closed loan.
    Json returnCollectionCopy(const std::string& tenantId, const std::string& transactionId, const Json& metadata);
    // Checks a return resolution before it is applied: the retry key, the actor's permissions for
    // the action and, for "accept_replacement", the whole replacement copy. Writes nothing.
    void validateCollectionReturnResolution(const std::string& tenantId, const Json& request);
    // Closes the open loan with the condition it came back in and one settling action (ledger
    // entry, fines, copy status, replacement copy, events, hand-on), in one transaction. A retry
    // with the same key and details answers the stored response without writing. Answers
    // {"item", "resolution", "account", "historyEvent", "replacementCopy", "securityDepositBalance"}.
    Json resolveCollectionReturn(const std::string& tenantId, const Json& request);
    // Marks the open loan and its copy "lost"; the loan stays open (the member stays responsible,
    // the copy cannot be lent) until it is resolved or the copy is recovered. Answers the loan.
    Json markCollectionLoanLost(const std::string& tenantId, const std::string& transactionId, const Json& metadata);
    // Settles a "lost" loan through the ledger and closes it "lost_resolved"; the copy stays lost.
    // A retry with the same key and details answers the first result without writing.
    // Answers {"message", "item", "resolution"}.
    Json resolveLostCollectionCopy(const std::string& tenantId, const LostItemResolution& request);
    // Checks in a found copy of a "lost" loan: loan "returned", copy "available", next reservation
    // served. Answers the loan.
    Json recoverLostCollectionCopy(const std::string& tenantId, const std::string& transactionId);
    // Marks a copy that is not on loan "lost" or "damaged" under the library's responsibility.
    // Answers the copies row as updated.
    Json reportLibraryCopyCondition(const std::string& tenantId, const std::string& copyId,
                                    const std::string& condition);
    // Records the desk's decision on the loan's rental or deposit ("pending", "collected",
    // "waived"); a collected amount goes to the ledger. Answers the loan.
    Json updateCollectionCirculationCharge(const std::string& tenantId, const std::string& transactionId, double amount,
                                           const std::string& chargeType, const std::string& decision,
                                           const std::optional<std::string>& reason);
    // A page of circulation events newest first, named for the desk's history view, within the
    // actor's libraries. Answers {"items", "total", "limit", "offset"}.
    Json listCollectionCirculationEvents(const std::string& tenantId, const CirculationEventFilters& filters, int limit,
                                         int offset, const std::string& search);
    // The desk's summary cards for the organization (and library), within the actor's libraries.
    // Expires the pickups whose time has passed first.
    Json getCirculationManagerSummary(const std::string& tenantId, const std::string& libraryId);
    // A page of desk rows within the actor's libraries. Answers {"items", "total", "matched",
    // "limit", "offset"}.
    Json listCirculationManagerRows(const std::string& tenantId, const CirculationListQuery& query);
    // The tenant's transactions with a member among the ids (with the title's primary_title),
    // within the actor's libraries; the caller decides which are overdue.
    std::vector<Json> getOverdueReminderSources(const std::string& tenantId,
                                                const std::vector<std::string>& transactionIds);
    // The desk's candidates for a scanned or typed copy text (ids and copy identifiers exactly,
    // ISBN/ISSN digits, or words of the title), within the actor's libraries (and the library, when
    // not blank), each with its open loan, borrower, due state, fine, deposit and replacement form.
    // "return"/"renew" keep copies on loan only, "in_house" reference-only copies. At most
    // limit (1..25) copies, exact identifier matches first.
    std::vector<Json> lookupCirculationCopies(const std::string& tenantId, const std::string& query,
                                              const std::string& action, const std::string& libraryId, int limit);
    // The desk's candidates for a member text (id or card number exactly, words of the name, e-mail
    // or phone), each with plan, borrowing limit, custom fields, open loans and reservations in the
    // actor's libraries (and the library, when not blank) and the amount due. At most limit (1..25).
    std::vector<Json> lookupCirculationMembers(const std::string& tenantId, const std::string& query,
                                               const std::string& libraryId, int limit);
    // Places a reservation on the copy's title. Answers the reservation.
    Json reserveCollectionCopy(const std::string& tenantId, const std::string& copyRef, const std::string& libraryId,
                               const std::string& memberId, const Json& metadata);
    // Cancels an open reservation; loans are refused. Answers the cancelled row.
    Json cancelCollectionCirculationTransaction(const std::string& tenantId, const std::string& transactionId,
                                                const Json& metadata);
    // Whether the member may take each of the first 100 copies, and on what terms; writes nothing.
    Json previewCirculationPolicy(const std::string& tenantId, const std::string& action,
                                  const std::vector<std::string>& copyIds, const std::string& libraryId,
                                  const std::string& memberId);

    // {"items": the rules of the organization (and library), "defaultRule"}.
    Json listCirculationBorrowingRules(const std::string& tenantId, const std::string& libraryId);
    // {"message": "Borrowing rule saved.", "item": the rule written}.
    Json saveCirculationBorrowingRule(const std::string& tenantId, const Json& rule);
    void deleteCirculationBorrowingRule(const std::string& tenantId, const std::string& ruleId);

private:
    struct WriteOutcome {
        Json row;  // the row written (column names); null when none
        std::vector<std::pair<std::string, Json>> notifications;
        std::optional<std::string> issuedTitle;  // an issue's title (catalog id), for a batch's count
    };
    // The conventions of every write: tenant check, schema step, one transaction under the
    // session actor, the active-copy violation as its sentence when asked, notifications after the
    // commit, the counter, the serialised row.
    Json runCirculationWrite(const std::string& tenantId, bool mapsActiveCopyViolation,
                             const std::function<WriteOutcome(sqlite::Connection&, const std::string& tenant)>& work);
    // The body of one issue on the caller's transaction; the member and what the policy reads come
    // from (and stay in) reads.
    WriteOutcome issueInTransaction(sqlite::Connection& tx, const std::string& tenant, const std::string& copyRef,
                                    const std::optional<std::string>& requestedDueAt, const std::string& libraryId,
                                    CirculationIssueReads& reads, const Json& metadata);
    // The session's actor, else the local actor of the store.
    std::string circulationActor(sqlite::Connection& executor) const;

    // Closes the ready reservations whose pickup time has passed, with their events, serves the
    // next reservation of each title and queues "reservation_expired" after the commit.
    void expirePassedPickups(const std::string& tenant, const std::string& libraryId);

    Json previewOne(sqlite::Connection& executor, const std::string& tenantId, const std::string& action,
                    const std::string& copyRef, const std::string& libraryId, const std::string& memberId);

    SqliteDatabase& _database;
    CollectionSchema& _schema;
};

}  // namespace shelvora::collection
