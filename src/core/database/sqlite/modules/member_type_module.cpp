#include "core/database/sqlite/modules/member_type_module.h"

#include <map>

#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/members/member_search_renames.h"
#include "core/database/sqlite/modules/members/member_type_fields.h"
#include "core/database/sqlite/modules/members/member_usage.h"
#include "core/database/sqlite/modules/members/member_values.h"
#include "core/database/sqlite/modules/module_row_values.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/utils/text_shape.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/sqlite_schema.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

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

// ----- Writes -----------------------------------------------------------------------------------

namespace {

// Refuses an over-long text of a member type form before any other work.
void requireMemberTypeTextCaps(const Json& input) {
    StoreAccess::requireTextCaps(input, {{"name", "Member type name", text_shape::kMaxNameLength},
                                         {"code", "Member type code", text_shape::kMaxNameLength},
                                         {"description", "Description", text_shape::kMaxLongTextLength},
                                         {"template_key", "Template", text_shape::kMaxNameLength}});
}

// The member_types columns of the input; null entries are dropped so an update keeps them.
Json memberTypeRowFromInput(const Json& input, const std::string& now, const std::string& id,
                            const std::string& organization, const std::optional<Json>& createdAt) {
    const std::string name = members::trimmedAt(input, "name");
    const std::string code = members::trimmedAt(input, "code");
    const Json status = input.value("status", Json(nullptr));
    Json row = {{"id", id},
                {"tenant_id", organization},
                {"name", name},
                {"code", code.empty() ? members::memberTypeCodeFromName(name) : toUpperAscii(code)},
                {"description", members::textAt(input, "description") ? Json(*members::textAt(input, "description")) : Json(nullptr)},
                {"template_key", members::textAt(input, "template_key").value_or("blank")},
                {"default_password_hash", members::textAt(input, "default_password_hash")
                                              ? Json(*members::textAt(input, "default_password_hash"))
                                              : Json(nullptr)},
                {"status", status.is_null() ? std::string("active") : members::textAt(input, "status").value_or("active")},
                {"display_order", members::wholeNumberText(input.value("display_order", Json(nullptr))).value_or(0)},
                {"created_at", createdAt ? *createdAt : Json(now)},
                {"updated_at", now}};
    return members::withoutNulls(row);
}

void validateUniqueMemberType(sqlite::Connection& db, const Json& row, const std::string& ignoreId) {
    if (members::trimmedAt(row, "name").empty()) throw refusalError(RefusalCode::member_type_name_required);
    if (members::trimmedAt(row, "default_password_hash").empty()) {
        throw refusalError(RefusalCode::member_type_password_required);
    }
    const std::string organization = members::textAt(row, "tenant_id").value_or("");
    if (db.queryOne("SELECT 1 FROM member_types WHERE tenant_id = ? AND name = ? AND id <> ? LIMIT 1",
                    {organization, members::textAt(row, "name").value_or(""), ignoreId})) {
        throw refusalError(RefusalCode::member_type_name_taken);
    }
    if (db.queryOne("SELECT 1 FROM member_types WHERE tenant_id = ? AND code = ? AND id <> ? LIMIT 1",
                    {organization, members::textAt(row, "code").value_or(""), ignoreId})) {
        throw refusalError(RefusalCode::member_type_code_taken);
    }
}

void auditMemberType(SqliteDatabase& database, sqlite::Connection& db, const Json& type, const char* event,
                     const std::optional<Json>& before, const std::optional<Json>& after) {
    AuditRecord record;
    record.auditableId = members::textAt(type, "id").value_or("");
    record.auditableType = "member_type";
    record.event = event;
    record.tenantId = members::textAt(type, "tenant_id");
    record.oldValues = before;
    record.newValues = after;
    database.audit().recordAudit(db, record);
}

std::optional<sqlite::Row> storedMemberType(sqlite::Connection& db, const std::string& organization, std::string_view id) {
    return db.queryOne("SELECT * FROM member_types WHERE id = ? AND tenant_id = ? LIMIT 1",
                       {std::string(id), organization});
}

}  // namespace

template <typename Work>
auto MemberTypeModule::inMemberTypeTransaction(const Json& requestedTenant, Work&& work) {
    std::invoke_result_t<Work, sqlite::Connection&, const std::string&, const std::string&> result{};
    _database.executeTransaction([&](sqlite::Connection& db) {
        ensureMemberTypeTables(db);
        members::ensureMemberSearchRenameNotes(db);
        const std::optional<std::string> requested =
            requestedTenant.is_string() ? std::optional<std::string>(requestedTenant.get<std::string>()) : std::nullopt;
        const std::string organization =
            _database.currentActorTenantId()
                ? StoreAccess::requireSessionOrganization(_database, db, requested, {"member_types", "members", "libraries"})
                : resolveLocalTenantId(db, requested, {"member_types", "members", "libraries"});
        result = work(db, organization, formatUtcIsoTime(_database.clock().now()));
    });
    return result;
}

Json MemberTypeModule::createMemberTypeRow(const Json& input) {
    _database.requireCurrentActorPermission("member_types.create");
    requireMemberTypeTextCaps(input);
    return inMemberTypeTransaction(input.value("tenant_id", Json(nullptr)),
                                   [&](sqlite::Connection& db, const std::string& organization, const std::string& now) {
                                       const Json row = memberTypeRowFromInput(input, now, SecurityService::generateUuidV7(),
                                                                               organization, std::nullopt);
                                       validateUniqueMemberType(db, row, "");
                                       members::insertMemberStoreRow(db, "member_types", row);
                                       members::replaceMemberTypeFields(
                                           db, row["id"].get<std::string>(),
                                           members::normalizeMemberTypeFields(input.value("fields", Json(nullptr))), now);
                                       const Json served = serializeMemberType(db, *storedMemberType(db, organization, row["id"].get<std::string>()));
                                       auditMemberType(_database, db, served, "CREATE", std::nullopt, served);
                                       return served;
                                   });
}

Json MemberTypeModule::updateMemberTypeRow(std::string_view id, const Json& input) {
    _database.requireCurrentActorPermission("member_types.update");
    requireMemberTypeTextCaps(input);
    bool renamed = false;
    Json updated = inMemberTypeTransaction(input.value("tenant_id", Json(nullptr)), [&](sqlite::Connection& db,
                                                                                       const std::string& organization,
                                                                                       const std::string& now) {
        const auto stored = storedMemberType(db, organization, id);
        if (!stored) throw refusalError(RefusalCode::member_type_not_found);
        const Json before = serializeMemberType(db, *stored);
        Json row = memberTypeRowFromInput(input, now, std::string(id), organization, (*stored)["created_at"]);
        // A type keeps its default password unless a new one is typed.
        if (members::trimmedAt(row, "default_password_hash").empty()) {
            row["default_password_hash"] = (*stored).value("default_password_hash", Json(nullptr));
        }
        validateUniqueMemberType(db, row, std::string(id));
        Json changes = row;
        changes.erase("id");
        members::updateMemberStoreRow(db, "member_types", id, changes);
        members::replaceMemberTypeFields(db, id, members::normalizeMemberTypeFields(input.value("fields", Json(nullptr))),
                                         now);
        const Json after = serializeMemberType(db, *storedMemberType(db, organization, id));
        auditMemberType(_database, db, after, "UPDATE", before, after);
        renamed = members::renamesMemberSearchText(before, after);
        return after;
    });
    // The members' search texts hold the old name: they follow after the commit.
    if (renamed) _database.members().followMemberSearchRenames();
    return updated;
}

Json MemberTypeModule::updateMemberTypeStatusRow(std::string_view id, const std::string& status) {
    _database.requireCurrentActorPermission("member_types.activate");
    return inMemberTypeTransaction(Json(nullptr), [&](sqlite::Connection& db, const std::string& organization,
                                                      const std::string& now) {
        const auto stored = storedMemberType(db, organization, id);
        if (!stored) throw refusalError(RefusalCode::member_type_not_found);
        const Json before = serializeMemberType(db, *stored);
        db.execute("UPDATE member_types SET status = ?, updated_at = ? WHERE id = ?", {status, now, std::string(id)});
        const Json after = serializeMemberType(db, *storedMemberType(db, organization, id));
        auditMemberType(_database, db, after, "STATUS", before, after);
        return after;
    });
}

void MemberTypeModule::deleteMemberTypeRow(std::string_view id) {
    _database.requireCurrentActorPermission("member_types.delete");
    inMemberTypeTransaction(Json(nullptr), [&](sqlite::Connection& db, const std::string& organization, const std::string&) {
        const auto stored = storedMemberType(db, organization, id);
        if (!stored) return 0;
        const auto users = members::membersUsing(db, organization, members::MemberReference::MemberType, std::string(id));
        if (users > 0) throw members::inUseDeletionRefusal(members::MemberReference::MemberType, users);
        const Json before = serializeMemberType(db, *stored);
        db.execute("DELETE FROM member_types WHERE id = ?", {std::string(id)});
        auditMemberType(_database, db, before, "DELETE", before, std::nullopt);
        return 0;
    });
}

}  // namespace shelvora
