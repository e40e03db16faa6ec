#pragma once

#include <chrono>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/database/sqlite/modules/interlibrary_loans/ill_values.h"

namespace shelvora {
class SqliteDatabase;
}

// The parts of the interlibrary-loan store that its three operations share.
namespace shelvora::ill {

// The organization, library and session actor of one call.
struct Scope {
    std::string tenant;
    std::string library;
    std::string actor;
};

// One step of a record's state machine: the statuses an action is allowed from and the status it sets.
struct StatusStep {
    std::string_view action;
    std::initializer_list<std::string_view> from;
    std::string_view sets;
};
// The status the action sets on a record in the status; "invalid_transition" when the table has no
// such step.
std::string nextStatus(std::span<const StatusStep> steps, std::string_view status, std::string_view action);

// The table of a resource; "invalid_resource" for a name outside the eight.
const char* tableOf(const std::string& resource);
bool isRequestResource(const std::string& resource);
// The permission key that changing the resource needs ("ill.view" for any other name).
const char* manageKeyOf(const std::string& resource);

// Reads (ill_queries.cpp).
Json listPage(sqlite::Connection& db, const Scope& scope, const std::string& resource, const Json& payload,
              std::chrono::system_clock::time_point now);
Json dueWorklist(sqlite::Connection& db, const Scope& scope, const Json& payload,
                 std::chrono::system_clock::time_point now);
Json settingsItem(sqlite::Connection& db, const Scope& scope, const Json& payload);
Json detailItem(sqlite::Connection& db, const Scope& scope, const std::string& resource, const std::string& id);
// The library's settings row, when it has one.
std::optional<Json> settingsRow(sqlite::Connection& db, const Scope& scope);
// A record of the table within the organization and library.
std::optional<Json> recordOf(sqlite::Connection& db, const Scope& scope, const char* table, const std::string& id);

// One command inside its transaction: what the change sets read.
struct Command {
    SqliteDatabase& database;
    sqlite::Connection& db;
    const Scope& scope;
    const std::string& resource;
    const std::string& action;
    const std::optional<std::string>& id;
    const Json& payload;
    // The record as stored before the change (null for a new record).
    const Json& previous;
    std::chrono::system_clock::time_point now;
    std::string nowText;
};

// Change sets: the columns to write (ill_commands.cpp, ill_dependents.cpp).
Json settingsChanges(const Command& command);
Json partnerChanges(const Command& command);
Json requestChanges(const Command& command);
Json shipmentChanges(const Command& command);
// A renewal's approval also moves its request's due date.
Json renewalChanges(const Command& command);
// A payment also posts the money to the accounts ledger.
Json feeChanges(const Command& command);

}  // namespace shelvora::ill
