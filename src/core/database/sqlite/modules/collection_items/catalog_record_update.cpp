#include "core/database/sqlite/modules/collection_items/catalog_field_bounds.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_update.h"

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_layers.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/changed_column_update.h"
#include "core/database/sqlite/text_index_writes_apart.h"
#include "core/database/sqlite/journals_in_memory_transaction.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

constexpr const char* kUpdatePermission = "collections.update";

// An edit changes the organization's record and the holding, never the shared record whose text
// the catalogue's own index holds.
constexpr const char* kEditedTextIndexes[] = {"holding_search_fts"};

Json memberOr(const Json& map, const char* key, Json fallback) {
    if (map.is_object() && map.contains(key)) return map[key];
    return fallback;
}

Json objectOrEmpty(const Json& value) { return value.is_object() ? value : Json::object(); }

}  // namespace

CatalogRecordUpdate::CatalogRecordUpdate(SqliteDatabase& database, CollectionItemReadHooks hooks)
    : _database(database), _hooks(std::move(hooks)) {}

Json CatalogRecordUpdate::updateCollectionItemCatalogRow(const std::string& tenantIdIn,
                                                         const std::string& libraryCatalogIdIn,
                                                         const Json& dataFields, const std::string& materialTypeKey,
                                                         const std::optional<std::string>& materialTypeName) {
    _database.requireCurrentActorPermission(kUpdatePermission);
    requireCatalogFieldBounds(dataFields);
    const std::string tenantId = trim(tenantIdIn);
    const std::string libraryCatalogId = trim(libraryCatalogIdIn);
    if (tenantId.empty() || libraryCatalogId.empty()) throw refusalError(RefusalCode::organization_and_item_required);

    _database.withConnection(
        [&](sqlite::Connection& db) { _database.collectionItems().schema().ensureTables(db); });

    const Json newName = materialTypeName ? Json(*materialTypeName) : Json(nullptr);
    sqlite::executeTransactionWithJournalsInMemory(_database, [&](sqlite::Connection& tx) {
        const SessionActorScope actor(tx, _database.currentActorId());
        // The edit's new text adds its segment to the search index and merges none.
        sqlite::TextIndexWritesApart writesApart(tx, kEditedTextIndexes);
        // The holding's row and then its copies' summary change its search text: written once, at
        // the end, it leaves one segment instead of one per rewrite.
        HoldingSearchTextDeferral searchText(tx);
        const auto row = tx.queryOne(
            "SELECT * FROM library_catalogs WHERE tenant_id = ? AND id = ? AND deleted_at IS NULL LIMIT 1",
            {tenantId, libraryCatalogId});
        if (!row) throw refusalError(RefusalCode::collection_item_not_found);
        _database.requireCurrentActorLibraryAccess({memberText(*row, "library_id")});
        const std::string catalogId = memberText(*row, "catalog_id");
        if (catalogId.empty()) throw refusalError(RefusalCode::catalog_record_required);

        Json metadata = mapFromJson((*row)["local_metadata_json"]);
        const Json oldValues{{"catalog_id", catalogId},
                             {"library_catalog_id", libraryCatalogId},
                             {"material_type_key", memberOr(*row, "material_type_key", nullptr)},
                             {"material_type_name", memberOr(metadata, "materialTypeName", nullptr)},
                             {"data_fields", memberOr(metadata, "dataFields", Json::object())}};

        const Json coverFields = normalizeCoverWithoutDownload(_hooks, tx, dataFields, catalogId, materialTypeKey);
        const Json tenantMetadata = tenantCatalogMetadata(coverFields, newName);
        const Json& sanitized = tenantMetadata["dataFields"];

        std::string tenantCatalogId = ensureTenantCatalogForLibraryCatalog(tx, *row);
        const std::string now = utcNow();
        if (!tenantCatalogId.empty()) {
            // The shared record stays as it is: only the organization's own record changes.
            const auto stored = tx.queryOne(
                "SELECT material_type_key, local_overrides_json, local_metadata_json, detached_at FROM tenant_catalogs "
                "WHERE id = ?",
                {tenantCatalogId});
            sqlite::updateChangedColumns(tx, "tenant_catalogs", "id", tenantCatalogId,
                                         stored ? *stored : sqlite::Row::object(),
                                         {{"material_type_key", materialTypeKey},
                                          {"local_overrides_json", Json{{"dataFields", sanitized}}.dump()},
                                          {"local_metadata_json", tenantMetadata.dump()},
                                          {"detached_at", nullptr},
                                          {"updated_at", now}});
        }

        // Copy fields and accession settings move to the acquisition defaults; the barcode
        // settings stay in the metadata where they were.
        Json defaults = mapFromJson((*row)["acquisition_defaults_json"]);
        for (const char* key : {"copyFields", "accessionSettings"}) {
            if (!defaults.contains(key)) defaults[key] = memberOr(metadata, key, Json::object());
        }
        metadata["materialTypeName"] = newName;
        metadata["dataFields"] = sanitized;
        metadata.erase("copyFields");
        metadata.erase("accessionSettings");

        // Without an organization record the stored link is kept as it is.
        sqlite::Value linkedRecord = tenantCatalogId;
        if (tenantCatalogId.empty()) {
            const auto& stored = (*row)["tenant_catalog_id"];
            linkedRecord = stored.is_string() ? sqlite::Value(stored.get<std::string>()) : sqlite::Value();
        }
        sqlite::updateChangedColumns(tx, "library_catalogs", "id", libraryCatalogId, *row,
                                     {{"material_type_key", materialTypeKey},
                                      {"local_metadata_json", metadata.dump()},
                                      {"acquisition_defaults_json", defaults.dump()},
                                      {"tenant_catalog_id", linkedRecord},
                                      {"updated_at", utcNow()}});
        refreshLibraryCatalogDerivedData(tx, libraryCatalogId);

        AuditRecord audit;
        audit.auditableId = libraryCatalogId;
        audit.auditableType = "collection_item";
        audit.event = "UPDATE";
        audit.tenantId = tenantId;
        audit.oldValues = oldValues;
        audit.newValues = Json{{"catalog_id", catalogId},
                               {"library_catalog_id", libraryCatalogId},
                               {"material_type_key", materialTypeKey},
                               {"material_type_name", newName},
                               {"data_fields", objectOrEmpty(memberOr(metadata, "dataFields", Json::object()))}};
        searchText.finish();
        _database.audit().recordAudit(tx, audit);
        writesApart.finish();
    });
    _database.markAsDirty();
    return _database.withConnection([&](sqlite::Connection& db) {
        return collectionItemRowById(_hooks, db, tenantId, libraryCatalogId);
    });
}

}  // namespace shelvora::collection
