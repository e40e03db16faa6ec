#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

class SqliteDatabase;

// The organization's member types (member_types) and their custom field definitions
// (member_type_fields), served as serialised member types: every column of the type plus
// "default_password_configured" (never the hash itself) and "fields", each field with every
// column plus the served "input_type", "required", "locked", "enabled", "options" and "validation".
class MemberTypeModule {
public:
    // Reading member types is part of every member screen, so any of these keys will do.
    static constexpr std::string_view kViewPermissions[] = {"member_types.view", "members.view", "members.create",
                                                             "members.update", "pending_registrations.view"};

    explicit MemberTypeModule(SqliteDatabase& database);

    // Every member type of the organization (inactive ones included), ordered by display order,
    // creation time and name. The organization is the session's (another one named is refused),
    // else the one resolveLocalTenantId finds over member_types. Refuses "The current staff role
    // cannot perform this action." without one of kViewPermissions.
    std::vector<nlohmann::ordered_json> getMemberTypeRows(const std::optional<std::string>& tenantId);

    // The upkeep every member-type read and write runs first: creates or widens both tables and
    // their unique indexes.
    static void ensureMemberTypeTables(sqlite::Connection& db);
    // Serialised member types of the rows, in their order, with one query for all their fields.
    static std::vector<nlohmann::ordered_json> serializeMemberTypes(sqlite::Connection& db,
                                                                    const std::vector<sqlite::Row>& rows);
    static nlohmann::ordered_json serializeMemberType(sqlite::Connection& db, const sqlite::Row& row);

    // The pieces of a serialised field, for the member store and tests.
    static std::string servedInputType(const nlohmann::ordered_json& stored);
    static std::vector<std::string> fieldOptions(const nlohmann::ordered_json& stored);

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora
