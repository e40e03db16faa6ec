#include "core/database/sqlite/modules/library_module.h"

#include <algorithm>
#include <utility>

#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/migrations/default_member_password.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/members/default_member_catalogues.h"
#include "core/database/sqlite/modules/staff_role_module.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/system_flow.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/iso_time.h"
#include "core/utils/json_text.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using sqlite::Connection;

constexpr const char* kSource = "LibraryModule";
constexpr const char* kLibraryNotFound = "Library not found.";
constexpr std::string_view kOrganizationView = "organization.view";
constexpr std::string_view kOrganizationUpdate = "organization.update";

struct ColumnDefinition {
    const char* name;
    const char* type;
};

constexpr ColumnDefinition kTenantColumns[] = {
    {"name", "TEXT"}, {"domain", "TEXT"}, {"country", "TEXT"}, {"country_iso", "TEXT"},
    {"dialing_code", "TEXT"}, {"phone", "TEXT"}, {"created_at", "TEXT"}, {"library_dna_json", "TEXT"},
};

constexpr ColumnDefinition kLibraryColumns[] = {
    {"description", "TEXT"}, {"logo", "TEXT"}, {"address", "TEXT"}, {"phone", "TEXT"}, {"email", "TEXT"},
    {"website", "TEXT"}, {"timezone", "TEXT"}, {"latitude", "REAL"}, {"longitude", "REAL"},
    {"weekly_hours_json", "TEXT"}, {"temporary_closures_json", "TEXT"}, {"public_status_message", "TEXT"},
    {"date_format", "TEXT"}, {"time_format", "TEXT"}, {"is_main", "INTEGER DEFAULT 0"},
    {"created_at", "TEXT"}, {"updated_at", "TEXT"},
};

constexpr ColumnDefinition kLibraryInfoColumns[] = {
    {"name", "TEXT"}, {"email", "TEXT"}, {"address", "TEXT"}, {"website", "TEXT"}, {"tax_id", "TEXT"},
    {"organization_type_id", "TEXT"}, {"organization_type", "TEXT"}, {"organization_id", "TEXT"},
    {"domain", "TEXT"}, {"country", "TEXT"}, {"country_iso", "TEXT"}, {"dialing_code", "TEXT"},
    {"phone", "TEXT"}, {"currency_code", "TEXT"}, {"currency_name", "TEXT"}, {"currency_symbol", "TEXT"},
    {"currency_safe_symbol", "TEXT"}, {"timezone", "TEXT"}, {"date_format", "TEXT"},
    {"time_format", "TEXT"}, {"logo", "TEXT"}, {"image_path", "TEXT"}, {"subdomain", "TEXT"},
};

// Payload keys copied to the libraries column of the same name.
constexpr const char* kPublicProfileKeys[] = {"address",  "phone",     "email",
                                              "website",  "timezone",  "latitude",
                                              "longitude", "public_status_message", "image_path"};

// Tables whose rows tell which organization a library operation is about.
const std::vector<std::string_view> kProfileTenantTables = {"libraries", "staff_accounts", "member_types",
                                                            "membership_plans", "members"};
const std::vector<std::string_view> kLibraryTenantTables = {"libraries", "staff_accounts", "members"};
const std::vector<std::string_view> kListTenantTables = {"libraries"};

template <std::size_t N>
std::set<std::string> widenTable(Connection& db, std::string_view table, std::string_view createSql,
                                 const ColumnDefinition (&columns)[N]) {
    db.execute(createSql);
    const auto present = db.columnNames(table);
    std::set<std::string> names(present.begin(), present.end());
    for (const auto& column : columns) {
        if (names.contains(column.name)) continue;
        db.execute("ALTER TABLE " + sqlite::quoteIdentifier(table) + " ADD COLUMN " +
                   sqlite::quoteIdentifier(column.name) + " " + column.type);
        names.insert(column.name);
    }
    return names;
}

sqlite::Value toValue(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_boolean()) return sqlite::Value(value.get<bool>());
    if (value.is_number_integer()) return sqlite::Value(value.get<long long>());
    if (value.is_number_float()) return sqlite::Value(value.get<double>());
    if (value.is_string()) return sqlite::Value(value.get<std::string>());
    return sqlite::Value(value.dump());
}

// Column names come from the module's fixed lists or from the table's own column list.
void insertRow(Connection& db, std::string_view table, const Json& values) {
    if (values.empty()) {
        db.execute("INSERT INTO " + sqlite::quoteIdentifier(table) + " DEFAULT VALUES");
        return;
    }
    std::string columns;
    std::string marks;
    sqlite::Params params;
    for (const auto& [name, value] : values.items()) {
        columns += (columns.empty() ? "" : ", ") + sqlite::quoteIdentifier(name);
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(toValue(value));
    }
    db.execute("INSERT INTO " + sqlite::quoteIdentifier(table) + " (" + columns + ") VALUES (" + marks + ")", params);
}

void updateRow(Connection& db, std::string_view table, const Json& values, std::string_view keyColumn,
               const sqlite::Value& key) {
    if (values.empty()) return;
    std::string assignments;
    sqlite::Params params;
    for (const auto& [name, value] : values.items()) {
        assignments += (assignments.empty() ? "" : ", ") + sqlite::quoteIdentifier(name) + " = ?";
        params.push_back(toValue(value));
    }
    params.push_back(key);
    db.execute("UPDATE " + sqlite::quoteIdentifier(table) + " SET " + assignments + " WHERE " +
                   sqlite::quoteIdentifier(keyColumn) + " = ?",
               params);
}

std::optional<std::string> libraryFieldText(const Json& map, const char* key) {
    if (!map.is_object()) return std::nullopt;
    return jsonText(map, key);
}

bool isPresent(const Json& map, const char* key) {
    return map.is_object() && map.contains(key) && !map.at(key).is_null();
}

// Stored flags are 1; a boolean true or its text counts as well.
bool isTrueFlag(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() == 1;
    if (value.is_string()) {
        const std::string text = toLowerAscii(trim(value.get<std::string>()));
        return text == "1" || text == "true";
    }
    return false;
}

void dropNulls(Json& values, std::string_view keep = {}) {
    for (auto it = values.begin(); it != values.end();) {
        if (it->is_null() && it.key() != keep) {
            it = values.erase(it);
        } else {
            ++it;
        }
    }
}

// The public profile columns present in a payload, a present null included; opening hours and
// closures are stored as JSON text.
Json publicProfileRow(const Json& payload) {
    Json row = Json::object();
    if (!payload.is_object()) return row;
    for (const char* key : kPublicProfileKeys) {
        if (payload.contains(key)) row[key] = payload.at(key);
    }
    const auto asText = [](const Json& value) { return value.is_string() ? value : Json(value.dump()); };
    if (payload.contains("weekly_hours")) row["weekly_hours_json"] = asText(payload.at("weekly_hours"));
    if (payload.contains("temporary_closures")) {
        row["temporary_closures_json"] = asText(payload.at("temporary_closures"));
    }
    return row;
}

void requireLibraryTextCaps(const Json& payload) {
    using text_shape::kMaxLongTextLength;
    using text_shape::kMaxNameLength;
    StoreAccess::requireTextCaps(payload, {{"name", "Library name", kMaxNameLength},
                                           {"description", "Library description", kMaxLongTextLength},
                                           {"address", "Address", kMaxLongTextLength},
                                           {"phone", "Phone", kMaxNameLength},
                                           {"email", "Email", text_shape::kMaxEmailLength},
                                           {"website", "Website", 2048},
                                           {"public_status_message", "Status message", kMaxLongTextLength}});
}

AuditRecord auditRecord(std::string id, std::string type, std::string event) {
    AuditRecord record;
    record.auditableId = std::move(id);
    record.auditableType = std::move(type);
    record.event = std::move(event);
    return record;
}

long long countOf(Connection& db, std::string_view sql, const sqlite::Params& params) {
    const auto value = db.queryValue(sql, params);
    if (!value) return 0;
    const auto json = value->toJson();
    return json.is_number_integer() ? json.get<long long>() : 0;
}

long long countOrZero(Connection& db, std::string_view sql, const sqlite::Params& params) {
    try {
        return countOf(db, sql, params);
    } catch (const sqlite::SqliteError&) {
        return 0;
    }
}

}  // namespace

LibraryModule::LibraryModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock)
    : _database(database), _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

std::string LibraryModule::now() const { return formatUtcIsoTime(_clock->now()); }

// --- Schema widening ---------------------------------------------------------------------------

void LibraryModule::ensureTenantColumns(Connection& db) {
    widenTable(db, "tenants", "CREATE TABLE IF NOT EXISTS tenants (id TEXT PRIMARY KEY)", kTenantColumns);
}

void LibraryModule::ensureLibraryColumns(Connection& db) {
    widenTable(db, "libraries", "CREATE TABLE IF NOT EXISTS libraries (id TEXT PRIMARY KEY, tenant_id TEXT, name TEXT)",
               kLibraryColumns);
}

std::set<std::string> LibraryModule::ensureLibraryInfoColumns(Connection& db) {
    return widenTable(db, "library_info",
                      "CREATE TABLE IF NOT EXISTS library_info (id INTEGER PRIMARY KEY AUTOINCREMENT)",
                      kLibraryInfoColumns);
}

// --- Organization profile ----------------------------------------------------------------------

void LibraryModule::saveLibraryInfo(const nlohmann::ordered_json& profile) {
    _database.requireCurrentActorPermission(kOrganizationUpdate, {SystemFlow::FirstRunSetup});
    SupportLogger::action(kSource, "saveLibraryInfo", "mode=local");
    try {
        _database.executeTransaction([&](Connection& db) {
            const auto columns = ensureLibraryInfoColumns(db);
            ensureTenantColumns(db);
            ensureLibraryColumns(db);

            // The row key is the store's own; a profile never moves it.
            Json kept = Json::object();
            if (profile.is_object()) {
                for (const auto& [key, value] : profile.items()) {
                    const auto column = columns.find(key);
                    if (column != columns.end() && *column != "id") kept[*column] = value;
                }
            }

            const auto existing = db.queryOne("SELECT * FROM library_info LIMIT 1");
            AuditRecord audit = auditRecord("system_library_config", "library_info", existing ? "UPDATE" : "CREATE");
            if (existing) {
                updateRow(db, "library_info", kept, "id", toValue(existing->at("id")));
                audit.oldValues = *existing;
            } else {
                insertRow(db, "library_info", kept);
            }
            audit.newValues = kept;
            _database.audit().recordAudit(db, audit);

            const std::string organization = syncDefaultLibrary(db, kept);
            // A new organization starts with the built-in member types and plans, so members can
            // be added and imported at once, and with its built-in staff roles, so the menu counts
            // them before the roles page was ever opened.
            if (SystemFlowScope::isRunning(_database, SystemFlow::FirstRunSetup)) {
                DefaultMemberCatalogues::seed(db, organization, now(), [] {
                    return SecurityService::hashPassword(migrations::generateDefaultMemberPassword());
                });
                StaffRoleModule::ensureBuiltInRoles(db, organization, now());
            }
        });
    } catch (const std::exception& error) {
        SupportLogger::error(kSource, "saveLibraryInfo", error.what());
        throw;
    }
    SupportLogger::log("LibraryModule: saveLibraryInfo SUCCESS");
}

std::string LibraryModule::syncDefaultLibrary(Connection& db, const nlohmann::ordered_json& profile) {
    ensureTenantColumns(db);
    ensureLibraryColumns(db);
    const std::string tenantId = resolveLocalTenantId(db, std::nullopt, kProfileTenantTables);
    const std::string time = now();

    Json tenant = Json::object();
    tenant["id"] = tenantId;
    tenant["name"] = isPresent(profile, "name") ? profile.at("name") : Json("Local Library");
    tenant["domain"] = isPresent(profile, "website") ? profile.at("website") : Json();
    tenant["country"] = isPresent(profile, "country") ? profile.at("country") : Json();
    if (const auto iso = libraryFieldText(profile, "country_iso")) tenant["country_iso"] = toLowerAscii(*iso);
    tenant["dialing_code"] = isPresent(profile, "dialing_code") ? profile.at("dialing_code") : Json();
    tenant["phone"] = isPresent(profile, "phone") ? profile.at("phone") : Json();
    tenant["created_at"] = time;
    dropNulls(tenant);
    if (db.queryValue("SELECT 1 FROM tenants WHERE id = ? LIMIT 1", {tenantId})) {
        Json changes = tenant;
        changes.erase("id");
        updateRow(db, "tenants", changes, "id", tenantId);
    } else {
        insertRow(db, "tenants", tenant);
    }

    auto main = db.queryOne("SELECT * FROM libraries WHERE tenant_id = ? AND is_main = 1 LIMIT 1", {tenantId});
    if (!main) main = db.queryOne("SELECT * FROM libraries WHERE id = ? LIMIT 1", {std::string(kMainLibraryId)});

    Json values = Json::object();
    values["tenant_id"] = tenantId;
    values["description"] = isPresent(profile, "description") ? profile.at("description") : Json();
    values["address"] = isPresent(profile, "address") ? profile.at("address") : Json();
    values["is_main"] = 1;
    values["updated_at"] = time;
    dropNulls(values);

    if (!main) {
        Json row = Json::object();
        row["id"] = kMainLibraryId;
        row["name"] = kMainLibraryName;
        row.update(values);
        row["created_at"] = time;
        insertRow(db, "libraries", row);
        return tenantId;
    }
    const std::string mainName = trim(libraryFieldText(*main, "name").value_or(""));
    const std::string profileName = trim(libraryFieldText(profile, "name").value_or(""));
    if (mainName.empty() || (!profileName.empty() && mainName == profileName)) values["name"] = kMainLibraryName;
    updateRow(db, "libraries", values, "id", toValue(main->at("id")));
    return tenantId;
}

std::optional<nlohmann::ordered_json> LibraryModule::getLibraryInfo() {
    // A sign-in names the session's organization from the profile where no organization row exists.
    _database.requireCurrentActorPermission(kOrganizationView, {SystemFlow::BusinessProfileLoad, SystemFlow::FirstRunSetup,
                                                                SystemFlow::SignIn});
    return _database.withConnection([&](Connection& db) {
        ensureLibraryInfoColumns(db);
        return db.queryOne("SELECT * FROM library_info LIMIT 1");
    });
}

std::vector<nlohmann::ordered_json> LibraryModule::getTenantRows() {
    // A sign-in reads the organization of the new session, whatever the staff role.
    _database.requireCurrentActorPermission(kOrganizationView, {SystemFlow::SignIn});
    return _database.withConnection([&](Connection& db) {
        ensureTenantColumns(db);
        return db.query("SELECT * FROM tenants");
    });
}

// --- Libraries ---------------------------------------------------------------------------------

std::optional<nlohmann::ordered_json> LibraryModule::libraryInOrganization(Connection& db, const std::string& id,
                                                                           const std::string& tenantId) {
    // A main library written before its organization was known has no tenant yet.
    return db.queryOne(
        "SELECT * FROM libraries WHERE id = ? AND (tenant_id = ? OR tenant_id IS NULL OR tenant_id = '') LIMIT 1",
        {id, tenantId});
}

nlohmann::ordered_json LibraryModule::withLibraryCounts(Connection& db, nlohmann::ordered_json row) {
    const auto description = row.contains("description") ? jsonText(row.at("description")) : std::nullopt;
    row["description"] = description ? Json(*description) : Json();
    const bool isMain = row.contains("is_main") && isTrueFlag(row.at("is_main"));
    row["is_main"] = isMain ? 1 : 0;

    const std::string id = trim(libraryFieldText(row, "id").value_or(""));
    long long collection = 0;
    long long members = 0;
    long long staff = 0;
    if (!id.empty()) {
        collection = countOrZero(
            db, "SELECT COUNT(*) FROM library_catalogs WHERE library_id = ? AND deleted_at IS NULL", {id});
        members = countOf(db,
                          "SELECT COUNT(DISTINCT member_id) FROM member_libraries WHERE tenant_id = ? AND library_id = ?",
                          {toValue(row.contains("tenant_id") ? row.at("tenant_id") : Json()), id});
        staff = countOrZero(db,
                            "SELECT COUNT(DISTINCT staff_account_id) FROM library_access "
                            "WHERE library_id = ? AND staff_account_id IS NOT NULL",
                            {id});
    }
    row["total_collection"] = collection;
    row["total_member"] = members;
    row["total_staff"] = staff;
    row["can_delete"] = !isMain && collection == 0 && members == 0 && staff == 0;
    return row;
}

void LibraryModule::assertUniqueLibraryName(Connection& db, std::string_view name, std::string_view tenantId,
                                            const std::optional<std::string>& excludeId) {
    const std::string wanted = toLowerAscii(trim(name));
    if (wanted.empty() || trim(tenantId).empty()) return;
    std::string sql = "SELECT id FROM libraries WHERE tenant_id = ? AND LOWER(TRIM(name)) = ?";
    sqlite::Params params{std::string(tenantId), wanted};
    if (excludeId) {
        sql += " AND id != ?";
        params.emplace_back(*excludeId);
    }
    if (db.queryValue(sql + " LIMIT 1", params)) throw refusalError(RefusalCode::library_name_taken);
}

void LibraryModule::normalizeMainLibraryNames(Connection& db, const std::string& tenantId) {
    const std::string mainsSql = "SELECT id, name FROM libraries WHERE tenant_id = ? AND is_main = 1";
    auto mains = db.query(mainsSql, {tenantId});
    if (mains.empty() &&
        db.queryValue("SELECT 1 FROM libraries WHERE id = ? LIMIT 1", {std::string(kMainLibraryId)})) {
        db.execute("UPDATE libraries SET tenant_id = ?, is_main = 1, name = ?, updated_at = ? WHERE id = ?",
                   {tenantId, std::string(kMainLibraryName), now(), std::string(kMainLibraryId)});
        mains = db.query(mainsSql, {tenantId});
    }
    const auto organizationName = db.queryValue("SELECT name FROM tenants WHERE id = ? LIMIT 1", {tenantId});
    const std::string orgName = organizationName ? trim(jsonText(organizationName->toJson()).value_or("")) : "";
    if (orgName.empty()) return;
    for (const auto& main : mains) {
        const std::string name = trim(libraryFieldText(main, "name").value_or(""));
        if (name.empty() || name == orgName) {
            db.execute("UPDATE libraries SET name = ?, updated_at = ? WHERE id = ?",
                       {std::string(kMainLibraryName), now(), toValue(main.at("id"))});
        }
    }
}

std::optional<std::vector<std::string>> LibraryModule::libraryIdsForActor(Connection& db, const std::string& tenantId,
                                                                          const std::optional<std::string>& userKey) {
    const std::string key = trim(userKey.value_or(""));
    if (key.empty()) return std::nullopt;
    if (!db.tableExists("users")) return std::vector<std::string>{};
    const auto user = db.queryOne(
        "SELECT id, uuid, role, is_system_admin FROM users "
        "WHERE CAST(id AS TEXT) = ? OR uuid = ? OR LOWER(email) = LOWER(?) LIMIT 1",
        {key, key, key});
    if (!user) return std::vector<std::string>{};

    const std::string role = toLowerAscii(trim(libraryFieldText(*user, "role").value_or("")));
    if (libraryFieldText(*user, "is_system_admin") == "1" || role == "admin" || role == "owner" || role == "system_admin") {
        return std::nullopt;
    }

    sqlite::Params params{tenantId};
    std::string marks;
    for (const char* column : {"id", "uuid"}) {
        const std::string value = trim(libraryFieldText(*user, column).value_or(""));
        if (value.empty()) continue;
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(value);
    }
    if (marks.empty()) return std::vector<std::string>{};

    std::vector<std::string> ids;
    for (const auto& row : db.query("SELECT DISTINCT library_id FROM library_access WHERE tenant_id = ? AND user_id IN (" +
                                        marks + ") AND library_id IS NOT NULL",
                                    params)) {
        const std::string id = libraryFieldText(row, "library_id").value_or("");
        if (!trim(id).empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

std::vector<nlohmann::ordered_json> LibraryModule::getLibraryRows(const std::optional<std::string>& tenantId,
                                                                  const std::optional<std::string>& currentUserId) {
    // A sign-in reads the libraries of the new session (still only those the actor may reach).
    _database.requireCurrentActorPermission("library.view", {SystemFlow::SignIn});
    std::vector<Json> libraries;
    // One transaction: the name normalisation and the list see the same rows.
    _database.executeTransaction([&](Connection& db) {
        ensureTenantColumns(db);
        ensureLibraryColumns(db);
        const std::string tenant = StoreAccess::requireSessionOrganization(_database, db, tenantId, kListTenantTables);
        normalizeMainLibraryNames(db, tenant);

        // The libraries the named user may reach, within those the acting staff member may reach.
        auto allowed = libraryIdsForActor(db, tenant, currentUserId);
        if (const auto reachable = _database.currentActorLibraryIds()) {
            std::vector<std::string> both;
            for (const auto& id : allowed ? *allowed : *reachable) {
                if (std::find(reachable->begin(), reachable->end(), id) != reachable->end()) both.push_back(id);
            }
            allowed = std::move(both);
        }
        if (allowed && allowed->empty()) return;
        std::string sql = "SELECT * FROM libraries WHERE tenant_id = ?";
        sqlite::Params params{tenant};
        if (allowed) {
            std::string marks;
            for (const auto& id : *allowed) {
                marks += marks.empty() ? "?" : ", ?";
                params.emplace_back(id);
            }
            sql += " AND id IN (" + marks + ")";
        }
        for (auto& row : db.query(sql + " ORDER BY created_at ASC, name ASC", params)) {
            libraries.push_back(withLibraryCounts(db, std::move(row)));
        }
    });
    return libraries;
}

nlohmann::ordered_json LibraryModule::createLibraryRow(const nlohmann::ordered_json& payload) {
    _database.requireCurrentActorPermission("library.create");
    requireLibraryTextCaps(payload);
    Json created;
    _database.executeTransaction([&](Connection& db) {
        ensureLibraryColumns(db);
        // The session's organization; a tenant_id in the payload is not taken.
        const std::string tenantId = StoreAccess::sessionOrganization(_database, db, kLibraryTenantTables);
        const std::string name = trim(libraryFieldText(payload, "name").value_or(""));
        assertUniqueLibraryName(db, name, tenantId, std::nullopt);

        const std::string givenId = trim(libraryFieldText(payload, "id").value_or(""));
        const std::string time = now();
        Json row = Json::object();
        row["id"] = givenId.empty() ? SecurityService::generateUuidV7() : givenId;
        row["tenant_id"] = tenantId;
        row["name"] = name;
        row["description"] = payload.is_object() && payload.contains("description") ? payload.at("description") : Json();
        row.update(publicProfileRow(payload));
        row["is_main"] = payload.is_object() && payload.contains("is_main") && isTrueFlag(payload.at("is_main")) ? 1 : 0;
        row["created_at"] = time;
        row["updated_at"] = time;
        dropNulls(row);
        insertRow(db, "libraries", row);

        AuditRecord audit = auditRecord(row["id"].get<std::string>(), "library", "CREATE");
        audit.tenantId = tenantId;
        audit.newValues = row;
        _database.audit().recordAudit(db, audit);
        created = withLibraryCounts(db, row);
    });
    return created;
}

nlohmann::ordered_json LibraryModule::updateLibraryRow(std::string_view libraryId,
                                                       const nlohmann::ordered_json& payload) {
    _database.requireCurrentActorPermission("library.update");
    _database.requireCurrentActorLibraryAccess({std::string(libraryId)});
    requireLibraryTextCaps(payload);
    Json updated;
    _database.executeTransaction([&](Connection& db) {
        ensureLibraryColumns(db);
        const std::string id(libraryId);
        const std::string tenantId = StoreAccess::sessionOrganization(_database, db, kLibraryTenantTables);
        const auto stored = libraryInOrganization(db, id, tenantId);
        if (!stored) throw StateError(kLibraryNotFound);
        const bool isMain = stored->contains("is_main") && isTrueFlag(stored->at("is_main"));

        const auto name = libraryFieldText(payload, "name");
        const std::string trimmedName = name ? trim(*name) : std::string();
        if (!isMain && !trimmedName.empty()) assertUniqueLibraryName(db, trimmedName, tenantId, id);

        Json changes = Json::object();
        // An update without a name keeps it; the main library's name is kept in any case.
        if (!isMain && name) changes["name"] = trimmedName;
        if (isPresent(payload, "description")) changes["description"] = payload.at("description");
        changes.update(publicProfileRow(payload));
        changes["updated_at"] = now();
        // A null picture path clears the picture; other nulls leave their column alone.
        dropNulls(changes, "image_path");
        updateRow(db, "libraries", changes, "id", id);

        Json overlaid = *stored;
        overlaid.update(changes);
        AuditRecord audit = auditRecord(id, "library", "UPDATE");
        audit.tenantId = libraryFieldText(*stored, "tenant_id");
        audit.oldValues = *stored;
        audit.newValues = overlaid;
        _database.audit().recordAudit(db, audit);
        updated = withLibraryCounts(db, std::move(overlaid));
    });
    return updated;
}

void LibraryModule::deleteLibraryRow(std::string_view libraryId) {
    _database.requireCurrentActorPermission("library.delete");
    _database.requireCurrentActorLibraryAccess({std::string(libraryId)});
    _database.executeTransaction([&](Connection& db) {
        ensureLibraryColumns(db);
        const std::string id(libraryId);
        const auto stored =
            libraryInOrganization(db, id, StoreAccess::sessionOrganization(_database, db, kLibraryTenantTables));
        if (!stored) return;
        const Json counted = withLibraryCounts(db, *stored);
        if (!counted.at("can_delete").get<bool>()) throw refusalError(RefusalCode::library_undeletable);
        db.execute("DELETE FROM libraries WHERE id = ?", {id});

        AuditRecord audit = auditRecord(id, "library", "DELETE");
        audit.tenantId = libraryFieldText(*stored, "tenant_id");
        audit.oldValues = counted;
        _database.audit().recordAudit(db, audit);
    });
}

// --- Library profile questionnaire -------------------------------------------------------------

std::optional<nlohmann::ordered_json> LibraryModule::readLibraryDna(Connection& db, std::string_view tenantId) {
    ensureTenantColumns(db);
    const auto stored =
        db.queryValue("SELECT library_dna_json FROM tenants WHERE id = ? LIMIT 1", {std::string(tenantId)});
    if (!stored || stored->isNull()) return std::nullopt;
    const auto text = jsonText(stored->toJson());
    if (!text) return std::nullopt;
    Json decoded;
    try {
        decoded = Json::parse(*text);
    } catch (const nlohmann::json::parse_error& error) {
        SupportLogger::error("LibraryModule", "read library profile", error.what());
        throw FormatError("The stored library profile could not be read.");
    }
    if (!decoded.is_object()) return std::nullopt;
    return decoded;
}

std::optional<nlohmann::ordered_json> LibraryModule::getLibraryDna(std::string_view tenantId) {
    _database.requireCurrentActorPermission(kOrganizationView);
    return _database.withConnection([&](Connection& db) {
        return readLibraryDna(db, StoreAccess::requireSessionOrganization(_database, db, std::string(tenantId),
                                                                          kProfileTenantTables));
    });
}

void LibraryModule::saveLibraryDna(std::string_view tenantId, const nlohmann::ordered_json& questionnaire,
                                   const std::optional<OrganizationTypeName>& organizationType) {
    _database.requireCurrentActorPermission(kOrganizationUpdate);
    _database.executeTransaction([&](Connection& db) {
        const std::string tenant =
            StoreAccess::requireSessionOrganization(_database, db, std::string(tenantId), kProfileTenantTables);
        std::optional<Json> previous;
        try {
            previous = readLibraryDna(db, tenant);
        } catch (const FormatError&) {
            // Unreadable stored text is replaced; it only loses its place in the audit trail.
        }
        const std::string text = questionnaire.dump();
        db.execute("INSERT OR IGNORE INTO tenants (id, name, library_dna_json) VALUES (?, ?, ?)",
                   {tenant, "Your Organization", text});
        db.execute("UPDATE tenants SET library_dna_json = ? WHERE id = ?", {text, tenant});

        AuditRecord audit = auditRecord(tenant, "library_dna", "UPDATE");
        audit.tenantId = tenant;
        audit.oldValues = previous;
        audit.newValues = questionnaire;
        _database.audit().recordAudit(db, audit);
        if (organizationType) adoptOrganizationType(db, *organizationType);
    });
}

void LibraryModule::adoptOrganizationType(Connection& db, const OrganizationTypeName& type) {
    ensureLibraryInfoColumns(db);
    const auto existing = db.queryOne("SELECT * FROM library_info LIMIT 1");
    if (!existing) return;
    const auto blank = [&](const char* key) { return trim(libraryFieldText(*existing, key).value_or("")).empty(); };
    // A type the librarian chose in the settings is never replaced.
    if (!blank("organization_type_id") || !blank("organization_type")) return;
    const Json changes{{"organization_type_id", type.id}, {"organization_type", type.label}};
    updateRow(db, "library_info", changes, "id", toValue(existing->at("id")));
    AuditRecord audit = auditRecord("system_library_config", "library_info", "UPDATE");
    audit.oldValues = Json{{"organization_type_id", existing->at("organization_type_id")},
                           {"organization_type", existing->at("organization_type")}};
    audit.newValues = changes;
    _database.audit().recordAudit(db, audit);
}

}  // namespace shelvora
