#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Material types: the built-in types, their field profiles, category presets, configuration
// defaults and the merge with an organization's saved types are pure functions in
// core/domain/collection and features/collection_manager/domain (golden JSON files in
// tests/fixtures/material_types; set SHELVORA_UPDATE_GOLDEN=1 to rewrite them, then review the
// difference). The organization's stored types and settings are the store module
// db.materialTypes() (helpers in modules/material_types/); features/collection_manager/data holds
// the settings repository that switches between that module and the cloud resource. The stored
// shape of a type's configuration is made by the Qt-free normalisers in
// domain/material_type_configuration_* (fields and option lists, the three migrations of older
// data-field shapes, category / cataloguing / advanced settings, the builder of a saved type with
// its key rules and icon keys, and the map comparison of the editor's change test); golden file
// tests/fixtures/material_types/normalized_configurations.json. The editor's working copy, change
// test and Save checks are domain/material_type_editor_state, its tab edits (field moves, new keys
// that never repeat, category rows, methods, field groups) domain/material_type_editor_edits, its
// texts domain/material_types_texts_*. presentation/material_types/ holds the dialog and its tabs,
// which keep no configuration of their own; the material types page opens it through
// MaterialTypeEditorOpener (material_type_editor_opener.h). tests/tools/material_types_gallery
// shows it on each tab. The material types page is CollectionMaterialTypesPage
// (presentation/material_types/collection_material_types_page, opened by the dashboard for
// "CollectionMaterialTypesPage"); its search, filter and save rules without widgets are
// domain/material_types_page_rules (namespace material_page), its texts
// domain/material_types_page_texts, its row controls and inline notice
// material_types_page_controls, the overview material_type_overview_dialog and the delete question
// material_type_delete_question. It reuses the member catalogue pages' frame, filter card and
// table helpers (member_catalogue_header.h, member_catalogue_ui.h).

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
