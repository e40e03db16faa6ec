#include "core/database/sqlite/modules/collection_items/acquisition_handoff.h"

#include "core/database/sqlite/modules/collection_items/accession_numbering.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"

namespace shelvora::collection {

namespace {

constexpr long long kMaxHandoffQuantity = 100;
constexpr long long kMaxCopiesPerItem = 1000;
constexpr const char* kBatchType = "acquisition_handoff";

}  // namespace

AcquisitionHandoff::AcquisitionHandoff(SqliteDatabase& database, CollectionSchema& schema, ItemCreation& creation)
    : _database(database), _schema(schema), _creation(creation) {}

Json AcquisitionHandoff::acquisitionCatalogHandoff(sqlite::Connection& transaction, const std::string& tenantId,
                                                   const std::string& libraryId,
                                                   const std::optional<std::string>& libraryCatalogId,
                                                   const Json& payload, long long quantity) {
    _schema.ensureTables(transaction);
    _database.requireCurrentActorLibraryAccess({libraryId});
    const SessionActorScope actor(transaction, _database.currentActorId());

    Json rows = Json::array();
    if (payload.is_object() && payload.contains("copyRows") && payload["copyRows"].is_array()) {
        for (const auto& row : payload["copyRows"]) rows.push_back(mapFromJson(row));
    }
    if (quantity < 1 || quantity > kMaxHandoffQuantity || quantity != static_cast<long long>(rows.size())) {
        throw StateError("handoff_copy_count_mismatch");
    }
    for (auto& row : rows) {
        for (const char* key : {"id", "copyId", "copyUuid", "copy_uuid"}) {
            if (nullableText(row, key)) throw StateError("handoff_requires_new_copies");
        }
        row["libraryId"] = libraryId;
        row["library_id"] = libraryId;
    }
    Json body = payload.is_object() ? payload : Json::object();
    body["tenant_id"] = tenantId;
    body["libraryIds"] = Json::array({libraryId});
    body["library_id"] = libraryId;
    body["copyRows"] = rows;
    body["copyCount"] = quantity;

    const auto chosen = libraryCatalogId ? nullableText(Json(*libraryCatalogId)) : std::nullopt;
    if (!chosen) {
        CreateCollectionItemOptions options;
        options.executor = &transaction;
        const auto created = _creation.createCollectionItemRow(body, options);
        if (created.value("duplicate", false)) throw StateError("catalog_choice_required");
        return Json{{"library_catalog_id", created["id"]}, {"quantity", quantity}};
    }

    const auto record = transaction.queryOne(
        "SELECT * FROM library_catalogs WHERE id = ? AND tenant_id = ? AND library_id = ? AND deleted_at IS NULL",
        {*chosen, tenantId, libraryId});
    if (!record) throw StateError("handoff_unavailable");
    const auto materialType = nullableText(body, "materialTypeKey");
    if (materialType && *materialType != nullableText(*record, "material_type_key").value_or(std::string())) {
        throw StateError("handoff_unavailable");
    }
    if (activeCopyCount(transaction, *chosen) + quantity > kMaxCopiesPerItem) throw StateError("handoff_unavailable");

    rows = applyAutoAccessions(transaction, tenantId, libraryId, rows, body, false);
    rows = applyAutoBarcodeQr(transaction, tenantId, libraryId, rows, body, false);
    // Every row is a new copy, so none may repeat another's identifier.
    validateCopyIdentifierUniqueness(transaction, tenantId, libraryId, rows, ExistingCopies{});
    const auto batchId = newId();
    for (const auto& row : rows) {
        validateSingleCopyIdentifierUniqueness(transaction, tenantId, libraryId, row);
        writeCopyRow(transaction, tenantId, libraryId, *chosen, row, std::nullopt, batchId, kBatchType);
    }
    refreshLibraryCatalogDerivedData(transaction, *chosen);
    return Json{{"library_catalog_id", *chosen}, {"quantity", quantity}};
}

}  // namespace shelvora::collection
