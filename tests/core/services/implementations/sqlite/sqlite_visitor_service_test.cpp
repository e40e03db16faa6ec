#include <gtest/gtest.h>

#include "core/database/sqlite/modules/visitors/visitor_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_visitor_service.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::VisitorStoreTest;
using Json = nlohmann::ordered_json;

class SqliteVisitorServiceTest : public VisitorStoreTest {
protected:
    SqliteVisitorServiceTest() : service(store(), [this] { return zone; }) {
        for (const char* id : {"m-1", "m-2"}) addAttachedMember(id);
    }

    std::string zone = "UTC";
    SqliteVisitorService service;
};

}  // namespace

TEST_F(SqliteVisitorServiceTest, DayBoundariesFollowTheOrganizationsZone) {
    struct Case {
        const char* zone;
        const char* day;
        const char* start;
        const char* end;
    };
    const Case cases[] = {
        {"Asia/Dhaka", "2026-08-21", "2026-08-20T18:00:00.000Z", "2026-08-21T17:59:59.999Z"},
        {"Asia/Dhaka", "2026-08-21T23:30:00", "2026-08-20T18:00:00.000Z", "2026-08-21T17:59:59.999Z"},
        {"Not/AZone", "2026-08-21", "2026-08-21T00:00:00.000Z", "2026-08-21T23:59:59.999Z"},
        // The day clocks go forward has 23 hours, the day they go back 25.
        {"America/New_York", "2026-03-08", "2026-03-08T05:00:00.000Z", "2026-03-09T03:59:59.999Z"},
        {"America/New_York", "2026-11-01", "2026-11-01T04:00:00.000Z", "2026-11-02T04:59:59.999Z"},
    };
    for (const auto& c : cases) {
        zone = c.zone;
        EXPECT_EQ(service.dayBoundary(c.day, false), c.start) << c.zone << " " << c.day;
        EXPECT_EQ(service.dayBoundary(c.day, true), c.end) << c.zone << " " << c.day;
    }
    EXPECT_THROW(service.dayBoundary("21/08/2026", false), std::invalid_argument);
}

TEST_F(SqliteVisitorServiceTest, TheRegisterWindowHoldsItsLastMillisecond) {
    zone = "Asia/Dhaka";
    const Json visit = toggle("m-1")["visit"];
    const auto at = [&](const char* instant) {
        exec("UPDATE visitor_visits SET entered_at = ? WHERE id = ?", {instant, visit["id"].get<std::string>()});
        return service.getVisits(kTenant, kLibrary, {.from = "2026-08-21", .to = "2026-08-21"})["pagination"]["total"];
    };
    EXPECT_EQ(at("2026-08-20T17:59:59.999Z"), 0);
    EXPECT_EQ(at("2026-08-20T18:00:00.000Z"), 1);
    EXPECT_EQ(at("2026-08-21T17:59:59.999Z"), 1) << "23:59:59.999 local is still the 21st";
    EXPECT_EQ(at("2026-08-21T18:00:00.000Z"), 0);
}

TEST_F(SqliteVisitorServiceTest, TodaysSummaryIsTheLocalDay) {
    zone = "Asia/Dhaka";
    clock().set(std::chrono::sys_days{std::chrono::year{2026} / 8 / 20} + std::chrono::hours(18) +
                std::chrono::minutes(30));  // 00:30 on the 21st in Dhaka
    toggle("m-1");
    exec("UPDATE visitor_visits SET entered_at = '2026-08-20T17:59:00.000Z'");  // the 20th, still inside
    toggle("m-2");
    const Json summary = service.getSummary(kTenant, kLibrary);
    EXPECT_EQ(summary["todayVisits"], 1);
    EXPECT_EQ(summary["currentlyInside"], 2);
}

TEST_F(SqliteVisitorServiceTest, EveryOperationChecksItsPermission) {
    const Json inside = toggle("m-1")["visit"];
    const Json guest = visitors().createGuestVisitorRow(kTenant, kLibrary, "Ada", std::nullopt, "other", std::nullopt);
    clock().advance(std::chrono::seconds(5));
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"visitors.view", [&] { service.getSummary(kTenant, kLibrary); }},
        {"visitors.view", [&] { service.getVisits(kTenant, kLibrary, {}); }},
        {"visitors.view", [&] { service.getDetails(kTenant, kLibrary, inside["id"]); }},
        {"visitors.view", [&] { service.lookupMembers(kTenant, kLibrary, "m", 5); }},
        {"visitors.entry.record", [&] { service.toggleMember(kTenant, kLibrary, "m-2", "card_scan"); }},
        {"visitors.exit.record", [&] { service.toggleMember(kTenant, kLibrary, "m-1", "card_scan"); }},
        {"visitors.entry.record", [&] { service.createGuest(kTenant, kLibrary, "Ada", "other", std::nullopt, std::nullopt); }},
        {"visitors.exit.record", [&] { service.exit(kTenant, kLibrary, guest["id"]); }},
        {"visitors.exit.record", [&] { service.exitAll(kTenant, kLibrary, "anything"); }},
        {"visitors.records.correct",
         [&] { service.correct(kTenant, kLibrary, {.visitId = inside["id"], .reason = "r", .notes = "n"}); }},
        {"visitors.records.delete", [&] { service.deleteVisit(kTenant, kLibrary, inside["id"], "r"); }},
    };
    const std::vector<std::string> keys = {"visitors.view", "visitors.entry.record", "visitors.exit.record",
                                           "visitors.records.correct", "visitors.records.delete"};
    for (const auto& role : keys) {
        signInStaff({role}, {kLibrary});
        for (const auto& [needed, operation] : operations) {
            if (role == needed) continue;
            const auto before = snapshot({"visitor_visits", "visitor_visit_audits"});
            EXPECT_EQ(errorOf(operation), "The current staff role cannot perform this action.")
                << role << " running an operation of " << needed;
            EXPECT_EQ(snapshot({"visitor_visits", "visitor_visit_audits"}), before);
        }
    }
    // With its own key each passes (the delete last, as it hides the visit).
    for (const auto& [needed, operation] : operations) {
        signInStaff({needed}, {kLibrary});
        EXPECT_EQ(refusalOf(operation), "(no error)") << needed;
    }
}

TEST_F(SqliteVisitorServiceTest, MemberLookupReturnsUpToTwentyWhateverTheLimit) {
    for (int i = 0; i < 25; ++i) addAttachedMember("extra-" + std::to_string(i));
    EXPECT_EQ(service.lookupMembers(kTenant, kLibrary, "", 10).size(), 20u);
    const Json result = service.toggleMember(kTenant, kLibrary, "m-2", "manual");
    EXPECT_EQ(result["action"], "in");
    EXPECT_EQ(service.getDetails(kTenant, kLibrary, result["visit"]["id"])["visit"]["purpose"], "other");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
