// Date-driven notices: loans due or overdue, expired pick-up reservations, memberships ending or
// ended, unpaid charges. Each candidate goes through the event queue with a source identity that
// decides how often its notice may repeat, so repeated passes on one day are no-ops.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "core/database/sqlite/migrations/account_invoice_member_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/notification_delivery_links.h"
#include "core/database/sqlite/modules/notification_event_reads.h"
#include "core/database/sqlite/modules/notification_internal.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/modules/notification_pass_indexes.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/background_shutdown.h"
#include "core/utils/checked_time.h"
#include "core/utils/date_pattern.h"
#include "core/utils/iso_time.h"
#include "core/utils/money_amount.h"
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
        text[7] != '-' || !readDigits(text, 8, 2, day)) {
        return std::nullopt;
    }
    return checked_time::checkedDay(CalendarDate{year, month, day});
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

namespace {

// The rules whose notices come from one kind of record; the pass reads a kind only when one of
// its rules is on.
constexpr std::array<std::string_view, 3> kLoanEvents = {"item_overdue", "due_date_reminder", "overdue_reminder"};
constexpr std::array<std::string_view, 1> kPickupEvents = {"reservation_expired"};
constexpr std::array<std::string_view, 2> kMembershipEvents = {"membership_expiring", "membership_expired"};
constexpr std::array<std::string_view, 2> kChargeEvents = {"fine_reminder", "outstanding_balance_reminder"};

// A record written just before a pass may commit after the pass has read: the next pass looks
// this far behind its watermark, and the event queue's identities make the overlap a no-op.
constexpr std::chrono::minutes kWatermarkOverlap{5};
// Candidates whose rows are read at a time, and notices queued per transaction (each reads its
// member and title, renders and writes a delivery with its links: a few milliseconds, many more on
// cold pages or busy cores), so that no hold of the store's lock grows with the library. A
// transaction also ends once it has held the store this long, whatever its count.
constexpr std::size_t kQueueChunk = 100;
constexpr std::size_t kEventsPerTransaction = 10;
constexpr std::chrono::milliseconds kLongestQueueHold{50};
constexpr std::chrono::milliseconds kBetweenChunks{2};

// A pass stops before its next batch once the program is closing, so the shutdown's bound holds.
// It fails rather than ends: the day's marks stay unwritten and the next pass queues the rest.
void stopPassWhenClosing() {
    if (background_shutdown::requested()) {
        throw StateError("The notification pass stopped between batches: the program is closing.");
    }
}

// Candidate loans of the day, ids and due times read from the covering index alone.
const std::string kScheduledLoanCandidate = std::string(collection::kIndexedScheduledLoan) + " AND " +
                                            collection::loanStatusOpen() +
                                            " AND member_id IS NOT NULL AND due_at IS NOT NULL";
constexpr std::size_t kCandidateChunk = 2000;

// The rows `select` answers (a statement that ends in its WHERE clause) in the order of `keys`,
// read kCandidateChunk at a time, each chunk its own short hold of the store.
std::vector<sqlite::Row> readCandidatesInChunks(SqliteDatabase& database, const std::string& select,
                                                const sqlite::Params& params, const std::vector<std::string>& keys) {
    std::string order, marks;
    for (const auto& key : keys) {
        order += (order.empty() ? "" : ", ") + key;
        marks += marks.empty() ? "?" : ", ?";
    }
    const std::string first = select + " ORDER BY " + order + " LIMIT ?";
    const std::string next = select + " AND (" + order + ") > (" + marks + ") ORDER BY " + order + " LIMIT ?";
    std::vector<sqlite::Row> found;
    for (;;) {
        sqlite::Params bound = params;
        if (!found.empty()) {
            for (const auto& key : keys) bound.emplace_back(textOr(found.back(), key));
        }
        bound.emplace_back(static_cast<std::int64_t>(kCandidateChunk));
        // The desk's writes get the store between the chunks.
        const auto chunk = database.withConnection(
            [&](sqlite::Connection& db) { return db.query(found.empty() ? first : next, bound); });
        found.insert(found.end(), chunk.begin(), chunk.end());
        if (chunk.size() < kCandidateChunk) break;
    }
    return found;
}

struct ScheduleMark {
    std::string day;
    std::string at;
};

// Which records a rule group still has to look at today: all of them when one of its rules has
// not run today, else only those written since its rules last ran (less the overlap).
struct GroupReading {
    std::vector<std::string_view> events;  // the group's rules that are on
    bool whole = false;
    std::string since;
};

template <std::size_t N>
GroupReading groupReading(const std::array<std::string_view, N>& group, const std::set<std::string>& enabled,
                          const std::map<std::string, ScheduleMark>& marks, const ScheduleDay& day) {
    GroupReading reading;
    for (const auto event : group) {
        if (!enabled.contains(std::string(event))) continue;
        reading.events.push_back(event);
        const auto mark = marks.find(std::string(event));
        if (mark == marks.end() || mark->second.day != day.today) {
            reading.whole = true;
        } else if (reading.since.empty() || mark->second.at < reading.since) {
            reading.since = mark->second.at;
        }
    }
    return reading;
}

std::string amountText(const sqlite::Row& invoice, std::string_view column, const std::string& fallbackCurrency) {
    const auto code = textAt(invoice, "currency_code");
    const std::string currency = code && !isBlank(*code) ? toUpperAscii(trim(*code)) : fallbackCurrency;
    const Json value = valueAt(invoice, column);
    const long long minor = value.is_number_integer() ? value.get<long long>() : 0;
    return currency + " " + moneyMinorText(minor);
}

}  // namespace

int NotificationManagementModule::queueScheduledLocalNotifications(const std::string& tenantId) {
    prepareWithDefaults(tenantId);
    const auto passStart = now();

    struct Candidates {
        std::set<std::string> enabledEvents;
        std::map<std::string, ScheduleMark> marks;
        std::string zoneId;
        std::string currency;
        GroupReading loanReading, pickupReading, membershipReading, chargeReading;
        std::string dueBound;
        std::string expiryBound;
        bool loansInChunks = false;
        bool membersInChunks = false;
        bool invoicesInChunks = false;
        bool memberIndex = false;
        bool chargeIndex = false;
        // Loans as ids and due times, members as ids and expiry dates, charges as ids; the rows
        // of those queued are read chunk by chunk.
        std::vector<sqlite::Row> loans, reservations, members, invoices;
    };
    std::optional<ScheduleDay> scheduleDayFound;
    std::unique_ptr<icu::TimeZone> zone;
    // One short read: rules, watermarks and the records each rule that is on still has to see.
    auto candidates = _database.withConnection([&](sqlite::Connection& db) {
        Candidates found;
        for (const auto& row : db.query(
                 "SELECT DISTINCT event_key FROM local_notification_rules WHERE tenant_id = ? AND enabled = 1",
                 {tenantId})) {
            found.enabledEvents.insert(textOr(row, "event_key"));
        }
        // With every rule off nothing can be queued; nothing else is read.
        if (found.enabledEvents.empty()) return found;
        for (const auto& row : db.query("SELECT event_key, marked_day, marked_at FROM local_notification_schedule_marks "
                                        "WHERE tenant_id = ?",
                                        {tenantId})) {
            found.marks[textOr(row, "event_key")] = {textOr(row, "marked_day"), textOr(row, "marked_at")};
        }
        NotificationEventReads reads(tenantId);
        const auto& display = reads.display(db);
        found.zoneId = display.zone;
        found.currency = display.currency;
        zone = zone_time::createZone(found.zoneId);
        if (!zone) zone = zone_time::createZone("UTC");
        scheduleDayFound = scheduleDay(passStart, *zone);
        const ScheduleDay& day = *scheduleDayFound;
        const sys_days today = *readDate(day.today);
        // Loose text bounds that the index can serve; each row is judged exactly afterwards. Two
        // days of slack cover stored offsets and dates of the organization's zone.
        const std::string dueBound = dateText(today + days(4));
        const std::string expiryBound = dateText(today + days(17));
        const auto since = [&](const GroupReading& reading) {
            const auto mark = readStoredTime(reading.since, *zone);
            const auto from = mark ? std::chrono::time_point_cast<std::chrono::system_clock::duration>(*mark)
                                   : passStart;
            return isoText(from - kWatermarkOverlap);
        };

        found.loanReading = groupReading(kLoanEvents, found.enabledEvents, found.marks, day);
        found.pickupReading = groupReading(kPickupEvents, found.enabledEvents, found.marks, day);
        found.membershipReading = groupReading(kMembershipEvents, found.enabledEvents, found.marks, day);
        found.chargeReading = groupReading(kChargeEvents, found.enabledEvents, found.marks, day);
        const bool loansTable = db.tableInLoadedSchema("circulation_transactions");
        found.dueBound = dueBound;
        if (loansTable && !found.loanReading.events.empty()) {
            // The whole day's candidates are read afterwards, in chunks of the covering index.
            found.loansInChunks = found.loanReading.whole;
            if (!found.loansInChunks) {
                found.loans = db.query(std::string("SELECT id, due_at FROM circulation_transactions WHERE tenant_id = ? "
                                                   "AND ") + kScheduledLoanCandidate +
                                           " AND opened_at >= ? AND +due_at < ? ORDER BY id",
                                       {tenantId, since(found.loanReading), dueBound});
            }
        }
        if (loansTable && !found.pickupReading.events.empty()) {
            const std::string base = std::string("SELECT * FROM circulation_transactions WHERE tenant_id = ? AND ") +
                                     collection::kIndexedReadyPickup + " AND due_at IS NOT NULL AND due_at < ? ";
            found.reservations = found.pickupReading.whole
                                     ? db.query(base + "ORDER BY id", {tenantId, dueBound})
                                     : db.query(base + "AND due_at >= ? ORDER BY id",
                                                {tenantId, dueBound, since(found.pickupReading)});
        }
        found.expiryBound = expiryBound;
        if (db.tableInLoadedSchema("members") && !found.membershipReading.events.empty()) {
            // Expiry dates move on at midnight: the day's first reading takes every candidate, in
            // chunks afterwards; later in the day only members added since are new.
            found.membersInChunks = found.membershipReading.whole;
            found.memberIndex = db.schemaObjectExists("index", kMemberExpiryIndex);
            if (!found.membersInChunks) {
                found.members = db.query(std::string("SELECT id, membership_expiry_date FROM members WHERE tenant_id = ? "
                                                     "AND created_at >= ? AND membership_expiry_date IS NOT NULL "
                                                     "AND +membership_expiry_date < ? ORDER BY id"),
                                         {tenantId, since(found.membershipReading), expiryBound});
            }
        }
        if (db.tableInLoadedSchema("account_invoices") && !found.chargeReading.events.empty()) {
            found.invoicesInChunks = found.chargeReading.whole;
            found.chargeIndex = db.schemaObjectExists("index", kOpenChargeCandidateIndex);
            if (!found.invoicesInChunks) {
                found.invoices = db.query(std::string("SELECT id FROM account_invoices WHERE tenant_id = ? AND ") +
                                              account_invoice_sql::kOpenMemberCharge +
                                              " AND (due_date IS NULL OR date(due_date) <= ?) AND created_at >= ? "
                                              "ORDER BY id",
                                          {tenantId, day.today, since(found.chargeReading)});
            }
        }
        return found;
    });
    if (candidates.enabledEvents.empty()) return 0;
    const ScheduleDay& day = *scheduleDayFound;

    if (candidates.loansInChunks) {
        candidates.loans = readLoanCandidates(tenantId, candidates.dueBound);
    }
    if (candidates.membersInChunks) {
        candidates.members = readCandidatesInChunks(_database, memberExpiryCandidates(candidates.memberIndex),
                                                    {tenantId, candidates.expiryBound},
                                                    {"membership_expiry_date", "id"});
    }
    if (candidates.invoicesInChunks) {
        candidates.invoices = readCandidatesInChunks(_database, openChargeCandidates(candidates.chargeIndex),
                                                     {tenantId, day.today}, {"id"});
    }

    std::vector<std::pair<std::string, Json>> events;
    const std::string todayStartText =
        isoText(std::chrono::time_point_cast<std::chrono::system_clock::duration>(day.todayStart));
    // Each notice names its record; a daily one is skipped where that record already has one today.
    const auto queueInto = [&](std::vector<std::pair<std::string, Json>>& into, std::string_view eventKey,
                               Json context, const std::string& identity, std::string_view kind,
                               const std::string& recordId, bool daily) {
        if (!candidates.enabledEvents.contains(std::string(eventKey))) return;
        context[std::string(kNotificationLinksKey)] =
            notificationLinksJson({{std::string(kind), recordId, textOr(context, "primary_title"), textOr(context, "status")}});
        if (daily) context[std::string(kOncePerDaySinceKey)] = todayStartText;
        context["id"] = identity;
        into.emplace_back(std::string(eventKey), std::move(context));
    };
    const auto queue = [&](std::string_view eventKey, Json context, const std::string& identity,
                           std::string_view kind, const std::string& recordId, bool daily) {
        queueInto(events, eventKey, std::move(context), identity, kind, recordId, daily);
    };

    int total = 0;
    // The rows of the candidates `ids` (in id order) in `table`, read and queued a chunk at a time:
    // `eventsOf` adds the events of one row.
    const auto queueRowsInChunks = [&](const char* table, const std::vector<std::string>& ids,
                                       const std::function<void(const sqlite::Row&, std::vector<std::pair<std::string, Json>>&)>& eventsOf) {
        for (std::size_t start = 0; start < ids.size(); start += kQueueChunk) {
            stopPassWhenClosing();
            if (start > 0 || total > 0) std::this_thread::sleep_for(kBetweenChunks);
            const std::size_t end = std::min(ids.size(), start + kQueueChunk);
            std::string marks;
            sqlite::Params params;
            for (std::size_t i = start; i < end; ++i) {
                marks += marks.empty() ? "?" : ", ?";
                params.emplace_back(ids[i]);
            }
            const auto rows = _database.withConnection([&](sqlite::Connection& db) {
                return db.query("SELECT * FROM " + std::string(table) + " WHERE id IN (" + marks + ") ORDER BY id",
                                params);
            });
            std::vector<std::pair<std::string, Json>> chunkEvents;
            for (const auto& row : rows) eventsOf(row, chunkEvents);
            total += queueScheduledEvents(tenantId, chunkEvents);
        }
    };

    // The loans due by the end of tomorrow.
    std::vector<std::string> dueLoans;
    std::set<std::string> overdueLoans;
    for (const auto& loan : candidates.loans) {
        const auto due = readStoredTime(textOr(loan, "due_at"), *zone);
        if (!due || *due >= day.dayAfterTomorrowStart) continue;
        dueLoans.push_back(textOr(loan, "id"));
        if (*due < day.todayStart) overdueLoans.insert(dueLoans.back());
    }
    std::sort(dueLoans.begin(), dueLoans.end());
    queueRowsInChunks("circulation_transactions", dueLoans, [&](const sqlite::Row& loan, auto& into) {
        const std::string id = textOr(loan, "id");
        const bool overdue = overdueLoans.contains(id);
        if (overdue) queueInto(into, "item_overdue", loan, "scheduled:item_overdue:" + id, "loan", id, false);
        const std::string_view reminder = overdue ? "overdue_reminder" : "due_date_reminder";
        queueInto(into, reminder, loan, dailyIdentity(reminder, id, day.today), "loan", id, true);
    });

    // Members whose membership ends within 14 days or has ended.
    std::vector<std::string> endingMembers;
    std::set<std::string> endedMembers;
    for (const auto& member : candidates.members) {
        const auto expiry = readStoredTime(textOr(member, "membership_expiry_date"), *zone);
        if (!expiry || *expiry >= day.fifteenDaysStart) continue;
        endingMembers.push_back(textOr(member, "id"));
        if (*expiry < day.todayStart) endedMembers.insert(endingMembers.back());
    }
    std::sort(endingMembers.begin(), endingMembers.end());
    queueRowsInChunks("members", endingMembers, [&](const sqlite::Row& member, auto& into) {
        const std::string id = textOr(member, "id");
        const std::string_view event = endedMembers.contains(id) ? "membership_expired" : "membership_expiring";
        Json context = member;
        context["member_id"] = id;
        queueInto(into, event, std::move(context), dailyIdentity(event, id, day.today), "member", id, false);
    });

    std::vector<std::string> openCharges;
    for (const auto& invoice : candidates.invoices) openCharges.push_back(textOr(invoice, "id"));
    std::sort(openCharges.begin(), openCharges.end());
    queueRowsInChunks("account_invoices", openCharges, [&](const sqlite::Row& invoice, auto& into) {
        const std::string source = toLowerAscii(textOr(invoice, "source_type"));
        const bool fine = source == "fine" || source == "fine_payment" || source == "penalty" ||
                          source == "circulation_fine";
        const std::string_view event = fine ? "fine_reminder" : "outstanding_balance_reminder";
        Json context = invoice;
        // Members read the charge in the invoice's currency; the balance is what they owe when the
        // reminder is sent.
        context["metadata_json"] = Json{{"amount", amountText(invoice, "total_minor", candidates.currency)}};
        const std::string id = textOr(invoice, "id");
        queueInto(into, event, std::move(context), dailyIdentity(event, id, day.today), "invoice", id, false);
    });

    for (const auto& reservation : candidates.reservations) {
        const auto due = readStoredTime(textOr(reservation, "due_at"), *zone);
        if (!due || *due > day.now) continue;
        // The same identity the circulation store uses when it closes the reservation itself.
        const std::string id = textOr(reservation, "id");
        queue("reservation_expired", reservation, "reservation_expired:" + id, "reservation", id, false);
    }

    if (!events.empty() && total > 0) std::this_thread::sleep_for(kBetweenChunks);
    total += queueScheduledEvents(tenantId, events);

    // Every candidate is queued: the rules that were read are marked as having seen today up to
    // the start of this pass. A failure above leaves the marks, so the next pass tries again.
    const std::string markedAt = isoText(std::chrono::time_point_cast<std::chrono::system_clock::duration>(passStart));
    _database.executeTransaction([&](sqlite::Connection& db) {
        for (const auto* reading : {&candidates.loanReading, &candidates.pickupReading, &candidates.membershipReading,
                                    &candidates.chargeReading}) {
            for (const auto event : reading->events) {
                db.execute(
                    "INSERT INTO local_notification_schedule_marks (tenant_id, event_key, marked_day, marked_at) "
                    "VALUES (?, ?, ?, ?) ON CONFLICT (tenant_id, event_key) DO UPDATE SET "
                    "marked_day = excluded.marked_day, marked_at = excluded.marked_at",
                    {tenantId, std::string(event), day.today, markedAt});
            }
        }
    });
    return total;
}

std::vector<sqlite::Row> NotificationManagementModule::readLoanCandidates(const std::string& tenantId,
                                                                          const std::string& dueBound) {
    // A store the circulation schema has not yet widened lacks the index.
    const bool indexed = _database.withConnection([](sqlite::Connection& db) {
        return db.schemaObjectExists("index", "idx_circulation_scheduled_loan_candidates");
    });
    return readCandidatesInChunks(_database,
                                  std::string("SELECT id, due_at FROM circulation_transactions") +
                                      (indexed ? " INDEXED BY idx_circulation_scheduled_loan_candidates" : "") +
                                      " WHERE tenant_id = ? AND " + kScheduledLoanCandidate + " AND due_at < ?",
                                  {tenantId, dueBound}, {"due_at", "id"});
}

int NotificationManagementModule::queueScheduledEvents(const std::string& tenantId,
                                                       const std::vector<std::pair<std::string, Json>>& events) {
    NotificationEventReads reads(tenantId);
    int total = 0;
    for (std::size_t start = 0; start < events.size();) {
        // The store's lock is not handed over in turn: without a pause, a pass of many chunks takes
        // it back at once and the desk's write or lookup waiting behind it waits for every chunk.
        stopPassWhenClosing();
        if (start > 0) std::this_thread::sleep_for(kBetweenChunks);
        const std::size_t end = std::min(events.size(), start + kEventsPerTransaction);
        std::size_t next = start;
        int queuedHere = 0;
        std::exception_ptr failure;
        _database.executeTransaction([&](sqlite::Connection& db) {
            const sqlite::StatementCacheScope keptStatements(db);
            const auto held = std::chrono::steady_clock::now();
            next = start;
            queuedHere = 0;
            for (std::size_t i = start; i < end; ++i) {
                // At least one notice per transaction, so the pass always moves on.
                if (i > start && std::chrono::steady_clock::now() - held >= kLongestQueueHold) break;
                next = i + 1;
                try {
                    queuedHere += static_cast<int>(
                        queueEvent(tenantId, events[i].first, events[i].second, std::nullopt, reads).size());
                } catch (const sqlite::TransactionAbortedError&) {
                    throw;
                } catch (const std::exception&) {
                    // The candidates queued so far keep their rows; the rest wait for the next pass.
                    failure = std::current_exception();
                    return;
                }
            }
        });
        total += queuedHere;
        if (failure) std::rethrow_exception(failure);
        start = next;
    }
    return total;
}

}  // namespace shelvora
