#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_hand_on.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;
using std::chrono::hours;

class CirculationReturnTest : public CirculationStoreTest {
protected:
    CirculationReturnTest() {
        addTitle("rec-1", "h-1");
        addCopy("c-1", "h-1");
        addCopy("c-2", "h-1", kLibrary, {.createdAt = "2026-01-02T00:00:00.000Z"});
        for (const char* id : {"m-1", "m-2", "m-3", "m-4"}) addMember(id);
    }

    std::string statusOf(const Json& row) {
        return row_("SELECT status FROM circulation_transactions WHERE id = ?", row["id"]);
    }
    std::string row_(const std::string& sql, const Json& id) {
        return row(sql, {id.get<std::string>()})->begin()->get<std::string>();
    }
};

}  // namespace

TEST_F(CirculationReturnTest, AReturnClosesTheLoanAndFreesTheCopy) {
    const Json loan = issue("c-1", "m-1");
    const Json returned = circulation().returnCollectionCopy(kTenant, loan["uuid"], Json{{"ill_request_id", "ill-1"}});
    EXPECT_EQ(returned["status"], "returned");
    EXPECT_FALSE(returned["closedAt"].is_null());
    EXPECT_EQ(returned["metadata"]["ill_request_id"], "ill-1");
    EXPECT_EQ(returned["metadata"]["membership_plan_name"], "Default borrowing rule");
    EXPECT_EQ(returned["metadata"]["fine_rate"], 0);
    EXPECT_TRUE(row("SELECT active_copy_lookup_key FROM circulation_transactions")->at("active_copy_lookup_key").is_null());
    EXPECT_EQ(eventTypes(loan["id"]), (std::vector<std::string>{"issue", "return"}));
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_visit_activities WHERE activity_type = 'item_returned'"), 1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_visits"), 1) << "the open visit of the issue is reused";
    EXPECT_EQ(refusalOf([&] { giveBack(loan); }), "Circulation transaction was not found.");
    EXPECT_EQ(issue("c-1", "m-2")["status"], "issued");

    const Json held = reserve("c-2", "m-3");
    EXPECT_EQ(refusalOf([&] { giveBack(held); }), "Only issued copies can be returned.");
}

TEST_F(CirculationReturnTest, TheOldestQueuedReservationGetsTheFreedCopy) {
    const Json first = issue("c-1", "m-1");
    const Json second = issue("c-2", "m-2");
    const Json early = reserve("c-1", "m-3");
    const Json late = reserve("c-1", "m-4");
    ASSERT_EQ(early["status"], "queued");
    EXPECT_EQ(late["metadata"]["queue_position"], 2);
    exec("UPDATE circulation_transactions SET opened_at = '2026-01-01T00:00:00.000Z' WHERE id = ?",
         {early["id"].get<std::string>()});

    giveBack(second);
    const auto ready = row("SELECT status, copy_id, due_at, metadata_json FROM circulation_transactions WHERE id = ?",
                           {early["id"].get<std::string>()});
    EXPECT_EQ(ready->at("status"), "ready_for_pickup");
    EXPECT_EQ(ready->at("copy_id"), "c-2");
    EXPECT_EQ(collection::mapFromJson(ready->at("metadata_json"))["activated_copy_id"], "c-2");
    EXPECT_EQ(statusOf(late), "queued");
    EXPECT_EQ(eventTypes(early["id"]), (std::vector<std::string>{"reserve", "reservation_ready"}));

    // Its pickup time passes: the next hand-on expires it and serves the next in line.
    exec("UPDATE circulation_transactions SET due_at = '2026-01-01T00:00:00Z' WHERE id = ?", {early["id"].get<std::string>()});
    giveBack(first);
    EXPECT_EQ(statusOf(early), "expired");
    EXPECT_EQ(statusOf(late), "ready_for_pickup");
    EXPECT_EQ(eventTypes(early["id"]).back(), "expire");
}

TEST_F(CirculationReturnTest, AGoneMembersReservationNeverBlocksAReturn) {
    const Json loan = issue("c-1", "m-1");
    issue("c-2", "m-2");
    const Json orphan = reserve("c-1", "m-3");
    const Json next = reserve("c-1", "m-4");
    exec("UPDATE circulation_transactions SET opened_at = '2026-01-01T00:00:00.000Z' WHERE id = ?",
         {orphan["id"].get<std::string>()});
    exec("DELETE FROM members WHERE id = 'm-3'");
    EXPECT_EQ(giveBack(loan)["status"], "returned");
    EXPECT_EQ(statusOf(orphan), "cancelled");
    EXPECT_EQ(eventTypes(orphan["id"]).back(), "cancel");
    EXPECT_EQ(statusOf(next), "ready_for_pickup");
}

TEST_F(CirculationReturnTest, ReservationsHoldAFreeCopyOrQueue) {
    addPlan("quick", {{"hold_reservation_days", 0}, {"reservation_limit", 5}});
    addMember("m-q", {.plan = "quick"});
    const auto before = std::chrono::system_clock::now();
    const Json ready = reserve("c-1", "m-q");
    EXPECT_EQ(ready["status"], "ready_for_pickup");
    EXPECT_EQ(ready["copyId"], "c-1");
    EXPECT_LE(instant(ready["dueAt"]), std::chrono::system_clock::now() + hours(24));
    EXPECT_GE(instant(ready["dueAt"]), before + hours(24) - std::chrono::seconds(1));
    EXPECT_EQ(eventTypes(ready["id"]), (std::vector<std::string>{"reserve", "reservation_ready"}));
    EXPECT_EQ(refusalOf([&] { reserve("c-2", "m-q"); }), "This member already has an active reservation for this title.");

    // c-2 is free but c-1 is held: a second member takes c-2 ...
    EXPECT_EQ(reserve("c-2", "m-1")["copyId"], "c-2");
    // ... and a third, with nothing left, queues on the copy it chose.
    const Json queued = reserve("c-1", "m-2");
    EXPECT_EQ(queued["status"], "queued");
    EXPECT_TRUE(queued["dueAt"].is_null());
    EXPECT_EQ(queued["copyId"], "c-1");

    issue("c-1", "m-q");
    EXPECT_EQ(refusalOf([&] { reserve("c-2", "m-q"); }),
              "This item is already issued to this member. You can renew it instead.");
    EXPECT_EQ(reserve("c-1", "m-3")["metadata"]["queue_position"], 2);
    addTitle("rec-2", "h-2");
    addCopy("c-9", "h-2");
    EXPECT_EQ(refusalOf([&] { reserve("c-9", "m-3"); }),
              "This member has reached the reservation limit in their Membership Plan.");
}

TEST_F(CirculationReturnTest, OnlyReservationsCanBeCancelled) {
    const Json loan = issue("c-1", "m-1");
    const Json held = reserve("c-2", "m-2");
    EXPECT_EQ(refusalOf([&] { circulation().cancelCollectionCirculationTransaction(kTenant, loan["id"], Json::object()); }),
              "Only reservations can be cancelled.");
    EXPECT_EQ(statusOf(loan), "issued");
    const Json cancelled = circulation().cancelCollectionCirculationTransaction(
        kTenant, held["id"], Json{{"cancellation_source", "circulation_manager"}});
    EXPECT_EQ(cancelled["status"], "cancelled");
    EXPECT_EQ(cancelled["metadata"]["cancellation_source"], "circulation_manager");
    EXPECT_EQ(eventTypes(held["id"]).back(), "cancel");
}

TEST_F(CirculationReturnTest, TheEffectiveFineIsTheLargerOfRecordedAndSnapshotted) {
    const auto threeDaysAgo = collection::circulationTimeText(std::chrono::system_clock::now() - hours(72));
    const auto earlierToday = collection::circulationTimeText(std::chrono::system_clock::now() - std::chrono::seconds(1));
    struct Case {
        Json metadata;
        std::string due;
        long long recorded;
        long long expected;
    };
    const std::vector<Case> cases = {
        {{{"fine_rate", 5}, {"fine_maximum", 12}}, threeDaysAgo, 0, 1200},
        {{{"fine_rate", 5}, {"fine_maximum", 0}}, threeDaysAgo, 0, 1500},
        {{{"fine_rate", 5}, {"fine_maximum", 12}}, threeDaysAgo, 2000, 2000},
        {Json::object(), threeDaysAgo, 300, 300},
        {{{"fine_rate", "2.5"}}, earlierToday, 0, 250},
    };
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& c : cases) {
            const Json row{{"due_at", c.due}, {"metadata_json", c.metadata.dump()}};
            EXPECT_EQ(collection::effectiveReturnFineMinor(db, store().clock(), row, c.recorded), c.expected) << c.metadata.dump();
        }
    });
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
