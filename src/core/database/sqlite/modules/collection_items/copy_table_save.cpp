#include "core/database/sqlite/modules/collection_items/copy_table_save.h"

#include <algorithm>
#include <set>

#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/catalog_field_bounds.h"
#include "core/database/sqlite/modules/collection_items/accession_numbering.h"
#include "core/database/sqlite/modules/collection_items/accession_settings.h"
#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"
#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/collection_items/library_catalog_ids.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

constexpr std::size_t kMaxCopyRows = 1000;
constexpr const char* kSaveBatchType = "copy_rows_save";
constexpr const char* kClearedBatchType = "copy_rows_cleared";
constexpr const char* kUpdatePermission = "collections.update";
// Removing copies needs the delete permission as well; creating the holding of a virtual id the
// create permission.
constexpr const char* kDeletePermission = "collections.delete";
constexpr const char* kCreatePermission = "collections.create";

sqlite::Value columnText(const Json& row, const char* key) {
    if (auto text = nullableText(row, key)) return *text;
    return nullptr;
}

bool isFourDigitCode(const std::string& code) {
    return code.size() == 4 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> idsOf(const std::vector<Json>& copies) {
    std::vector<std::string> ids;
    for (const auto& copy : copies) {
        auto id = memberText(copy, "id");
        if (!id.empty()) ids.push_back(std::move(id));
    }
    return ids;
}

// The stored state of each removed copy goes on its "deleted" event; its identifiers close.
void recordCopyDeletions(sqlite::Connection& executor, const std::vector<Json>& copies, const char* batchType,
                         const std::string& reason, const std::string& batchId) {
    for (const auto& copy : copies) {
        const auto id = memberText(copy, "id");
        if (id.empty()) continue;
        CopyEventOptions options;
        options.batchId = batchId;
        options.fromValue = copyStateFromRow(copy);
        recordCopyEvent(executor, "deleted", copy, Json{{"batch_type", batchType}, {"reason", reason}},
                        Json{{"reason", reason}}, options);
        closeCurrentCopyIdentifiers(executor, id, reason);
    }
}

}  // namespace

void clearCopyRowsForLibraryCatalog(sqlite::Connection& executor, const std::string& tenantId,
                                    const std::string& libraryId, const std::string& libraryCatalogId,
                                    const std::vector<sqlite::Row>& copies, const std::string& reason) {
    const std::vector<Json> given(copies.begin(), copies.end());
    const auto ids = idsOf(given);
    assertCopiesCanBeRemoved(executor, ids);
    if (!ids.empty()) {
        const auto batchId = recordCopyBatch(
            executor, tenantId, kClearedBatchType, 0, static_cast<long long>(ids.size()),
            Json{{"library_catalog_id", libraryCatalogId}, {"library_id", libraryId}}, libraryId,
            Json{{"deleted_copy_ids", ids}});
        const std::string now = utcNow();
        std::string why = trim(reason);
        if (why.empty()) why = kClearedBatchType;
        const std::string actor = localActor(executor);

        recordCopyDeletions(executor, given, kClearedBatchType, why, batchId);
        closeActiveCopyRelationsForCopies(executor, given, why, batchId);
        sqlite::Statement remove(executor,
                                 "UPDATE copies SET deleted_at = ?, updated_at = ?, updated_by = ?, deleted_by = ? "
                                 "WHERE id = ?");
        for (const auto& id : ids) {
            remove.bind({now, now, actor, actor, id});
            remove.step();
            remove.reset();
        }
    }
    refreshLibraryCatalogDerivedData(executor, libraryCatalogId);
}

CopyTableSave::CopyTableSave(SqliteDatabase& database, CollectionItemReadHooks hooks)
    : _database(database), _hooks(std::move(hooks)) {}

namespace {

struct SaveContext {
    const CopyTableSaveRequest& request;
    const CollectionItemReadHooks& hooks;
    SqliteDatabase& database;
    std::string tenantId;
    std::string libraryCatalogId;
    Json copyRows;
};

// Steps inside the one transaction; answers the real library catalogue id.
std::string saveCopyTable(sqlite::Connection& tx, SaveContext& context) {
    const auto& request = context.request;
    const auto& tenantId = context.tenantId;
    std::string itemId = context.libraryCatalogId;

    if (isVirtualLibraryCatalogId(itemId)) {
        itemId = LibraryCatalogIds(context.hooks)
                     .materializeVirtualLibraryCatalogForCopies(tx, tenantId, itemId, request.accessionSettings,
                                                                request.barcodeSettings, request.copyCount,
                                                                request.copyFields, request.item);
    }

    const auto item = tx.queryOne(
        "SELECT * FROM library_catalogs WHERE tenant_id = ? AND id = ? AND deleted_at IS NULL LIMIT 1",
        {tenantId, itemId});
    if (!item) throw refusalError(RefusalCode::collection_item_not_found);
    const std::string libraryId = memberText(*item, "library_id");
    context.database.requireCurrentActorLibraryAccess({libraryId});

    // The library's metadata: new data fields and copy count; the numbering settings and copy
    // fields live in the acquisition defaults only.
    Json metadata = mapFromJson((*item)["local_metadata_json"]);
    Json dataFields = request.item.is_object() && request.item.contains("dataFields") &&
                              request.item["dataFields"].is_object()
                          ? request.item["dataFields"]
                          : (metadata.contains("dataFields") ? metadata["dataFields"] : Json());
    metadata["dataFields"] = periodicalDataFieldsWithIssueSummary(
        context.hooks, dataFields, memberText(*item, "material_type_key"), context.copyRows);
    metadata["copyCount"] = request.copyCount;
    metadata.erase("copyFields");
    metadata.erase("accessionSettings");
    metadata.erase("barcodeSettings");

    const Json accessionSettings =
        normalizeAccessionSettingsWithMode(request.accessionSettings, tenantAccessionMode(tx, tenantId));
    const Json acquisitionDefaults =
        libraryCatalogAcquisitionDefaults(request.copyFields, accessionSettings, request.barcodeSettings);

    std::vector<Json> existingCopies;
    for (auto& row : tx.query("SELECT * FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL "
                              "ORDER BY rowid",
                              {itemId})) {
        existingCopies.push_back(std::move(row));
    }
    const auto existing = ExistingCopies::fromRows(existingCopies);

    Json numberingPayload = request.item.is_object() ? request.item : Json::object();
    numberingPayload["copyRows"] = context.copyRows;
    numberingPayload["copyFields"] = request.copyFields;
    numberingPayload["accessionSettings"] = request.accessionSettings;
    numberingPayload["barcodeSettings"] = request.barcodeSettings;
    Json rows = applyAutoAccessions(tx, tenantId, libraryId, context.copyRows, numberingPayload, true);
    rows = applyAutoBarcodeQr(tx, tenantId, libraryId, rows, numberingPayload, true);

    const auto staged = distinctTrimmed(request.deletedCopyIds);
    const std::string reason = trim(request.copyDeletionReason);
    if (!staged.empty()) {
        if (reason.empty()) throw refusalError(RefusalCode::copy_delete_reason_required);
        const std::string code = trim(request.copyDeletionConfirmationCode);
        if (!isFourDigitCode(code) || trim(request.copyDeletionConfirmationInput) != code) {
            throw refusalError(RefusalCode::copy_delete_code_required);
        }
    }

    std::vector<const Json*> matches;
    std::set<std::string> matchedIds;
    for (const auto& row : rows) {
        const Json* match = matchedExistingCopy(existing, row);
        matches.push_back(match);
        if (match) matchedIds.insert(memberText(*match, "id"));
    }
    std::vector<Json> removed;
    for (const auto& copy : existingCopies) {
        const auto id = memberText(copy, "id");
        if (!id.empty() && !matchedIds.count(id)) removed.push_back(copy);
    }
    const auto removedIds = idsOf(removed);
    if (std::set<std::string>(removedIds.begin(), removedIds.end()) !=
        std::set<std::string>(staged.begin(), staged.end())) {
        throw refusalError(RefusalCode::copy_deletions_changed);
    }
    if (!removedIds.empty()) context.database.requireCurrentActorPermission(kDeletePermission);
    assertCopiesCanBeRemoved(tx, removedIds);
    assertCopiesHaveNoCirculationHistory(tx, removedIds);

    if (rows.empty()) {
        clearCopyRowsForLibraryCatalog(tx, tenantId, libraryId, itemId, existingCopies, reason);
    } else {
        validateCopyIdentifierUniqueness(tx, tenantId, libraryId, rows, existing);
        releaseConflictingIncludedCopyIdentifiers(tx, rows, existing);

        const auto rowCount = static_cast<long long>(rows.size());
        const std::string batchId = recordCopyBatch(
            tx, tenantId, kSaveBatchType, rowCount, rowCount,
            Json{{"library_catalog_id", itemId}, {"library_id", libraryId}}, libraryId,
            Json{{"requested_copy_row_count", rowCount}});
        const std::string now = utcNow();
        const std::string actor = localActor(tx);

        // Identifiers may move between copies of this item within one save, so every live copy
        // lets go of its column values before the rows are written.
        if (!existingCopies.empty()) {
            tx.execute(
                "UPDATE copies SET accession_number = NULL, barcode = NULL, qr_code = NULL, rfid_uid = NULL, "
                "updated_by = ?, updated_at = ? WHERE library_catalog_id = ? AND deleted_at IS NULL",
                {actor, now, itemId});
        }

        // Kept on the store's connection: compiling a write to copies compiles its triggers too.
        sqlite::Statement insert = tx.prepare(
            "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, "
            "barcode, qr_code, rfid_uid, shelf_location, status, copy_metadata_json, created_at, created_by, "
            "updated_by, deleted_by, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        sqlite::Statement update = tx.prepare(
            "UPDATE copies SET copy_uuid = ?, tenant_id = ?, library_id = ?, library_catalog_id = ?, "
            "accession_number = ?, barcode = ?, qr_code = ?, rfid_uid = ?, shelf_location = ?, status = ?, "
            "copy_metadata_json = ?, created_at = ?, created_by = ?, updated_by = ?, deleted_by = ?, updated_at = ? "
            "WHERE id = ?");

        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Json& row = rows[i];
            const Json* match = matches[i];
            const std::string status = normalizeCopyInventoryStatus(row.contains("status") ? row["status"] : Json());
            Json copyMetadata = row;
            copyMetadata["status"] = status;
            sanitizeCopyMetadata(copyMetadata);

            Json written = Json::object();
            written["id"] = match ? memberText(*match, "id") : newId();
            const auto storedUuid = match ? memberText(*match, "copy_uuid") : std::string();
            written["copy_uuid"] = storedUuid.empty() ? newId() : storedUuid;
            written["tenant_id"] = tenantId;
            written["library_id"] = libraryId;
            written["library_catalog_id"] = itemId;
            const sqlite::Params identifiers{columnText(row, "accessionNumber"), columnText(row, "barcode"),
                                             columnText(row, "qrCode"), columnText(row, "rfidUid"),
                                             columnText(row, "shelfLocation")};
            const char* identifierColumns[] = {"accession_number", "barcode", "qr_code", "rfid_uid",
                                               "shelf_location"};
            for (std::size_t c = 0; c < identifiers.size(); ++c) written[identifierColumns[c]] = identifiers[c].toJson();
            written["status"] = status;
            written["copy_metadata_json"] = copyMetadata.dump();
            written["created_at"] = match ? match->value("created_at", Json()) : Json(now);
            written["created_by"] = match ? match->value("created_by", Json()) : Json(actor);
            written["updated_by"] = actor;
            written["deleted_by"] = nullptr;
            written["deleted_at"] = nullptr;
            written["updated_at"] = now;

            sqlite::Params values{written["copy_uuid"].get<std::string>(), tenantId, libraryId, itemId};
            values.insert(values.end(), identifiers.begin(), identifiers.end());
            values.emplace_back(status);
            values.emplace_back(written["copy_metadata_json"].get<std::string>());
            values.emplace_back(written["created_at"].is_string() ? sqlite::Value(written["created_at"].get<std::string>())
                                                                  : sqlite::Value());
            values.emplace_back(written["created_by"].is_string() ? sqlite::Value(written["created_by"].get<std::string>())
                                                                  : sqlite::Value());
            values.emplace_back(actor);
            values.emplace_back(nullptr);
            values.emplace_back(now);

            const Json after = copyStateFromData(written);
            if (!match) {
                values.insert(values.begin(), sqlite::Value(written["id"].get<std::string>()));
                insert.bind(values);
                insert.step();
                insert.reset();
                CopyEventOptions options;
                options.batchId = batchId;
                recordCopyEvent(tx, "created", written, Json{{"batch_type", kSaveBatchType}}, after, options);
            } else {
                values.emplace_back(written["id"].get<std::string>());
                update.bind(values);
                update.step();
                update.reset();
                const Json before = copyStateFromRow(*match);
                if (const auto eventType = copyEventTypeForStateChange(before, after)) {
                    CopyEventOptions options;
                    options.batchId = batchId;
                    options.fromValue = before;
                    recordCopyEvent(tx, *eventType, written,
                                    Json{{"batch_type", kSaveBatchType},
                                         {"changed_fields", copyStateChangedFields(before, after)}},
                                    after, options);
                }
            }
            SyncCopyIdentifiersOptions sync;
            sync.batchId = batchId;
            sync.batchType = kSaveBatchType;
            sync.existing = match;
            syncCopyIdentifiers(tx, written, sync);
        }

        recordCopyDeletions(tx, removed, kSaveBatchType, reason, batchId);
        if (!removed.empty()) {
            sqlite::Statement remove(tx,
                                     "UPDATE copies SET deleted_at = ?, updated_at = ?, updated_by = ?, "
                                     "deleted_by = ? WHERE id = ?");
            for (const auto& id : removedIds) {
                remove.bind({now, now, actor, actor, id});
                remove.step();
                remove.reset();
            }
        }
        closeActiveCopyRelationsForCopies(tx, removed, reason, batchId);
    }

    tx.execute(
        "UPDATE library_catalogs SET local_metadata_json = ?, acquisition_defaults_json = ?, updated_at = ? "
        "WHERE id = ?",
        {metadata.dump(), acquisitionDefaults.dump(), utcNow(), itemId});
    refreshLibraryCatalogDerivedData(tx, itemId);
    return itemId;
}

}  // namespace

Json CopyTableSave::updateCollectionItemCopiesRow(const CopyTableSaveRequest& request) {
    _database.requireCurrentActorPermission(kUpdatePermission);
    SaveContext context{request, _hooks, _database, trim(request.tenantId), trim(request.libraryCatalogId),
                        request.copyRows.is_array() ? request.copyRows : Json::array()};
    if (context.tenantId.empty() || context.libraryCatalogId.empty()) {
        throw refusalError(RefusalCode::organization_and_item_required);
    }
    if (context.copyRows.size() > kMaxCopyRows) {
        throw refusalError(RefusalCode::copy_table_rows_limit);
    }
    requireCopyRowBounds(context.copyRows);
    if (isVirtualLibraryCatalogId(context.libraryCatalogId)) _database.requireCurrentActorPermission(kCreatePermission);

    _database.withConnection(
        [&](sqlite::Connection& db) { _database.collectionItems().schema().ensureTables(db); });
    std::string savedId;
    mapCopyIdentifierRace([&] {
        _database.executeTransaction([&](sqlite::Connection& tx) {
            const SessionActorScope actor(tx, _database.currentActorId());
            HoldingSearchTextDeferral searchText(tx);
            savedId = saveCopyTable(tx, context);
            searchText.finish();
        });
    });
    _database.markAsDirty();
    return _database.withConnection([&](sqlite::Connection& db) {
        return collectionItemRowById(_hooks, db, context.tenantId, savedId);
    });
}

}  // namespace shelvora::collection
