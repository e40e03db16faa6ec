#include "core/database/sqlite/modules/collection_items/circulation_store.h"

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_events.h"
#include "core/database/sqlite/modules/collection_items/circulation_hand_on.h"
#include "core/database/sqlite/modules/collection_items/circulation_issue_checks.h"
#include "core/database/sqlite/modules/collection_items/circulation_issue_reads.h"
#include "core/database/sqlite/modules/collection_items/circulation_policy.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_row_writes.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/modules/organization_calendar_module.h"
#include "core/database/sqlite/modules/visitors/visitor_circulation_link.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

// Queues the notifications of committed circulation writes, all in one transaction (a batch
// commits its notifications once), each in its own savepoint. The circulation is committed: a
// notification that cannot be queued is logged, never reported as a failed circulation.
void queueCommittedCirculationNotifications(SqliteDatabase& database, const std::string& tenant,
                                            const std::vector<std::pair<std::string, Json>>& notifications) {
    if (notifications.empty()) return;
    try {
        database.notifications().queueLocalNotificationEvents(
            tenant, notifications, [](const std::string& eventKey, const std::exception& error) {
                SupportLogger::error("CirculationStore", "queue notification " + eventKey, error.what());
            });
    } catch (const std::exception& error) {
        SupportLogger::error("CirculationStore", "queue notifications", error.what());
    }
}

}  // namespace

CirculationStore::CirculationStore(SqliteDatabase& database, CollectionSchema& schema)
    : _database(database), _schema(schema) {}

std::string CirculationStore::circulationActor(sqlite::Connection& executor) const { return localActor(executor); }

Json CirculationStore::runCirculationWrite(
    const std::string& tenantId, bool mapsActiveCopyViolation,
    const std::function<WriteOutcome(sqlite::Connection&, const std::string& tenant)>& work) {
    const std::string tenant = trim(tenantId);
    if (tenant.empty()) throw refusalError(RefusalCode::organization_required);
    _schema.ensureTables();
    WriteOutcome outcome;
    try {
        _database.executeTransaction([&](sqlite::Connection& transaction) {
            const SessionActorScope actor(transaction, _database.currentActorId());
            outcome = work(transaction, tenant);
        });
    } catch (const sqlite::SqliteError& error) {
        if (mapsActiveCopyViolation && isActiveCirculationConstraintError(error)) {
            throw StateError(kActiveCirculationMessage);
        }
        throw;
    }
    // Inside a caller's transaction (an interlibrary loan's member step) the notice waits for
    // that transaction's commit, and goes with it when it rolls back.
    _database.afterCommit([this, tenant, notifications = std::move(outcome.notifications)] {
        queueCommittedCirculationNotifications(_database, tenant, notifications);
        _database.markAsDirty();
    });
    return serializeCirculationTransaction(outcome.row.is_object() ? outcome.row : Json::object());
}

Json CirculationStore::issueCollectionCopy(const std::string& tenantId, const std::string& copyRef,
                                           const std::optional<std::string>& requestedDueAt,
                                           const std::string& libraryId, const std::string& memberRef,
                                           const Json& metadata) {
    return runCirculationWrite(tenantId, true, [&](sqlite::Connection& tx, const std::string& tenant) {
        CirculationIssueReads reads(tenant, memberRef);
        return issueInTransaction(tx, tenant, copyRef, requestedDueAt, libraryId, reads, metadata);
    });
}

std::vector<CirculationBatchOutcome> CirculationStore::issueCollectionCopies(const std::string& tenantId,
                                                                             const std::vector<std::string>& copyRefs,
                                                                             const std::string& libraryId,
                                                                             const std::string& memberRef,
                                                                             const Json& metadata) {
    const std::string tenant = trim(tenantId);
    if (tenant.empty()) throw refusalError(RefusalCode::organization_required);
    _schema.ensureTables();
    std::vector<CirculationBatchOutcome> outcomes;
    std::vector<std::pair<std::string, Json>> notifications;
    // One commit for the whole batch; each copy runs in its own savepoint, so a refused copy
    // leaves no rows behind and the next copy goes on.
    _database.executeTransaction([&](sqlite::Connection& outer) {
        const SessionActorScope actor(outer, _database.currentActorId());
        // Every copy runs the same statements: each is prepared once for the batch.
        const sqlite::StatementCacheScope keptStatements(outer);
        CirculationIssueReads reads(tenant, memberRef);
        for (const auto& copyRef : copyRefs) {
            CirculationBatchOutcome outcome{copyRef, std::nullopt, nullptr};
            try {
                WriteOutcome written;
                _database.executeTransaction([&](sqlite::Connection& tx) {
                    written = issueInTransaction(tx, tenant, copyRef, std::nullopt, libraryId, reads, metadata);
                });
                reads.loanOpened(written.issuedTitle);
                outcome.item = serializeCirculationTransaction(written.row);
                for (auto& notification : written.notifications) notifications.push_back(std::move(notification));
            } catch (const sqlite::TransactionAbortedError&) {
                throw;
            } catch (const sqlite::SqliteError& error) {
                outcome.error = isActiveCirculationConstraintError(error)
                                    ? std::make_exception_ptr(StateError(kActiveCirculationMessage))
                                    : std::current_exception();
            } catch (...) {
                outcome.error = std::current_exception();
            }
            outcomes.push_back(std::move(outcome));
        }
    });
    queueCommittedCirculationNotifications(_database, tenant, notifications);
    _database.markAsDirty();
    return outcomes;
}

CirculationStore::WriteOutcome CirculationStore::issueInTransaction(sqlite::Connection& tx, const std::string& tenant,
                                                                    const std::string& copyRef,
                                                                    const std::optional<std::string>& requestedDueAt,
                                                                    const std::string& libraryId,
                                                                    CirculationIssueReads& reads, const Json& metadata) {
    {
        const Json copy = copyForCirculation(_database, tx, tenant, copyRef, libraryId);
        const std::string copyLibrary = memberText(copy, "library_id");
        const std::string memberId = reads.memberIdFor(tx, copyLibrary);
        const auto approvalReason = lendingRestrictionApprovalReason(metadata, copy);
        assertCopyLendingRestrictionAllowsIssue(copy, approvalReason);
        const Json& memberRow = reads.memberRow(tx);
        const auto& rules = reads.borrowingRules(tx, copyLibrary);
        const auto effective = effectiveCirculationPolicy(reads.planRule(tx), rules, copy, memberRow);
        const Json& policy = effective.policy;
        assertMembershipPlanCirculationAccess(tx, tenant, memberRow, copy, policy, "issue", circulationClockNow(_database));
        // A rule that blocks issue blocks the issue itself, not only its preview.
        const auto& access = member(policy, "access");
        if (member(access, "allowIssue").is_boolean() && !member(access, "allowIssue").get<bool>()) {
            throw refusalError(RefusalCode::policy_blocks_issue);
        }

        const bool referenceCopy = isReadingRoomCopyStatus(circulationWord(member(copy, "status"), "available"));
        const long long rentalMinor = circulationMinorUnits(member(member(policy, "rental"), "amount"));
        const long long depositMinor = circulationMinorUnits(member(member(policy, "deposit"), "amount"));
        const auto& fine = member(policy, "fine");
        const bool fineEnabled = member(fine, "enabled").is_boolean() && member(fine, "enabled").get<bool>();
        const std::string& currency = reads.currency(tx);

        const auto now = circulationClockNow(_database);
        auto due = referenceCopy
                       ? organizationEndOfDay(tx, now)
                       : circulationDaysAfter(
                             now, circulationIntegerOr(member(member(effective.planRule, "borrowing"), "loanDays"), 14));
        if (requestedDueAt && !trim(*requestedDueAt).empty()) {
            if (const auto requested = parseCirculationTime(tx, *requestedDueAt)) {
                if (*requested < now) throw refusalError(RefusalCode::due_date_in_past);
                if (*requested < due) due = *requested;
            }
        }
        due = reads.dueDatePolicy(tx, _database.organizationCalendar()).apply(tx, due);
        const std::string dueText = circulationTimeText(due);

        const std::string titleId = memberText(copy, "catalog_id");
        const std::string nowText = circulationTimeText(now);
        const std::string actor = circulationActor(tx);
        std::vector<std::pair<std::string, Json>> notifications;
        // A pickup whose time has passed is closed by the first write that meets it, and its copy
        // goes on to the next in line, before this copy is judged.
        for (const auto& expired : expirePassedPickupsOfTitle(tx, copy, nowText, actor)) {
            activateNextReservationForReturnedCopy(_database, tx, expired, nowText, actor);
            notifications.emplace_back("reservation_expired", expiredPickupNotice(expired, nowText));
        }
        const auto reservation =
            assertCopyCanBeIssued(tx, copy, memberId, nowText, sameTitleActiveCopyLimit(rules, copy, memberRow),
                                  [&] { return reads.activeCopiesOfTitle(tx, memberId, titleId); });

        const std::string id = newId();
        Json loanMetadata = metadata.is_object() ? metadata : Json::object();
        setPolicyPlanMetadata(loanMetadata, policy);
        loanMetadata["reading_room_only"] = referenceCopy;
        loanMetadata["reference_issue"] = referenceCopy;
        loanMetadata["rental_amount"] = circulationMajorUnits(rentalMinor);
        loanMetadata["rental_status"] = rentalMinor > 0 ? "pending" : "not_required";
        loanMetadata["deposit_amount"] = circulationMajorUnits(depositMinor);
        loanMetadata["deposit_status"] = depositMinor > 0 ? "pending" : "not_required";
        loanMetadata["fine_policy_snapshotted"] = true;
        loanMetadata["fine_rate"] = circulationMajorUnits(fineEnabled ? circulationMinorUnits(member(fine, "rate")) : 0);
        loanMetadata["fine_maximum"] =
            circulationMajorUnits(fineEnabled ? circulationMinorUnits(member(fine, "maximum")) : 0);
        loanMetadata["fine_currency"] = currency;
        loanMetadata["lending_restriction"] = copyLendingRestriction(copy);
        loanMetadata["lending_restriction_approval_reason"] = approvalReason ? Json(*approvalReason) : Json();
        loanMetadata["lending_restriction_approved_by"] = approvalReason ? Json(actor) : Json();
        loanMetadata = circulationMetadata(loanMetadata);

        fulfillReservationForIssue(tx, reservation, memberId, id, nowText, actor);

        const std::string copyId = memberText(copy, "id");
        const auto copyUuid = nullableText(copy, "copy_uuid");
        Json row{{"id", id},
                 {"circulation_transaction_uuid", id},
                 {"tenant_id", tenant},
                 {"library_id", copyLibrary},
                 {"copy_id", copyId},
                 {"copy_uuid", copyUuid.value_or(copyId)},
                 {"library_catalog_id", memberText(copy, "library_catalog_id")},
                 {"member_id", memberId},
                 {"transaction_type", "issue"},
                 {"status", "issued"},
                 {"active_copy_lookup_key", activeCirculationLookupKey(copy)},
                 {"opened_at", nowText},
                 {"due_at", dueText},
                 {"closed_at", nullptr},
                 {"metadata_json", loanMetadata.dump()},
                 {"created_by", actor},
                 {"updated_by", actor},
                 {"created_at", nowText},
                 {"updated_at", nowText}};
        insertCirculationTransaction(tx, row);

        CirculationEventTimes times;
        times.dueAfter = dueText;
        times.occurredAt = nowText;
        recordCirculationEvent(tx, "issue", row, actor, loanMetadata, id, times);
        if (rentalMinor > 0) recordCirculationEvent(tx, "rental_pending", row, actor, loanMetadata, id, times);
        if (depositMinor > 0) recordCirculationEvent(tx, "deposit_pending", row, actor, loanMetadata, id, times);
        // A loan changes the holding's counts only: its search row is built from the catalogue and
        // the copies, which an issue leaves as they are.
        refreshLibraryCatalogCopySummary(tx, memberText(copy, "library_catalog_id"));
        visitors::associateVisitorCirculationInTransaction(tx, "item_issued", copyLibrary, memberId, id, tenant, actor,
                                                           nowText);
        notifications.emplace_back("item_issued", row);
        WriteOutcome outcome{row, std::move(notifications)};
        if (!member(copy, "catalog_id").is_null()) outcome.issuedTitle = titleId;
        return outcome;
    }
}

}  // namespace shelvora::collection
