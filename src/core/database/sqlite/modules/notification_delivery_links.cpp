#include "core/database/sqlite/modules/notification_delivery_links.h"

#include <array>
#include <cstdint>

#include "core/database/sqlite/migrations/account_invoice_member_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/dashboard/dashboard_period.h"
#include "core/database/sqlite/modules/notification_internal.h"
#include "core/utils/text.h"

namespace shelvora::notification_detail {

namespace {

// Which record an event speaks of when its caller names none.
struct EventSource {
    std::string_view event;
    std::string_view kind;
    std::string_view idKey;
};
constexpr std::array<EventSource, 16> kEventSources = {{
    {"item_issued", "loan", "id"},
    {"item_returned", "loan", "id"},
    {"item_renewed", "loan", "id"},
    {"item_overdue", "loan", "id"},
    {"overdue_reminder", "loan", "id"},
    {"due_date_reminder", "loan", "id"},
    {"item_reserved", "reservation", "id"},
    {"reservation_available", "reservation", "id"},
    {"reservation_cancelled", "reservation", "id"},
    {"reservation_expired", "reservation", "id"},
    {"fine_reminder", "invoice", "id"},
    {"outstanding_balance_reminder", "invoice", "id"},
    {"membership_expiring", "member", "member_id"},
    {"membership_expired", "member", "member_id"},
    {"membership_renewed", "member", "member_id"},
    {"membership_suspended", "member", "member_id"},
}};

enum class Bound { none, now, today, fifteenDays };

// When a notice of a kind of record still tells the truth: the record answers the statement
// (tenant, id, then the bound). Events without a rule are always still due.
struct StillDueRule {
    std::string_view kind;
    std::array<std::string_view, 2> events;
    std::string_view table;
    std::string condition;
    Bound bound;
    std::string_view reason;
};

const std::array<StillDueRule, 6>& stillDueRules() {
    static const std::string openLoan = std::string(collection::kIndexedScheduledLoan) + " AND " +
                                        collection::loanStatusOpen();
    static const std::array<StillDueRule, 6> rules = {{
        {"loan", {"item_overdue", "overdue_reminder"}, "circulation_transactions", openLoan + " AND due_at < ?",
         Bound::now, "The loan was returned or renewed before this reminder was sent."},
        {"loan", {"due_date_reminder", ""}, "circulation_transactions", openLoan, Bound::none,
         "The loan was returned or renewed before this reminder was sent."},
        {"reservation", {"reservation_available", ""}, "circulation_transactions",
         std::string(collection::kIndexedReadyPickup) + " AND (due_at IS NULL OR due_at > ?)", Bound::now,
         "The reservation was cancelled, collected or expired before this notice was sent."},
        {"invoice", {"fine_reminder", "outstanding_balance_reminder"}, "account_invoices",
         account_invoice_sql::kOpenMemberCharge, Bound::none, "The charge was paid before this reminder was sent."},
        {"member", {"membership_expiring", ""}, "members", "substr(membership_expiry_date, 1, 10) < ?",
         Bound::fifteenDays, "The membership was renewed before this reminder was sent."},
        {"member", {"membership_expired", ""}, "members", "substr(membership_expiry_date, 1, 10) < ?", Bound::today,
         "The membership was renewed before this reminder was sent."},
    }};
    return rules;
}

const StillDueRule* ruleFor(std::string_view eventKey) {
    for (const auto& rule : stillDueRules()) {
        if (rule.events[0] == eventKey || rule.events[1] == eventKey) return &rule;
    }
    return nullptr;
}


}  // namespace

std::vector<NotificationSourceLink> notificationLinksOf(std::string_view eventKey, const Json& context) {
    std::vector<NotificationSourceLink> links;
    if (const auto given = context.find(kNotificationLinksKey); given != context.end() && given->is_array()) {
        for (const auto& entry : *given) {
            if (!entry.is_object()) continue;
            NotificationSourceLink link{textOr(entry, "kind"), textOr(entry, "id"), textOr(entry, "title"),
                                        textOr(entry, "status")};
            if (!isBlank(link.kind) && !isBlank(link.id)) links.push_back(std::move(link));
        }
        return links;
    }
    for (const auto& source : kEventSources) {
        if (source.event != eventKey) continue;
        const std::string id = textOr(context, source.idKey);
        if (!isBlank(id)) links.push_back({std::string(source.kind), id, "", ""});
    }
    return links;
}

Json notificationLinksJson(const std::vector<NotificationSourceLink>& links) {
    Json list = Json::array();
    for (const auto& link : links) {
        list.push_back(Json{{"kind", link.kind}, {"id", link.id}, {"title", link.title}, {"status", link.status}});
    }
    return list;
}

void writeNotificationLinks(sqlite::Connection& db, const std::string& tenantId, const std::string& deliveryId,
                            const std::vector<NotificationSourceLink>& links) {
    long long position = 0;
    for (const auto& link : links) {
        db.execute(
            "INSERT OR IGNORE INTO local_notification_delivery_links (delivery_id, tenant_id, source_kind, source_id, "
            "source_title, source_status, position) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {deliveryId, tenantId, link.kind, link.id, link.title, link.status, static_cast<std::int64_t>(position++)});
    }
}

bool notifiedSince(sqlite::Connection& db, const std::string& tenantId, const NotificationSourceLink& link,
                   const std::string& eventKey, const std::string& channel, const std::string& since) {
    return db
        .queryOne(
            "SELECT 1 FROM local_notification_delivery_links link JOIN local_notification_deliveries delivery "
            "ON delivery.id = link.delivery_id WHERE link.tenant_id = ? AND link.source_kind = ? "
            "AND link.source_id = ? AND delivery.event_key = ? AND delivery.channel = ? "
            "AND delivery.created_at >= ? LIMIT 1",
            {tenantId, link.kind, link.id, eventKey, channel, since})
        .has_value();
}

StillDueBounds stillDueBounds(sqlite::Connection& db, std::chrono::system_clock::time_point now) {
    const CalendarDate today = collection::organizationDayAt(db, now);
    return {isoText(now), dashboard::formatDashboardDate(today), dashboard::formatDashboardDate(today, 15)};
}

StillDue notificationStillDue(sqlite::Connection& db, const std::string& tenantId, const std::string& deliveryId,
                              const std::string& eventKey, const StillDueBounds& bounds) {
    StillDue result;
    const StillDueRule* rule = ruleFor(eventKey);
    if (!rule || !db.tableInLoadedSchema(std::string(rule->table))) return result;
    const auto links = db.query(
        "SELECT source_id, source_title, source_status FROM local_notification_delivery_links "
        "WHERE delivery_id = ? AND source_kind = ? ORDER BY position",
        {deliveryId, std::string(rule->kind)});
    // A delivery that names no record of the rule's kind is not judged by it.
    if (links.empty()) return result;
    const std::string sql = "SELECT 1 FROM " + std::string(rule->table) + " WHERE tenant_id = ? AND id = ? AND " +
                            rule->condition + " LIMIT 1";
    for (const auto& link : links) {
        sqlite::Params params{tenantId, textOr(link, "source_id")};
        switch (rule->bound) {
            case Bound::now: params.emplace_back(bounds.now); break;
            case Bound::today: params.emplace_back(bounds.today); break;
            case Bound::fifteenDays: params.emplace_back(bounds.fifteenDays); break;
            case Bound::none: break;
        }
        if (db.queryOne(sql, params)) {
            result.remaining.push_back({std::string(rule->kind), textOr(link, "source_id"),
                                        textOr(link, "source_title"), textOr(link, "source_status")});
        } else {
            result.shrank = true;
        }
    }
    result.due = !result.remaining.empty();
    if (!result.due) result.reason = std::string(rule->reason);
    return result;
}

}  // namespace shelvora::notification_detail
