#include "core/domain/circulation/circulation_overdue_policy.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono;
using TimePoint = system_clock::time_point;

TimePoint utc(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

struct OverdueCase {
    const char* name;
    const char* zone;
    std::optional<TimePoint> due;
    TimePoint now;
    bool overdue;
    int days;
    const char* status;
};

}  // namespace

TEST(CirculationOverduePolicyTest, CountsOnTheOrganizationsCalendarDays) {
    const OverdueCase cases[] = {
        {"no due date", "UTC", std::nullopt, utc(2026, 3, 11, 12), false, 0, "normal"},
        {"23:00 UTC yesterday at 00:30 UTC", "UTC", utc(2026, 3, 10, 23), utc(2026, 3, 11, 0, 30), true, 1, "overdue"},
        {"later today", "UTC", utc(2026, 3, 11, 18), utc(2026, 3, 11, 9), false, 0, "due_today"},
        {"earlier today", "UTC", utc(2026, 3, 11, 8), utc(2026, 3, 11, 9), true, 1, "overdue"},
        {"due exactly now", "UTC", utc(2026, 3, 11, 9), utc(2026, 3, 11, 9), false, 0, "due_today"},
        {"ten days ago", "UTC", utc(2026, 3, 1, 9), utc(2026, 3, 11, 9), true, 10, "overdue"},
        {"due tomorrow", "UTC", utc(2026, 3, 12, 9), utc(2026, 3, 11, 9), false, 0, "normal"},
        // 23:59:59 New York time (UTC-5) on 15 January is 04:59:59 UTC on the 16th.
        {"New York, due tonight, 10:00 local", "America/New_York", utc(2026, 1, 16, 4, 59, 59), utc(2026, 1, 15, 15),
         false, 0, "due_today"},
        {"New York, a day late, 10:00 local", "America/New_York", utc(2026, 1, 16, 4, 59, 59),
         utc(2026, 1, 16, 15), true, 1, "overdue"},
        // 23:59:59 on 13 January in Kolkata (UTC+5:30); assessed at 00:30 local on the 15th.
        {"Kolkata, two days late just after midnight", "Asia/Kolkata", utc(2026, 1, 13, 18, 29, 59),
         utc(2026, 1, 14, 19), true, 2, "overdue"},
        {"unknown zone counts in UTC", "Mars/Olympus", utc(2026, 3, 10, 23), utc(2026, 3, 11, 0, 30), true, 1,
         "overdue"},
    };
    for (const OverdueCase& c : cases) {
        testing::FakeClock clock(c.now);
        const CirculationOverduePolicy policy(c.zone, &clock);
        const auto assessment = policy.assess(c.due);
        EXPECT_EQ(assessment.isOverdue, c.overdue) << c.name;
        EXPECT_EQ(assessment.overdueDays, c.days) << c.name;
        EXPECT_EQ(assessment.dueStatus, c.status) << c.name;
    }
}

TEST(CirculationOverduePolicyTest, FineIsDaysTimesRateInMinorUnitsUpToTheCap) {
    testing::FakeClock clock(utc(2026, 3, 13, 10));
    const CirculationOverduePolicy policy("UTC", &clock);
    const TimePoint twelveDaysLate = utc(2026, 3, 1, 10);
    EXPECT_EQ(policy.fine(twelveDaysLate, 5000, 500), 5000);
    EXPECT_EQ(policy.fine(twelveDaysLate, 0, 500), 6000);
    EXPECT_EQ(policy.fine(twelveDaysLate, -1, 500), 6000);
    EXPECT_EQ(policy.fine(twelveDaysLate, 5000, 0), 0);
    EXPECT_EQ(policy.fine(utc(2026, 3, 14, 10), 5000, 500), 0);
    EXPECT_EQ(policy.fine(std::nullopt, 5000, 500), 0);
    EXPECT_EQ(policy.fine(twelveDaysLate, 0, 7), 84);
}

TEST(CirculationOverduePolicyTest, EffectiveStatusPrefersOverdueThenTheStoredWord) {
    const CirculationOverdueAssessment overdue{true, 3, "overdue"};
    const auto& normal = CirculationOverdueAssessment::notOverdue();
    EXPECT_EQ(overdue.effectiveStatus("returned"), "overdue");
    EXPECT_EQ(normal.effectiveStatus("returned"), "returned");
    EXPECT_EQ(normal.effectiveStatus("   "), "issued");
    EXPECT_EQ(normal.effectiveStatus(std::nullopt), "issued");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
