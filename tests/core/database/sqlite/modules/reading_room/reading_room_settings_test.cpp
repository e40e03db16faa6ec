#include <gtest/gtest.h>

#include "core/database/sqlite/modules/reading_room/reading_room_values.h"
#include "core/database/sqlite/modules/reading_room_module.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::StaffStoreTest;
using Json = nlohmann::ordered_json;

class ReadingRoomSettingsTest : public StaffStoreTest {
protected:
    static constexpr const char* kTenant = "org-1";
    static constexpr const char* kLibrary = "L1";

    ReadingRoomModule& rooms() { return store().readingRooms(); }
    Json save(const Json& values) { return rooms().saveReadingRoomSettingsData(kTenant, kLibrary, values); }
    std::string refusal(const Json& values) {
        try {
            save(values);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(saved)";
    }
};

}  // namespace

TEST_F(ReadingRoomSettingsTest, ALibraryWithoutARowReadsTheDefaults) {
    const Json settings = rooms().getReadingRoomSettingsData(kTenant, kLibrary);
    EXPECT_EQ(settings["slot_minutes"], 60);
    EXPECT_EQ(settings["maximum_minutes"], 240);
    EXPECT_EQ(settings["in_house_allocation_required"], 0);
    EXPECT_EQ(settings["paid_usage_enabled"], 0);
    EXPECT_FALSE(settings.contains("id"));
}

TEST_F(ReadingRoomSettingsTest, DurationsMustBeWholeSlots) {
    struct Case {
        Json values;
        bool saved;
    };
    const std::vector<Case> cases = {
        {{{"slot_minutes", 14}, {"minimum_minutes", 14}, {"maximum_minutes", 28}}, false},
        {{{"slot_minutes", 15}, {"minimum_minutes", 15}, {"maximum_minutes", 30}}, true},
        {{{"slot_minutes", 60}, {"minimum_minutes", 90}}, false},
        {{{"slot_minutes", 30}, {"minimum_minutes", 90}, {"maximum_minutes", 60}}, true},
        {{{"slot_minutes", 30.9}, {"minimum_minutes", 60}, {"maximum_minutes", 120}}, true},
    };
    for (const auto& c : cases) {
        const std::string outcome = refusal(c.values);
        if (c.saved) {
            EXPECT_EQ(outcome, "(saved)") << c.values.dump();
        } else {
            EXPECT_EQ(outcome, "Reservation durations must be exact multiples of the slot duration.") << c.values.dump();
        }
    }
    save({{"slot_minutes", 30}, {"minimum_minutes", 90}, {"maximum_minutes", 60}});
    const Json absent = save({{"advance_booking_days", 3}});
    EXPECT_EQ(absent["slot_minutes"], 60);
    EXPECT_EQ(absent["minimum_minutes"], 60);
    EXPECT_EQ(absent["maximum_minutes"], 240);
    EXPECT_EQ(absent["advance_booking_days"], 3);
}

TEST_F(ReadingRoomSettingsTest, FlagsAreReadOneWayAndStoredAsOneOrZero) {
    struct Case {
        Json value;
        int stored;
    };
    const std::vector<Case> cases = {{true, 1}, {1, 1}, {1.0, 1}, {"TRUE", 1}, {"true", 1},
                                     {"1", 0},  {"yes", 0}, {0, 0}, {false, 0}};
    for (const auto& c : cases) {
        const Json saved = save({{"in_house_allocation_required", c.value}, {"paid_usage_enabled", c.value}});
        EXPECT_EQ(saved["in_house_allocation_required"], c.stored) << c.value.dump();
        EXPECT_EQ(saved["paid_usage_enabled"], c.stored) << c.value.dump();
        EXPECT_EQ(reading_room::readFlag(c.value, false), c.stored == 1) << c.value.dump();
    }
    save({{"in_house_allocation_required", "TRUE"}});
    EXPECT_EQ(save({{"advance_booking_days", 2}})["in_house_allocation_required"], 1) << "left out, it is kept";
}

TEST_F(ReadingRoomSettingsTest, OnlySettingsAndSoundValuesAreTaken) {
    const struct {
        Json values;
        const char* message;
    } cases[] = {
        {{{"tenant_id", "other"}}, "This reading room setting is not known."},
        {{{"slot_minutes = 1; --", 1}}, "This reading room setting is not known."},
        {{{"advance_booking_days", -1}}, "Reading room settings must be whole numbers of zero or more."},
        {{{"advance_booking_days", "7"}}, "Reading room settings must be whole numbers of zero or more."},
        {{{"advance_booking_days", 1.5}}, "Reading room settings must be whole numbers of zero or more."},
        {{{"default_hourly_rate", "2.015"}}, "The hourly rate must be an amount of zero or more with at most two decimals."},
        {{{"default_hourly_rate", -1}}, "The hourly rate must be an amount of zero or more with at most two decimals."},
        {{{"default_hourly_rate", "1e3"}}, "The hourly rate must be an amount of zero or more with at most two decimals."},
    };
    for (const auto& c : cases) {
        const auto before = snapshot({"reading_room_settings", "audit_logs"});
        EXPECT_EQ(refusal(c.values), c.message) << c.values.dump();
        EXPECT_EQ(snapshot({"reading_room_settings", "audit_logs"}), before) << c.values.dump();
    }
    EXPECT_EQ(save({{"default_hourly_rate", "75.5"}})["default_hourly_rate"], 75.5);
    EXPECT_EQ(save({{"default_hourly_rate", 2.01}})["default_hourly_rate"], 2.01);
}

TEST_F(ReadingRoomSettingsTest, TheFirstSaveMakesTheRowAndLaterSavesKeepIt) {
    const Json first = save({{"advance_booking_days", 5}});
    ASSERT_TRUE(first["id"].is_string());
    EXPECT_EQ(first["updated_by"], "admin-uuid");
    const Json second = save({{"advance_booking_days", 6}});
    EXPECT_EQ(second["id"], first["id"]);
    EXPECT_EQ(second["created_at"], first["created_at"]);
    EXPECT_EQ(count("reading_room_settings"), 1);
    EXPECT_EQ(row("SELECT COUNT(*) AS n FROM audit_logs WHERE auditable_type = 'reading_room_settings' "
                  "AND event = 'UPDATE'")->at("n"),
              2);
    // Another library keeps its own row.
    rooms().saveReadingRoomSettingsData(kTenant, "L2", {{"advance_booking_days", 1}});
    EXPECT_EQ(rooms().getReadingRoomSettingsData(kTenant, kLibrary)["advance_booking_days"], 6);

    signInStaff({}, {"L2"});
    EXPECT_EQ(refusal({{"advance_booking_days", 1}}), "The current staff account cannot access this library.");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
