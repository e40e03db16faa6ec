// The sending pass of the local notification service.

#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/api/http_client.h"
#include "core/database/sqlite/checkpoint_aside_scope.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/implementations/sqlite/notifications/gateway_settings.h"
#include "core/services/implementations/sqlite/notifications/notification_send_error.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/utils/background_shutdown.h"
#include "core/utils/support_logger.h"
#include "core/database/sqlite/system_flow.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kProviderFailure = "The provider could not deliver this notification.";

// A refusal carries a sentence for staff (this service and the store raise them); any other error
// is a provider's or the network's, which is never shown.
bool isRefusal(const std::exception& error) {
    return dynamic_cast<const StateError*>(&error) != nullptr ||
           dynamic_cast<const std::invalid_argument*>(&error) != nullptr;
}

// Whether trying again later may succeed: a dropped or refused connection, a time-out, a busy
// server, or an error text that reads so by the store's rule (429, 5xx, "temporarily").
bool isTransientSendFailure(const std::exception& error) {
    if (isRefusal(error)) return false;
    if (const auto* transport = dynamic_cast<const HttpTransportError*>(&error)) {
        const HttpErrorKind kind = transport->kind();
        if (kind != HttpErrorKind::InvalidUrl && kind != HttpErrorKind::TooLarge) return true;
    }
    if (const auto* send = dynamic_cast<const NotificationSendError*>(&error); send && send->transient()) return true;
    return NotificationManagementModule::isTransientDeliveryError(error.what());
}

// A commit of the pass that held the store this long, or a copy of the log made aside, is noted
// in the support log: the desk waits for the one, the other shows where the checkpoints went.
constexpr std::chrono::milliseconds kNotedCommitHold{50};

void notePassHolds(const sqlite::CheckpointAsideScope::Figures& figures) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    if (figures.longestCommit < kNotedCommitHold && figures.copies == 0) return;
    const auto ms = [](auto duration) { return std::to_string(duration_cast<milliseconds>(duration).count()); };
    SupportLogger::log(std::string(SqliteNotificationManagementService::kLogSource) + ": sending pass: " +
                       std::to_string(figures.commits) + " commits, the longest held the store " +
                       ms(figures.longestCommit) + " ms; the longest flush of the log after one " +
                       ms(figures.longestFlush) + " ms; " + std::to_string(figures.copies) +
                       " copies of the log aside, the longest " + ms(figures.longestCopy) + " ms");
}

}  // namespace

void SqliteNotificationManagementService::processPending(const std::string& organizationId) {
    // The background pass after a change runs for everyone; a pass started by hand is for
    // someone who manages the gateways.
    if (!SystemFlowScope::isRunning(_database, SystemFlow::NotificationDispatch)) require("notifications.gateways.manage");
    auto& store = _database.notifications();
    // The pass commits often while the desk works: the log is copied aside, never in its commits.
    sqlite::CheckpointAsideScope checkpointsAside(_database, _logFlusher.get());
    struct NoteHolds {
        sqlite::CheckpointAsideScope& scope;
        ~NoteHolds() {
            try {
                scope.settle();
                notePassHolds(scope.figures());
            } catch (const std::exception&) {
                // A failed copy is left to the store's own checkpoints; the note is only a note.
            }
        }
    } noteHolds{checkpointsAside};
    store.queueScheduledLocalNotifications(organizationId);
    for (const auto& delivery : store.getPendingNotificationDeliveriesData(organizationId)) {
        // A closing program sends no more: the unclaimed deliveries wait for the next pass.
        if (background_shutdown::requested()) return;
        const std::string id = gateway_settings::text(delivery, "id");
        // The claim is the compare-and-set that keeps overlapping passes from sending twice; in the
        // same transaction it checks, also on a retry, that what the delivery speaks of still holds.
        if (id.empty()) continue;
        const auto claim = store.claimNotificationDeliveryForSending(id);
        if (!claim.claimed || claim.cancelled) continue;
        try {
            deliver(organizationId, claim.delivery);
            store.completeNotificationTestDeliveryData(id, true);
        } catch (const std::exception& error) {
            try {
                store.recordNotificationDeliveryFailure(id, isRefusal(error) ? error.what() : kProviderFailure,
                                                        isTransientSendFailure(error));
            } catch (const std::exception& recordError) {
                // The lease of the store takes the row back later.
                SupportLogger::error(kLogSource, "local queued delivery not recorded", recordError.what());
            }
            SupportLogger::error(kLogSource, "local queued delivery failed", error.what());
        }
    }
}

void SqliteNotificationManagementService::deliver(const std::string& organizationId, const Json& delivery) {
    using gateway_settings::text;
    const std::string channel = text(delivery, "channel");
    const Json found = gateway(organizationId, channel, true);
    const auto recipient =
        _database.notifications().getNotificationRecipientData(organizationId, text(delivery, "member_id"), channel);
    if (!recipient) {
        throw StateError(std::string("The member does not have a ") +
                         (channel == "email" ? "email address" : "mobile number") + ".");
    }
    std::string subject = text(delivery, "rendered_subject");
    if (subject.empty()) subject = "Library notification";
    sendThrough(found, channel, *recipient, text(delivery, "id"), text(delivery, "rendered_body"),
                text(delivery, "event_key"), subject);
}

}  // namespace shelvora
