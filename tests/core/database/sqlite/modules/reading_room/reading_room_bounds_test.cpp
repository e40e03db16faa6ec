#include <gtest/gtest.h>

#include "core/database/sqlite/modules/reading_room/reading_room_store_fixture.h"
#include "support/long_inputs.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::ReadingRoomStoreTest;
using Json = nlohmann::ordered_json;

const std::vector<std::string> kLayoutTables = {"reading_rooms", "reading_room_tables", "reading_room_seats",
                                                "reading_room_closures", "reading_room_settings"};

using testing::repeatedText;

const std::string kBengali = "\xE0\xA6\x95";  // one code point, three bytes
const std::string kArabic = "\xD8\xB9";       // one code point, two bytes

class ReadingRoomBoundsTest : public ReadingRoomStoreTest {
protected:
    std::string roomId() { return id(saveRoom({{"name", "Main hall"}})); }
    // The refusal, and that nothing in the layout changed on the way.
    std::string refusedUnchanged(const std::function<void()>& save) {
        const auto before = snapshot(kLayoutTables);
        const std::string said = refusal(save);
        EXPECT_EQ(snapshot(kLayoutTables), before) << said;
        return said;
    }
};

}  // namespace

TEST_F(ReadingRoomBoundsTest, TextsSaveAtTheirBoundAndOneOverIsRefusedInCodePoints) {
    const std::string room = roomId();
    const std::string table = id(saveTable({{"room_id", room}, {"identifier", "T1"}}));
    const struct {
        std::function<void(const std::string&)> save;
        std::size_t bound;
        const char* sentence;
    } fields[] = {
        {[&](const std::string& v) { saveRoom({{"name", v}}); }, 255, "Room name cannot exceed 255 characters."},
        {[&](const std::string& v) { saveRoom({{"name", "Annex"}, {"description", v}}); }, 20000,
         "Description cannot exceed 20,000 characters."},
        {[&](const std::string& v) { saveTable({{"room_id", room}, {"identifier", v}}); }, 255,
         "Table identifier cannot exceed 255 characters."},
        {[&](const std::string& v) { saveTable({{"room_id", room}, {"identifier", "T2"}, {"name", v}}); }, 255,
         "Table name cannot exceed 255 characters."},
        {[&](const std::string& v) { saveSeat({{"table_id", table}, {"identifier", v}}); }, 255,
         "Seat identifier cannot exceed 255 characters."},
        {[&](const std::string& v) {
             readingRooms().saveReadingRoomClosureData(kTenant, kLibrary,
                                                       {{"room_id", room}, {"closed_date", "2026-02-01"}, {"reason", v}});
         },
         20000, "Closure reason cannot exceed 20,000 characters."},
    };
    for (const auto& field : fields) {
        // At the bound in Bengali (three bytes a letter) it saves; one Arabic letter more, 32,767
        // characters (the old widget limit), a megabyte or a NUL past the bound is refused.
        EXPECT_EQ(refusal([&] { field.save(repeatedText(kBengali, field.bound)); }), "(saved)") << field.sentence;
        for (const std::string& over : {repeatedText(kBengali, field.bound) + kArabic, std::string(32767, 'x'),
                                        std::string(1'000'000, 'x'), std::string(field.bound, 'x') + '\0'}) {
            EXPECT_EQ(refusedUnchanged([&] { field.save(over); }), field.sentence);
        }
    }
}

TEST_F(ReadingRoomBoundsTest, SeatCountsAndDisplayOrdersStayInTheirRange) {
    const std::string room = roomId();
    const auto tableWith = [&](const char* identifier, Json extra) {
        extra["room_id"] = room;
        extra["identifier"] = identifier;
        return saveTable(extra);
    };
    EXPECT_TRUE(seatsOf(id(tableWith("T0", {{"seat_count", 0}}))).empty());
    EXPECT_EQ(seatsOf(id(tableWith("T500", {{"seat_count", 500}}))).size(), 500u);
    const struct {
        Json count;
        const char* sentence;
    } refused[] = {
        {501, "A table can have at most 500 seats."},
        {1e9, "A table can have at most 500 seats."},
        {"1000000", "A table can have at most 500 seats."},
        {-1, "The number of seats must be a whole number of zero or more."},
        {"1e9", "The number of seats must be a whole number of zero or more."},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(refusedUnchanged([&] { tableWith("T-over", {{"seat_count", c.count}}); }), c.sentence)
            << c.count.dump();
    }
    EXPECT_EQ(refusedUnchanged([&] { tableWith("T-far", {{"display_order", 1'000'000'000'000LL}}); }),
              "Display order must be a whole number from 0 to 99,999.");
    EXPECT_EQ(refusal([&] { tableWith("T-last", {{"display_order", 99'999}}); }), "(saved)");
}

TEST_F(ReadingRoomBoundsTest, SettingsCountsHaveAMaximum) {
    const auto save = [&](const Json& values) { readingRooms().saveReadingRoomSettingsData(kTenant, kLibrary, values); };
    EXPECT_EQ(refusal([&] { save({{"advance_booking_days", 365}, {"maximum_active_reservations", 100}}); }), "(saved)");
    EXPECT_EQ(refusedUnchanged([&] { save({{"advance_booking_days", 366}}); }),
              "Advance booking can be at most 365 days.");
    EXPECT_EQ(refusedUnchanged([&] { save({{"maximum_active_reservations", 1'000'000'000}}); }),
              "A member can hold at most 100 active reservations.");
    EXPECT_EQ(refusedUnchanged([&] { save({{"check_in_grace_minutes", 1e11}}); }),
              "Reading room times must be from 0 to 1,440 minutes.");
    EXPECT_EQ(refusedUnchanged([&] { save({{"slot_minutes", 60}, {"maximum_minutes", 600000}}); }),
              "Reading room times must be from 0 to 1,440 minutes.");
}

TEST_F(ReadingRoomBoundsTest, ClosuresAreTakenFromAYearBackToTenYearsAhead) {
    setClock("2026-06-15T12:00:00");
    const std::string room = roomId();
    const auto close = [&](const char* date) {
        readingRooms().saveReadingRoomClosureData(kTenant, kLibrary, {{"room_id", room}, {"closed_date", date}});
    };
    for (const char* date : {"2025-06-15", "2026-06-15", "2036-06-15"}) {
        EXPECT_EQ(refusal([&] { close(date); }), "(saved)") << date;
    }
    for (const char* date : {"0001-01-01", "2024-06-15", "2025-06-14", "2036-06-16", "9999-12-31"}) {
        EXPECT_EQ(refusedUnchanged([&] { close(date); }), "Choose a closure date from a year back to ten years ahead.")
            << date;
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
