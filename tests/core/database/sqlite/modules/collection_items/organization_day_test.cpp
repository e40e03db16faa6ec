#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/organization_day.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(OrganizationDay, AStoredArrivalStampIsTheDayTheOrganizationsWallClockShowed) {
    const struct {
        const char* zone;
        const char* stamp;
        const char* day;
    } cases[] = {
        // An issue received at 20:30 in New York, stamped in UTC: still the 18th there.
        {"America/New_York", "2026-12-19T01:30:00.000Z", "2026-12-18"},
        // Dhaka is six hours ahead: ten past midnight and half past five are both the 19th.
        {"Asia/Dhaka", "2026-12-18T18:10:00.000Z", "2026-12-19"},
        {"Asia/Dhaka", "2026-12-18T23:30:00.000Z", "2026-12-19"},
        {"Asia/Dhaka", "2026-12-18T17:59:59.999Z", "2026-12-18"},
        // UTC midnight starts the day; an offset is read as written.
        {"UTC", "2026-12-19T00:00:00.000Z", "2026-12-19"},
        {"UTC", "2026-12-18T23:59:59.999Z", "2026-12-18"},
        {"America/New_York", "2026-12-18T20:30:00-05:00", "2026-12-18"},
        // Without a zone the stamp came from the desk's own wall clock, and a day is a day.
        {"America/New_York", "2026-12-18T20:30:00.000", "2026-12-18"},
        {"Asia/Dhaka", "2026-12-18", "2026-12-18"},
        // A blank or unknown zone is UTC's day.
        {"", "2026-12-19T01:30:00.000Z", "2026-12-19"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(collection::organizationDateOfStamp(c.zone, c.stamp), c.day) << c.zone << " " << c.stamp;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
