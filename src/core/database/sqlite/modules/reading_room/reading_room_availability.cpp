// Which start times a room offers on a day and which positions are free at each
// (ReadingRoomModule::getReadingRoomAvailabilityData).
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/database/sqlite/modules/reading_room/reading_room_hours.h"
#include "core/database/sqlite/modules/reading_room/reading_room_positions.h"
#include "core/database/sqlite/modules/reading_room/reading_room_records.h"
#include "core/database/sqlite/modules/reading_room/reading_room_settings.h"
#include "core/database/sqlite/modules/reading_room/reading_room_values.h"
#include "core/database/sqlite/modules/reading_room_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"

namespace shelvora {
namespace {

using Json = ReadingRoomModule::Json;
namespace rr = reading_room;

constexpr const char* kReservationsDisabled = "Reservations are disabled.";
constexpr const char* kRoomUnavailable = "Reading Room unavailable";
constexpr const char* kDateInvalid = "Choose a valid date.";
constexpr const char* kDurationInvalid = "Choose a reservation length of at least one minute.";

Json closedAnswer(const std::string& reason) {
    return Json{{"closed", true}, {"reason", reason}, {"slots", Json::array()}};
}

// The step between offered starts: the slot length, 15 minutes to a day.
long long slotStep(const Json& settings) {
    const auto it = settings.find("slot_minutes");
    long long minutes = 60;
    if (it != settings.end() && it->is_number() && std::isfinite(it->get<double>())) {
        minutes = static_cast<long long>(std::clamp(std::trunc(it->get<double>()), -1e9, 1e9));
    }
    return std::clamp(minutes, 15LL, 1440LL);
}

}  // namespace

Json ReadingRoomModule::getReadingRoomAvailabilityData(const std::string& tenantId, const std::string& libraryId,
                                                       const std::string& roomId, int durationMinutes,
                                                       const std::string& date) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    return _database.withConnection([&](sqlite::Connection& db) -> Json {
        const Json settings = rr::settingsRow(db, tenantId, libraryId);
        if (!rr::readFlag(settings["reservations_enabled"], true)) return closedAnswer(kReservationsDisabled);
        const auto room = rr::scopedRecord(db, "reading_rooms", roomId, tenantId, libraryId);
        if (!room || !rr::readFlag((*room)["is_active"], false) || !rr::readFlag((*room)["reservations_enabled"], true)) {
            return closedAnswer(kRoomUnavailable);
        }
        const auto day = rr::readIsoDate(date);
        if (!day) throw std::invalid_argument(kDateInvalid);
        if (durationMinutes < 1) throw std::invalid_argument(kDurationInvalid);

        const rr::RoomClock clock = rr::RoomClock::ofOrganization(db);
        const rr::DayOpening opening = rr::roomOpeningOn(*room, rr::weekdayOf(*day));
        if (opening.closed) return closedAnswer(rr::kClosedOnThisDay);
        const rr::TimePoint firstStart = clock.at(*day, rr::clockMinutes(opening.opensAt));
        const rr::TimePoint lastEnd = clock.at(*day, rr::clockMinutes(opening.closesAt));
        const auto length = std::chrono::minutes(durationMinutes);
        try {
            rr::assertRoomOpen(db, tenantId, *room, firstStart, firstStart + length, clock);
        } catch (const StateError& refusal) {
            return closedAnswer(refusal.what());
        }

        // Everything that holds a position on this day is read once; the slots are worked out from it.
        const auto positions = rr::RoomPositions::read(db, tenantId, libraryId, *room, settings,
                                                   formatUtcIsoTimeMillis(firstStart), formatUtcIsoTimeMillis(lastEnd));
        const auto step = std::chrono::minutes(slotStep(settings));
        const rr::TimePoint now = _database.clock().now();
        Json slots = Json::array();
        // Starts move in elapsed time, so on a change of clocks the wall-clock texts jump with it.
        for (rr::TimePoint start = firstStart; start + length <= lastEnd; start += step) {
            if (start <= now) continue;
            const rr::TimePoint end = start + length;
            const std::string startsAt = formatUtcIsoTimeMillis(start);
            const std::string endsAt = formatUtcIsoTimeMillis(end);
            const auto free = positions.freeDuring(startsAt, endsAt, durationMinutes);
            slots.push_back(Json{{"startsAt", startsAt},
                                 {"endsAt", endsAt},
                                 {"localStart", clock.clockText(start)},
                                 {"localEnd", clock.clockText(end)},
                                 {"available", free.size()},
                                 {"positions", free}});
        }
        return Json{{"closed", false},
                    {"reason", ""},
                    {"date", date},
                    {"durationMinutes", durationMinutes},
                    {"slots", std::move(slots)}};
    });
}

}  // namespace shelvora
