#include "features/circulation_manager/domain/desk_member_rules.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/models/member.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

const CalendarDate kDeskToday{2026, 3, 16};

}  // namespace

TEST(DeskMemberRulesTest, MembershipExpiryCountsWholeDaysBeforeToday) {
    struct Case {
        Json member;
        bool expired;
    };
    const Case cases[] = {
        {Json{{"membershipExpiryDate", "2026-03-16"}}, false},
        {Json{{"membershipExpiryDate", "2026-03-16T23:59:00"}}, false},
        {Json{{"membership_expiry_date", "2026-03-15"}}, true},
        {Json{{"membershipExpiryDate", "16/03/2025"}}, false},
        {Json{{"status", " Membership  Expired"}, {"membershipExpiryDate", "2030-01-01"}}, true},
        {Json::object(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member.dump());
        EXPECT_EQ(desk_member::isExpired(c.member, kDeskToday), c.expired);
    }
}

TEST(DeskMemberRulesTest, TheCardCountsLoansOverduesAndAmounts) {
    const Json member{{"activeLoansList", Json::array({Json{{"dueAt", "2026-03-15T09:00:00"}},
                                                       Json{{"dueAt", "2026-03-16T18:00:00"}}, Json{{"dueAt", "bad"}},
                                                       Json("not a loan")})},
                      {"activeReservationItems", Json::array({Json{{"status", "queued"}}, Json{{"status", "ready"}}})}};
    EXPECT_EQ(desk_member::currentLoans(member).size(), 3U);
    EXPECT_EQ(desk_member::activeLoansText(member), "3");
    EXPECT_EQ(desk_member::overdueItems(member, kDeskToday), 1);
    EXPECT_EQ(desk_member::reservations(member).size(), 2U);
    EXPECT_EQ(desk_member::borrowingLimitText(member), "-");
    EXPECT_EQ(desk_member::amountDueMinor(member), 0);
    EXPECT_EQ(desk_member::amountDueMinor(Json{{"fineDue", "149.6"}}), 14960);

    EXPECT_EQ(desk_member::amountText("", 1250), "$12.50");
    EXPECT_EQ(desk_member::amountText(" USD ", 1250), "USD 12.50");
    EXPECT_EQ(desk_member::amountText("\u09F3", 1250), "\u09F312.50");
    EXPECT_EQ(desk_member::amountText("R", 5), "R0.05");
    EXPECT_EQ(desk_member::summaryFigure(Json(149.6), true, "\u20B9"), "\u20B9149.60");
    EXPECT_EQ(desk_member::summaryFigure(Json("12.7"), false, "$"), "12");
    EXPECT_EQ(desk_member::summaryFigure(Json("many"), false, "$"), "0");
}

TEST(DeskMemberRulesTest, ARenewalUpdatesTheChosenRecord) {
    const Json previous{{"memberId", "m1"}, {"visibleMemberId", "LIB-7"}, {"name", "Old"},
                        {"membershipPlanName", "Gold"}, {"membershipExpiryDate", "2026-03-15"}, {"status", "expired"}};
    const auto facts = desk_member::renewalFacts(previous);
    EXPECT_EQ(facts.code, "LIB-7");
    EXPECT_EQ(facts.plan, "Gold");
    EXPECT_EQ(facts.expiry, "2026-03-15");
    EXPECT_EQ(desk_member::renewalId(previous), "m1");

    Member renewed;
    renewed.id = "m1";
    renewed.fullName = "New Name";
    renewed.status = "active";
    renewed.membershipExpiryDate = "2027-03-15";
    const Json record = desk_member::renewedRecord(previous, renewed);
    EXPECT_EQ(record["membershipExpiryDate"], "2027-03-15");
    EXPECT_EQ(record["membership_expiry_date"], "2027-03-15");
    EXPECT_EQ(record["full_name"], "New Name");
    EXPECT_EQ(record["visibleMemberId"], "LIB-7");
    EXPECT_FALSE(record.contains("membershipPlan"));
    EXPECT_FALSE(desk_member::isExpired(record, kDeskToday));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
