#include "core/database/sqlite/modules/collection_material_type_module.h"

#include <nlohmann/json.hpp>

#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/material_types/material_type_rows.h"
#include "core/database/sqlite/modules/material_types/material_type_settings.h"
#include "core/database/sqlite/modules/material_types/material_type_tables.h"
#include "core/database/sqlite/modules/module_row_values.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using sqlite::Connection;
using namespace material_types;

// The tables whose rows tell which organization an operation works on.
const std::vector<std::string_view> kSettingsTenantTables = {"collection_material_type_settings",
                                                             "collection_material_types", "member_types", "members",
                                                             "libraries"};
const std::vector<std::string_view> kTypeTenantTables = {"collection_material_types", "member_types", "members",
                                                         "libraries"};

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : ""; }

// " AND id != ?" with its argument when an id is to be ignored.
std::string excludingId(const std::optional<std::string>& ignoredId, sqlite::Params& params) {
    if (!ignoredId) return "";
    params.emplace_back(*ignoredId);
    return " AND id != ?";
}

bool keyTaken(Connection& db, const std::string& tenantId, const std::string& key,
              const std::optional<std::string>& ignoredId) {
    sqlite::Params params = {tenantId, key};
    const std::string sql = "SELECT 1 FROM collection_material_types WHERE tenant_id = ? AND material_key = ?" +
                            excludingId(ignoredId, params) + " LIMIT 1";
    return db.queryOne(sql, params).has_value();
}

// The requested key, else the fallback key numbered past the organization's taken ones.
std::string chooseKey(Connection& db, const std::string& tenantId, const Json& values,
                      const std::optional<std::string>& ignoredId) {
    if (auto key = requestedMaterialTypeKey(values)) return *key;
    std::string key = kFallbackMaterialTypeKey;
    for (int suffix = 2; keyTaken(db, tenantId, key, ignoredId); ++suffix) {
        key = kFallbackMaterialTypeKey;
        key += '_';
        key += std::to_string(suffix);
    }
    return key;
}

void validateUnique(Connection& db, const sqlite::Row& row, const std::optional<std::string>& ignoredId) {
    const std::string name = trim(textOf(row["name"]));
    if (name.empty()) throw refusalError(RefusalCode::material_type_name_required);
    const std::string tenantId = textOf(row["tenant_id"]);
    sqlite::Params params = {tenantId, name};
    const std::string nameSql =
        "SELECT 1 FROM collection_material_types WHERE tenant_id = ? AND lower(name) = lower(?)" +
        excludingId(ignoredId, params) + " LIMIT 1";
    if (db.queryOne(nameSql, params)) throw refusalError(RefusalCode::material_type_name_taken);
    if (keyTaken(db, tenantId, textOf(row["material_key"]), ignoredId)) {
        throw refusalError(RefusalCode::material_type_key_taken);
    }
}

// Column names come from materialTypeRow's fixed set.
void insertRow(Connection& db, const sqlite::Row& row) {
    std::string columns;
    std::string marks;
    sqlite::Params params;
    for (auto it = row.begin(); it != row.end(); ++it) {
        columns += (columns.empty() ? "" : ", ") + sqlite::quoteIdentifier(it.key());
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(ModuleRowValues::toParam(it.value()));
    }
    db.execute("INSERT INTO collection_material_types (" + columns + ") VALUES (" + marks + ")", params);
}

void updateRow(Connection& db, const sqlite::Row& row) {
    std::string assignments;
    sqlite::Params params;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (it.key() == "id") continue;
        assignments += (assignments.empty() ? "" : ", ") + sqlite::quoteIdentifier(it.key()) + " = ?";
        params.push_back(ModuleRowValues::toParam(it.value()));
    }
    params.emplace_back(textOf(row["id"]));
    db.execute("UPDATE collection_material_types SET " + assignments + " WHERE id = ?", params);
}

std::optional<sqlite::Row> typeRow(Connection& db, const std::string& id, const std::string& tenantId) {
    return db.queryOne("SELECT * FROM collection_material_types WHERE id = ? AND tenant_id = ?", {id, tenantId});
}

Json withTenant(const Json& values, const std::string& tenantId) {
    Json copy = values.is_object() ? values : Json::object();
    copy["tenant_id"] = tenantId;
    return copy;
}

std::optional<bool> showInCataloging(const Json& values) {
    if (!values.is_object() || !values.contains("showInCataloging")) return std::nullopt;
    const Json& flag = values["showInCataloging"];
    return flag.is_boolean() && flag.get<bool>();
}

}  // namespace

CollectionMaterialTypeModule::CollectionMaterialTypeModule(SqliteDatabase& database) : _database(database) {}

std::string CollectionMaterialTypeModule::organization(Connection& db, const std::optional<std::string>& requested,
                                                       const std::vector<std::string_view>& tables) const {
    if (auto tenant = _database.currentActorTenantId()) return *tenant;
    return resolveLocalTenantId(db, requested, tables);
}

void CollectionMaterialTypeModule::recordTypeAudit(Connection& db, const std::string& id, const char* event,
                                                   const std::string& tenantId, std::optional<Json> oldValues,
                                                   std::optional<Json> newValues) {
    AuditRecord audit;
    audit.auditableId = id;
    audit.auditableType = std::string(kAuditType);
    audit.event = event;
    audit.tenantId = tenantId;
    audit.oldValues = std::move(oldValues);
    audit.newValues = std::move(newValues);
    _database.audit().recordAudit(db, audit);
}

void CollectionMaterialTypeModule::recordSettingsAudit(Connection& db, const std::string& tenantId,
                                                       const sqlite::Row& before, const sqlite::Row& after) {
    recordTypeAudit(db, textOf(after["id"]), "UPDATE", tenantId, settingsJson(before), settingsJson(after));
}

void CollectionMaterialTypeModule::ensureMaterialTypeSchemaForLegacyMigration() {
    _database.executeTransaction([](Connection& db) { ensureMaterialTypeTables(db); });
}

Json CollectionMaterialTypeModule::getCollectionMaterialTypeSettingsRow(const std::string& tenantId) {
    Json settings;
    // The seed and the read share one transaction, so two first reads leave one row.
    _database.executeTransaction([&](Connection& db) {
        ensureMaterialTypeTables(db);
        settings = settingsJson(readOrSeedSettings(db, organization(db, tenantId, kSettingsTenantTables)));
    });
    return settings;
}

Json CollectionMaterialTypeModule::saveCollectionMaterialTypeSettingsRow(const std::string& defaultKey,
                                                                         const std::string& tenantId,
                                                                         const std::vector<std::string>& visibleKeys) {
    _database.requireCurrentActorPermission(kSettingsPermission);
    Json settings;
    _database.executeTransaction([&](Connection& db) {
        ensureMaterialTypeTables(db);
        const std::string tenant = organization(db, tenantId, kSettingsTenantTables);
        const sqlite::Row before = readOrSeedSettings(db, tenant);
        const sqlite::Row after = writeSettings(db, tenant, defaultKey, withKey(visibleKeys, trim(defaultKey)));
        recordSettingsAudit(db, tenant, before, after);
        settings = settingsJson(after);
    });
    return settings;
}

std::vector<Json> CollectionMaterialTypeModule::getCollectionMaterialTypeRows(const std::string& tenantId) {
    std::vector<Json> types;
    _database.executeTransaction([&](Connection& db) {
        ensureMaterialTypeTables(db);
        const std::string tenant = organization(db, tenantId, kTypeTenantTables);
        for (const auto& row : db.query("SELECT * FROM collection_material_types WHERE tenant_id = ? "
                                        "ORDER BY display_order ASC, created_at ASC, name ASC",
                                        {tenant})) {
            types.push_back(materialTypeJson(row));
        }
    });
    return types;
}

Json CollectionMaterialTypeModule::createCollectionMaterialTypeRow(const Json& values) {
    _database.requireCurrentActorPermission(kCreatePermission);
    Json created;
    _database.executeTransaction([&](Connection& db) {
        ensureMaterialTypeTables(db);
        const std::string now = ModuleRowValues::nowIso();
        const auto requested = ModuleRowValues::text(values, "tenant_id");
        const std::string tenant = organization(db, requested, kTypeTenantTables);
        const Json scoped = withTenant(values, tenant);
        const std::string id = SecurityService::generateUuidV7();
        const sqlite::Row row =
            materialTypeRow(scoped, chooseKey(db, tenant, scoped, std::nullopt), now, id, std::nullopt);
        validateUnique(db, row, std::nullopt);
        insertRow(db, row);

        if (const auto show = showInCataloging(values)) {
            const sqlite::Row before = readOrSeedSettings(db, tenant);
            const Json stored = settingsJson(before);
            const std::string key = textOf(row["material_key"]);
            const std::string defaultKey = textOf(stored["default_key"]);
            auto visible = stored["visible_keys"].get<std::vector<std::string>>();
            visible = *show ? withKey(std::move(visible), key) : withoutKey(std::move(visible), key);
            const sqlite::Row after = writeSettings(db, tenant, defaultKey, withKey(std::move(visible), defaultKey));
            recordSettingsAudit(db, tenant, before, after);
        }

        created = materialTypeJson(row);
        recordTypeAudit(db, id, "CREATE", tenant, std::nullopt, created);
    });
    return created;
}

Json CollectionMaterialTypeModule::updateCollectionMaterialTypeRow(const std::string& id, const Json& values) {
    _database.requireCurrentActorPermission(kUpdatePermission);
    Json updated;
    _database.executeTransaction([&](Connection& db) {
        ensureMaterialTypeTables(db);
        const auto stored = typeRow(db, id, organization(db, std::nullopt, kTypeTenantTables));
        if (!stored) throw refusalError(RefusalCode::material_type_not_found);
        const Json old = materialTypeJson(*stored);
        const std::string now = ModuleRowValues::nowIso();
        // The row stays in its organization whatever the values name.
        const std::string tenant = textOf((*stored)["tenant_id"]);
        const Json scoped = withTenant(values, tenant);
        const auto createdAt = ModuleRowValues::text(*stored, "created_at");
        const sqlite::Row row = materialTypeRow(scoped, chooseKey(db, tenant, scoped, id), now, id, createdAt);
        validateUnique(db, row, id);
        updateRow(db, row);

        const std::string oldKey = textOf((*stored)["material_key"]);
        const std::string newKey = textOf(row["material_key"]);
        const auto show = showInCataloging(values);
        if (oldKey != newKey || show) {
            const sqlite::Row before = readOrSeedSettings(db, tenant);
            const Json settings = settingsJson(before);
            std::vector<std::string> visible;
            for (const auto& key : settings["visible_keys"].get<std::vector<std::string>>()) {
                visible = withKey(std::move(visible), key == oldKey ? newKey : key);
            }
            if (show) visible = *show ? withKey(std::move(visible), newKey) : withoutKey(std::move(visible), newKey);
            const std::string storedDefault = textOf(settings["default_key"]);
            const std::string defaultKey = storedDefault == oldKey ? newKey : storedDefault;
            const sqlite::Row after = writeSettings(db, tenant, defaultKey, withKey(std::move(visible), defaultKey));
            recordSettingsAudit(db, tenant, before, after);
        }

        updated = materialTypeJson(row);
        recordTypeAudit(db, id, "UPDATE", tenant, old, updated);
    });
    return updated;
}

void CollectionMaterialTypeModule::deleteCollectionMaterialTypeRow(const std::string& id) {
    _database.requireCurrentActorPermission(kDeletePermission);
    _database.executeTransaction([&](Connection& db) {
        ensureMaterialTypeTables(db);
        const auto stored = typeRow(db, id, organization(db, std::nullopt, kTypeTenantTables));
        if (!stored) return;
        const std::string tenant = textOf((*stored)["tenant_id"]);
        const std::string key = textOf((*stored)["material_key"]);
        db.execute("DELETE FROM collection_material_types WHERE id = ?", {id});

        const Json settings = settingsJson(readOrSeedSettings(db, tenant));
        const std::string storedDefault = textOf(settings["default_key"]);
        writeSettings(db, tenant, storedDefault == key ? "book" : storedDefault,
                      withoutKey(settings["visible_keys"].get<std::vector<std::string>>(), key));

        recordTypeAudit(db, id, "DELETE", tenant, materialTypeJson(*stored), std::nullopt);
    });
}

}  // namespace shelvora
