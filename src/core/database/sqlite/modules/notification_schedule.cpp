// Date-driven notices: loans due or overdue, expired pick-up reservations, memberships ending or
// ended, unpaid charges. Each candidate goes through the event queue with a source identity that
// decides how often its notice may repeat, so repeated passes on one day are no-ops.

#include <chrono>
#include <cstdio>
#include <set>

#include "core/database/sqlite/modules/notification_event_reads.h"
#include "core/database/sqlite/modules/notification_internal.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/date_pattern.h"
#include "core/utils/text.h"
#include "core/utils/zone_time.h"

namespace shelvora {

using namespace notification_detail;

namespace {

using date_pattern::Moment;
using std::chrono::days;
using std::chrono::sys_days;

bool readDigits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

std::optional<sys_days> readDate(std::string_view text) {
    int year = 0, month = 0, day = 0;
    if (text.size() < 10 || !readDigits(text, 0, 4, year) || text[4] != '-' || !readDigits(text, 5, 2, month) ||
        text[7] != '-' || !readDigits(text, 8, 2, day) || !date_pattern::isValidDate(year, month, day)) {
        return std::nullopt;
    }
    return sys_days{std::chrono::year(year) / month / day};
}

// A stored date or time as an instant. A date alone is that day's midnight and a time without a
// zone designator a wall-clock time, both in the organization's zone; "Z" or an offset names the
// instant itself. Nothing for text that does not read.
std::optional<Moment> readStoredTime(std::string_view raw, const icu::TimeZone& zone) {
    const std::string text = trim(raw);
    const auto date = readDate(text);
    if (!date) return std::nullopt;
    Moment wall{*date};
    std::optional<std::chrono::seconds> offset;
    if (text.size() > 10) {
        const char separator = text[10];
        if (separator != 'T' && separator != 't' && separator != ' ') return std::nullopt;
        int hour = 0, minute = 0, second = 0;
        std::size_t at = 11;
        if (!readDigits(text, at, 2, hour) || text.size() < at + 3 || text[at + 2] != ':' ||
            !readDigits(text, at + 3, 2, minute)) {
            return std::nullopt;
        }
        at += 5;
        if (at < text.size() && text[at] == ':') {
            if (!readDigits(text, at + 1, 2, second)) return std::nullopt;
            at += 3;
        }
        long long micros = 0;
        if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
            ++at;
            long long scale = 100000;
            const std::size_t start = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                micros += (text[at] - '0') * scale;
                scale /= 10;
                ++at;
            }
            if (at == start) return std::nullopt;
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
        wall += std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second) +
                std::chrono::microseconds(micros);
        if (at < text.size() && text[at] == ' ') ++at;
        if (at < text.size()) {
            if ((text[at] == 'Z' || text[at] == 'z') && at + 1 == text.size()) {
                offset = std::chrono::seconds(0);
            } else if (text[at] == '+' || text[at] == '-') {
                const int sign = text[at] == '-' ? -1 : 1;
                int offsetHours = 0, offsetMinutes = 0;
                if (!readDigits(text, at + 1, 2, offsetHours)) return std::nullopt;
                std::size_t next = at + 3;
                if (next < text.size() && text[next] == ':') ++next;
                if (next < text.size() && !readDigits(text, next, 2, offsetMinutes)) return std::nullopt;
                if (next < text.size() && next + 2 != text.size()) return std::nullopt;
                if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
                offset = std::chrono::seconds(sign * (offsetHours * 3600 + offsetMinutes * 60));
            } else {
                return std::nullopt;
            }
        }
    }
    if (offset) return wall - *offset;
    try {
        return zone_time::instantOfWallClock(zone, wall);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string dateText(sys_days day) {
    const std::chrono::year_month_day ymd{day};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buffer;
}

// The organization's day and the instants that bound the days the pass looks at.
struct ScheduleDay {
    Moment now;
    std::string today;                // YYYY-MM-DD of the organization
    Moment todayStart;                // the organization's midnight today
    Moment dayAfterTomorrowStart;     // end of tomorrow
    Moment fifteenDaysStart;          // end of the 14th day from today
    std::string dayAfterTomorrow;     // loose SQL bounds, refined per row
    std::string fifteenDays;
};

ScheduleDay scheduleDay(std::chrono::system_clock::time_point now, const icu::TimeZone& zone) {
    ScheduleDay day;
    day.now = std::chrono::floor<std::chrono::microseconds>(now);
    const auto fields = zone_time::fieldsAt(zone, day.now);
    const sys_days today{std::chrono::year(fields.year) / fields.month / fields.day};
    const auto midnight = [&zone](sys_days date) { return zone_time::instantOfWallClock(zone, Moment{date}); };
    day.today = dateText(today);
    day.todayStart = midnight(today);
    day.dayAfterTomorrowStart = midnight(today + days(2));
    day.fifteenDaysStart = midnight(today + days(15));
    day.dayAfterTomorrow = dateText(today + days(2));
    day.fifteenDays = dateText(today + days(15));
    return day;
}

std::string dailyIdentity(std::string_view eventKey, const std::string& recordId, const std::string& today) {
    return "scheduled:" + std::string(eventKey) + ":" + recordId + ":" + today;
}

}  // namespace

std::optional<std::string> notification_detail::dayStartUtc(std::string_view zoneId, std::string_view date,
                                                            int addDays) {
    const std::string text = trim(date);
    const auto day = readDate(text);
    if (!day || text.size() != 10) return std::nullopt;
    auto zone = zone_time::createZone(zoneId);
    if (!zone) zone = zone_time::createZone("UTC");
    if (!zone) return std::nullopt;
    try {
        const Moment start = zone_time::instantOfWallClock(*zone, Moment{*day + days(addDays)});
        return isoText(std::chrono::time_point_cast<std::chrono::system_clock::duration>(start));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

int NotificationManagementModule::queueScheduledLocalNotifications(const std::string& tenantId) {
    prepareWithDefaults(tenantId);
    const std::string zoneId = organizationTimeZone();
    auto zone = zone_time::createZone(zoneId);
    if (!zone) zone = zone_time::createZone("UTC");
    const ScheduleDay day = scheduleDay(now(), *zone);

    struct Candidates {
        std::set<std::string> enabledEvents;
        std::vector<sqlite::Row> loans, reservations, members, invoices;
    };
    const auto candidates = _database.withConnection([&](sqlite::Connection& db) {
        Candidates found;
        for (const auto& row : db.query(
                 "SELECT DISTINCT event_key FROM local_notification_rules WHERE tenant_id = ? AND enabled = 1",
                 {tenantId})) {
            found.enabledEvents.insert(textOr(row, "event_key"));
        }
        // With every rule off nothing can be queued; skip the reads.
        if (found.enabledEvents.empty()) return found;
        if (db.tableExists("circulation_transactions")) {
            found.loans = db.query(
                "SELECT * FROM circulation_transactions WHERE tenant_id = ? AND closed_at IS NULL "
                "AND LOWER(transaction_type) IN ('issue', 'renewal', 'reading_room_issue') "
                "AND member_id IS NOT NULL AND due_at IS NOT NULL AND date(due_at) <= ? ORDER BY id",
                {tenantId, day.dayAfterTomorrow});
            found.reservations = db.query(
                "SELECT * FROM circulation_transactions WHERE tenant_id = ? AND closed_at IS NULL "
                "AND LOWER(transaction_type) = 'reservation' AND LOWER(status) = 'ready_for_pickup' "
                "AND due_at IS NOT NULL AND date(due_at) <= ? ORDER BY id",
                {tenantId, day.dayAfterTomorrow});
        }
        if (db.tableExists("members")) {
            found.members = db.query(
                "SELECT * FROM members WHERE tenant_id = ? AND membership_expiry_date IS NOT NULL "
                "AND date(membership_expiry_date) <= ? ORDER BY id",
                {tenantId, day.fifteenDays});
        }
        if (db.queryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'account_invoices' LIMIT 1")) {
            found.invoices = db.query(
                "SELECT * FROM account_invoices WHERE tenant_id = ? AND member_id IS NOT NULL AND balance_minor > 0 "
                "AND LOWER(IFNULL(status, '')) NOT IN ('paid', 'cancelled') "
                "AND (due_date IS NULL OR date(due_date) <= ?) ORDER BY id",
                {tenantId, day.today});
        }
        return found;
    });

    int total = 0;
    const auto queue = [&](std::string_view eventKey, Json context, const std::string& identity) {
        if (!candidates.enabledEvents.contains(std::string(eventKey))) return;
        context["id"] = identity;
        // Each event is its own transaction, so each reads afresh.
        NotificationEventReads reads(tenantId);
        total += static_cast<int>(queueEvent(tenantId, std::string(eventKey), context, std::nullopt, reads).size());
    };

    for (const auto& loan : candidates.loans) {
        const auto due = readStoredTime(textOr(loan, "due_at"), *zone);
        if (!due || *due >= day.dayAfterTomorrowStart) continue;
        const std::string id = textOr(loan, "id");
        const bool overdue = *due < day.todayStart;
        if (overdue) queue("item_overdue", loan, "scheduled:item_overdue:" + id);
        const std::string_view reminder = overdue ? "overdue_reminder" : "due_date_reminder";
        queue(reminder, loan, dailyIdentity(reminder, id, day.today));
    }

    for (const auto& reservation : candidates.reservations) {
        const auto due = readStoredTime(textOr(reservation, "due_at"), *zone);
        if (!due || *due > day.now) continue;
        // The same identity the circulation store uses when it closes the reservation itself.
        queue("reservation_expired", reservation, "reservation_expired:" + textOr(reservation, "id"));
    }

    for (const auto& member : candidates.members) {
        const auto expiry = readStoredTime(textOr(member, "membership_expiry_date"), *zone);
        if (!expiry || *expiry >= day.fifteenDaysStart) continue;
        const std::string id = textOr(member, "id");
        const std::string_view event = *expiry < day.todayStart ? "membership_expired" : "membership_expiring";
        Json context = member;
        context["member_id"] = id;
        queue(event, std::move(context), dailyIdentity(event, id, day.today));
    }

    for (const auto& invoice : candidates.invoices) {
        const std::string source = toLowerAscii(textOr(invoice, "source_type"));
        const bool fine = source == "fine" || source == "fine_payment" || source == "penalty" ||
                          source == "circulation_fine";
        const std::string_view event = fine ? "fine_reminder" : "outstanding_balance_reminder";
        Json context = invoice;
        // Minor units as stored; templates show them without currency formatting.
        context["metadata_json"] = Json{{"amount", valueAt(invoice, "total_minor")}, {"fine_balance", valueAt(invoice, "balance_minor")}};
        queue(event, std::move(context), dailyIdentity(event, textOr(invoice, "id"), day.today));
    }
    return total;
}

}  // namespace shelvora
