// Reminders of a loan against the loan as it is now: a return or renewal withdraws the loan's
// queued reminders, and a reminder is checked once more when it is sent.

#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/notification_internal.h"
#include "core/database/sqlite/modules/notification_loan_reminders.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"

namespace shelvora {

using namespace notification_detail;

namespace {

constexpr const char* kLoanReminderEvents[] = {"item_overdue", "overdue_reminder", "due_date_reminder"};
constexpr const char* kNoLongerDue = "The loan was returned or renewed before this reminder was sent.";

// The de-duplication key every scheduled reminder of the loan starts with: the event key, ":",
// and the pass's source id "scheduled:<event>:<loan id>" (a daily reminder adds ":<date>").
std::string reminderKeyPrefix(std::string_view eventKey, std::string_view loanId) {
    return std::string(eventKey) + ":scheduled:" + std::string(eventKey) + ":" + std::string(loanId);
}

}  // namespace

void cancelQueuedLoanReminders(sqlite::Connection& db, const std::string& tenantId, const std::string& loanId) {
    if (!db.tableExists("local_notification_deliveries")) return;
    for (const char* eventKey : kLoanReminderEvents) {
        const std::string prefix = reminderKeyPrefix(eventKey, loanId);
        // The key itself, and every daily key after it (":" sorts before ";").
        db.execute(
            "UPDATE local_notification_deliveries SET status = 'cancelled', failure_reason = ?, next_attempt_at = NULL "
            "WHERE tenant_id = ? AND dedupe_key IS NOT NULL AND (dedupe_key = ? OR (dedupe_key >= ? AND dedupe_key < ?)) "
            "AND status = 'queued'",
            {std::string(kNoLongerDue), tenantId, prefix, prefix + ":", prefix + ";"});
    }
}

bool NotificationManagementModule::notificationDeliveryStillDue(const Json& delivery) {
    const std::string eventKey = textOr(delivery, "event_key");
    const std::string dedupeKey = textOr(delivery, "dedupe_key");
    for (const char* reminder : kLoanReminderEvents) {
        if (eventKey != reminder) continue;
        const std::string head = eventKey + ":scheduled:" + eventKey + ":";
        if (dedupeKey.rfind(head, 0) != 0) return true;
        std::string loanId = dedupeKey.substr(head.size());
        if (eventKey != "item_overdue") loanId = loanId.substr(0, loanId.rfind(':'));
        const std::string now = nowText();
        return _database.withConnection([&](sqlite::Connection& db) {
            if (!db.tableExists("circulation_transactions")) return true;
            const auto loan =
                db.queryOne("SELECT closed_at, due_at, status FROM circulation_transactions WHERE id = ?", {loanId});
            if (!loan || !isBlank(textOr(*loan, "closed_at")) || collection::loanClosedByStatus(textOr(*loan, "status"))) {
                return false;
            }
            // Stored due times are UTC texts of one form, so text order is time order.
            return eventKey == "due_date_reminder" || textOr(*loan, "due_at") < now;
        });
    }
    return true;
}

void NotificationManagementModule::cancelNotificationDeliveryData(const std::string& deliveryId,
                                                                  const std::string& reason) {
    _database.executeTransaction([&](sqlite::Connection& db) {
        db.execute(
            "UPDATE local_notification_deliveries SET status = 'cancelled', failure_reason = ?, next_attempt_at = NULL, "
            "processing_at = NULL WHERE id = ?",
            {reason, deliveryId});
    });
    _database.markAsDirty();
}

std::string loanReminderNoLongerDueReason() { return kNoLongerDue; }

}  // namespace shelvora
