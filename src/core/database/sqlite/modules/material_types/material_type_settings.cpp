#include "core/database/sqlite/modules/material_types/material_type_settings.h"

#include <algorithm>
#include <set>

#include "core/database/sqlite/modules/material_types/material_type_rows.h"
#include "core/database/sqlite/modules/module_row_values.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::material_types {
namespace {

const std::vector<std::string>& seedVisibleKeys() {
    static const std::vector<std::string> keys = {"book",   "ebook",  "journal", "magazine",  "newspaper", "thesis",
                                                  "report", "audio", "video",   "equipment", "toy"};
    return keys;
}

std::optional<sqlite::Row> settingsRow(sqlite::Connection& db, const std::string& tenantId) {
    return db.queryOne("SELECT * FROM collection_material_type_settings WHERE tenant_id = ? LIMIT 1", {tenantId});
}

// The built-in keys and the keys of the organization's stored types.
std::set<std::string> allowedKeys(sqlite::Connection& db, const std::string& tenantId) {
    std::set<std::string> keys;
    for (const auto& type : builtInCollectionMaterialTypes()) keys.insert(type.key);
    for (const auto& row : db.query("SELECT material_key FROM collection_material_types WHERE tenant_id = ?", {tenantId})) {
        if (!row["material_key"].is_string()) continue;
        std::string key = trim(row["material_key"].get<std::string>());
        if (!key.empty()) keys.insert(std::move(key));
    }
    return keys;
}

}  // namespace

sqlite::Row readOrSeedSettings(sqlite::Connection& db, const std::string& tenantId) {
    if (auto row = settingsRow(db, tenantId)) return *row;
    const std::string now = ModuleRowValues::nowIso();
    db.execute(
        "INSERT OR IGNORE INTO collection_material_type_settings "
        "(id, tenant_id, default_key, visible_keys_json, created_at, updated_at) VALUES (?, ?, 'book', ?, ?, ?)",
        {SecurityService::generateUuidV7(), tenantId, Json(seedVisibleKeys()).dump(), now, now});
    auto seeded = settingsRow(db, tenantId);
    if (!seeded) throw refusalError(RefusalCode::material_type_settings_not_stored);
    return *seeded;
}

sqlite::Row writeSettings(sqlite::Connection& db, const std::string& tenantId, const std::string& defaultKey,
                          const std::vector<std::string>& visibleKeys) {
    const std::string now = ModuleRowValues::nowIso();
    const auto allowed = allowedKeys(db, tenantId);
    const std::string trimmedDefault = trim(defaultKey);
    const std::string chosenDefault = allowed.count(trimmedDefault) ? trimmedDefault : "book";
    std::vector<std::string> visible;
    for (const auto& key : visibleKeys) {
        const std::string trimmed = trim(key);
        if (!trimmed.empty() && allowed.count(trimmed)) visible = withKey(std::move(visible), trimmed);
    }
    visible = withKey(std::move(visible), chosenDefault);

    const auto stored = settingsRow(db, tenantId);
    sqlite::Row row = Json::object();
    row["id"] = stored ? (*stored)["id"] : Json(SecurityService::generateUuidV7());
    row["tenant_id"] = tenantId;
    row["default_key"] = chosenDefault;
    row["visible_keys_json"] = Json(visible).dump();
    row["created_at"] = stored ? (*stored)["created_at"] : Json(now);
    row["updated_at"] = now;
    if (!stored) {
        db.execute(
            "INSERT INTO collection_material_type_settings "
            "(id, tenant_id, default_key, visible_keys_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)",
            {row["id"].get<std::string>(), tenantId, chosenDefault, row["visible_keys_json"].get<std::string>(), now,
             now});
    } else {
        db.execute(
            "UPDATE collection_material_type_settings SET default_key = ?, visible_keys_json = ?, updated_at = ? "
            "WHERE tenant_id = ?",
            {chosenDefault, row["visible_keys_json"].get<std::string>(), now, tenantId});
    }
    return row;
}

std::vector<std::string> withKey(std::vector<std::string> keys, const std::string& key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    return keys;
}

std::vector<std::string> withoutKey(std::vector<std::string> keys, const std::string& key) {
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
    return keys;
}

}  // namespace shelvora::material_types
