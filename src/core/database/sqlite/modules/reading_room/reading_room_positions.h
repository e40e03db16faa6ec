#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::reading_room {

// The positions of one room (a seat of a table booked seat by seat, else the whole table) with
// their rates, and what holds them over one stretch of time: reservations that are pending,
// confirmed or checked in, and open sessions. Read once, then asked for any window inside it.
class RoomPositions {
public:
    // `from` and `to` are stored instant texts; reservations overlapping [from, to) are read.
    static RoomPositions read(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId,
                              const nlohmann::ordered_json& room, const nlohmann::ordered_json& settings,
                              const std::string& from, const std::string& to);

    // The positions free over [start, end) in table and seat order, each with "tableId", "table",
    // "seatId", "seat" (both empty for a whole table), "reservationMode" ("seat" or "table"),
    // "hourlyRate" and "totalAmount" (the price of `minutes`, in two-decimal amounts).
    std::vector<nlohmann::ordered_json> freeDuring(const std::string& start, const std::string& end,
                                                   long long minutes) const;

private:
    struct Candidate {
        std::string tableId;
        std::string table;
        std::string seatId;  // empty for a whole table
        std::string seat;
        long long hourlyMinor = 0;
    };
    struct Hold {
        std::string seatId;
        std::string startsAt;
        std::string endsAt;
        bool open = false;  // an open session holds for as long as it lasts
    };

    bool taken(const Candidate& candidate, const std::string& start, const std::string& end) const;

    std::vector<Candidate> _candidates;
    std::map<std::string, std::vector<Hold>> _holdsByTable;
};

}  // namespace shelvora::reading_room
