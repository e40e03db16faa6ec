// The store side of sending: list due deliveries, claim one at a time, look up the member's
// current address and record the outcome. No network call happens here.

#include <algorithm>

#include "core/database/sqlite/modules/notification_internal.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora {

using namespace notification_detail;

namespace {

constexpr const char* kInterruptedRetry = "The previous delivery attempt was interrupted.";
constexpr const char* kInterruptedFinal = "The delivery was interrupted and will not be retried.";

int changesOf(sqlite::Connection& db) { return db.changes(); }

}  // namespace

std::vector<NotificationManagementModule::Json> NotificationManagementModule::getPendingNotificationDeliveriesData(
    const std::string& tenantId) {
    prepare();
    const auto current = now();
    const std::string stamp = isoText(current);
    const std::string leaseCutoff = isoText(current - kProcessingLease);
    std::vector<Json> rows;
    bool changed = false;
    _database.executeTransaction([&](sqlite::Connection& db) {
        // A send cut off part-way (the program closed) left its row claimed; take it back after
        // the lease so it is neither stuck nor sent twice by passes that overlap in time.
        db.execute(
            "UPDATE local_notification_deliveries SET status = 'queued', processing_at = NULL, next_attempt_at = ?, "
            "failure_reason = ? WHERE tenant_id = ? AND status = 'processing' "
            "AND COALESCE(processing_at, created_at) <= ? AND member_id IS NOT NULL AND COALESCE(attempts, 0) < ?",
            {stamp, kInterruptedRetry, tenantId, leaseCutoff, kMaxAttempts});
        changed = changesOf(db) > 0;
        // Test messages (no member) and deliveries without attempts left end here.
        db.execute(
            "UPDATE local_notification_deliveries SET status = 'failed', processing_at = NULL, next_attempt_at = NULL, "
            "failure_reason = ? WHERE tenant_id = ? AND status = 'processing' "
            "AND COALESCE(processing_at, created_at) <= ?",
            {kInterruptedFinal, tenantId, leaseCutoff});
        changed = changesOf(db) > 0 || changed;
        rows = db.query(
            "SELECT * FROM local_notification_deliveries WHERE tenant_id = ? AND status = 'queued' "
            "AND (next_attempt_at IS NULL OR next_attempt_at <= ?) ORDER BY created_at ASC, id ASC LIMIT ?",
            {tenantId, stamp, kPendingBatchSize});
    });
    if (changed) _database.markAsDirty();
    return rows;
}

bool NotificationManagementModule::claimInTransaction(sqlite::Connection& db, const std::string& deliveryId,
                                                      const std::string& stamp) {
    // Compare-and-set on the status. The row must still be due: a pass working from an older
    // listing cannot skip the wait of a retry that another pass scheduled meanwhile.
    db.execute(
        "UPDATE local_notification_deliveries SET status = 'processing', processing_at = ?, "
        "attempts = COALESCE(attempts, 0) + 1 "
        "WHERE id = ? AND status = 'queued' AND (next_attempt_at IS NULL OR next_attempt_at <= ?)",
        {stamp, deliveryId, stamp});
    return changesOf(db) > 0;
}

bool NotificationManagementModule::claimNotificationDeliveryData(const std::string& deliveryId) {
    _database.init();
    const std::string stamp = nowText();
    bool claimed = false;
    _database.executeTransaction([&](sqlite::Connection& db) { claimed = claimInTransaction(db, deliveryId, stamp); });
    if (claimed) _database.markAsDirty();
    return claimed;
}

std::optional<std::string> NotificationManagementModule::getNotificationRecipientData(const std::string& tenantId,
                                                                                      const std::string& memberId,
                                                                                      const std::string& channel) {
    const auto member = _database.withConnection([&](sqlite::Connection& db) -> std::optional<sqlite::Row> {
        if (!db.tableExists("members")) return std::nullopt;
        return db.queryOne("SELECT email, phone, phone_identity FROM members WHERE tenant_id = ? AND id = ? LIMIT 1",
                           {tenantId, memberId});
    });
    if (!member) return std::nullopt;
    std::optional<std::string> address;
    if (channel == "email") {
        address = textAt(*member, "email");
    } else {
        // A stored phone identity is the sending form of the number and wins over the phone.
        address = textAt(*member, "phone_identity");
        if (!address) address = textAt(*member, "phone");
    }
    if (!address) return std::nullopt;
    const std::string trimmed = trim(*address);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

void NotificationManagementModule::failNotificationDeliveryData(const std::string& deliveryId,
                                                                const std::string& failureReason, bool retry,
                                                                int delaySeconds) {
    _database.init();
    const auto current = now();
    std::optional<std::string> nextAttempt;
    if (retry) nextAttempt = isoText(current + std::chrono::seconds(delaySeconds));
    bool changed = false;
    _database.executeTransaction([&](sqlite::Connection& db) {
        // attempts stays: the claim counted this attempt.
        db.execute(
            "UPDATE local_notification_deliveries SET status = ?, failure_reason = ?, next_attempt_at = ?, "
            "processing_at = NULL WHERE id = ?",
            {retry ? "queued" : "failed", failureReason, nextAttempt, deliveryId});
        changed = changesOf(db) > 0;
    });
    if (changed) _database.markAsDirty();
}

void NotificationManagementModule::completeNotificationTestDeliveryData(const std::string& deliveryId, bool success,
                                                                        const std::optional<std::string>& failureReason) {
    _database.init();
    const std::optional<std::string> sentAt = success ? std::optional<std::string>(nowText()) : std::nullopt;
    bool changed = false;
    _database.executeTransaction([&](sqlite::Connection& db) {
        db.execute(
            "UPDATE local_notification_deliveries SET status = ?, failure_reason = ?, sent_at = ? WHERE id = ?",
            {success ? "sent" : "failed", failureReason, sentAt, deliveryId});
        changed = changesOf(db) > 0;
    });
    if (changed) _database.markAsDirty();
}

std::string NotificationManagementModule::createNotificationTestDeliveryData(
    const std::string& tenantId, const std::string& channel, const std::string& recipientMasked,
    const std::string& renderedBody, const std::string& eventKey, const std::optional<std::string>& renderedSubject,
    const std::optional<std::string>& templateId, int billableUnits) {
    requirePermission(kPermissionTests);
    prepare();
    const std::string id = SecurityService::generateUuidV7();
    const std::string stamp = nowText();
    _database.executeTransaction([&](sqlite::Connection& db) {
        db.execute(
            "INSERT INTO local_notification_deliveries (id, tenant_id, event_key, channel, template_id, "
            "recipient_masked, rendered_subject, rendered_body, billable_units, status, attempts, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'processing', 1, ?)",
            {id, tenantId, eventKey, channel, templateId, recipientMasked, renderedSubject, renderedBody, billableUnits,
             stamp});
    });
    _database.markAsDirty();
    return id;
}

std::optional<int> NotificationManagementModule::retryDelaySeconds(int earlierAttempts, bool transient) {
    // An unreadable count reads as no earlier attempt.
    earlierAttempts = std::max(0, earlierAttempts);
    if (!transient || earlierAttempts >= kMaxAttempts - 1) return std::nullopt;
    return 60 * (earlierAttempts + 1);
}

bool NotificationManagementModule::isTransientDeliveryError(std::string_view errorText) {
    const std::string text = toLowerAscii(errorText);
    for (const char* marker : {"timeout", "temporar", "connection", "429"}) {
        if (text.find(marker) != std::string::npos) return true;
    }
    // "provider returned 5xx".
    constexpr std::string_view kServerError = "provider returned 5";
    for (auto at = text.find(kServerError); at != std::string::npos; at = text.find(kServerError, at + 1)) {
        const auto code = std::string_view(text).substr(at + kServerError.size(), 2);
        if (code.size() == 2 && text_shape::isDigits(code)) return true;
    }
    return false;
}

bool NotificationManagementModule::recordNotificationDeliveryFailure(const std::string& deliveryId,
                                                                     const std::string& failureReason, bool transient) {
    // The claim already counted the attempt that failed.
    const auto stored = _database.withConnection([&](sqlite::Connection& db) {
        return db.queryValue("SELECT COALESCE(attempts, 0) FROM local_notification_deliveries WHERE id = ?",
                             {deliveryId});
    });
    if (!stored || stored->isNull()) return false;
    const auto attempts = stored->toJson();
    const int earlier = attempts.is_number_integer() ? std::max(0, attempts.get<int>() - 1) : 0;
    const auto delay = retryDelaySeconds(earlier, transient);
    failNotificationDeliveryData(deliveryId, failureReason, delay.has_value(), delay.value_or(0));
    return delay.has_value();
}

}  // namespace shelvora
