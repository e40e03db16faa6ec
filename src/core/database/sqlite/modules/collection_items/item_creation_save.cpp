// The save of item creation: one transaction (the creation's own, or its caller's) that writes the
// record layers, each library's catalogue and copies, and the audit entry.
#include <algorithm>
#include <set>

#include <openssl/evp.h>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/collection_items/accession_numbering.h"
#include "core/database/sqlite/modules/collection_items/bulk_refresh.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_layers.h"
#include "core/database/sqlite/modules/collection_items/catalog_search_text.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"
#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/copy_table_save.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/modules/collection_items/library_catalog_ids.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/base64.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

constexpr const char* kBatchType = "copy_rows_save";
constexpr const char* kRemovedReason = "copy_removed_from_table";

std::string savedSha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw StateError("SHA-256 digest failed.");
    }
    return hexEncodeLower(std::string_view(reinterpret_cast<const char*>(digest), length));
}

// A JSON scalar as a bound value; maps and lists as their JSON text.
sqlite::Value boundValue(const Json& value) {
    if (value.is_null()) return sqlite::Value();
    if (value.is_string()) return sqlite::Value(value.get<std::string>());
    if (value.is_boolean()) return sqlite::Value(value.get<bool>());
    if (value.is_number_integer()) return sqlite::Value(value.get<long long>());
    if (value.is_number_float()) return sqlite::Value(value.get<double>());
    return sqlite::Value(value.dump());
}

sqlite::Value savedTextOrNull(const Json& row, const char* key) {
    const auto text = nullableText(row, key);
    return text ? sqlite::Value(*text) : sqlite::Value();
}

std::string savedTextOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

// The imported MARC record of one library catalogue, after checking that the raw bytes are the
// ones the import read and that the import reported no errors for the row.
void storeMarcSource(sqlite::Connection& executor, const Json& payload, const std::string& tenantId,
                     const std::string& libraryId, const std::string& libraryCatalogId,
                     const std::string& tenantCatalogId, const std::string& catalogId, const std::string& actor) {
    const Json marcSource = payload["marcSource"];
    const Json source = member(marcSource, "source");
    if (!source.is_object()) throw FormatError("The MARC source has no source map.");
    const std::string rawBase64 = savedTextOf(member(source, "rawBase64"));
    const auto bytes = base64Decode(rawBase64);
    if (!bytes) throw FormatError("The MARC source is not valid base64.");
    const Json sha = member(source, "sha256");
    const Json format = member(source, "format");
    const Json errors = member(payload, "importErrors");
    const bool valid = sha.is_string() && sha.get<std::string>() == savedSha256Hex(*bytes) && format.is_string() &&
                       (format.get<std::string>() == "iso2709" || format.get<std::string>() == "marcxml") &&
                       member(marcSource, "record").is_object() &&
                       (errors.is_null() || (errors.is_array() && errors.empty()));
    if (!valid) throw refusalError(RefusalCode::marc_source_record_invalid);
    const std::string now = utcNow();
    executor.execute(
        "INSERT INTO collection_marc_sources (id, tenant_id, library_id, library_catalog_id, tenant_catalog_id, "
        "catalog_id, record_index, format, encoding, mapping_version, source_hash, raw_base64, record_json, "
        "created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {newId(), tenantId, libraryId, libraryCatalogId, tenantCatalogId, catalogId,
         boundValue(member(marcSource, "recordIndex")), boundValue(format), boundValue(member(source, "encoding")),
         boundValue(member(source, "mappingVersion")), boundValue(sha), rawBase64,
         member(marcSource, "record").dump(), actor.empty() ? sqlite::Value() : sqlite::Value(actor), now, now});
}

CopyEventOptions eventOptions(const std::optional<std::string>& actorId, const std::string& batchId,
                              std::optional<Json> fromValue = std::nullopt) {
    CopyEventOptions options;
    options.actorId = actorId;
    options.batchId = batchId;
    options.fromValue = std::move(fromValue);
    return options;
}

// The rows of one library split into those that the numbering fills (every row, or for an append
// only the rows that match no live copy) and those it leaves alone, merged back in place after.
class NumberedRows {
public:
    NumberedRows(const Json& rows, const ExistingCopies* kept) {
        for (const auto& row : rows) {
            if (!row.is_object()) continue;
            const bool isKept = kept != nullptr && matchedExistingCopy(*kept, row) != nullptr;
            _all.push_back(row);
            if (!isKept) {
                _freshPositions.push_back(_all.size() - 1);
                _fresh.push_back(row);
            }
        }
    }
    const Json& fresh() const { return _fresh; }
    // Every row in its place, the fresh ones replaced by the numbered list (same length).
    Json merged(const Json& numberedFresh) const {
        Json result = _all;
        for (std::size_t i = 0; i < _freshPositions.size() && i < numberedFresh.size(); ++i) {
            result[_freshPositions[i]] = numberedFresh[i];
        }
        return result;
    }

private:
    Json _all = Json::array();
    Json _fresh = Json::array();
    std::vector<std::size_t> _freshPositions;
};

struct LibrarySave {
    std::string tenantId;
    std::string libraryId;
    std::string libraryCatalogId;
    std::vector<Json> liveCopies;
    const ExistingCopies* existing = nullptr;
    std::optional<std::string> importActorId;
};

// Writes the final rows of one library: rows matching a live copy rewrite it, others become new
// copies, and live copies that no row kept are removed.
void writeCopies(sqlite::Connection& executor, const LibrarySave& target, const Json& finalRows) {
    validateCopyIdentifierUniqueness(executor, target.tenantId, target.libraryId, finalRows, *target.existing);
    releaseConflictingIncludedCopyIdentifiers(executor, finalRows, *target.existing);

    const auto count = static_cast<long long>(finalRows.size());
    CopyBatchOptions batchOptions;
    batchOptions.actorId = target.importActorId;
    const std::string batchId = recordCopyBatch(
        executor, target.tenantId, kBatchType, count, count,
        Json{{"library_catalog_id", target.libraryCatalogId}, {"library_id", target.libraryId}}, target.libraryId,
        Json{{"requested_copy_row_count", count}}, batchOptions);

    const std::string now = utcNow();
    const std::string actor = actorOrLocal(executor, target.importActorId);
    // Identifiers may move between copies of the item within one save: free every column first.
    if (!target.liveCopies.empty()) {
        executor.execute(
            "UPDATE copies SET accession_number = NULL, barcode = NULL, qr_code = NULL, rfid_uid = NULL, "
            "updated_by = ?, updated_at = ? WHERE library_catalog_id = ? AND deleted_at IS NULL",
            {actor, now, target.libraryCatalogId});
    }

    // Kept on the store's connection: compiling a write to copies compiles its triggers too.
    sqlite::Statement insert = executor.prepare(
        "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, "
        "accession_number, barcode, qr_code, rfid_uid, shelf_location, status, "
        "copy_metadata_json, created_at, created_by, updated_by, deleted_by, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?)");
    sqlite::Statement update = executor.prepare(
        "UPDATE copies SET copy_uuid = ?, tenant_id = ?, library_id = ?, library_catalog_id = ?, "
        "accession_number = ?, barcode = ?, qr_code = ?, rfid_uid = ?, shelf_location = ?, "
        "status = ?, copy_metadata_json = ?, created_at = ?, created_by = ?, updated_by = ?, "
        "deleted_by = NULL, updated_at = ? WHERE id = ?");
    const Json eventMetadata = Json{{"batch_type", kBatchType}};
    std::set<std::string> written;
    for (const auto& entry : finalRows) {
        if (!entry.is_object()) continue;
        Json row = entry;
        row["status"] = normalizeCopyInventoryStatus(member(row, "status"));
        const Json* matched = matchedExistingCopy(*target.existing, row);
        Json metadata = row;
        sanitizeCopyMetadata(metadata);

        // A copyId or copyUuid that names no live copy of the item is not taken over.
        const std::string id = matched != nullptr ? savedTextOf((*matched)["id"]) : newId();
        const std::string copyUuid =
            matched != nullptr ? nullableText(*matched, "copy_uuid").value_or(id) : newId();
        const auto createdAt = matched != nullptr ? nullableText(*matched, "created_at") : std::nullopt;
        const auto createdBy = matched != nullptr ? nullableText(*matched, "created_by") : std::nullopt;

        Json columns = Json::object();
        columns["id"] = id;
        columns["copy_uuid"] = copyUuid;
        columns["tenant_id"] = target.tenantId;
        columns["library_id"] = target.libraryId;
        columns["library_catalog_id"] = target.libraryCatalogId;
        columns["accession_number"] = savedTextOrNull(row, "accessionNumber").toJson();
        columns["barcode"] = savedTextOrNull(row, "barcode").toJson();
        columns["qr_code"] = savedTextOrNull(row, "qrCode").toJson();
        columns["rfid_uid"] = savedTextOrNull(row, "rfidUid").toJson();
        columns["shelf_location"] = savedTextOrNull(row, "shelfLocation").toJson();
        columns["status"] = row["status"];
        columns["copy_metadata_json"] = metadata.dump();
        columns["created_at"] = createdAt.value_or(now);
        columns["created_by"] = createdBy ? Json(*createdBy) : (actor.empty() ? Json() : Json(actor));
        columns["updated_by"] = actor.empty() ? Json() : Json(actor);
        columns["deleted_by"] = nullptr;
        columns["updated_at"] = now;

        sqlite::Params values;
        for (const char* key : {"copy_uuid", "tenant_id", "library_id", "library_catalog_id", "accession_number",
                                "barcode", "qr_code", "rfid_uid", "shelf_location", "status", "copy_metadata_json",
                                "created_at", "created_by", "updated_by"}) {
            values.push_back(boundValue(columns[key]));
        }
        values.emplace_back(now);
        const Json after = copyStateFromData(columns);
        if (matched == nullptr) {
            values.insert(values.begin(), sqlite::Value(id));
            insert.bind(values);
            insert.step();
            insert.reset();
            recordCopyEvent(executor, "created", columns, eventMetadata, after,
                            eventOptions(target.importActorId, batchId));
        } else {
            values.emplace_back(id);
            update.bind(values);
            update.step();
            update.reset();
            const Json before = copyStateFromRow(*matched);
            if (const auto type = copyEventTypeForStateChange(before, after)) {
                const auto options = eventOptions(target.importActorId, batchId, before);
                Json changed = Json::array();
                for (const auto& field : copyStateChangedFields(before, after)) changed.push_back(field);
                recordCopyEvent(executor, *type, columns, Json{{"batch_type", kBatchType}, {"changed_fields", changed}},
                                after, options);
            }
        }
        SyncCopyIdentifiersOptions sync;
        sync.actorId = target.importActorId;
        sync.batchId = batchId;
        sync.batchType = kBatchType;
        sync.existing = matched;
        syncCopyIdentifiers(executor, columns, sync);
        written.insert(id);
    }

    std::vector<Json> removed;
    std::vector<std::string> removedIds;
    for (const auto& copy : target.liveCopies) {
        const auto id = nullableText(copy, "id");
        if (!id || written.count(*id) != 0) continue;
        removed.push_back(copy);
        removedIds.push_back(*id);
    }
    if (removed.empty()) return;
    assertCopiesCanBeRemoved(executor, removedIds);
    for (std::size_t i = 0; i < removed.size(); ++i) {
        recordCopyEvent(executor, "deleted", removed[i], eventMetadata, Json{{"reason", kRemovedReason}},
                        eventOptions(target.importActorId, batchId, copyStateFromRow(removed[i])));
        closeCurrentCopyIdentifiers(executor, removedIds[i], kRemovedReason);
        executor.execute(
            "UPDATE copies SET deleted_at = ?, updated_at = ?, updated_by = ?, deleted_by = ? WHERE id = ?",
            {now, now, actor.empty() ? sqlite::Value() : sqlite::Value(actor),
             actor.empty() ? sqlite::Value() : sqlite::Value(actor), removedIds[i]});
    }
    closeActiveCopyRelationsForCopies(executor, removed, kRemovedReason, batchId);
}

}  // namespace

ItemCreation::SaveResult ItemCreation::save(sqlite::Connection& executor, Json& payload, const std::string& tenantId,
                                            const std::vector<std::string>& libraryIds,
                                            std::map<std::string, Json>& rowsByLibrary, bool explicitIdentifiers,
                                            const CreateCollectionItemOptions& options) {
    _schema.ensureTables(executor);
    const SessionActorScope actor(executor, _database.currentActorId());
    // Each copy adds identifier rows to the same holding: its search text is built once, at the end.
    HoldingSearchTextDeferral searchText(executor);
    // So is the record's: written again for each contributor, it left the index a segment per
    // rewrite, and every segment is merged later at every size the index reaches.
    CatalogSearchTextDeferral recordText(executor);
    SaveResult result;
    result.catalogId = _matching.findOrCreateCatalog(executor, payload);
    const std::string tenantCatalogId = findOrCreateTenantCatalog(executor, tenantId, result.catalogId, payload);
    const auto existing = existingLibraryCatalogIds(executor, tenantId, libraryIds, result.catalogId, tenantCatalogId);

    const bool everyLibraryHoldsIt = std::all_of(libraryIds.begin(), libraryIds.end(),
                                                 [&](const std::string& id) { return existing.count(id) != 0; });
    if (!explicitIdentifiers && everyLibraryHoldsIt) {
        // The same record again for the same libraries: nothing is written for any library.
        result.duplicate = true;
        for (const auto& libraryId : libraryIds) result.libraryCatalogIds.push_back(existing.at(libraryId));
        return result;
    }

    const bool hasMarcSource = payload.contains("marcSource") && payload["marcSource"].is_object();
    const LibraryCatalogIds libraryCatalogs(_hooks);
    for (const auto& libraryId : libraryIds) {
        const auto found = existing.find(libraryId);
        const std::optional<std::string> existingId =
            found != existing.end() ? std::optional<std::string>(found->second) : std::nullopt;
        Json rows = rowsByLibrary.count(libraryId) != 0 ? rowsByLibrary[libraryId] : Json::array();
        if (existingId && (!explicitIdentifiers || rows.empty())) {
            result.libraryCatalogIds.push_back(*existingId);
            continue;
        }
        if (existingId) validateImportCopyIdentifierUniqueness(executor, tenantId, libraryId, rows);

        Json libraryPayload = payload;
        libraryPayload["copyRows"] = rows;
        libraryPayload["copyCount"] = rows.size();
        const std::string libraryCatalogId =
            existingId ? *existingId
                       : libraryCatalogs.findOrCreateLibraryCatalog(executor, tenantId, libraryId, result.catalogId,
                                                                    tenantCatalogId, libraryPayload);
        result.libraryCatalogIds.push_back(libraryCatalogId);
        // The source is the record that made the holding: a later MARC row that appends copies to
        // it leaves the first one (a holding keeps one source).
        if (hasMarcSource && !existingId) {
            storeMarcSource(executor, payload, tenantId, libraryId, libraryCatalogId, tenantCatalogId,
                            result.catalogId, actorOrLocal(executor, options.importActorId));
        }

        const std::vector<Json> liveCopies =
            executor.query("SELECT * FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL",
                           {libraryCatalogId});
        const ExistingCopies existingCopies = ExistingCopies::fromRows(liveCopies);
        if (existingId) rows = mergedCopyRowsForSave(liveCopies, rows, existingCopies);
        if (rows.size() > kMaxCopyRowsPerSave) throw refusalError(RefusalCode::copy_table_rows_limit);

        // An append numbers only the rows that become new copies: the copies the holding already
        // has keep their accession numbers and barcodes, so their printed labels keep scanning.
        const NumberedRows numberedRows(rows, existingId ? &existingCopies : nullptr);
        Json numberingPayload = libraryPayload;
        numberingPayload["copyRows"] = numberedRows.fresh();
        numberingPayload["copyCount"] = numberedRows.fresh().size();
        const Json numberedFresh =
            applyAutoAccessions(executor, tenantId, libraryId, numberedRows.fresh(), numberingPayload,
                                options.fillMissingAccessionsOnly || explicitIdentifiers);
        numberingPayload["copyRows"] = numberedFresh;
        numberingPayload["copyCount"] = numberedFresh.size();
        const Json numbered = numberedRows.merged(numberedFresh);
        const Json finalRows = numberedRows.merged(
            applyAutoBarcodeQr(executor, tenantId, libraryId, numberedFresh, numberingPayload));

        if (finalRows.empty()) {
            // Also refreshes the library catalogue's derived data at once.
            clearCopyRowsForLibraryCatalog(executor, tenantId, libraryId, libraryCatalogId, liveCopies);
            continue;
        }
        writeCopies(executor,
                    LibrarySave{tenantId, libraryId, libraryCatalogId, liveCopies, &existingCopies,
                                options.importActorId},
                    finalRows);

        if (options.deferredDerivedRefreshes != nullptr) {
            options.deferredDerivedRefreshes->push_back(Json{{"tenantId", tenantId},
                                                             {"libraryId", libraryId},
                                                             {"libraryCatalogId", libraryCatalogId},
                                                             {"catalogId", result.catalogId},
                                                             {"payload", libraryPayload},
                                                             {"copyRows", numbered},
                                                             {"newLibraryCatalog", !existingId.has_value()}});
        } else if (options.executor != nullptr && !existingId) {
            refreshImportedLibraryCatalogDerivedData(executor, tenantId, libraryId, libraryCatalogId,
                                                     result.catalogId, libraryPayload, numbered);
        } else {
            refreshLibraryCatalogDerivedData(executor, libraryCatalogId);
        }
    }

    searchText.finish();

    AuditRecord audit;
    audit.auditableId = result.libraryCatalogIds.front();
    audit.auditableType = "collection_item";
    audit.event = "CREATE";
    audit.tenantId = tenantId;
    Json ids = Json::array();
    for (const auto& id : result.libraryCatalogIds) ids.push_back(id);
    audit.newValues = Json{{"library_catalog_ids", ids}};
    // Never fails the save: a failed entry is reported by the audit module and left out.
    _database.audit().recordAudit(executor, audit);
    return result;
}

}  // namespace shelvora::collection
