#pragma once

#include <chrono>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/calendar_date.h"

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::members {

class MemberSearchNameSwaps;

// One member-store operation's fixed context: the store, its open transaction, the organization
// it works in, and one reading of the clock (UTC timestamp and the organization's calendar day).
struct MemberScope {
    SqliteDatabase& database;
    sqlite::Connection& db;
    std::string organization;
    std::string now;
    CalendarDate today;
    // The same reading of the clock as an instant.
    std::chrono::system_clock::time_point instant{};
    // A search of all fields reads renamed types' and plans' members' texts through these while
    // their rewrite waits (none: the texts as they stand).
    const MemberSearchNameSwaps* nameSwaps = nullptr;
};

// Whether the member a step writes may already have rows of the kind the step rewrites. A member
// whose id its own create has just made has none yet, so the step only inserts.
enum class MemberRowsStored { Maybe, None };

}  // namespace shelvora::members
