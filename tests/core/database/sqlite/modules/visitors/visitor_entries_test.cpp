#include <gtest/gtest.h>

#include "core/database/sqlite/modules/visitors/visitor_circulation_link.h"
#include "core/database/sqlite/modules/visitors/visitor_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::VisitorStoreTest;
using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;

class VisitorEntriesTest : public VisitorStoreTest {
protected:
    VisitorEntriesTest() {
        for (const char* id : {"m-1", "m-2"}) addAttachedMember(id);
        addMember("m-away", {.libraries = {"L2"}});
    }
};

}  // namespace

TEST_F(VisitorEntriesTest, ScansWithinTheDuplicateWindowAreIgnored) {
    struct Case {
        const char* firstMethod;
        milliseconds gap;
        const char* secondMethod;
        const char* action;
    };
    const Case cases[] = {
        {"card_scan", milliseconds(1000), "card_scan", "duplicate_ignored"},
        {"card_scan", milliseconds(1199), "manual", "duplicate_ignored"},
        {"card_scan", milliseconds(1200), "card_scan", "out"},
        {"card_scan", milliseconds(2000), "card_scan", "out"},
        {"manual", milliseconds(0), "card_scan", "out"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string member = "case-" + std::to_string(++n);
        addAttachedMember(member);
        const Json in = toggle(member, c.firstMethod);
        ASSERT_EQ(in["action"], "in");
        clock().advance(c.gap);
        const auto dirtyBefore = store().changeCounter();
        const Json second = toggle(member, c.secondMethod);
        EXPECT_EQ(second["action"], c.action) << member;
        EXPECT_EQ(second["duplicateIgnored"], std::string(c.action) == "duplicate_ignored") << member;
        EXPECT_EQ(second["visit"]["id"], in["visit"]["id"]) << member;
        EXPECT_EQ(store().changeCounter(), dirtyBefore + 1) << "an ignored scan still counts as a change";
        clock().advance(std::chrono::seconds(10));
    }
}

TEST_F(VisitorEntriesTest, AnExitClosesTheVisitAndTheNextScanOpensANewOne) {
    const Json in = toggle("m-1");
    EXPECT_EQ(in["visit"]["status"], "inside");
    EXPECT_EQ(in["visit"]["entry_method"], "card_scan");
    EXPECT_EQ(in["visit"]["purpose"], "other");
    EXPECT_EQ(in["visit"]["open_member_key"], "org-1:L1:m-1");
    EXPECT_EQ(in["visit"]["entered_at"], "2026-01-01T00:00:00.000Z");
    EXPECT_TRUE(in["visit"]["duration_seconds"].is_null());

    clock().advance(milliseconds(90'750));
    const Json out = toggle("m-1", "manual");
    EXPECT_EQ(out["visit"]["status"], "completed");
    EXPECT_EQ(out["visit"]["exit_method"], "manual");
    EXPECT_EQ(out["visit"]["exited_by"], "local-admin");
    EXPECT_EQ(out["visit"]["duration_seconds"], 90);
    EXPECT_TRUE(out["visit"]["open_member_key"].is_null());
    EXPECT_EQ(out["visit"]["member_name"], "Member m-1");

    clock().advance(std::chrono::seconds(5));
    EXPECT_EQ(toggle("m-1")["action"], "in");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_visits WHERE member_id = 'm-1'"), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_visit_audits WHERE action = 'entry'"), 2);
    const auto exitAudit = row("SELECT before_json, after_json, reason FROM visitor_visit_audits WHERE action = 'exit'");
    EXPECT_EQ(Json::parse(exitAudit->at("before_json").get<std::string>())["exited_at"], nullptr);
    EXPECT_EQ(Json::parse(exitAudit->at("after_json").get<std::string>())["status"], "completed");
    EXPECT_TRUE(exitAudit->at("reason").is_null());
}

TEST_F(VisitorEntriesTest, RefusalsWriteNothing) {
    EXPECT_EQ(errorOf([&] { toggle("m-away"); }), "The member is not attached to this library.");
    EXPECT_EQ(errorOf([&] { toggle("nobody"); }), "The member is not attached to this library.");
    EXPECT_EQ(errorOf([&] { visitors().exitVisitorRow("missing"); }), "Visitor record not found.");
    const Json guest = visitors().createGuestVisitorRow(kTenant, kLibrary, "  Ada  ", std::nullopt, "study", " n ");
    visitors().exitVisitorRow(guest["id"]);
    EXPECT_EQ(errorOf([&] { visitors().exitVisitorRow(guest["id"]); }), "This visitor is already checked out.");

    signInStaff({"visitors.entry.record"}, {"L2"});
    EXPECT_EQ(errorOf([&] { toggle("m-1"); }), "The current staff account cannot access this library.");
    EXPECT_EQ(errorOf([&] { visitors().exitVisitorRow(guest["id"]); }),
              "The current staff account cannot access this library.");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_visits WHERE member_id IS NOT NULL"), 0);
}

TEST_F(VisitorEntriesTest, AGuestIsTrimmedHoldsNoKeyAndNeverBlocks) {
    lendInHouse("m-1", "whatever");
    const Json guest = visitors().createGuestVisitorRow(kTenant, kLibrary, "  Ada  ", std::string(" 017 "), "study",
                                                        std::nullopt);
    EXPECT_EQ(guest["visitor_type"], "guest");
    EXPECT_EQ(guest["guest_name"], "Ada");
    EXPECT_EQ(guest["guest_phone"], "017");
    EXPECT_TRUE(guest["notes"].is_null());
    EXPECT_TRUE(guest["open_member_key"].is_null());
    EXPECT_EQ(guest["entry_method"], "manual");
    EXPECT_EQ(visitors().exitVisitorRow(guest["id"])["status"], "completed");
}

TEST_F(VisitorEntriesTest, AnUnreturnedInHouseItemBlocksEveryExitOfItsMember) {
    const Json in = toggle("m-1");
    lendInHouse("m-1", in["visit"]["id"]);
    clock().advance(std::chrono::seconds(5));
    const auto before = snapshot({"visitor_visits", "visitor_visit_audits"});
    EXPECT_EQ(blockedCode([&] { toggle("m-1"); }), "VISITOR_ACTIVE_IN_HOUSE_LOANS");
    EXPECT_EQ(blockedCode([&] { visitors().exitVisitorRow(in["visit"]["id"]); }), "VISITOR_ACTIVE_IN_HOUSE_LOANS");
    VisitorCorrectionRequest close{.visitId = in["visit"]["id"], .reason = "left", .exitedAt = "2026-01-01T01:00:00Z"};
    EXPECT_EQ(blockedCode([&] { visitors().correctVisitorRow(close); }), "VISITOR_ACTIVE_IN_HOUSE_LOANS");
    EXPECT_EQ(snapshot({"visitor_visits", "visitor_visit_audits"}), before);

    // A loan in another library does not hold the member here.
    exec("UPDATE reading_room_in_house_loans SET library_id = 'L2'");
    EXPECT_EQ(toggle("m-1")["action"], "out");
}

TEST_F(VisitorEntriesTest, ExitAllRunsInBatchesAndCountsTheBlocked) {
    // 450 open visits: 448 members and 2 guests; two members hold in-house items.
    for (int i = 0; i < 448; ++i) {
        const std::string id = "bulk-" + std::to_string(i);
        addAttachedMember(id);
        toggle(id);
    }
    visitors().createGuestVisitorRow(kTenant, kLibrary, "G1", std::nullopt, "other", std::nullopt);
    visitors().createGuestVisitorRow(kTenant, kLibrary, "G2", std::nullopt, "other", std::nullopt);
    lendInHouse("bulk-7", "s-1");
    lendInHouse("bulk-300", "s-2", "c-2");
    toggle("m-2");
    exec("UPDATE visitor_visits SET library_id = 'L2', open_member_key = 'org-1:L2:m-2' WHERE member_id = 'm-2'");

    const auto dirty = store().changeCounter();
    const Json result = visitors().exitAllVisitorRows(kTenant, kLibrary);
    EXPECT_EQ(result, (Json{{"exited", 448}, {"blocked", 2}, {"skipped", 0}}));
    EXPECT_EQ(store().changeCounter(), dirty + 1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_visits WHERE exited_at IS NULL AND library_id = 'L1'"), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_visits WHERE member_id = 'm-2' AND exited_at IS NULL"), 1)
        << "another library's visitors stay inside";
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_visit_audits WHERE action = 'exit'"), 448);

    const Json again = visitors().exitAllVisitorRows(kTenant, kLibrary);
    EXPECT_EQ(again, (Json{{"exited", 0}, {"blocked", 2}, {"skipped", 0}}));
    EXPECT_EQ(store().changeCounter(), dirty + 1) << "nothing exited, no change";
}

TEST_F(VisitorEntriesTest, CirculationOpensAVisitOnceAndLinksEachTransactionOnce) {
    const auto link = [&](const std::string& member, const char* activity, const std::string& tx) {
        Json visit;
        inTransaction([&](sqlite::Connection& db) {
            visit = visitors::associateVisitorCirculationInTransaction(db, activity, kLibrary, member, tx, kTenant,
                                                                       "local-admin", "2026-01-01T00:00:00.000Z");
        });
        return visit;
    };
    const Json issued = link("m-1", "item_issued", "t-1");
    EXPECT_EQ(issued["purpose"], "borrowing");
    EXPECT_EQ(issued["entry_method"], "circulation");
    EXPECT_EQ(issued["status"], "inside");
    EXPECT_EQ(link("m-1", "item_issued", "t-2")["id"], issued["id"]);
    link("m-1", "item_issued", "t-2");
    EXPECT_EQ(link("m-2", "item_returned", "t-3")["purpose"], "returning");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_visits"), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_visit_activities"), 3);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM visitor_visit_audits WHERE action = 'entry'"), 2);
    // The member is inside, so the desk's next scan lets them leave.
    clock().advance(std::chrono::seconds(3));
    EXPECT_EQ(toggle("m-1")["action"], "out");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
