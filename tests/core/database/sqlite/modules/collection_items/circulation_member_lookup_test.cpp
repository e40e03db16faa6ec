#include <gtest/gtest.h>

#include <functional>

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/modules/collection_items/circulation_lookup_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/query_plan_check.h"
#include "support/fake_clock.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;
using std::chrono::hours;

// Two minutes before midnight (UTC, the organization's zone): the store reads this moment, so a
// loan due a minute from now is due today whatever the time of day the test runs at.
constexpr std::chrono::sys_seconds kLookupNow =
    std::chrono::sys_days(std::chrono::year(2026) / 3 / 10) + std::chrono::hours(23) + std::chrono::minutes(58);

class CirculationMemberLookupTest : public CirculationStoreTest {
protected:
    // The store is made at the clock's first reading (the shared template's), then set to kLookupNow.
    CirculationMemberLookupTest() : CirculationMemberLookupTest(std::make_shared<testing::FakeClock>()) {}
    explicit CirculationMemberLookupTest(std::shared_ptr<testing::FakeClock> clock)
        : CirculationStoreTest(clock), _clock(std::move(clock)) {
        _clock->set(kLookupNow);
    }

    std::chrono::system_clock::time_point now() const { return _clock->now(); }
    void named(const std::string& id, const std::string& name, const std::string& card = "") {
        exec("UPDATE members SET full_name = ?, library_card_number = ? WHERE id = ?",
             {name, card.empty() ? sqlite::Value(nullptr) : sqlite::Value(card), id});
    }
    std::vector<Json> lookup(const std::string& query, const std::string& library = "", int limit = 10) {
        return circulation().lookupCirculationMembers(kTenant, query, library, limit);
    }
    static std::vector<std::string> ids(const std::vector<Json>& rows) {
        std::vector<std::string> found;
        for (const auto& row : rows) found.push_back(row["memberId"].get<std::string>());
        return found;
    }
    void setDue(const Json& row, std::chrono::system_clock::time_point due, const Json& metadata) {
        exec("UPDATE circulation_transactions SET due_at = ?, metadata_json = ? WHERE id = ?",
             {collection::circulationTimeText(due), metadata.dump(), row["id"].get<std::string>()});
    }

    std::shared_ptr<testing::FakeClock> _clock;
};

}  // namespace

TEST_F(CirculationMemberLookupTest, CardNumbersComeFirstAndLibrariesBoundWhoIsFound) {
    addMember("m-1", {.libraries = {"L1"}});
    addMember("m-2", {.libraries = {"L1"}});
    addMember("m-3");
    addMember("m-4", {.libraries = {"L2"}});
    named("m-1", "Zoe Quill", "C100");
    named("m-2", "Aaron C100 Smith");
    named("m-3", "Ada Unlinked");
    named("m-4", "Ada Elsewhere");
    exec("UPDATE members SET email = 'ada_x@example.org' WHERE id = 'm-3'");

    EXPECT_TRUE(circulation().lookupCirculationMembers("", "C100", "", 10).empty());
    EXPECT_TRUE(lookup(" ").empty());
    EXPECT_EQ(ids(lookup("C100")), (std::vector<std::string>{"m-1", "m-2"}));
    EXPECT_EQ(ids(lookup("m-4")), std::vector<std::string>{"m-4"});
    EXPECT_EQ(ids(lookup("Ada")), (std::vector<std::string>{"m-4", "m-3"}));
    EXPECT_EQ(ids(lookup("Ada", "L1")), std::vector<std::string>{"m-3"}) << "a member of no library is found anywhere";
    EXPECT_EQ(ids(lookup("ada_x")), std::vector<std::string>{"m-3"}) << "the _ is matched as itself";

    store().setCurrentActorContext(false, {"L1"}, std::string("desk"), std::vector<std::string>{});
    EXPECT_EQ(ids(lookup("Ada")), std::vector<std::string>{"m-3"});
}

TEST_F(CirculationMemberLookupTest, TheLimitIsClampedAndPlansGiveTheBorrowingLimit) {
    addPlan("p-unlimited", Json{{"unlimited_borrowing", true}, {"borrow_limit", 3}});
    addPlan("p-negative", Json{{"borrow_limit", -2}});
    addPlan("p-decimal", Json{{"borrow_limit", 4.0}});
    addPlan("p-seven", Json{{"borrow_limit", "7"}});
    addPlan("p-empty", Json::object());
    const std::vector<std::pair<std::string, long long>> cases = {
        {"p-unlimited", 9999}, {"p-negative", 0}, {"p-decimal", 5}, {"p-seven", 7}, {"p-empty", 5}, {"", 5}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string id = "m-" + std::to_string(i);
        addMember(id, {.plan = cases[i].first});
        named(id, "Reader " + std::to_string(i));
    }
    for (int i = 0; i < 24; ++i) {
        addMember("x-" + std::to_string(i));
        named("x-" + std::to_string(i), "Reader extra " + std::to_string(i));
    }

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto found = lookup("m-" + std::to_string(i));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]["borrowingLimit"], cases[i].second) << cases[i].first;
    }
    EXPECT_EQ(lookup("Reader", "", 0).size(), 1u);
    EXPECT_EQ(lookup("Reader", "", 50).size(), 25u);
}

TEST_F(CirculationMemberLookupTest, LoansReservationsFieldsAndTheAmountDue) {
    addTitle("rec-1", "h-1");
    addCopy("c-1", "h-1");
    addCopy("c-2", "h-1");
    addTitle("rec-3", "h-3");
    addCopy("c-3", "h-3");
    for (const char* id : {"m-1", "m-2", "m-3", "m-4", "m-5"}) addMember(id, {.libraries = {"L1"}});
    exec("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, display_value) VALUES "
         "('f-1', ?, 'm-1', 'class_grade', ' 10 '), ('f-2', ?, 'm-1', 'section', '  ')",
         {kTenant, kTenant});

    const Json overdueLoan = issue("c-1", "m-1");
    // Whole days before now, so that the count of calendar days does not depend on the hour.
    setDue(overdueLoan, now() - hours(24 * 2),
           Json{{"fine_policy_snapshotted", true}, {"fine_rate", 1.5}, {"fine_maximum", 100}});
    const Json todayLoan = issue("c-3", "m-1");
    exec("UPDATE circulation_transactions SET due_at = ? WHERE id = ?",
         {collection::circulationTimeText(now() + std::chrono::minutes(1)),
          todayLoan["id"].get<std::string>()});
    issue("c-2", "m-4");
    const Json first = reserve("c-2", "m-2");
    const Json second = reserve("c-2", "m-3");
    exec("UPDATE circulation_transactions SET opened_at = ? WHERE id IN (?, ?)",
         {first["openedAt"].get<std::string>(), first["id"].get<std::string>(), second["id"].get<std::string>()});
    exec("INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, "
         "member_id, transaction_type, status, metadata_json, opened_at, created_at, updated_at) VALUES ('fine-1', "
         "'fine-1', ?, 'L1', 'c-3', 'm-1', 'fine', 'open', ?, 'x', 'x', 'x')",
         {kTenant, Json{{"amount", "-1"}}.dump()});

    const Json ada = lookup("m-1").at(0);
    EXPECT_EQ(ada["classGrade"], "10");
    EXPECT_TRUE(ada["section"].is_null());
    EXPECT_TRUE(ada["semester"].is_null());
    EXPECT_EQ(ada["activeLoans"], 2);
    EXPECT_EQ(ada["overdueItems"], 1);
    EXPECT_EQ(ada["amountDue"], 2) << "3 accrued over two days less the recorded credit of 1";
    ASSERT_EQ(ada["activeLoanItems"].size(), 2u);
    EXPECT_EQ(ada["activeLoanItems"][0]["id"], todayLoan["id"]) << "newest first";
    EXPECT_EQ(ada["activeLoanItems"][0]["dueStatus"], "due_today");
    EXPECT_EQ(ada["activeLoanItems"][0]["status"], "issued");
    EXPECT_EQ(ada["activeLoanItems"][1]["status"], "overdue");
    EXPECT_EQ(ada["activeLoanItems"][1]["fineAmountDue"], 3);
    EXPECT_EQ(ada["activeLoanItems"][1]["title"], "Title rec-1");
    EXPECT_EQ(ada["activeReservations"], 0);
    // Opened at the same instant: the smaller id is first in line.
    const bool firstIsSmaller = first["id"].get<std::string>() < second["id"].get<std::string>();
    const Json waiting = lookup("m-2").at(0);
    EXPECT_EQ(waiting["activeReservations"], 1);
    EXPECT_EQ(waiting["activeReservationItems"][0]["id"], first["id"]);
    EXPECT_EQ(waiting["activeReservationItems"][0]["queuePosition"], firstIsSmaller ? 1 : 2);
    EXPECT_EQ(lookup("m-3").at(0)["activeReservationItems"][0]["queuePosition"], firstIsSmaller ? 2 : 1);

    exec("UPDATE circulation_transactions SET metadata_json = ? WHERE id = 'fine-1'", {Json{{"amount", -50}}.dump()});
    EXPECT_EQ(lookup("m-1").at(0)["amountDue"], 0) << "never below zero";

    const Json idle = lookup("m-5").at(0);
    EXPECT_EQ(idle["activeLoans"], 0);
    EXPECT_EQ(idle["activeLoanItems"], Json::array());
    EXPECT_EQ(idle["activeReservations"], 0);
    EXPECT_EQ(idle["activeReservationItems"], Json::array());
    EXPECT_EQ(idle["amountDue"], 0);
    EXPECT_EQ(idle["borrowingLimit"], 5);
}

TEST_F(CirculationMemberLookupTest, MembersAreFoundThroughIndexes) {
    addMember("m-1");
    const bool fullText = store().members().prepareMemberSearch(std::string(kTenant));
    const std::string text = store().withConnection([&](sqlite::Connection& db) {
        const auto statement = collection::deskMemberLookupStatement(store(), kTenant, "Ada", "L1", 10, fullText);
        std::string plan;
        for (const auto& step : db.query("EXPLAIN QUERY PLAN " + statement.text, statement.params)) {
            plan += step.value("detail", std::string()) + "\n";
        }
        return plan;
    });
    EXPECT_EQ(text.find("SCAN m\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("SCAN m USING"), std::string::npos) << text;
}

// A desk scan is a read: once the session's first lookup has made its tables, a lookup takes no
// write lock and runs no schema statement.
TEST_F(CirculationMemberLookupTest, DeskLookupsStartNoWriteTransactionAndRunNoSchemaStatement) {
    addMember("m-1", {.libraries = {"L1"}});
    named("m-1", "Amina Rahman", "C100");
    addCopy("c-1", "H1");
    lookup("C100");
    circulation().lookupCirculationCopies(kTenant, "c-1", "issue", "", 10);

    std::vector<std::string> statements;
    store().withConnection([&](sqlite::Connection& db) {
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* sink, void* statement, void*) {
                if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement))) {
                    static_cast<std::vector<std::string>*>(sink)->push_back(sql);
                }
                return 0;
            },
            &statements);
    });
    EXPECT_EQ(ids(lookup("C100")), std::vector<std::string>{"m-1"});
    EXPECT_EQ(ids(lookup("amina")), std::vector<std::string>{"m-1"});
    circulation().lookupCirculationCopies(kTenant, "c-1", "issue", "", 10);
    store().withConnection([](sqlite::Connection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    ASSERT_FALSE(statements.empty());
    for (const auto& sql : statements) {
        for (const char* word : {"BEGIN", "CREATE ", "INSERT ", "UPDATE ", "DELETE ", "ALTER "}) {
            EXPECT_NE(sql.rfind(word, 0), 0u) << sql;
        }
    }
}

// A card scan reads the money on its loans with the member (no statement of its own): each loan
// shows the fine, currency and deposit the copy's own scan shows. A loan with its own fine policy
// and currency, one under the plan's policy, open fines of another member, another library and a
// credit, and a deposit stored in small letters, which the loans' capital codes never meet.
TEST_F(CirculationMemberLookupTest, ACardScansLoanMoneyEqualsEachCopysScan) {
    addPlan("p-fine", Json{{"fine_applicable", true}, {"late_fine_per_day", 2}, {"maximum_fine_limit", 5}});
    addMember("m-1", {.plan = "p-fine", .libraries = {"L1"}});
    addMember("m-2", {.libraries = {"L1"}});
    addTitle("rec-1", "h-1");
    addTitle("rec-2", "h-2");
    addCopy("c-1", "h-1");
    addCopy("c-2", "h-2");
    setDue(issue("c-1", "m-1"), now() - hours(24 * 3),
           Json{{"fine_policy_snapshotted", true}, {"fine_rate", 2}, {"fine_maximum", 100}, {"fine_currency", "eur"}});
    setDue(issue("c-2", "m-1"), now() - hours(24 * 4), Json::object());
    const auto fine = [&](const std::string& id, const std::string& memberId, const std::string& library, double amount) {
        addOpenFine(id, memberId, library, "c-1", Json{{"amount_due", amount}});
    };
    fine("f-1", "m-1", kLibrary, 7.5);
    fine("f-2", "m-2", kLibrary, 50);
    fine("f-3", "m-1", "L2", 50);
    fine("f-4", "m-1", kLibrary, -3);
    const std::string usual = circulation().lookupCirculationCopies(kTenant, "c-2", "return", "", 10).at(0)["currencyCode"];
    const auto deposit = [&](const std::string& id, const std::string& currency, int minor) {
        exec("INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, party_name, invoice_date, "
             "currency_code, subtotal_minor, total_minor, paid_minor, balance_minor, status, description, created_by, "
             "updated_by, created_at, updated_at, member_id, source_type) VALUES (?, ?, 'L1', ?, 'M', '2026-01-01', ?, "
             "?, ?, ?, 0, 'paid', 'Deposit', 'x', 'x', 'x', 'x', 'm-1', 'circulation_deposit')",
             {id, kTenant, "INV-" + id, currency, minor, minor, minor});
    };
    deposit("d-1", "EUR", 5000);
    deposit("d-2", "eur", 9900);
    deposit("d-3", usual, 2000);
    addDepositAdjustment("adj", "m-1", "EUR", 1250);

    const Json card = lookup("m-1").at(0);
    ASSERT_EQ(card["activeLoanItems"].size(), 2u);
    struct Expected {
        const char* copy;
        double fine;
        std::string currency;
        double deposit;
    };
    for (const Expected& expected : {Expected{"c-1", 7.5, "EUR", 37.5}, Expected{"c-2", 5, usual, 20}}) {
        SCOPED_TRACE(expected.copy);
        const auto item = std::find_if(card["activeLoanItems"].begin(), card["activeLoanItems"].end(),
                                       [&](const Json& loan) { return loan["copyId"] == expected.copy; });
        ASSERT_NE(item, card["activeLoanItems"].end());
        const Json scanned = circulation().lookupCirculationCopies(kTenant, expected.copy, "return", "", 10).at(0);
        EXPECT_EQ((*item)["fineAmountDue"], expected.fine);
        EXPECT_EQ((*item)["currencyCode"], expected.currency);
        EXPECT_EQ((*item)["securityDepositBalance"], expected.deposit);
        for (const char* figure : {"fineAmountDue", "currencyCode", "securityDepositBalance"}) {
            EXPECT_EQ((*item)[figure], scanned[figure]) << figure;
        }
    }
}

// A scan at the desk reads no stored schema: schema facts come from the connection's names kept
// per schema version and the schema the engine holds.
TEST_F(CirculationMemberLookupTest, ABarcodeOrCardScanReadsNoStoredSchema) {
    addMember("m-1", {.libraries = {"L1"}});
    named("m-1", "Amina Rahman", "C100");
    addCopy("c-1", "H1");
    for (int round = 0; round < 2; ++round) {
        lookup("C100");
        circulation().lookupCirculationCopies(kTenant, "c-1", "issue", "", 10);
    }
    const auto statementsOf = [&](const std::function<void()>& scan) {
        std::vector<std::string> statements;
        {
            const testing::StatementTrace trace(store());
            scan();
            statements = trace.statements();
        }
        std::string listed;
        for (const auto& sql : statements) {
            listed += sql.substr(0, 160) + "\n";
            EXPECT_EQ(sql.find("sqlite_master"), std::string::npos) << sql;
            EXPECT_EQ(sql.find("pragma_table_info"), std::string::npos) << sql;
        }
        return std::make_pair(statements.size(), listed);
    };
    const auto copyScan = statementsOf([&] { circulation().lookupCirculationCopies(kTenant, "c-1", "issue", "", 10); });
    const auto cardScan = statementsOf([&] { EXPECT_EQ(ids(lookup("C100")), std::vector<std::string>{"m-1"}); });
    EXPECT_FALSE(copyScan.second.empty());
    EXPECT_FALSE(cardScan.second.empty());
    // A scan at the desk is at most three statements: the schema version, the look-up and, for a
    // member, the loans, reservations and fines in one; the zone and currency are kept until a write.
    EXPECT_LE(copyScan.first, 3u) << copyScan.second;
    EXPECT_LE(cardScan.first, 3u) << cardScan.second;

    // With a copy on loan, its fine, the plan's fine policy and the deposit come in one more.
    addTitle("rec-1", "h-1");
    addCopy("c-2", "h-1");
    issue("c-2", "m-1");
    for (int round = 0; round < 2; ++round) {
        lookup("C100");
        circulation().lookupCirculationCopies(kTenant, "c-2", "return", "", 10);
    }
    const auto lentScan = statementsOf([&] {
        const auto found = circulation().lookupCirculationCopies(kTenant, "c-2", "return", "", 10);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]["borrowerMemberId"], "m-1");
    });
    const auto borrowerScan = statementsOf([&] { EXPECT_EQ(ids(lookup("C100")), std::vector<std::string>{"m-1"}); });
    EXPECT_LE(lentScan.first, 3u) << lentScan.second;
    EXPECT_LE(borrowerScan.first, 3u) << borrowerScan.second;
}

// Each scan at the desk is a new text to look for, bound to the same statements: scans of other
// copies, cards, names and titles (each "contains" pattern among them) plan none of those
// statements again, and each still finds what it names.
TEST_F(CirculationMemberLookupTest, ScansOfOtherCopiesAndCardsAreNotPlannedAgain) {
    addMember("m-1", {.libraries = {"L1"}});
    addMember("m-2", {.libraries = {"L1"}});
    named("m-1", "Amina Rahman", "C100");
    named("m-2", "Babar Ali", "C200");
    addTitle("rec-1", "h-1");
    addTitle("rec-2", "h-2");
    addCopy("c-1", "h-1");
    addCopy("c-2", "h-1");
    addCopy("c-3", "h-2");
    issue("c-2", "m-1");
    issue("c-3", "m-2");
    for (int round = 0; round < 3; ++round) {
        for (const auto& [card, member] : {std::pair{"C100", "m-1"}, {"C200", "m-2"}, {"Amina", "m-1"}, {"Babar", "m-2"}}) {
            EXPECT_EQ(ids(lookup(card)), std::vector<std::string>{member}) << card;
        }
        for (const auto& [copy, mode] : {std::pair{"c-1", "issue"}, {"c-2", "return"}, {"c-3", "return"}}) {
            const auto found = circulation().lookupCirculationCopies(kTenant, copy, mode, "", 10);
            ASSERT_FALSE(found.empty()) << copy;
            EXPECT_EQ(found[0]["copyId"], copy);
        }
        const std::string title = "Title rec-" + std::to_string(round % 2 + 1);
        const auto titled = circulation().lookupCirculationCopies(kTenant, title, "issue", "", 10);
        ASSERT_FALSE(titled.empty()) << title;
        EXPECT_EQ(titled[0]["title"], title);
    }
    const int kept = store().withConnection([](sqlite::Connection& db) {
        int scans = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s != nullptr; s = sqlite3_next_stmt(db.handle(), s)) {
            const std::string sql = sqlite3_sql(s);
            if (sql.find("lookup_found") == std::string::npos && sql.find("'deposit'") == std::string::npos) continue;
            ++scans;
            EXPECT_EQ(sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0), 0) << sql.substr(0, 200);
        }
        return scans;
    });
    // The card look-up, the copy look-ups by mode and the loans' money read.
    EXPECT_GE(kept, 3);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
