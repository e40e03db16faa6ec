// Reminders of a loan against the loan as it is now: a return, renewal or loss withdraws the
// loan's queued reminders through their links, and every delivery is checked once more when it
// is claimed for sending.

#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/notification_delivery_links.h"
#include "core/database/sqlite/modules/notification_event_reads.h"
#include "core/database/sqlite/modules/notification_internal.h"
#include "core/database/sqlite/modules/notification_loan_reminders.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"

namespace shelvora {

using namespace notification_detail;

namespace {

constexpr const char* kNoLongerDue = "The loan was returned or renewed before this reminder was sent.";

}  // namespace

void cancelQueuedLoanReminders(sqlite::Connection& db, const std::string& tenantId, const std::string& loanId) {
    if (!db.tableExists("local_notification_delivery_links")) return;
    // A grouped reminder stays while another of its loans is still open: it goes out for those
    // that still hold when it is sent.
    db.execute(
        std::string(
            "UPDATE local_notification_deliveries SET status = 'cancelled', failure_reason = ?, next_attempt_at = NULL "
            "WHERE id IN (SELECT delivery_id FROM local_notification_delivery_links WHERE tenant_id = ? "
            "AND source_kind = 'loan' AND source_id = ?) AND status = 'queued' "
            "AND event_key IN ('item_overdue', 'overdue_reminder', 'due_date_reminder') "
            "AND NOT EXISTS (SELECT 1 FROM local_notification_delivery_links other JOIN circulation_transactions loan "
            "ON loan.id = other.source_id WHERE other.delivery_id = local_notification_deliveries.id "
            "AND other.source_kind = 'loan' AND other.source_id <> ? AND loan.tenant_id = ? AND ") +
            "loan.closed_at IS NULL AND " + collection::loanStatusOpen("loan") + ")",
        {std::string(kNoLongerDue), tenantId, loanId, loanId, tenantId});
}

NotificationManagementModule::NotificationClaim NotificationManagementModule::claimNotificationDeliveryForSending(
    const std::string& deliveryId) {
    _database.init();
    const auto current = now();
    const std::string stamp = isoText(current);
    NotificationClaim claim;
    _database.executeTransaction([&](sqlite::Connection& db) {
        if (!claimInTransaction(db, deliveryId, stamp)) return;
        claim.claimed = true;
        auto row = db.queryOne("SELECT * FROM local_notification_deliveries WHERE id = ?", {deliveryId});
        if (!row) return;
        const std::string tenantId = textOr(*row, "tenant_id");
        NotificationEventReads reads(tenantId);
        const auto check = notificationStillDue(db, tenantId, deliveryId, textOr(*row, "event_key"),
                                                stillDueBounds(db, current));
        if (!check.due) {
            db.execute(
                "UPDATE local_notification_deliveries SET status = 'cancelled', failure_reason = ?, "
                "next_attempt_at = NULL, processing_at = NULL WHERE id = ?",
                {check.reason, deliveryId});
            claim.cancelled = true;
            claim.reason = check.reason;
            return;
        }
        rerenderClaimedDelivery(db, reads, *row, check.shrank ? &check.remaining : nullptr);
        claim.delivery = std::move(*row);
    });
    if (claim.claimed) _database.markAsDirty();
    return claim;
}

std::string loanReminderNoLongerDueReason() { return kNoLongerDue; }

}  // namespace shelvora
