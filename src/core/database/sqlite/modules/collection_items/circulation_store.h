#pragma once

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
    // Closes the open loan and opens its successor "renewal" row; an outstanding fine needs a
    // fineResolution. Answers the new row.
    Json renewCollectionCopy(const std::string& tenantId, const std::string& transactionId,
                             const std::optional<std::string>& dueAt, const Json& metadata,
                             const std::optional<Json>& fineResolution = std::nullopt);
    // Closes the open loan as returned and hands the copy on. Answers the closed loan.
    Json returnCollectionCopy(const std::string& tenantId, const std::string& transactionId, const Json& metadata);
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
    };
    // The conventions of every write: tenant check, schema step, one transaction under the
    // session actor, the active-copy violation as its sentence when asked, notifications after the
    // commit, the counter, the serialised row.
    Json runCirculationWrite(const std::string& tenantId, bool mapsActiveCopyViolation,
                             const std::function<WriteOutcome(sqlite::Connection&, const std::string& tenant)>& work);
    // The session's actor, else the local actor of the store.
    std::string circulationActor(sqlite::Connection& executor) const;

    Json previewOne(sqlite::Connection& executor, const std::string& tenantId, const std::string& action,
                    const std::string& copyRef, const std::string& libraryId, const std::string& memberId);

    SqliteDatabase& _database;
    CollectionSchema& _schema;
};

}  // namespace shelvora::collection
