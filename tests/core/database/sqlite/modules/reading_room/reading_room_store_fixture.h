#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/database/sqlite/modules/reading_room_module.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "support/fake_clock.h"

namespace shelvora::testing {

// A reading-room store on a clock the test moves (2026-01-01T00:00Z, a Thursday, to begin with),
// acting for an administrator in organization org-1, library L1.
class ReadingRoomStoreTest : public StaffStoreTest {
protected:
    using Json = nlohmann::ordered_json;
    static constexpr const char* kTenant = "org-1";
    static constexpr const char* kLibrary = "L1";

    ReadingRoomStoreTest() : ReadingRoomStoreTest(std::make_shared<FakeClock>()) {}

    ReadingRoomModule& readingRooms() { return store().readingRooms(); }
    FakeClock& clock() { return *_clock; }
    void setClock(const char* instant) {
        std::tm fields{};
        strptime(instant, "%Y-%m-%dT%H:%M:%S", &fields);
        _clock->set(std::chrono::system_clock::from_time_t(timegm(&fields)));
    }

    Json saveRoom(Json values, const char* library = kLibrary) {
        return readingRooms().saveReadingRoomData(kTenant, library, values);
    }
    Json saveTable(Json values, const char* library = kLibrary) {
        return readingRooms().saveReadingRoomTableData(kTenant, library, values);
    }
    Json saveSeat(Json values, const char* library = kLibrary) {
        return readingRooms().saveReadingRoomSeatData(kTenant, library, values);
    }
    std::string id(const Json& row) { return row["id"].get<std::string>(); }

    // The seats of a table as "identifier:active" texts in their order.
    std::vector<std::string> seatsOf(const std::string& tableId) {
        std::vector<std::string> seats;
        for (const auto& seat : rows("SELECT identifier, is_active FROM reading_room_seats WHERE table_id = ? "
                                     "ORDER BY display_order, identifier",
                                     {tableId})) {
            seats.push_back(seat["identifier"].get<std::string>() + ":" + std::to_string(seat["is_active"].get<int>()));
        }
        return seats;
    }
    std::string seatId(const std::string& tableId, const std::string& identifier) {
        return row("SELECT id FROM reading_room_seats WHERE table_id = ? AND identifier = ?", {tableId, identifier})
            ->at("id")
            .get<std::string>();
    }
    void reserve(const std::string& tableId, const sqlite::Value& seat, const std::string& startsAt,
                 const std::string& endsAt, const std::string& status = "confirmed") {
        exec("INSERT INTO reading_room_reservations (id, tenant_id, library_id, room_id, table_id, seat_id, member_id, "
             "starts_at, ends_at, status, created_at, updated_at) VALUES (?, ?, ?, "
             "(SELECT room_id FROM reading_room_tables WHERE id = ?), ?, ?, 'm-1', ?, ?, ?, ?, ?)",
             {"res-" + std::to_string(++_serial), kTenant, kLibrary, tableId, tableId, seat, startsAt, endsAt, status,
              startsAt, startsAt});
    }
    void openSession(const std::string& tableId, const sqlite::Value& seat) {
        exec("INSERT INTO reading_room_sessions (id, tenant_id, library_id, room_id, table_id, seat_id, member_id, "
             "started_at, created_at, updated_at) VALUES (?, ?, ?, (SELECT room_id FROM reading_room_tables WHERE id = "
             "?), ?, ?, ?, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')",
             {"session-" + std::to_string(++_serial), kTenant, kLibrary, tableId, tableId, seat,
              "m-" + std::to_string(_serial)});
    }
    // A member of org-1 attached to one library.
    void addMember(const std::string& memberId, const std::string& status = "active", const std::string& expiry = "",
                   const std::string& plan = "plan-1", const std::string& library = kLibrary) {
        exec("INSERT INTO members (id, tenant_id, user_id, member_type_id, library_card_number, full_name, email, "
             "status, membership_expiry_date, membership_plan_id, created_at) VALUES (?, ?, ?, 'type-1', ?, ?, ?, ?, "
             "?, ?, '2025-01-01')",
             {memberId, kTenant, "u-" + memberId, "CARD-" + memberId, "Reader " + memberId, memberId + "@example.org",
              status, expiry, plan});
        exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES (?, ?, ?, ?)",
             {"ml-" + memberId, kTenant, memberId, library});
    }
    void setZone(const std::string& zone) {
        exec("DELETE FROM library_info");
        exec("INSERT INTO library_info (name, timezone) VALUES ('Rivertown', ?)", {zone});
    }
    void setWeeklyHolidays(const sqlite::Value& json) {
        exec("INSERT OR REPLACE INTO organization_calendar_settings (tenant_id, weekly_holidays_json, created_at, "
             "updated_at) VALUES (?, ?, '2026-01-01', '2026-01-01')",
             {kTenant, json});
    }

    std::string refusal(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(saved)";
    }

private:
    explicit ReadingRoomStoreTest(std::shared_ptr<FakeClock> clock) : StaffStoreTest(clock, StorePreparation::catalogue), _clock(clock) {}

    std::shared_ptr<FakeClock> _clock;
    int _serial = 0;
};

}  // namespace shelvora::testing
