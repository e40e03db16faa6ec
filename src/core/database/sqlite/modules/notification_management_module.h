#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/notification_models.h"

namespace shelvora {

class Clock;
class SqliteDatabase;

namespace sqlite {
class Connection;
}
namespace notification_detail {
class NotificationEventReads;
struct NotificationSourceLink;
}

// The default subject, title and body of one event and channel.
struct NotificationDefaultContent {
    std::optional<std::string> subject;
    std::optional<std::string> title;
    std::string body;
};

// The values a template may name, in rendering order: {name, value}.
using NotificationVariables = std::vector<std::pair<std::string, std::string>>;

// The local notification store of local mode: templates, rules, gateways, members' WhatsApp
// consent and the delivery queue with its history (tables local_notification_*).
//
// Every organization starts with one template and one disabled organization-wide rule per event
// and channel. Domain writes queue events after their own transaction; the local sender lists,
// claims and sends due deliveries through the worker operations and records the outcome.
//
// Errors: malformed input throws std::invalid_argument and a request the stored data refuses
// throws StateError, each with a sentence the screens show unchanged; engine errors pass as they
// are. Management operations take the acting staff member from the store's actor context and
// refuse with "The current staff role cannot perform this action." without the permission key.
// Worker operations (queueing, listing, claiming, recording outcomes) run for any actor.
class NotificationManagementModule {
public:
    using Json = nlohmann::ordered_json;

    // How long a claimed delivery may stay in "processing" before the next listing takes it
    // back: a send interrupted by closing the program is retried instead of being stuck.
    static constexpr std::chrono::minutes kProcessingLease{10};
    // Due deliveries handed to one sending pass.
    static constexpr int kPendingBatchSize = 25;
    // A delivery is tried at most this many times.
    static constexpr int kMaxAttempts = 3;
    // Secret values longer than this (in characters) are refused.
    static constexpr std::size_t kMaxSecretLength = 2000;

    NotificationManagementModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock);

    // --- Schema, defaults and shared helpers ------------------------------------------------

    // The 23 supported event keys, in overview and seeding order.
    static std::span<const std::string_view> eventKeys();
    // "app", "email", "sms", "whatsapp".
    static std::span<const std::string_view> channels();
    static bool isSupportedEvent(std::string_view eventKey);
    static bool isSupportedChannel(std::string_view channel);
    // The variables a template of the event may name, for the overview and template validation.
    static std::vector<std::string> variablesFor(std::string_view eventKey);
    static NotificationDefaultContent localDefaultContent(std::string_view eventKey, std::string_view channel);
    // A map from a map, or from JSON object text; anything else (null, "", "[]", bad JSON) is {}.
    static Json decodeMap(const Json& value);

    // Creates and widens the five tables and their indexes (idempotent).
    static void ensureNotificationTables(sqlite::Connection& db);
    // Adds the column when the table lacks it. Table, column and type are names of this program.
    static void ensureNotificationColumn(sqlite::Connection& db, std::string_view table, std::string_view column,
                                         std::string_view type);
    // Seeds the organization's default templates and disabled rules, keeping stored rows.
    static void seedDefaults(sqlite::Connection& db, const std::string& tenantId, const std::string& now);

    // --- Event queue ------------------------------------------------------------------------

    // Turns one event into at most one delivery per channel ("email", "sms", "whatsapp";
    // `channels` narrows them) and returns the ids stored as "queued", in channel order. A blank
    // recipient stores a "skipped" row instead. Unsupported events, a blank or unknown member:
    // nothing. A template that names an unknown variable throws StateError and stores nothing.
    std::vector<std::string> queueLocalNotificationEvent(const std::string& tenantId, const std::string& eventKey,
                                                         const Json& context,
                                                         const std::optional<std::vector<std::string>>& channels = {});
    // Queues a run of events ({event key, context}) in one transaction, each as
    // queueLocalNotificationEvent would in its own savepoint, reading members, libraries, rules
    // and templates once for the run. An event that fails stores nothing and goes to onFailure;
    // the others are queued. A failure that ends the transaction is thrown.
    void queueLocalNotificationEvents(
        const std::string& tenantId, const std::vector<std::pair<std::string, Json>>& events,
        const std::function<void(const std::string& eventKey, const std::exception& error)>& onFailure);
    // Replaces every {name} of a known variable in one pass over the text: values are never
    // scanned again, so a value holding braces stays as it is. A {name} made of letters, digits
    // and "_" that names no variable throws StateError; other braces stay unchanged.
    static std::string renderLocalTemplate(std::string_view text, const NotificationVariables& variables);
    static std::string maskLocalRecipient(std::string_view channel, std::string_view recipient);
    // SMS parts: 160/153 UTF-16 units for printable ASCII text, else 70/67.
    static int localSmsParts(std::string_view text);

    // --- Scheduled notifications ------------------------------------------------------------

    // Queues today's date-driven notices (due, overdue, reservation expiry, membership expiry,
    // unpaid charges), "today" being the organization's day in its time zone. Returns the number
    // of deliveries newly queued. Rules that are off are not read for. Each rule keeps a
    // watermark (the day and the time of its last pass): the first pass of a day reads every
    // record the rule covers, later passes that day only records written since (loans opened,
    // members and charges added, pickups whose time ran out). Saving rules clears the watermarks.
    int queueScheduledLocalNotifications(const std::string& tenantId);

    // --- Delivery worker --------------------------------------------------------------------

    // Keeps at most one sending pass of an organization waiting to start: true when no pass is
    // waiting (the caller then starts one), false when one already waits and will serve this
    // request too. The pass calls passStarting when it begins, so a change made while it runs
    // gets a pass of its own.
    bool claimWaitingPass(const std::string& tenantId);
    void passStarting(const std::string& tenantId);

    // At most 25 due "queued" rows, oldest first. First takes back rows left in "processing"
    // longer than the lease: queued again while attempts remain, else "failed".
    std::vector<Json> getPendingNotificationDeliveriesData(const std::string& tenantId);
    // Compare-and-set: true only for the one call that moved the due row from "queued" to
    // "processing" (attempts plus one).
    bool claimNotificationDeliveryData(const std::string& deliveryId);
    // The member's current address for the channel, trimmed; none when blank or no member.
    std::optional<std::string> getNotificationRecipientData(const std::string& tenantId, const std::string& memberId,
                                                            const std::string& channel);
    // The claim of a delivery about to be sent, with the check of what it speaks of in the same
    // transaction: a delivery whose records no longer hold (a returned or renewed loan, a
    // collected reservation, a paid charge, a renewed membership) is "cancelled" with the reason;
    // one kept for rendering at send time (a group that lost some loans, a balance) is rendered
    // again and stored back. `delivery` is the row to send when claimed and not cancelled.
    struct NotificationClaim {
        bool claimed = false;
        bool cancelled = false;
        std::string reason;
        Json delivery;
    };
    NotificationClaim claimNotificationDeliveryForSending(const std::string& deliveryId);
    // Drops a claimed delivery that no longer tells the truth: "cancelled", with the reason.
    void cancelNotificationDeliveryData(const std::string& deliveryId, const std::string& reason);

    // Back to "queued" after delaySeconds when retry is set, else "failed".
    void failNotificationDeliveryData(const std::string& deliveryId, const std::string& failureReason, bool retry,
                                      int delaySeconds);
    // "sent" (sent_at now) or "failed"; the reason replaces any earlier one.
    void completeNotificationTestDeliveryData(const std::string& deliveryId, bool success,
                                              const std::optional<std::string>& failureReason = std::nullopt);
    // A "processing" test delivery with one attempt; answers its id.
    std::string createNotificationTestDeliveryData(const std::string& tenantId, const std::string& channel,
                                                   const std::string& recipientMasked, const std::string& renderedBody,
                                                   const std::string& eventKey,
                                                   const std::optional<std::string>& renderedSubject,
                                                   const std::optional<std::string>& templateId, int billableUnits);

    // The retry rule: a transient failure with fewer than 2 earlier attempts is retried after
    // 60 seconds times (earlier attempts + 1); anything else is final (none).
    static std::optional<int> retryDelaySeconds(int earlierAttempts, bool transient);
    // Whether an error text reads as a passing failure (time-outs, connection trouble, 429, 5xx).
    static bool isTransientDeliveryError(std::string_view errorText);
    // Records a failed send of a claimed delivery by the retry rule, counting the earlier
    // attempts from the stored row. True when the delivery will be tried again.
    bool recordNotificationDeliveryFailure(const std::string& deliveryId, const std::string& failureReason,
                                           bool transient);

    // --- Gateways and consent ---------------------------------------------------------------

    // Validates and stores the channel's gateway, inactive and unverified. Secrets are encrypted
    // and merged over the stored ones of the same gateway type. Needs
    // "notifications.gateways.manage".
    Json saveNotificationGatewayData(const std::string& tenantId, const NotificationGatewayPayload& payload);
    // The gateway row with "config" and the decrypted "secrets", for the sender and the connection
    // test only; never shown. None when there is none (or it is inactive and activeOnly is set).
    std::optional<Json> getNotificationGatewayPrivateData(const std::string& tenantId, const std::string& channel,
                                                          bool activeOnly = true);
    // After a successful connection test: active and verified. Needs "notifications.tests.send".
    void markNotificationGatewayVerifiedData(const std::string& tenantId, const std::string& channel);
    // Records that the members consented to WhatsApp messages.
    void confirmLocalWhatsAppConsentData(const std::string& tenantId, const std::vector<std::string>& memberIds);
    // The 19 public settings kept, with checked "headers" and "parameters" objects.
    static Json sanitizeLocalGatewayConfig(const Json& config);
    static void validateLocalGateway(std::string_view channel, std::string_view type, const Json& config);

    // --- Templates, rules, history and overview ---------------------------------------------

    // Channels, events, templates, rules, gateways (never their secrets), usage and the 10 newest
    // deliveries. Needs "notifications.view".
    Json getNotificationManagementData(const std::string& tenantId);
    // Needs "notifications.templates.manage"; a template id of another organization is refused.
    Json saveNotificationTemplateData(const std::string& tenantId, const NotificationTemplatePayload& payload);
    Json restoreNotificationTemplateData(const std::string& tenantId, const std::string& templateId);
    // Renders with sample values; touches no table.
    Json previewNotificationTemplateData(const NotificationTemplatePayload& payload);
    // Needs "notifications.rules.manage" and, for a library's rules, access to that library.
    Json saveNotificationRulesData(const std::string& tenantId, const std::vector<NotificationRulePayload>& rules,
                                   const std::optional<std::string>& libraryId);
    // Needs "notifications.history.view" and, with a library filter, access to that library.
    NotificationHistoryPage getNotificationHistoryData(const std::string& tenantId,
                                                       const NotificationHistoryFilters& filters);
    static void validateLocalTemplate(const NotificationTemplatePayload& payload);

    // The organization's time zone (organization profile; "UTC" when blank or unknown).
    std::string organizationTimeZone();

private:
    // Opens the store when needed and makes sure the tables exist.
    void prepare();
    // Opens the store when needed, makes sure the tables exist and seeds the tenant's defaults.
    // The full step runs once per tenant and store object; later calls only probe that the
    // tenant's seeded rows are still there (a restored or replaced file seeds again).
    void prepareWithDefaults(const std::string& tenantId);
    bool tenantDefaultsPresent(const std::string& tenantId);
    void requirePermission(std::string_view key) const;
    // The day's candidate loans (id, due_at) due before the bound, read in chunks.
    std::vector<Json> readLoanCandidates(const std::string& tenantId, const std::string& dueBound);
    bool claimInTransaction(sqlite::Connection& db, const std::string& deliveryId, const std::string& stamp);
    void rerenderClaimedDelivery(sqlite::Connection& db, notification_detail::NotificationEventReads& reads,
                                 Json& delivery,
                                 const std::vector<notification_detail::NotificationSourceLink>* remaining);
    std::string nowText() const;
    std::chrono::system_clock::time_point now() const;
    std::vector<std::string> queueEvent(const std::string& tenantId, const std::string& eventKey, const Json& context,
                                        const std::optional<std::vector<std::string>>& channels,
                                        notification_detail::NotificationEventReads& reads);
    // Queues the candidates of a scheduled pass in short transactions; the first failure ends the
    // call after the candidates before it are stored.
    int queueScheduledEvents(const std::string& tenantId, const std::vector<std::pair<std::string, Json>>& events);
    // `withTotal` false leaves the total at 0 (no count of every match).
    NotificationHistoryPage readHistory(const std::string& tenantId, const NotificationHistoryFilters& filters,
                                        bool withTotal = true);

    SqliteDatabase& _database;
    std::shared_ptr<const Clock> _clock;
    std::mutex _seededMutex;
    std::set<std::string> _seededTenants;
    std::mutex _waitingPassMutex;
    std::set<std::string> _waitingPasses;
};

}  // namespace shelvora
