#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

// The pieces every visitor register operation shares: the stored time form, the serialised
// visit, the audit trail, the opening of a member visit and the in-house exit guard. All run on
// the caller's connection and open no transaction of their own.
namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::visitors {

using Json = nlohmann::ordered_json;
using TimePoint = std::chrono::system_clock::time_point;

inline constexpr const char* kVisitorNotFound = "Visitor record not found.";
inline constexpr const char* kMemberNotAttached = "The member is not attached to this library.";
inline constexpr const char* kAlreadyCheckedOut = "This visitor is already checked out.";

// A text member of a row; empty when missing or not text.
std::string textOf(const Json& row, const char* key);

// Refuses (StateError) a guest name, phone, purpose, notes or correction reason longer than its
// kind allows, before any other work; absent values pass.
void requireVisitorTexts(const std::optional<std::string>& guestName, const std::optional<std::string>& guestPhone,
                         const std::optional<std::string>& purpose, const std::optional<std::string>& notes,
                         const std::optional<std::string>& reason);

// The session's actor as a bound value; null when no one is signed in.
sqlite::Value visitorActor(const SqliteDatabase& database);

// The one stored form of a register instant: UTC with milliseconds and "Z".
std::string visitorTimeText(TimePoint time);
// A stored or given instant; a text without a zone designator is read as UTC. Nothing for text
// that is not a date-time.
std::optional<TimePoint> readVisitorInstant(const std::string& text);

// The open key of a member visit: organization, library and member joined by ":".
std::string openMemberKey(const std::string& tenantId, const std::string& libraryId, const std::string& memberId);

// The row as stored plus its joined fields, with the instants rewritten in the stored form, the
// derived "status" and, for a completed visit, its whole "duration_seconds".
Json serializeVisitor(const Json& row);
// One visit with the member's name, card number, image and status; deleted rows included.
std::optional<Json> visitorById(sqlite::Connection& db, const std::string& visitId);

// Appends one row to the visit's trail.
void appendVisitorAudit(sqlite::Connection& db, const Json& visit, const std::string& action,
                        const std::optional<Json>& before, const Json& after, const std::optional<std::string>& reason,
                        const sqlite::Value& actor, const std::string& now);

// Opens a member visit with its "entry" audit row; the open-key index refuses a second open one.
Json createMemberVisitor(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId,
                         const std::string& memberId, const std::string& purpose, const std::string& entryMethod,
                         const std::string& enteredAt, const sqlite::Value& actor);

// Whether the visit's member holds an unreturned in-house item in the visit's library (never for
// a guest).
bool visitorHasActiveInHouseLoans(sqlite::Connection& db, const Json& visit);
// Throws VisitorExitBlockedException when it does.
void assertVisitorHasNoActiveInHouseLoans(sqlite::Connection& db, const Json& visit);
// Of the given members, those holding an unreturned in-house item in the library: one query.
std::vector<std::string> membersWithActiveInHouseLoans(sqlite::Connection& db, const std::string& tenantId,
                                                       const std::string& libraryId,
                                                       const std::vector<std::string>& memberIds);

// Closes the visit at `now` if it is still open and not deleted, and appends its "exit" row.
// Returns the serialised visit after the exit (re-read with its member fields when `reread`, else
// the row as read with the new values), or nothing when it was no longer open.
std::optional<Json> closeVisit(sqlite::Connection& db, const Json& before, const std::string& exitMethod,
                               const sqlite::Value& actor, const std::string& now, bool reread);

}  // namespace shelvora::visitors
