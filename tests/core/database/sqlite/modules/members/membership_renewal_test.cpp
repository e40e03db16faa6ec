#include <gtest/gtest.h>

#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/database/sqlite/modules/members/membership_fee.h"
#include "core/database/sqlite/modules/members/membership_periods.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

class MembershipRenewalTest : public MemberStoreTest {
protected:
    std::string newMember(const std::string& memberId = "R-1") {
        return create(memberPayload("Renew " + memberId, memberId + "@example.org", memberId))["id"].get<std::string>();
    }
    void setExpiry(const std::string& id, const std::string& expiry) {
        exec("UPDATE members SET membership_expiry_date = ? WHERE id = ?", {expiry, id});
        exec("UPDATE member_membership_periods SET expiry_date = ? WHERE member_id = ?", {expiry, id});
    }
    Json periodOf(const std::string& id, const std::string& source) {
        return *row("SELECT * FROM member_membership_periods WHERE member_id = ? AND source = ?", {id, source});
    }
};

TEST(MembershipRules, ReadingsOfDurationRenewalAndFees) {
    EXPECT_EQ(members::periodDurationDays(nullptr), 365);
    EXPECT_EQ(members::periodDurationDays("30"), 30);
    EXPECT_EQ(members::periodDurationDays(30.5), 365);
    EXPECT_EQ(members::periodDurationDays(-4), 0);
    EXPECT_TRUE(members::periodAutoRenews("TRUE"));
    EXPECT_FALSE(members::periodAutoRenews("yes"));

    struct Case {
        std::vector<members::Json> values;
        long long minor;
    };
    const std::vector<Case> cases = {
        {{150.5}, 15050}, {{"1.005"}, 101}, {{1.005}, 101}, {{100, "50"}, 15000},
        {{"abc", true, nullptr, -5}, 0}, {{"1e2"}, 10000}, {{" 0.004 "}, 0}, {{"0.005"}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(members::feeMinorUnits(c.values), c.minor) << members::Json(c.values).dump();
}

TEST(MembershipDates, CalendarDaysDoNotDriftAcrossSummerTime) {
    EXPECT_EQ(members::formatCalendarDate(members::addCalendarDays({2026, 3, 1}, 30)), "2026-03-31");
    EXPECT_EQ(members::formatCalendarDate(members::addCalendarDays({2024, 2, 28}, 1)), "2024-02-29");
    EXPECT_EQ(members::formatCalendarDate(members::renewalStartDate(std::string("2026-01-11"), {2026, 1, 1})),
              "2026-01-12");
    EXPECT_EQ(members::formatCalendarDate(members::renewalStartDate(std::string("2026-01-01"), {2026, 1, 1})),
              "2026-01-02");
    for (const auto& lapsed : {"2025-12-31", "", "soon"}) {
        EXPECT_EQ(members::formatCalendarDate(members::renewalStartDate(std::string(lapsed), {2026, 1, 1})), "2026-01-01");
    }
}

TEST_F(MembershipRenewalTest, AnEarlyRenewalKeepsTodaysPeriodActiveUntilItEnds) {
    const std::string id = newMember();
    setExpiry(id, "2026-01-11");
    const Json renewed = members().renewMemberRow(id, std::nullopt);

    EXPECT_EQ(periodOf(id, "created")["status"], "active");
    const Json next = periodOf(id, "manual_renewal");
    EXPECT_EQ(next["start_date"], "2026-01-12");
    EXPECT_EQ(next["expiry_date"], "2026-02-11");
    EXPECT_EQ(next["status"], "scheduled");
    EXPECT_EQ(next["renewed_from_period_id"], periodOf(id, "created")["id"]);
    EXPECT_EQ(renewed["membership_start_date"], "2026-01-01");
    EXPECT_EQ(renewed["membership_expiry_date"], "2026-02-11");
    EXPECT_FALSE(renewed.contains("accounts"));
    EXPECT_EQ(auditRows("member").back()["event"], "RENEW");

    // Once the running period has ended the waiting one takes over at the next renewal.
    clock().advance(std::chrono::hours(24 * 12));
    members().renewMemberRow(id, std::nullopt);
    EXPECT_EQ(periodOf(id, "created")["status"], "renewed");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_membership_periods WHERE member_id = ? AND status = 'active' AND "
                      "start_date = '2026-01-12'",
                      {id}),
              1);
    EXPECT_EQ(textOf("SELECT membership_start_date FROM members WHERE id = ?", {id}), "2026-01-12");
}

TEST_F(MembershipRenewalTest, ALapsedMembershipRenewsFromTodayAndClosesTheOldPeriod) {
    const std::string id = newMember();
    setExpiry(id, "2025-12-31");
    const Json renewed = members().renewMemberRow(id, std::nullopt);
    EXPECT_EQ(periodOf(id, "created")["status"], "renewed");
    EXPECT_EQ(periodOf(id, "manual_renewal")["status"], "active");
    EXPECT_EQ(renewed["membership_start_date"], "2026-01-01");
    EXPECT_EQ(renewed["membership_expiry_date"], "2026-01-31");
}

TEST_F(MembershipRenewalTest, FeesArePostedInTheMembersTransactionForTheSessionStaffMember) {
    Json payload = memberPayload("Payer", "payer@example.org", "P-1");
    payload["financial_collection"] = {{"library_id", "lib-1"}, {"actor_id", "someone-else"}, {"method", ""}};
    const Json created = create(payload);
    ASSERT_TRUE(created.contains("accounts"));
    const auto invoice = *row("SELECT * FROM account_invoices WHERE source_type = 'member_registration'");
    EXPECT_EQ(invoice["total_minor"], 15000);
    EXPECT_EQ(invoice["created_by"], "admin-uuid");
    EXPECT_EQ(invoice["invoice_date"], "2026-01-01");
    EXPECT_EQ(invoice["currency_code"], "INR");
    EXPECT_EQ(textOf("SELECT method FROM account_payments WHERE invoice_id = ?", {invoice["id"].get<std::string>()}),
              "cash");

    const std::string id = created["id"].get<std::string>();
    const Json renewed =
        members().renewMemberRow(id, Json{{"library_id", "lib-1"}, {"payment_date", "2026-01-05"}});
    EXPECT_EQ(renewed["accounts"]["invoice"]["total_minor"], 15050);
    EXPECT_EQ(renewed["accounts"]["invoice"]["invoice_date"], "2026-01-05");

    const std::string before = snapshot(kMemberTables);
    EXPECT_EQ(refusal([&] { members().renewMemberRow(id, Json{{"library_id", "lib-2"}}); }),
              "Select a library assigned to this member.");
    EXPECT_EQ(refusal([&] { members().renewMemberRow(id, Json{{"library_id", ""}}); }),
              "Tenant, library, and responsible staff are required to collect a membership fee.");
    setRule("renewal_fee", R"({"value":0})");
    EXPECT_EQ(refusal([&] { members().renewMemberRow(id, Json{{"library_id", "lib-1"}}); }),
              "This Membership Plan does not define a collectible fee for this action.");
    EXPECT_EQ(snapshot(kMemberTables), before);
}

TEST_F(MembershipRenewalTest, RenewalChecksThePlanAndTheStaffMembersLibraries) {
    const std::string id = newMember();
    signInRestricted({"circulation.renew"}, {"lib-2"});
    EXPECT_EQ(refusal([&] { members().renewMemberRow(id, std::nullopt); }),
              "The current staff account cannot access this library.");
    signInRestricted({"circulation.renew"}, {"lib-1"});
    EXPECT_NO_THROW(members().renewMemberRow(id, std::nullopt));
    signInRestricted({"members.view"}, {"lib-1"});
    EXPECT_EQ(refusal([&] { members().renewMemberRow(id, std::nullopt); }),
              "The current staff role cannot perform this action.");

    signInOrgAdmin();
    exec("UPDATE membership_plans SET status = 'inactive' WHERE id = 'plan-1'");
    EXPECT_EQ(refusal([&] { members().renewMemberRow(id, std::nullopt); }),
              "This member does not have an active membership plan to renew.");
    EXPECT_EQ(refusal([&] { members().renewMemberRow("missing", std::nullopt); }), "Member not found.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
