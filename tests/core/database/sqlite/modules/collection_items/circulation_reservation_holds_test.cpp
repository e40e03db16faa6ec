// What a reservation may hold: a pickup past its time, a member who is gone and a renewal while
// another member waits, all judged on the store's clock.
#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/member_module.h"
#include "support/fake_clock.h"

namespace shelvora::testing {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// Tuesday 2026-12-15 10:00 in Dhaka (UTC+6).
const std::chrono::system_clock::time_point kTuesdayMorning{std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} +
                                                            hours(4)};

// Built before the store, which reads it from its first statement.
struct PinnedClock {
    std::shared_ptr<FakeClock> _clock = std::make_shared<FakeClock>(kTuesdayMorning);
};

class CirculationReservationHoldsTest : protected PinnedClock, public CirculationStoreTest {
protected:
    CirculationReservationHoldsTest() : CirculationStoreTest(_clock) {
        exec("INSERT INTO library_info (organization_id, timezone) VALUES (?, 'Asia/Dhaka')", {kTenant});
        addTitle("rec-1", "h-1");
        addCopy("c-1", "h-1");
        for (const char* id : {"m-1", "m-2", "m-3"}) addMember(id);
    }

    std::string statusOf(const Json& row) {
        return this->row("SELECT status FROM circulation_transactions WHERE id = ?", {row["id"].get<std::string>()})
            ->at("status")
            .get<std::string>();
    }
    Json previewOf(const std::string& action, const std::string& copy, const std::string& memberId) {
        return circulation().previewCirculationPolicy(kTenant, action, {copy}, "", memberId)["items"][0];
    }
};

TEST_F(CirculationReservationHoldsTest, APickupPastItsTimeHoldsNothingAndTheNextIssueClosesIt) {
    const Json pickup = reserve("c-1", "m-2");
    ASSERT_EQ(pickup["status"], "ready_for_pickup");
    _clock->advance(hours(24 * 3) - minutes(1));
    EXPECT_EQ(refusalOf([&] { issue("c-1", "m-1"); }), "This copy is reserved for another member.");
    EXPECT_FALSE(previewOf("issue", "c-1", "m-1")["allowed"].get<bool>());

    _clock->advance(minutes(2));  // one minute after the deadline; no summary has been read
    EXPECT_TRUE(previewOf("issue", "c-1", "m-1")["allowed"].get<bool>());
    const Json loan = issue("c-1", "m-1");
    EXPECT_EQ(loan["status"], "issued");
    EXPECT_EQ(statusOf(pickup), "expired");
    EXPECT_EQ(eventTypes(pickup["id"].get<std::string>()),
              (std::vector<std::string>{"reserve", "reservation_ready", "expire"}));
}

TEST_F(CirculationReservationHoldsTest, PickupDeadlinesCountCalendarDaysAndSkipClosedDays) {
    // Friday (5) is closed: a three-day hold from Tuesday ends on Saturday.
    exec("UPDATE organization_calendar_settings SET weekly_holidays_json = '[5]' WHERE tenant_id = ?", {kTenant});
    const Json pickup = reserve("c-1", "m-2");
    const auto due = store().withConnection([&](sqlite::Connection& db) {
        return collection::organizationDateText(db, *collection::parseCirculationTime(db, pickup["dueAt"].get<std::string>()));
    });
    EXPECT_EQ(due, "2026-12-19");

    // The hand-on to the next in line counts the same way.
    const Json loan = issue("c-1", "m-2");
    const Json queued = reserve("c-1", "m-3");
    ASSERT_EQ(queued["status"], "queued");
    giveBack(loan);
    const auto handedOn = row("SELECT due_at FROM circulation_transactions WHERE id = ?", {queued["id"].get<std::string>()});
    const auto handedOnDay = store().withConnection([&](sqlite::Connection& db) {
        return collection::organizationDateText(db, *collection::parseCirculationTime(db, handedOn->at("due_at").get<std::string>()));
    });
    EXPECT_EQ(handedOnDay, "2026-12-19");
}

TEST_F(CirculationReservationHoldsTest, DeletingAMemberCancelsTheirReservationsAndHandsTheCopyOn) {
    const Json ready = reserve("c-1", "m-2");
    const Json blocker = issue("c-1", "m-2");  // m-2 collects, then m-3 waits for the next return
    const Json waiting = reserve("c-1", "m-3");
    ASSERT_EQ(waiting["status"], "queued");
    giveBack(blocker);
    ASSERT_EQ(statusOf(waiting), "ready_for_pickup");
    (void)ready;

    // m-3 holds the copy and m-1 waits behind: deleting m-3 passes the copy to m-1.
    const Json next = reserve("c-1", "m-1");
    ASSERT_EQ(next["status"], "queued");
    signInAdministrator(std::string(kTenant));  // the member store works in the session's organization
    store().members().deleteMemberRow("m-3");
    EXPECT_EQ(statusOf(waiting), "cancelled");
    EXPECT_EQ(statusOf(next), "ready_for_pickup");

    // With nobody in line the title can be issued to anyone once the holder is gone.
    store().members().deleteMemberRow("m-1");
    EXPECT_EQ(statusOf(next), "cancelled");
    EXPECT_EQ(issue("c-1", "m-2")["status"], "issued");
}

TEST_F(CirculationReservationHoldsTest, AReservationOfAMemberRemovedWithoutTheStoreHoldsNothing) {
    // Rows left by an older version, whose member row went without its reservations.
    const Json ready = reserve("c-1", "m-2");
    exec("DELETE FROM members WHERE id = 'm-2'");
    EXPECT_TRUE(previewOf("issue", "c-1", "m-1")["allowed"].get<bool>());
    EXPECT_EQ(issue("c-1", "m-1")["status"], "issued");
    (void)ready;
}

TEST_F(CirculationReservationHoldsTest, ARenewalWaitsForAQueuedMemberUnlessAnotherCopyIsFree) {
    addCopy("c-2", "h-1");
    const Json loan = issue("c-1", "m-1");
    issue("c-2", "m-3");
    ASSERT_EQ(reserve("c-1", "m-2")["status"], "queued");

    const Json preview = previewOf("renew", "c-1", "m-1");
    EXPECT_FALSE(preview["allowed"].get<bool>());
    EXPECT_EQ(preview["warnings"], Json::array({"Bad state: This item is reserved for another member."}));
    EXPECT_EQ(refusalOf([&] {
                  circulation().renewCollectionCopy(kTenant, loan["id"].get<std::string>(), std::nullopt, Json::object());
              }),
              "This item is reserved for another member.");

    addCopy("c-3", "h-1");  // a copy on the shelf serves the waiting member
    EXPECT_TRUE(previewOf("renew", "c-1", "m-1")["allowed"].get<bool>());
    const Json renewed =
        circulation().renewCollectionCopy(kTenant, loan["id"].get<std::string>(), std::nullopt, Json::object());
    EXPECT_EQ(renewed["transactionType"], "renewal");
}

}  // namespace
}  // namespace shelvora::testing
