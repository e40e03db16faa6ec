#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// Small readers shared by every part of the catalogue store. Payloads, copy rows and metadata
// are loosely typed maps (nlohmann::ordered_json objects keyed by text).
namespace shelvora::collection {

using Json = nlohmann::ordered_json;

// The value's text, trimmed; none when the value is missing (null) or the text is empty.
// Numbers and booleans give their JSON text; objects and lists give none.
std::optional<std::string> nullableText(const Json& value);
// nullableText of map[key]; none when map is not an object or lacks the key.
std::optional<std::string> nullableText(const Json& map, const std::string& key);

// A copy of a map given as a map; for a non-blank text, the decoded JSON when it is an object;
// an empty map in every other case (invalid JSON, a JSON array, a number, nothing).
Json mapFromJson(const Json& value);

// For a list, each element's text, untrimmed and unfiltered (null gives empty text, a map or
// list its JSON text); otherwise the value's text split at commas, each part trimmed, empty
// parts dropped.
std::vector<std::string> stringList(const Json& value);
// A catalogue's subjects: its "subjectHeadings" (one heading each, as MARC gives them, commas and
// all) while they still read as its "subject" text, else stringList of that text.
std::vector<std::string> catalogSubjects(const Json& basic);

// A key folded for comparison: lower case, every run of characters other than a-z and 0-9
// removed ("shelf_location", "shelfLocation" and "Shelf Location" all give "shelflocation").
std::string normalizedKey(const std::string& key);

// The text trimmed of ASCII white space.
std::string trimmedText(const std::string& text);

// map[key]; a null value when map is not an object or lacks the key.
const Json& member(const Json& map, const char* key);

// Scalars as their text (numbers and booleans as JSON text); null, maps and lists as "".
std::string scalarText(const Json& value);
// scalarText of map[key].
std::string memberText(const Json& map, const char* key);

// The staff member signed in to the store's session, named in the history columns (created_by,
// performed_by, removed_by, deleted_by ...) of the catalogue writes that this thread runs on the
// connection while the scope lives. Each public catalogue write opens one for its transaction; a
// scope without an actor (the schema step, with its migrations and backfills) means no session.
class SessionActorScope {
public:
    SessionActorScope(const sqlite::Connection& connection, std::optional<std::string> actorId);
    ~SessionActorScope();
    SessionActorScope(const SessionActorScope&) = delete;
    SessionActorScope& operator=(const SessionActorScope&) = delete;

    // The actor of the innermost scope on this thread for the connection; none without one.
    static std::optional<std::string> actorFor(const sqlite::Connection& connection);

private:
    const sqlite::Connection* _previousConnection;
    std::optional<std::string> _previousActor;
};

// The local actor of the catalogue store: the session's actor (SessionActorScope) when there is
// one, else the id (else the uuid) of the first users row, read without any condition; empty when
// the table has no row or cannot be read.
std::string localActor(sqlite::Connection& executor);

// The actor to record: the given one when it is not blank, else the local actor.
std::string actorOrLocal(sqlite::Connection& executor, const std::optional<std::string>& actorId);

// The current UTC time as ISO-8601 text, read anew at each call.
std::string utcNow();

// A new time-ordered id (UUID version 7, lower case) for every row the store creates.
std::string newId();

}  // namespace shelvora::collection
