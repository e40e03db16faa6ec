// The balance a reminder tells is the amount the desk's member card shows, each fine once.
#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/notification_event_reads.h"
#include "core/database/sqlite/sqlite_database.h"
#include "support/fake_clock.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;

constexpr std::chrono::sys_seconds kBalanceNow =
    std::chrono::sys_days(std::chrono::year(2026) / 6 / 20) + std::chrono::hours(12);

class MemberOwedNowTest : public CirculationStoreTest {
protected:
    MemberOwedNowTest() : MemberOwedNowTest(std::make_shared<testing::FakeClock>()) {}
    explicit MemberOwedNowTest(std::shared_ptr<testing::FakeClock> clock)
        : CirculationStoreTest(clock), _clock(std::move(clock)) {
        _clock->set(kBalanceNow);
    }

    // Fine 5 a day, due on 15 June: five days late on 20 June.
    Json lateLoan(const std::string& copy, const std::string& memberId) {
        const Json loan = issue(copy, memberId);
        exec("UPDATE circulation_transactions SET due_at = ?, metadata_json = ? WHERE id = ?",
             {collection::circulationTimeText(kBalanceNow - std::chrono::hours(24 * 5)),
              Json{{"fine_policy_snapshotted", true}, {"fine_rate", 5}, {"fine_maximum", 0}}.dump(),
              loan["id"].get<std::string>()});
        return loan;
    }
    void fineRecord(const std::string& id, const std::string& copy, const std::string& memberId, double amount) {
        exec("INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, "
             "member_id, transaction_type, status, metadata_json, opened_at, created_at, updated_at) VALUES (?, ?, ?, "
             "'L1', ?, ?, 'fine', 'open', ?, 'x', 'x', 'x')",
             {id, id, kTenant, copy, memberId, Json{{"amount", amount}}.dump()});
    }
    std::string reminderBalance(const std::string& memberId) {
        return store().withConnection([&](sqlite::Connection& db) {
            notification_detail::NotificationEventReads reads(kTenant);
            return reads.openBalanceText(db, memberId, *_clock);
        });
    }
    double deskAmount(const std::string& memberId) {
        return circulation().lookupCirculationMembers(kTenant, memberId, "", 10).at(0)["amountDue"].get<double>();
    }

    std::shared_ptr<testing::FakeClock> _clock;
};

}  // namespace

TEST_F(MemberOwedNowTest, TheReminderTellsWhatTheDeskCardShows) {
    addTitle("rec-1", "h-1");
    for (const char* copy : {"c-1", "c-2", "c-3", "c-4", "c-5"}) addCopy(copy, "h-1");
    struct Case {
        const char* member;
        const char* balance;
    };
    const std::vector<Case> cases = {
        {"m-accrued", "USD 25.00"},
        {"m-posted", "USD 10.00"},
        {"m-both", "USD 25.00"},
        {"m-credit", "USD 20.00"},
        {"m-nothing", "USD 0.00"},
    };
    for (const auto& c : cases) addMember(c.member, {.libraries = {"L1"}});
    lateLoan("c-1", "m-accrued");
    fineRecord("fine-posted", "c-2", "m-posted", 10);
    // The fine posted for the open loan is part of what the loan has accrued: counted once.
    lateLoan("c-3", "m-both");
    fineRecord("fine-of-loan", "c-3", "m-both", 10);
    lateLoan("c-4", "m-credit");
    fineRecord("credit", "c-5", "m-credit", -5);

    for (const auto& c : cases) {
        EXPECT_EQ(reminderBalance(c.member), c.balance) << c.member;
        const double desk = deskAmount(c.member);
        char expected[32];
        std::snprintf(expected, sizeof expected, "USD %.2f", desk);
        EXPECT_EQ(reminderBalance(c.member), expected) << c.member;
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
