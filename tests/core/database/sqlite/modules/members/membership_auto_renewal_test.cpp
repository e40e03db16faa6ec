#include <gtest/gtest.h>

#include "core/database/sqlite/modules/members/membership_auto_renewal.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/utils/background_executor.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace shelvora::testing;

// 2026-06-10T08:00:00Z
constexpr std::chrono::seconds kJuneTenth{1781078400};

class MembershipAutoRenewalTest : public MemberStoreTest {
protected:
    MembershipAutoRenewalTest() {
        executor = std::make_shared<ManualBackgroundExecutor>();
        members().setBackgroundExecutor(executor);
        setRule("duration_days", R"({"value":90})");
        setRule("auto_renewal", R"({"value":"TRUE"})");
    }

    // A renewing member whose membership expired on the date.
    std::string expiredMember(const std::string& card, const std::string& expiry) {
        const std::string id = create(memberPayload("Auto " + card, card + "@example.org", card))["id"].get<std::string>();
        exec("UPDATE members SET membership_expiry_date = ?, membership_auto_renewal = 1 WHERE id = ?", {expiry, id});
        exec("UPDATE member_membership_periods SET expiry_date = ? WHERE member_id = ?", {expiry, id});
        return id;
    }
    std::vector<std::string> renewalPeriods(const std::string& id) {
        std::vector<std::string> spans;
        for (const auto& period : rows("SELECT start_date, expiry_date FROM member_membership_periods WHERE member_id = "
                                       "? AND source = 'auto_renewal' ORDER BY start_date",
                                       {id})) {
            spans.push_back(period["start_date"].get<std::string>() + ".." + period["expiry_date"].get<std::string>());
        }
        return spans;
    }
    void pass() { members::autoRenewExpiredMemberships(store(), clock(), kOrg); }

    std::shared_ptr<ManualBackgroundExecutor> executor;
};

TEST(MembershipDateOnly, TakesTheLeadingRealDate) {
    EXPECT_EQ(members::dateOnlyFromTimestamp(" 2024-03-05T10:00:00Z"), std::optional<std::string>("2024-03-05"));
    EXPECT_EQ(members::dateOnlyFromTimestamp("05/03/2024"), std::nullopt);
    EXPECT_EQ(members::dateOnlyFromTimestamp("2024-02-30"), std::nullopt);
    EXPECT_EQ(members::dateOnlyFromTimestamp(""), std::nullopt);
}

TEST_F(MembershipAutoRenewalTest, ListReadsStartOnePassPerTenMinutesThatRenewsPeriodByPeriod) {
    const std::string id = expiredMember("A-1", "2026-01-31");
    const std::string blocked = expiredMember("A-2", "2026-01-31");
    exec("UPDATE members SET status = 'blocked' WHERE id = ?", {blocked});
    clock().set(std::chrono::system_clock::time_point(kJuneTenth));

    const auto before = members().getMemberRows(std::nullopt, {}, {});
    EXPECT_EQ(before.size(), 2u);
    members().getMemberRows(std::nullopt, {}, {});
    EXPECT_EQ(executor->drain(), 1);
    EXPECT_EQ(renewalPeriods(id), (std::vector<std::string>{"2026-02-01..2026-05-02", "2026-05-03..2026-08-01"}));
    EXPECT_EQ(textOf("SELECT membership_expiry_date FROM members WHERE id = ?", {id}), "2026-08-01");
    EXPECT_TRUE(renewalPeriods(blocked).empty());
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM audit_logs WHERE event = 'RENEW'"), 0);

    clock().advance(std::chrono::minutes(9));
    members().countMemberRows(std::nullopt, {});
    members().getMemberRows(std::nullopt, {}, {});
    EXPECT_EQ(executor->drain(), 0);
    clock().advance(std::chrono::minutes(1));
    members().getMemberRows(std::nullopt, {}, {});
    EXPECT_EQ(executor->drain(), 1);
}

TEST_F(MembershipAutoRenewalTest, APassGivesAtMostTwentyFourPeriodsAndZeroDaysMeansOneDayPeriods) {
    setRule("duration_days", R"({"value":-5})");
    const std::string id = expiredMember("A-3", "2026-01-01");
    clock().set(std::chrono::system_clock::time_point(kJuneTenth));
    pass();
    const auto spans = renewalPeriods(id);
    ASSERT_EQ(spans.size(), 24u);
    EXPECT_EQ(spans.front(), "2026-01-02..2026-01-02");
    EXPECT_EQ(spans.back(), "2026-01-25..2026-01-25");
}

TEST_F(MembershipAutoRenewalTest, AMemberInterruptedBetweenItsWritesIsRenewedOnceLater) {
    const std::string id = expiredMember("A-4", "2026-01-31");
    clock().set(std::chrono::system_clock::time_point(kJuneTenth));
    const long long periodsBefore = countOf("SELECT COUNT(*) FROM member_membership_periods");
    exec("CREATE TRIGGER member_mirror_fails BEFORE UPDATE OF membership_expiry_date ON members "
         "BEGIN SELECT RAISE(ABORT, 'power cut'); END");
    EXPECT_THROW(pass(), std::exception);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_membership_periods"), periodsBefore);

    exec("DROP TRIGGER member_mirror_fails");
    pass();
    pass();
    EXPECT_EQ(renewalPeriods(id), (std::vector<std::string>{"2026-02-01..2026-05-02", "2026-05-03..2026-08-01"}));
}

TEST_F(MembershipAutoRenewalTest, PlanlessMembersDoNotHoldTheBackfillPlaces) {
    const std::string dated = create(memberPayload("Dated", "dated@example.org", "B-1"))["id"].get<std::string>();
    exec("UPDATE members SET membership_start_date = NULL, membership_expiry_date = NULL, "
         "joined_at = '2024-03-05T10:00:00Z' WHERE id = ?",
         {dated});
    // 101 members whose plan is gone, with ids that sort before the dated member's.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 101) "
         "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, status, "
         "created_at, updated_at) SELECT '0000-planless-' || printf('%03d', i), 'org-1', 'none', 'type-stu', "
         "'gone-plan', 'Planless ' || i, 'active', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z' FROM n");
    pass();
    EXPECT_EQ(textOf("SELECT start_date || '..' || expiry_date FROM member_membership_periods WHERE member_id = ? AND "
                     "source = 'backfill'",
                     {dated}),
              "2024-03-05..2024-06-03");
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_membership_periods WHERE member_id LIKE '0000-planless-%'"), 0);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
