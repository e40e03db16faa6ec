// The event queue: one event becomes at most one rendered delivery per channel.

#include <algorithm>
#include <array>
#include <functional>

#include "core/database/sqlite/modules/notification_delivery_links.h"
#include "core/database/sqlite/modules/notification_event_reads.h"
#include "core/database/sqlite/modules/notification_internal.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"

namespace shelvora {

using namespace notification_detail;

namespace {

constexpr std::string_view kUnresolvedVariables = "A notification template contains unresolved variables.";
constexpr std::string_view kNoEmailAddress = "The member does not have a email address.";
constexpr std::string_view kNoMobileNumber = "The member does not have a mobile number.";
// The channels the local queue sends, in result order.
constexpr std::array<std::string_view, 3> kQueuedChannels = {"email", "sms", "whatsapp"};

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Blank text counts as absent.
std::optional<std::string> presentText(const Json& map, std::string_view key) {
    auto text = textAt(map, key);
    if (!text || isBlank(*text)) return std::nullopt;
    return text;
}

std::optional<std::string> rowText(const std::optional<sqlite::Row>& row, std::string_view key) {
    return row ? textAt(*row, key) : std::nullopt;
}

struct EventSubject {
    sqlite::Row member;
    std::optional<sqlite::Row> library;
    std::optional<sqlite::Row> item;
    std::optional<std::string> planName;
};

std::optional<EventSubject> loadSubject(sqlite::Connection& db, NotificationEventReads& reads,
                                        const std::string& tenantId, const std::string& memberId,
                                        const Json& context) {
    const auto& member = reads.member(db, memberId);
    if (!member) return std::nullopt;
    EventSubject subject{*member, std::nullopt, std::nullopt, std::nullopt};
    const auto& tables = reads.tables(db);
    if (const auto libraryId = presentText(context, "library_id")) subject.library = reads.library(db, *libraryId);
    if (const auto holdingId = presentText(context, "library_catalog_id");
        holdingId && tables.libraryCatalogs && tables.catalogs) {
        const bool withCopies = tables.copies;
        const std::string sql =
            std::string("SELECT catalog.primary_title AS primary_title") +
            (withCopies ? ", copy.accession_number AS accession_number, copy.barcode AS barcode" : "") +
            " FROM library_catalogs holding JOIN catalogs catalog ON catalog.id = holding.catalog_id" +
            (withCopies ? " LEFT JOIN copies copy ON copy.id = ?" : "") +
            " WHERE holding.tenant_id = ? AND holding.id = ? LIMIT 1";
        sqlite::Params params;
        if (withCopies) params.emplace_back(textOr(context, "copy_id"));
        params.emplace_back(tenantId);
        params.emplace_back(*holdingId);
        subject.item = db.queryOne(sql, params);
    }
    if (const auto planId = presentText(subject.member, "membership_plan_id")) {
        subject.planName = reads.planName(db, *planId);
    }
    return subject;
}

// A stored date or time as members read it: its date in the organization's zone and pattern.
// Text that does not read stays as it is.
std::string memberDate(const std::string& stored, const NotificationEventReads::DisplaySettings& display) {
    const std::string text = trim(stored);
    if (text.empty()) return text;
    if (text.size() == 10) return DateFormatter::formatDateOnly(text, display.datePattern);
    return DateFormatter::formatIsoString(text, display.datePattern, display.zone);
}

// The balance an event carries (a payment's remaining amount), else what the member owes now,
// asked only when a template shows it.
NotificationVariables buildVariables(const EventSubject& subject, const Json& context, const Json& metadata,
                                     const NotificationEventReads::DisplaySettings& display,
                                     const std::function<std::string()>& openBalance) {
    const auto& member = subject.member;
    const auto memberPhone = textAt(member, "phone_identity") ? textAt(member, "phone_identity") : textAt(member, "phone");
    const auto metadataText = [&metadata](std::string_view key) { return textOr(metadata, key); };
    std::string itemTitle = presentText(context, "item_title_override")
                                .value_or(rowText(subject.item, "primary_title").value_or(""));
    std::string itemStatus = presentText(context, "item_status_override").value_or(textOr(context, "status"));
    std::string fineAmount = textAt(metadata, "paid_amount").value_or(metadataText("amount"));
    std::string fineBalance = presentText(metadata, "fine_balance").value_or("");
    if (fineBalance.empty() && openBalance) fineBalance = openBalance();
    return {
        {"member_name", textOr(member, "full_name")},
        {"member_id", textOr(member, "library_card_number")},
        {"member_email", textOr(member, "email")},
        {"member_phone", memberPhone.value_or("")},
        {"library_name", rowText(subject.library, "name").value_or("")},
        {"library_phone", rowText(subject.library, "phone").value_or("")},
        {"library_email", ""},
        {"library_address", rowText(subject.library, "address").value_or("")},
        {"item_title", std::move(itemTitle)},
        {"item_status", std::move(itemStatus)},
        {"accession_number", rowText(subject.item, "accession_number").value_or("")},
        {"barcode", rowText(subject.item, "barcode").value_or("")},
        {"issue_date", memberDate(textOr(context, "opened_at"), display)},
        {"due_date", memberDate(textOr(context, "due_at"), display)},
        {"return_date", memberDate(textOr(context, "closed_at"), display)},
        {"renewal_date", memberDate(textOr(context, "opened_at"), display)},
        {"reservation_date", memberDate(textOr(context, "opened_at"), display)},
        {"reservation_position", metadataText("queue_position")},
        {"reservation_expiry", memberDate(textOr(context, "due_at"), display)},
        {"fine_amount", std::move(fineAmount)},
        {"fine_balance", std::move(fineBalance)},
        {"membership_plan", subject.planName.value_or("")},
        {"membership_expiry", memberDate(textOr(member, "membership_expiry_date"), display)},
        {"announcement", metadataText("announcement")},
    };
}

bool namesVariable(std::string_view text, std::string_view name) {
    return text.find("{" + std::string(name) + "}") != std::string_view::npos;
}

const std::string& valueOf(const NotificationVariables& variables, std::string_view name) {
    static const std::string empty;
    for (const auto& [key, value] : variables) {
        if (key == name) return value;
    }
    return empty;
}

}  // namespace

std::string NotificationManagementModule::renderLocalTemplate(std::string_view text,
                                                              const NotificationVariables& variables) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            std::size_t end = i + 1;
            while (end < text.size() && isNameCharacter(text[end])) ++end;
            if (end > i + 1 && end < text.size() && text[end] == '}') {
                const std::string_view name = text.substr(i + 1, end - i - 1);
                const auto found = std::find_if(variables.begin(), variables.end(),
                                                [name](const auto& variable) { return variable.first == name; });
                if (found == variables.end()) throw StateError(std::string(kUnresolvedVariables));
                // Appended as it is: a value is never searched for placeholders.
                out += found->second;
                i = end + 1;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

std::string NotificationManagementModule::maskLocalRecipient(std::string_view channel, std::string_view recipient) {
    if (channel == "email") {
        const auto firstAt = recipient.find('@');
        const auto lastAt = recipient.rfind('@');
        const std::string_view local = recipient.substr(0, firstAt);
        const std::string domain =
            lastAt == std::string_view::npos ? std::string() : std::string(recipient.substr(lastAt + 1));
        return firstCodePoints(local, 2) + "***@" + domain;
    }
    const std::size_t length = codePointCount(recipient);
    if (length <= 4) return std::string(recipient);
    const std::string hidden = firstCodePoints(recipient, length - 4);
    return std::string(length - 4, '*') + std::string(recipient.substr(hidden.size()));
}

int NotificationManagementModule::localSmsParts(std::string_view text) {
    bool plain = true;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte > 126) plain = false;
    }
    const std::size_t length = utf16Length(text);
    const std::size_t single = plain ? 160 : 70;
    const std::size_t part = plain ? 153 : 67;
    if (length <= single) return 1;
    return static_cast<int>((length + part - 1) / part);
}

std::vector<std::string> NotificationManagementModule::queueLocalNotificationEvent(
    const std::string& tenantId, const std::string& eventKey, const Json& context,
    const std::optional<std::vector<std::string>>& channels) {
    if (!isSupportedEvent(eventKey)) return {};
    prepareWithDefaults(tenantId);
    NotificationEventReads reads(tenantId);
    return queueEvent(tenantId, eventKey, context, channels, reads);
}

void NotificationManagementModule::queueLocalNotificationEvents(
    const std::string& tenantId, const std::vector<std::pair<std::string, Json>>& events,
    const std::function<void(const std::string& eventKey, const std::exception& error)>& onFailure) {
    if (std::none_of(events.begin(), events.end(), [](const auto& event) { return isSupportedEvent(event.first); })) {
        return;
    }
    prepareWithDefaults(tenantId);
    NotificationEventReads reads(tenantId);
    _database.executeTransaction([&](sqlite::Connection& db) {
        // Every event runs the same statements: each is prepared once for the run.
        const sqlite::StatementCacheScope keptStatements(db);
        for (const auto& [eventKey, context] : events) {
            if (!isSupportedEvent(eventKey)) continue;
            try {
                queueEvent(tenantId, eventKey, context, std::nullopt, reads);
            } catch (const sqlite::TransactionAbortedError&) {
                // The shared transaction is gone: nothing more can be queued in it.
                throw;
            } catch (const std::exception& error) {
                onFailure(eventKey, error);
            }
        }
    });
}

std::vector<std::string> NotificationManagementModule::queueEvent(
    const std::string& tenantId, const std::string& eventKey, const Json& context,
    const std::optional<std::vector<std::string>>& channels, NotificationEventReads& reads) {
    const std::string memberId = textOr(context, "member_id");
    if (isBlank(memberId)) return {};
    const std::optional<std::string> libraryId = presentText(context, "library_id");
    // Without a source id every call is a new event; the id is drawn once for all channels.
    const std::string sourceId = presentText(context, "id").value_or(SecurityService::generateCorrelationId());
    const std::string dedupeKey = eventKey + ":" + sourceId;
    const std::string stamp = nowText();
    const auto links = notificationLinksOf(eventKey, context);
    // A daily notice goes out once per record, event and channel on the organization's day,
    // whoever queued it first.
    const std::optional<std::string> daySince = presentText(context, kOncePerDaySinceKey);
    const bool grouped = std::count_if(links.begin(), links.end(), [](const auto& link) { return link.kind == "loan"; }) > 1;

    std::vector<std::string> queued;
    bool stored = false;
    _database.executeTransaction([&](sqlite::Connection& db) {
        // The channels that send come first: with every rule off nothing of the subject is read.
        std::vector<std::pair<std::string, const sqlite::Row*>> sending;
        for (const auto channelView : kQueuedChannels) {
            const std::string channel(channelView);
            if (channels && std::find(channels->begin(), channels->end(), channel) == channels->end()) continue;
            if (channel == "whatsapp" && !reads.whatsAppAllowed(db, memberId, eventKey)) continue;
            if (daySince && std::any_of(links.begin(), links.end(), [&](const auto& link) {
                    return notifiedSince(db, tenantId, link, eventKey, channel, *daySince);
                })) {
                continue;
            }
            const auto& templateRow = reads.activeTemplate(db, eventKey, channel, libraryId);
            if (templateRow) sending.emplace_back(channel, &*templateRow);
        }
        if (sending.empty()) return;
        const auto subject = loadSubject(db, reads, tenantId, memberId, context);
        if (!subject) return;
        const bool showsBalance = std::any_of(sending.begin(), sending.end(), [](const auto& entry) {
            return namesVariable(textOr(*entry.second, "body"), "fine_balance") ||
                   namesVariable(textOr(*entry.second, "subject"), "fine_balance");
        });
        const std::function<std::string()> openBalance = [&]() { return reads.openBalanceText(db, memberId, *_clock); };
        const auto variables = buildVariables(*subject, context, decodeMap(valueAt(context, "metadata_json")),
                                              reads.display(db), showsBalance ? openBalance : nullptr);
        // What the sender renders again: a group that may lose loans, a balance that may change.
        std::optional<std::string> renderContext;
        if (grouped || showsBalance) {
            Json kept = context;
            kept[std::string(kNotificationLinksKey)] = notificationLinksJson(links);
            renderContext = kept.dump();
        }
        for (const auto& [channel, templateRow] : sending) {
            const std::string recipient = trim(valueOf(variables, channel == "email" ? "member_email" : "member_phone"));
            const std::string body = renderLocalTemplate(textOr(*templateRow, "body"), variables);
            const std::string subjectText = renderLocalTemplate(textOr(*templateRow, "subject"), variables);
            const bool skipped = recipient.empty();
            const std::string id = SecurityService::generateUuidV7();
            std::optional<std::string> failureReason;
            if (skipped) {
                failureReason.emplace(channel == "email" ? kNoEmailAddress : kNoMobileNumber);
            }
            db.execute(
                "INSERT OR IGNORE INTO local_notification_deliveries (id, tenant_id, library_id, member_id, "
                "member_name, member_number, event_key, channel, template_id, dedupe_key, status, recipient_masked, "
                "rendered_subject, rendered_body, billable_units, attempts, failure_reason, created_at, "
                "next_attempt_at, render_context) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)",
                {id, tenantId, libraryId, memberId, textAt(subject->member, "full_name"),
                 textAt(subject->member, "library_card_number"), eventKey, channel, textOr(*templateRow, "id"),
                 dedupeKey, skipped ? "skipped" : "queued",
                 skipped ? std::optional<std::string>() : std::optional<std::string>(maskLocalRecipient(channel, recipient)),
                 channel == "email" ? std::optional<std::string>(subjectText) : std::optional<std::string>(), body,
                 channel == "sms" ? localSmsParts(body) : 1, failureReason, stamp, stamp,
                 skipped ? std::optional<std::string>() : renderContext});
            // A delivery of the same source already exists for this channel when nothing changed.
            if (db.changes() != 1) continue;
            writeNotificationLinks(db, tenantId, id, links);
            stored = true;
            if (!skipped) queued.push_back(id);
        }
    });
    if (stored) _database.markAsDirty();
    return queued;
}

void NotificationManagementModule::rerenderClaimedDelivery(sqlite::Connection& db, NotificationEventReads& reads,
                                                           Json& delivery,
                                                           const std::vector<NotificationSourceLink>* remaining) {
    const auto kept = textAt(delivery, "render_context");
    if (!kept) return;
    Json context = decodeMap(Json(*kept));
    if (remaining) {
        std::vector<std::string> titles, statuses;
        for (const auto& link : *remaining) {
            for (auto [value, list] : {std::pair{&link.title, &titles}, std::pair{&link.status, &statuses}}) {
                const std::string text = trim(*value);
                if (!text.empty() && std::find(list->begin(), list->end(), text) == list->end()) list->push_back(text);
            }
        }
        context["item_title_override"] = join(titles, ", ");
        context["item_status_override"] = join(statuses, ", ");
    }
    const std::string tenantId = textOr(delivery, "tenant_id");
    const std::string memberId = textOr(delivery, "member_id");
    const std::string channel = textOr(delivery, "channel");
    const auto templateRow = db.queryOne("SELECT subject, body FROM local_notification_templates WHERE id = ?",
                                         {textOr(delivery, "template_id")});
    if (!templateRow) return;
    const auto subject = loadSubject(db, reads, tenantId, memberId, context);
    if (!subject) return;
    std::string body, subjectText;
    try {
        const std::function<std::string()> openBalance = [&]() { return reads.openBalanceText(db, memberId, *_clock); };
        const auto variables = buildVariables(*subject, context, decodeMap(valueAt(context, "metadata_json")),
                                              reads.display(db), openBalance);
        body = renderLocalTemplate(textOr(*templateRow, "body"), variables);
        subjectText = renderLocalTemplate(textOr(*templateRow, "subject"), variables);
    } catch (const StateError&) {
        // The template was edited to name an unknown variable: the text rendered at queueing stands.
        return;
    }
    const std::optional<std::string> storedSubject =
        channel == "email" ? std::optional<std::string>(subjectText) : std::nullopt;
    const int units = channel == "sms" ? localSmsParts(body) : 1;
    db.execute(
        "UPDATE local_notification_deliveries SET rendered_body = ?, rendered_subject = ?, billable_units = ? "
        "WHERE id = ?",
        {body, storedSubject, units, textOr(delivery, "id")});
    delivery["rendered_body"] = body;
    delivery["rendered_subject"] = storedSubject ? Json(*storedSubject) : Json();
    delivery["billable_units"] = units;
}

}  // namespace shelvora
