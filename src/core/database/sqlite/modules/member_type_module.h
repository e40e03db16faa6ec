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

    // input: name, code (blank: made from the name), description, template_key, status,
    // display_order, default_password_hash (already hashed; required on create, kept on update
    // when absent) and fields. The four fixed fields are always present. Refusals: "Member type
    // name is required.", "Default password is required for member types.", "A member type with
    // this name already exists.", "A member type with this code already exists.". Each write needs
    // its key (member_types.create / update / activate / delete) and is audited.
    nlohmann::ordered_json createMemberTypeRow(const nlohmann::ordered_json& input);
    // Refuses "Member type not found."; every field row is rewritten.
    nlohmann::ordered_json updateMemberTypeRow(std::string_view id, const nlohmann::ordered_json& input);
    // Stores the status as given; refuses "Member type not found.".
    nlohmann::ordered_json updateMemberTypeStatusRow(std::string_view id, const std::string& status);
    // A missing id is no error; refuses "This member type is assigned to members and cannot be
    // deleted." while a member has the type.
    void deleteMemberTypeRow(std::string_view id);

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
    // Runs work(db, organization, now) in one transaction after the table upkeep.
    template <typename Work>
    auto inMemberTypeTransaction(const nlohmann::ordered_json& requestedTenant, Work&& work);

    SqliteDatabase& _database;
};

}  // namespace shelvora
