#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora {

class SqliteDatabase;

// The organization's own material types and its configurations of built-in types
// (collection_material_types, one row per organization and key), and its material-type settings:
// the default type and the types offered for cataloguing (collection_material_type_settings, one
// row per organization, made at its first read). The built-in types themselves are not stored.
//
// The organization is the session's, else the store's own local organization; update and delete
// find a row only within it. Writes need "collection_material_types.create", ".update", ".delete"
// or ".settings" and run in one transaction with their audit entry (entity type
// "collection_material_type"); reads need no permission, since every cataloguing screen reads
// the types. Refusals throw StateError with the sentence the screens show; engine errors pass
// unchanged. Every operation first creates or widens the two tables.
class CollectionMaterialTypeModule {
public:
    static constexpr std::string_view kCreatePermission = "collection_material_types.create";
    static constexpr std::string_view kUpdatePermission = "collection_material_types.update";
    static constexpr std::string_view kDeletePermission = "collection_material_types.delete";
    static constexpr std::string_view kSettingsPermission = "collection_material_types.settings";
    static constexpr std::string_view kAuditType = "collection_material_type";

    explicit CollectionMaterialTypeModule(SqliteDatabase& database);

    // The table check alone (the legacy migration and readers of the table call it first).
    void ensureMaterialTypeSchemaForLegacyMigration();

    // {"default_key", "visible_keys"}; a missing row is seeded with "book" and the seed keys, in
    // one transaction, without an audit entry.
    nlohmann::ordered_json getCollectionMaterialTypeSettingsRow(const std::string& tenantId);
    // Saves the default (else "book" when it is no allowed key) and the allowed visible keys with
    // the default among them; answers the settings as saved.
    nlohmann::ordered_json saveCollectionMaterialTypeSettingsRow(const std::string& defaultKey,
                                                                 const std::string& tenantId,
                                                                 const std::vector<std::string>& visibleKeys);

    // The organization's types by display order, creation time and name.
    std::vector<nlohmann::ordered_json> getCollectionMaterialTypeRows(const std::string& tenantId);
    // values: the material-type JSON plus "tenant_id" and optionally "showInCataloging" and
    // "display_order". Throws StateError "Material type name is required.", "A material type with
    // this name already exists." (any ASCII letter case) or "A material type with this key already
    // exists.".
    nlohmann::ordered_json createCollectionMaterialTypeRow(const nlohmann::ordered_json& values);
    // The same checks, and "Material type not found." for an id outside the organization. A new key
    // takes the old key's place in the settings (also as the default).
    nlohmann::ordered_json updateCollectionMaterialTypeRow(const std::string& id, const nlohmann::ordered_json& values);
    // Nothing for an id outside the organization. The settings lose the key; a deleted default
    // becomes "book".
    void deleteCollectionMaterialTypeRow(const std::string& id);

private:
    // The session's organization, else the one the local tables resolve the given id to.
    std::string organization(sqlite::Connection& db, const std::optional<std::string>& requested,
                             const std::vector<std::string_view>& tables) const;
    // The audit entry on the caller's transaction (entity type "collection_material_type").
    void recordTypeAudit(sqlite::Connection& db, const std::string& id, const char* event, const std::string& tenantId,
                         std::optional<nlohmann::ordered_json> oldValues,
                         std::optional<nlohmann::ordered_json> newValues);
    void recordSettingsAudit(sqlite::Connection& db, const std::string& tenantId, const sqlite::Row& before,
                             const sqlite::Row& after);

    SqliteDatabase& _database;
};

}  // namespace shelvora
