#include <algorithm>
#include <numeric>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <string_view>
#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/query_plan_check.h"
#include "core/errors/errors.h"
#include "core/utils/background_shutdown.h"
#include "notification_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::kTenant;
using testing::utcAt;
using Json = nlohmann::ordered_json;
using std::chrono::hours;

class NotificationScheduleTest : public testing::NotificationStoreTest {
protected:
    NotificationScheduleTest() {
        createCirculationTables();
        addMember({});
        setOrganizationTimeZone("UTC");
    }

    void addLoan(const std::string& id, const std::string& dueAt, const std::string& type = "issue",
                 std::optional<std::string> closedAt = std::nullopt, const std::string& status = "active") {
        exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, member_id, transaction_type, status, "
             "opened_at, due_at, closed_at) VALUES (?, ?, NULL, 'm-1', ?, ?, '2026-08-01T10:00:00.000Z', ?, ?)",
             {id, kTenant, type, status, dueAt, closedAt});
    }

    int pass() { return notifications().queueScheduledLocalNotifications(kTenant); }

    // The statements a pass runs, as the engine saw them. The triggers a statement fires are
    // reported under its own text too ("-- TRIGGER ..."), and are not counted again.
    std::vector<std::string> passStatements() {
        std::vector<std::string> statements;
        const auto trace = [](unsigned, void* sink, void* statement, void* text) {
            if (const char* begun = static_cast<const char*>(text); begun && std::string_view(begun).starts_with("--")) {
                return 0;
            }
            if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement))) {
                static_cast<std::vector<std::string>*>(sink)->push_back(sql);
            }
            return 0;
        };
        _store->withConnection([&](sqlite::Connection& db) {
            sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, trace, &statements);
        });
        pass();
        _store->withConnection([](sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
        return statements;
    }
    static long long mentioning(const std::vector<std::string>& statements, const std::string& word) {
        return std::count_if(statements.begin(), statements.end(),
                             [&](const std::string& sql) { return sql.find(word) != std::string::npos; });
    }

    void addOpenedLoan(const std::string& id, const std::string& openedAt, const std::string& dueAt) {
        exec("INSERT INTO circulation_transactions (id, tenant_id, member_id, transaction_type, status, opened_at, "
             "due_at) VALUES (?, ?, 'm-1', 'issue', 'active', ?, ?)",
             {id, kTenant, openedAt, dueAt});
    }

    // event_key and the part of dedupe_key after the event, for every stored delivery.
    std::vector<std::pair<std::string, std::string>> queued() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& row : rows("SELECT event_key, dedupe_key FROM local_notification_deliveries "
                                    "ORDER BY created_at, event_key, dedupe_key")) {
            const std::string event = row["event_key"].get<std::string>();
            out.emplace_back(event, row["dedupe_key"].get<std::string>().substr(event.size() + 1));
        }
        return out;
    }

    void enableSms(std::initializer_list<const char*> events) {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const char* event : events) pairs.emplace_back(event, "sms");
        enableRules(pairs);
    }
};

TEST_F(NotificationScheduleTest, ALoanDueTodayIsRemindedOnceADayAndOverdueFromTheNextDay) {
    enableSms({"item_overdue", "due_date_reminder", "overdue_reminder"});
    addLoan("tx-1", "2026-08-20T12:00:00.000Z");

    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(pass(), 0);  // a second pass on the same day
    _clock->advance(hours(24));
    EXPECT_EQ(pass(), 2);
    _clock->advance(hours(24));
    EXPECT_EQ(pass(), 1);

    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(queued(), (std::vector<Entry>{
                            {"due_date_reminder", "scheduled:due_date_reminder:tx-1:2026-08-20"},
                            {"item_overdue", "scheduled:item_overdue:tx-1"},
                            {"overdue_reminder", "scheduled:overdue_reminder:tx-1:2026-08-21"},
                            {"overdue_reminder", "scheduled:overdue_reminder:tx-1:2026-08-22"},
                        }));
}

// Once the program is closing a pass stops before its next batch and fails, so the day's marks
// stay unwritten and the next start's pass queues every loan. In a process of its own: the
// shutdown is once per process.
TEST_F(NotificationScheduleTest, AClosingProgramStopsThePassBeforeItsNextBatchAndLeavesTheDayUnmarked) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    enableSms({"item_overdue", "due_date_reminder", "overdue_reminder"});
    for (int i = 0; i < 250; ++i) addLoan("tx-" + std::to_string(1000 + i), "2026-08-19T12:00:00.000Z");
    EXPECT_EXIT(
        {
            background_shutdown::request();
            bool stopped = false;
            try {
                pass();
            } catch (const StateError&) {
                stopped = true;
            }
            const auto marks = rows("SELECT count(*) AS n FROM local_notification_schedule_marks");
            const bool unmarked = marks[0]["n"].get<long long>() == 0;
            std::fprintf(stderr, "stopped=%d unmarked=%d queued=%zu\n", stopped, unmarked, queued().size());
            std::exit(stopped && unmarked && queued().size() < 500 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "stopped=1 unmarked=1");
}

// The desk waits behind each transaction of a pass: however many notices a day brings, each
// transaction writes only a few, so the longest hold of the store does not grow with the day.
TEST_F(NotificationScheduleTest, EachTransactionOfAPassWritesAFewNoticesHoweverManyAreDue) {
    enableSms({"item_overdue", "overdue_reminder"});
    struct Transactions {
        std::vector<int> written{0};  // delivery rows begun in each transaction, the open one last
    };
    struct PassSeen {
        int queued = 0;
        int written = 0;
        int largest = 0;  // delivery rows begun in the largest transaction
        int transactions = 0;
    };
    const auto passWithLoans = [&](int overdueLoans, int firstId) {
        for (int i = 0; i < overdueLoans; ++i) addLoan("tx-" + std::to_string(firstId + i), "2026-08-19T12:00:00.000Z");
        Transactions seen;
        const auto onStatement = [](unsigned, void* sink, void* statement, void* text) {
            // A trigger the insert fires is reported under the insert's text too.
            if (const char* begun = static_cast<const char*>(text); begun && std::string_view(begun).starts_with("--")) {
                return 0;
            }
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            if (sql && std::string_view(sql).starts_with("INSERT OR IGNORE INTO local_notification_deliveries")) {
                ++static_cast<Transactions*>(sink)->written.back();
            }
            return 0;
        };
        const auto onCommit = [](void* sink) {
            static_cast<Transactions*>(sink)->written.push_back(0);
            return 0;
        };
        _store->withConnection([&](sqlite::Connection& db) {
            sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, onStatement, &seen);
            sqlite3_commit_hook(db.handle(), onCommit, &seen);
        });
        PassSeen result;
        result.queued = pass();
        _store->withConnection([](sqlite::Connection& db) {
            sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
            sqlite3_commit_hook(db.handle(), nullptr, nullptr);
        });
        result.written = std::accumulate(seen.written.begin(), seen.written.end(), 0);
        result.largest = *std::max_element(seen.written.begin(), seen.written.end());
        result.transactions =
            static_cast<int>(std::count_if(seen.written.begin(), seen.written.end(), [](int n) { return n > 0; }));
        return result;
    };
    const PassSeen small = passWithLoans(4, 1000);
    EXPECT_EQ(small.queued, 8);
    EXPECT_EQ(small.written, 8);
    EXPECT_LE(small.largest, 10);

    // The next day the first four loans have their day's reminder and 300 more fall due: 604
    // queued, and the first four's overdue notices tried again and left as they were.
    _clock->advance(hours(24));
    const PassSeen large = passWithLoans(300, 2000);
    EXPECT_EQ(large.queued, 604);
    EXPECT_EQ(large.written, 608);
    EXPECT_LE(large.largest, 10);
    EXPECT_GE(large.transactions, 61);
    EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_deliveries"), 612);
}

TEST_F(NotificationScheduleTest, OnlyOpenLoansDueByTheEndOfTomorrowAreReminded) {
    enableSms({"item_overdue", "due_date_reminder", "overdue_reminder"});
    addLoan("due-tomorrow", "2026-08-21");
    addLoan("due-later", "2026-08-22T00:00:00.000Z");
    addLoan("returned", "2026-08-20T12:00:00.000Z", "issue", std::string("2026-08-19T09:00:00.000Z"));
    addLoan("renewal", "2026-08-21T23:59:00.000Z", "RENEWAL");
    addLoan("reading-room", "2026-08-20T18:00:00.000Z", "reading_room_issue");
    addLoan("reservation", "2026-08-21T12:00:00.000Z", "reservation");
    addLoan("unreadable", "next week");

    EXPECT_EQ(pass(), 3);
    std::vector<std::string> sources;
    for (const auto& [event, identity] : queued()) sources.push_back(identity);
    EXPECT_EQ(sources, (std::vector<std::string>{"scheduled:due_date_reminder:due-tomorrow:2026-08-20",
                                                 "scheduled:due_date_reminder:reading-room:2026-08-20",
                                                 "scheduled:due_date_reminder:renewal:2026-08-20"}));
}

TEST_F(NotificationScheduleTest, LoansEndedByTheirStatusAloneAreNeverReminded) {
    enableSms({"item_overdue", "due_date_reminder", "overdue_reminder"});
    addLoan("open", "2026-08-19T12:00:00.000Z");
    // Converted history that records no end date: closed_at stays empty.
    addLoan("returned-undated", "2026-08-19T12:00:00.000Z", "issue", std::nullopt, "returned");
    addLoan("historical", "2026-08-20T12:00:00.000Z", "renewal", std::nullopt, "Historical");

    EXPECT_EQ(pass(), 2);
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(queued(), (std::vector<Entry>{{"item_overdue", "scheduled:item_overdue:open"},
                                            {"overdue_reminder", "scheduled:overdue_reminder:open:2026-08-20"}}));
}

TEST_F(NotificationScheduleTest, TodayIsTheOrganizationsDayInItsTimeZone) {
    enableSms({"item_overdue", "due_date_reminder", "overdue_reminder"});
    // 20:00 UTC on 20 August is 02:00 on 21 August in Dhaka (UTC+6).
    setOrganizationTimeZone("Asia/Dhaka");
    _clock->set(utcAt(2026, 8, 20, 20, 0));
    addLoan("late-evening", "2026-08-20T17:00:00.000Z");  // 23:00 on the 20th in Dhaka: overdue there
    addLoan("due-today", "2026-08-21T10:00:00.000Z");     // 16:00 on the 21st
    addLoan("local-date", "2026-08-22");                  // tomorrow in Dhaka

    EXPECT_EQ(pass(), 4);
    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(queued(), (std::vector<Entry>{
                            {"due_date_reminder", "scheduled:due_date_reminder:due-today:2026-08-21"},
                            {"due_date_reminder", "scheduled:due_date_reminder:local-date:2026-08-21"},
                            {"item_overdue", "scheduled:item_overdue:late-evening"},
                            {"overdue_reminder", "scheduled:overdue_reminder:late-evening:2026-08-21"},
                        }));
}

TEST_F(NotificationScheduleTest, AZoneBehindUtcStillRemindsLoansDueTomorrowThere) {
    enableSms({"due_date_reminder"});
    // 02:00 UTC on 21 August is 22:00 on 20 August in New York (UTC-4).
    setOrganizationTimeZone("America/New_York");
    _clock->set(utcAt(2026, 8, 21, 2, 0));
    addLoan("tomorrow-night", "2026-08-22T03:30:00.000Z");  // 23:30 on the 21st in New York
    addLoan("day-after", "2026-08-22T04:30:00.000Z");       // 00:30 on the 22nd

    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(queued()[0].second, "scheduled:due_date_reminder:tomorrow-night:2026-08-20");
}

TEST_F(NotificationScheduleTest, PickUpReservationsPastTheirTimeExpireOnceWhoeverQueuesFirst) {
    enableSms({"reservation_expired"});
    addLoan("res-past", "2026-08-20T09:00:00.000Z", "reservation", std::nullopt, "READY_FOR_PICKUP");
    addLoan("res-future", "2026-08-20T11:00:00.000Z", "reservation", std::nullopt, "ready_for_pickup");
    addLoan("res-waiting", "2026-08-19T09:00:00.000Z", "reservation", std::nullopt, "waiting");
    addLoan("res-closed-by-desk", "2026-08-19T09:00:00.000Z", "reservation", std::nullopt, "ready_for_pickup");
    // The circulation store already closed this one and queued its notice with the same identity.
    notifications().queueLocalNotificationEvent(kTenant, "reservation_expired",
                                                Json{{"member_id", "m-1"}, {"id", "reservation_expired:res-closed-by-desk"}});

    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(pass(), 0);
    _clock->advance(hours(24));
    EXPECT_EQ(pass(), 1);  // res-future has now passed; res-past is not repeated
    EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_deliveries"), 3);
    EXPECT_EQ(value("SELECT status FROM circulation_transactions WHERE id = 'res-past'"), "READY_FOR_PICKUP");
}

TEST_F(NotificationScheduleTest, MembershipsEndingWithinFourteenDaysOrEndedAreRemindedDaily) {
    enableSms({"membership_expiring", "membership_expired"});
    addMember({.id = "m-14", .phone = "+15550100214", .expiry = "2026-09-03"});
    addMember({.id = "m-15", .phone = "+15550100215", .expiry = "2026-09-04"});
    addMember({.id = "m-ended", .phone = "+15550100216", .expiry = "2026-08-19T23:00:00Z"});
    addMember({.id = "m-bad", .phone = "+15550100217", .expiry = "soon"});

    EXPECT_EQ(pass(), 2);
    EXPECT_EQ(pass(), 0);
    _clock->advance(hours(24));
    EXPECT_EQ(pass(), 3);  // m-15 is now within 14 days

    using Entry = std::pair<std::string, std::string>;
    EXPECT_EQ(queued(), (std::vector<Entry>{
                            {"membership_expired", "scheduled:membership_expired:m-ended:2026-08-20"},
                            {"membership_expiring", "scheduled:membership_expiring:m-14:2026-08-20"},
                            {"membership_expired", "scheduled:membership_expired:m-ended:2026-08-21"},
                            {"membership_expiring", "scheduled:membership_expiring:m-14:2026-08-21"},
                            {"membership_expiring", "scheduled:membership_expiring:m-15:2026-08-21"},
                        }));
}

TEST_F(NotificationScheduleTest, UnpaidChargesRemindByKindWithTheirAmountsInTheInvoiceCurrency) {
    enableSms({"fine_reminder", "outstanding_balance_reminder"});
    setTemplate("fine_reminder", "sms", "fine {fine_amount}/{fine_balance}");
    setTemplate("outstanding_balance_reminder", "sms", "charge {fine_balance}");
    const auto invoice = [this](const std::string& id, std::optional<std::string> source, const std::string& status,
                                long long balance, std::optional<std::string> due) {
        exec("INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, member_id, party_name, "
             "invoice_date, due_date, currency_code, subtotal_minor, total_minor, balance_minor, status, source_type, "
             "description, created_by, updated_by, created_at, updated_at) VALUES (?, ?, 'lib-1', ?, 'm-1', 'Ada', "
             "'2026-08-01', ?, 'USD', 1500, 1500, ?, ?, ?, 'charge', 'u', 'u', 't', 't')",
             {id, kTenant, id, due, balance, status, source});
    };
    invoice("inv-penalty", std::string("Penalty"), "unpaid", 700, std::string("2026-08-20"));
    invoice("inv-other", std::nullopt, "partially_paid", 900, std::nullopt);
    invoice("inv-paid", std::string("fine"), "paid", 0, std::nullopt);
    invoice("inv-cancelled", std::string("fine"), "cancelled", 1500, std::nullopt);
    invoice("inv-settled", std::string("fine"), "unpaid", 0, std::nullopt);
    invoice("inv-not-due", std::string("fine"), "unpaid", 1500, std::string("2026-08-21"));

    EXPECT_EQ(pass(), 2);
    const auto stored = rows("SELECT event_key, rendered_body FROM local_notification_deliveries ORDER BY event_key");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["event_key"], "fine_reminder");
    // The balance is what the member owes now: the penalty's invoice stands for a fine, which is
    // counted from its fine record (none here), so only the other charge remains.
    EXPECT_EQ(stored[0]["rendered_body"], "fine USD 15.00/USD 9.00");
    EXPECT_EQ(stored[1]["event_key"], "outstanding_balance_reminder");
    EXPECT_EQ(stored[1]["rendered_body"], "charge USD 9.00");
}

TEST_F(NotificationScheduleTest, WithoutAnInvoiceTableTheOtherNoticesStillQueue) {
    exec("DROP TABLE account_invoices");
    enableSms({"due_date_reminder", "membership_expiring", "fine_reminder", "outstanding_balance_reminder"});
    addLoan("tx-1", "2026-08-21");
    exec("UPDATE members SET membership_expiry_date = '2026-08-25' WHERE id = 'm-1'");
    EXPECT_EQ(pass(), 2);
}

TEST_F(NotificationScheduleTest, WithEveryRuleOffThePassQueuesNothing) {
    addLoan("tx-1", "2026-08-01");
    exec("UPDATE members SET membership_expiry_date = '2026-08-01' WHERE id = 'm-1'");
    EXPECT_EQ(pass(), 0);
    EXPECT_TRUE(deliveries().empty());
}

// Later passes of a day cost what changed: loans already reminded today are not queued again,
// while a loan opened since the last pass is; the next day every loan is looked at again.
TEST_F(NotificationScheduleTest, LaterPassesOfADayQueueOnlyLoansOpenedSinceTheLastPass) {
    enableSms({"item_overdue", "overdue_reminder", "due_date_reminder"});
    for (int i = 0; i < 20; ++i) addLoan("old-" + std::to_string(10 + i), "2026-08-10T12:00:00.000Z");
    EXPECT_EQ(pass(), 40);

    _clock->advance(hours(1));
    const auto quiet = passStatements();
    EXPECT_EQ(mentioning(quiet, "INSERT OR IGNORE INTO local_notification_deliveries"), 0);

    // Opened a minute before the pass: only this one is new today.
    addOpenedLoan("new-1", "2026-08-20T10:59:00.000Z", "2026-08-21T09:00:00.000Z");
    const auto busy = passStatements();
    EXPECT_EQ(mentioning(busy, "INSERT OR IGNORE INTO local_notification_deliveries"), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_deliveries WHERE dedupe_key LIKE '%new-1%'"), 1);

    _clock->advance(hours(24));
    EXPECT_EQ(pass(), 21);  // a new day: every overdue loan, the new one now due today
}

TEST_F(NotificationScheduleTest, ARuleSwitchedOnDuringTheDaySeesEveryRecordOfTheDay) {
    enableSms({"due_date_reminder"});
    addLoan("overdue", "2026-08-15T12:00:00.000Z");
    addLoan("due-today", "2026-08-20T18:00:00.000Z");
    EXPECT_EQ(pass(), 1);
    _clock->advance(hours(2));
    enableSms({"overdue_reminder"});
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_deliveries WHERE event_key = 'overdue_reminder'"), 1);
}

// A rule that is off costs nothing: the pass never reads the records only it would look at.
TEST_F(NotificationScheduleTest, APassReadsOnlyTheRecordsOfRulesThatAreOn) {
    enableSms({"membership_expiring"});
    addLoan("tx-1", "2026-08-01");
    const auto statements = passStatements();
    EXPECT_GT(mentioning(statements, "FROM members"), 0);
    EXPECT_EQ(mentioning(statements, "FROM circulation_transactions"), 0);
    EXPECT_EQ(mentioning(statements, "FROM account_invoices"), 0);
}

// The day's first pass reads its member and charge candidates as ids from their indexes, a chunk
// at a time, and whole rows only of those it queues; no statement of the pass walks a table, on
// a store without the planner's figures.
TEST_F(NotificationScheduleTest, TheDaysFirstPassReadsMemberAndChargeCandidatesFromTheirIndexes) {
    exec("DROP TABLE IF EXISTS sqlite_stat1");
    enableSms({"membership_expiring", "membership_expired", "fine_reminder", "overdue_reminder"});
    addMember({.id = "m-ended", .phone = "+15550100216", .expiry = "2026-08-01"});
    addMember({.id = "m-later", .phone = "+15550100217", .expiry = "2027-08-01"});
    exec("INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, member_id, party_name, "
         "invoice_date, currency_code, subtotal_minor, total_minor, balance_minor, status, source_type, description, "
         "created_by, updated_by, created_at, updated_at) VALUES ('inv-1', ?, 'lib-1', 'I-1', 'm-1', 'Ada', "
         "'2026-08-01', 'USD', 500, 500, 500, 'unpaid', 'fine', 'fine', 'u', 'u', 't', 't')",
         {kTenant});
    addLoan("tx-1", "2026-08-10T12:00:00.000Z");

    const auto statements = passStatements();
    EXPECT_EQ(value("SELECT COUNT(*) FROM local_notification_deliveries"), 3);
    EXPECT_EQ(testing::wholeTableScans(*_store, statements, {"members", "account_invoices"}),
              std::vector<std::string>{});
    std::vector<std::string> candidateReads;
    for (const auto& sql : statements) {
        if (sql.starts_with("SELECT id, membership_expiry_date FROM members") ||
            sql.starts_with("SELECT id FROM account_invoices")) {
            candidateReads.push_back(sql);
        }
    }
    std::vector<std::string> plans;
    testing::forEachPlanStep(*_store, candidateReads, {"members", "account_invoices"}, "SEARCH ",
                             [&](sqlite::Connection&, const std::string& step, const std::string&) {
                                 plans.push_back(step);
                             });
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_NE(plans[0].find("USING COVERING INDEX idx_members_membership_expiry"), std::string::npos) << plans[0];
    EXPECT_NE(plans[1].find("USING COVERING INDEX idx_account_invoices_open_charge_candidates"), std::string::npos)
        << plans[1];
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
