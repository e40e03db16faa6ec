#include "core/database/sqlite/modules/member_type_module.h"

#include <map>

#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/modules/members/member_values.h"
#include "core/database/sqlite/modules/module_row_values.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/sqlite_schema.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace shelvora {

using members::Json;

namespace {

Json serializedMemberTypeField(const sqlite::Row& row) {
    Json field = row;
    field["input_type"] = MemberTypeModule::servedInputType(row.value("input_type", Json(nullptr)));
    field["required"] = ModuleRowValues::isStoredOne(row.value("required", Json(nullptr)));
    field["locked"] = ModuleRowValues::isStoredOne(row.value("locked", Json(nullptr)));
    const Json enabled = row.value("enabled", Json(nullptr));
    field["enabled"] = !(enabled.is_number() && enabled.get<double>() == 0);
    Json options = Json::array();
    for (const auto& option : MemberTypeModule::fieldOptions(row.value("options_json", Json(nullptr)))) {
        options.push_back(option);
    }
    field["options"] = std::move(options);
    field["validation"] = members::jsonObject(row.value("validation_json", Json(nullptr)));
    return field;
}

}  // namespace

MemberTypeModule::MemberTypeModule(SqliteDatabase& database) : _database(database) {}

void MemberTypeModule::ensureMemberTypeTables(sqlite::Connection& db) { SqliteSchema::createMemberTypeTables(db); }

std::string MemberTypeModule::servedInputType(const Json& stored) {
    const std::string type = trim(stored.is_string() ? stored.get<std::string>() : stored.is_null() ? "text" : stored.dump());
    if (type == "dropdown") return "single_select";
    return type.empty() ? "text" : type;
}

std::vector<std::string> MemberTypeModule::fieldOptions(const Json& stored) {
    std::vector<std::string> options;
    const auto textOf = [](const Json& element) {
        return element.is_string() ? element.get<std::string>() : element.is_null() ? "null" : element.dump();
    };
    if (stored.is_array()) {
        for (const auto& element : stored) options.push_back(textOf(element));
        return options;
    }
    if (!stored.is_string() || isBlank(stored.get<std::string>())) return options;
    const Json decoded = Json::parse(stored.get<std::string>(), nullptr, false);
    if (!decoded.is_discarded() && decoded.is_array()) {
        for (const auto& element : decoded) options.push_back(textOf(element));
        return options;
    }
    for (const auto& piece : split(stored.get<std::string>(), ',')) {
        std::string option = trim(piece);
        if (!option.empty()) options.push_back(std::move(option));
    }
    return options;
}

std::vector<Json> MemberTypeModule::serializeMemberTypes(sqlite::Connection& db, const std::vector<sqlite::Row>& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(members::trimmedAt(row, "id"));
    std::map<std::string, Json> fieldsByType;
    // Organizations keep a handful of types, so one IN list serves them all.
    if (!ids.empty()) {
        for (const auto& field :
             db.query("SELECT * FROM member_type_fields WHERE member_type_id IN (" + members::placeholders(ids.size()) +
                          ") ORDER BY display_order ASC, field_key ASC",
                      sqlite::Params(ids.begin(), ids.end()))) {
            auto& list = fieldsByType[members::trimmedAt(field, "member_type_id")];
            if (list.is_null()) list = Json::array();
            list.push_back(serializedMemberTypeField(field));
        }
    }
    std::vector<Json> types;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Json type = rows[i];
        type["default_password_configured"] = !members::textAt(rows[i], "default_password_hash").value_or("").empty();
        const auto found = fieldsByType.find(ids[i]);
        type["fields"] = found == fieldsByType.end() ? Json::array() : found->second;
        types.push_back(std::move(type));
    }
    return types;
}

Json MemberTypeModule::serializeMemberType(sqlite::Connection& db, const sqlite::Row& row) {
    return serializeMemberTypes(db, {row}).front();
}

std::vector<Json> MemberTypeModule::getMemberTypeRows(const std::optional<std::string>& tenantId) {
    StoreAccess::requireAnyPermission(_database, {kViewPermissions[0], kViewPermissions[1], kViewPermissions[2],
                                                  kViewPermissions[3], kViewPermissions[4]});
    std::vector<Json> result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        ensureMemberTypeTables(db);
        std::string organization;
        if (_database.currentActorTenantId()) {
            organization = StoreAccess::requireSessionOrganization(_database, db, tenantId, {"member_types"});
        } else {
            organization = resolveLocalTenantId(db, tenantId, {"member_types"});
        }
        const auto rows = db.query(
            "SELECT * FROM member_types WHERE tenant_id = ? ORDER BY display_order ASC, created_at ASC, name ASC",
            {organization});
        result = serializeMemberTypes(db, rows);
    });
    return result;
}

}  // namespace shelvora
