#pragma once

#include <chrono>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/domain/scheduled_reporting/scheduled_reporting_exception.h"

namespace shelvora {

class SqliteDatabase;

namespace scheduled_store {

using Json = nlohmann::ordered_json;
using Instant = std::chrono::system_clock::time_point;

// One action of the scheduled reporting store: the organization, the acting user (the store's
// actor, never the payload), "now" taken once, and the export access answers already given
// within this call.
class StoreCall {
public:
    StoreCall(SqliteDatabase& database, std::string tenant, std::string user);

    SqliteDatabase& database() { return _database; }
    const std::string& tenant() const { return _tenant; }
    const std::string& user() const { return _user; }
    Instant now() const { return _now; }
    const std::string& nowText() const { return _nowText; }

    // The reporting engine's export access check, asked once per person, module and library list
    // in this call; a refusal is thrown again as the engine gave it.
    void requireExportAccess(const std::string& person, const std::string& module, const Json& libraryIds);
    bool hasExportAccess(const std::string& person, const std::string& module, const Json& libraryIds);

private:
    SqliteDatabase& _database;
    std::string _tenant;
    std::string _user;
    Instant _now;
    std::string _nowText;
    std::map<std::string, std::exception_ptr> _access;
};

[[noreturn]] void fail(const char* code);

// The value's text form (null: empty), trimmed; "scheduled_invalid_payload" when required and
// empty, or longer than `max` characters.
std::string text(const Json& value, std::size_t max = 160, bool required = true);
// A payload member, null when absent.
const Json& member(const Json& payload, std::string_view key);
// The one stored time form: UTC, milliseconds, "Z", so that text order is time order.
std::string timeText(Instant instant);
// A stored or reported ISO-8601 time ("Z" or an offset; none: UTC); none when it does not parse.
std::optional<Instant> parseTime(const Json& value);
std::string jsonText(const Json& value);
// A JSON column's value decoded; an empty value of the kind when it is null or not JSON.
Json decodeColumn(const Json& column);
std::string valueText(const Json& value);

// The users row of an id (its uuid, or its integer id written plainly) with the given columns.
std::optional<sqlite::Row> findUser(sqlite::Connection& db, const std::string& userId, std::string_view columns);

// The users row of the id carries the system-administrator flag 1 or the role "admin" or "owner"
// in any letter case.
bool isAdministrator(sqlite::Connection& db, const std::string& user);
// The permission lists (JSON arrays) of the user's active roles through active staff accounts of
// the organization; a role whose list is not a JSON array grants nothing.
std::vector<Json> activeRolePermissions(sqlite::Connection& db, const std::string& tenant, const std::string& user);

// "view", "run" or "manage": the user's row flags administrators; anyone else needs
// "scheduled_reports.<level>" in an active role of an active staff account of the organization.
void requirePermission(sqlite::Connection& db, const std::string& tenant, const std::string& user,
                       std::string_view level);
bool hasPermission(sqlite::Connection& db, const std::string& tenant, const std::string& user, std::string_view level);
// "manage" or "run".
void requireWorkerPermission(sqlite::Connection& db, const std::string& tenant, const std::string& user);

// The user's own schedule; "scheduled_not_found" otherwise.
sqlite::Row loadOwnSchedule(sqlite::Connection& db, const std::string& tenant, const std::string& id,
                            const std::string& user);

// Appends one event; `schedule` is a schedule row or a run snapshot (both carry "tenant_id" and
// "id").
void writeEvent(sqlite::Connection& db, StoreCall& call, const Json& schedule, std::string_view action,
                const Json& code = nullptr, const Json& deliveryId = nullptr, const Json& runId = nullptr);

Json scheduleItem(const Json& row);
// Run items of the rows, their deliveries counted by one grouped query.
Json runItems(sqlite::Connection& db, const std::vector<sqlite::Row>& rows);
Json runItem(sqlite::Connection& db, const sqlite::Row& row);
// A delivery row with its run's "snapshot_json"; shown revoked when the owner or the recipient no
// longer passes the export access check.
Json deliveryItem(StoreCall& call, const Json& row);

}  // namespace scheduled_store
}  // namespace shelvora
