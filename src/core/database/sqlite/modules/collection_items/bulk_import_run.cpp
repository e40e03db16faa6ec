#include "core/database/sqlite/modules/collection_items/catalog_field_bounds.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_run.h"

#include <set>

#include "core/database/sqlite/migrations/collection_catalogue_steps.h"
#include "core/database/sqlite/modules/collection_items/accession_settings.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_accessions.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_catalogs.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_copy_writes.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_holding_reads.h"
#include "core/database/sqlite/modules/collection_items/bulk_import_identifier_reads.h"
#include "core/database/sqlite/modules/collection_items/catalog_record_layers.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/holding_upkeep_deferral.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/import_field_definitions.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"

namespace shelvora::collection {

namespace {

constexpr const char* kIdentifierExists = "Copy identifier already exists in this library.";
constexpr const char* kIdentifierRepeated = "Copy identifier is repeated in this import.";
constexpr const char* kCatalogNotPrepared = "Catalogue could not be prepared.";
constexpr const char* kLibraryCatalogNotPrepared = "Library catalogue could not be prepared.";
constexpr const char* kLibraryAccessRefused = "The current staff account cannot access this library.";

Json failedResult(long long rowNumber, const std::string& message) {
    return Json{{"row", rowNumber}, {"status", "failed"}, {"duplicate", false}, {"message", message}};
}

Json optionalJson(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

Json idList(const std::vector<std::string>& ids) {
    Json list = Json::array();
    for (const auto& id : ids) list.push_back(id);
    return list;
}

sqlite::Value boundText(const Json& value) {
    if (value.is_null()) return nullptr;
    return value.get<std::string>();
}

// A run's copy writes by table (copies first, then their events, then their identifiers), so
// that the rows of each table go to the engine together. Nothing a copy's triggers read is in
// the other two tables.
struct CopyWrites {
    QueuedWrites copies;
    QueuedWrites events;
    QueuedWrites identifiers;

    void append(CopyWrites&& other) {
        copies.append(std::move(other.copies));
        events.append(std::move(other.events));
        identifiers.append(std::move(other.identifiers));
    }
    void commit(sqlite::Connection& db) {
        copies.commit(db);
        events.commit(db);
        identifiers.commit(db);
    }
};

// The copies a library catalogue receives in this run, for its deferred refresh.
struct HoldingWrite {
    std::string libraryId;
    std::string catalogId;
    const FastImportRow* firstRow = nullptr;
    std::string copyBatchId;
    Json copyRows = Json::array();
};

class FastImportRun {
public:
    FastImportRun(SqliteDatabase& database, const CollectionItemReadHooks& hooks, sqlite::Connection& db,
                  std::string tenantId, std::string accessionMode, Json& timing)
        : _database(database),
          _hooks(hooks),
          _db(db),
          _tenantId(std::move(tenantId)),
          _accessionMode(std::move(accessionMode)),
          _timings(timing) {}

    std::map<std::string, Json> run(std::vector<FastImportRow>& rows, const std::optional<std::string>& actorId,
                                    std::vector<Json>& deferred) {
        _rows = &rows;
        _now = formatUtcIsoTime(_database.clock().now());
        _timings.timed("autoAccessions",
                       [&] { fastImportApplyAutoAccessions(_db, _tenantId, _accessionMode, rows, _now); });

        std::vector<const FastImportRow*> remaining = checkBounds(checkLibraries(rows));
        if (!remaining.empty()) remaining = checkIdentifiers(remaining);
        if (!_heldRows.empty()) settleHeldRows();
        if (!remaining.empty()) {
            _actor = actorOrLocal(_db, actorId);
            writeRecords(remaining, deferred);
        }
        if (!_results.empty()) _database.markAsDirty();
        return std::move(_results);
    }

private:
    void fail(const FastImportRow& row, const std::string& message) {
        _results[row.itemId] = failedResult(row.rowNumber, message);
    }

    // Rows naming a library outside the organization, or one the staff member cannot reach, fail.
    std::vector<const FastImportRow*> checkLibraries(const std::vector<FastImportRow>& rows) {
        std::vector<std::string> libraries;
        std::set<std::string> seen;
        for (const auto& row : rows) {
            for (const auto& id : row.libraryIds) {
                if (seen.insert(id).second) libraries.push_back(id);
            }
        }
        const auto valid =
            _timings.timed("validLibraries", [&] { return fastImportValidLibraryIds(_db, _tenantId, libraries); });
        std::set<std::string> reachable;
        for (const auto& id : libraries) {
            try {
                _database.requireCurrentActorLibraryAccess({id});
                reachable.insert(id);
            } catch (const StateError&) {
            }
        }
        std::vector<const FastImportRow*> remaining;
        for (const auto& row : rows) {
            const auto outside = [&](const std::set<std::string>& allowed) {
                return std::any_of(row.libraryIds.begin(), row.libraryIds.end(),
                                   [&](const std::string& id) { return !allowed.contains(id); });
            };
            if (outside(valid)) fail(row, kLibraryNotAvailableMessage);
            else if (outside(reachable)) fail(row, kLibraryAccessRefused);
            else remaining.push_back(&row);
        }
        return remaining;
    }

    static std::optional<std::string> firstCopyRefusal(const FastImportRow& row) {
        for (const auto& [library, copies] : row.copyRowsByLibrary) {
            if (auto sentence = copyRowsRefusal(copies)) return sentence;
        }
        return std::nullopt;
    }

    // A row with a catalogue or copy value longer than its bound fails with the field's sentence.
    std::vector<const FastImportRow*> checkBounds(const std::vector<const FastImportRow*>& rows) {
        std::vector<const FastImportRow*> remaining;
        remaining.reserve(rows.size());
        for (const FastImportRow* row : rows) {
            if (const auto refusal = catalogFieldRefusal(row->dataFields)) {
                fail(*row, refusal->sentence);
            } else if (const auto copyRefusal = firstCopyRefusal(*row)) {
                fail(*row, *copyRefusal);
            } else {
                remaining.push_back(row);
            }
        }
        return remaining;
    }

    // A copy identifier already current in its library, or met twice in the run for one library,
    // fails its row; a failed row claims nothing. A row all of whose identifiers are already held
    // waits for settleHeldRows: it may be a row an earlier, interrupted run imported.
    std::vector<const FastImportRow*> checkIdentifiers(const std::vector<const FastImportRow*>& rows) {
        _current = _timings.timed(
            "existingIdentifiers", [&] { return fastImportExistingIdentifierCopies(_db, _tenantId, rows); });
        std::set<std::string> claimed;
        std::vector<const FastImportRow*> remaining;
        for (const FastImportRow* row : rows) {
            std::set<std::string> own;
            const char* failure = nullptr;
            std::size_t keys = 0;
            std::size_t held = 0;
            for (const auto& libraryId : row->libraryIds) {
                for (const auto& copy : row->copyRowsByLibrary.at(libraryId)) {
                    for (const auto& key : libraryIdentifierKeys(libraryId, copy)) {
                        ++keys;
                        if (claimed.contains(key) || !own.insert(key).second) failure = kIdentifierRepeated;
                        else if (_current.contains(key)) ++held;
                        if (failure != nullptr) break;
                    }
                    if (failure != nullptr) break;
                }
                if (failure != nullptr) break;
            }
            if (failure == nullptr && held > 0) {
                if (held == keys) _heldRows.push_back(row);
                else fail(*row, kIdentifierExists);
                continue;
            }
            if (failure != nullptr) {
                fail(*row, failure);
                continue;
            }
            claimed.insert(own.begin(), own.end());
            remaining.push_back(row);
        }
        return remaining;
    }

    // A held row whose identifiers all belong to copies of the holding the row itself describes
    // (its record in its library) is a duplicate, so a rerun counts what is already in; any other
    // held row fails as an identifier already in use.
    void settleHeldRows() {
        const CatalogLookup lookup =
            _timings.timed("heldRowCatalogs", [&] { return fastImportExistingCatalogs(_db, _heldRows); });
        std::vector<std::string> copyIds;
        std::set<std::string> seen;
        for (const auto& [key, holders] : _current) {
            for (const auto& id : holders) {
                if (seen.insert(id).second) copyIds.push_back(id);
            }
        }
        // copy id -> "library id|catalogue id" and the holding's id, for the held copies only.
        std::map<std::string, std::pair<std::string, std::string>> holdingOfCopy;
        _timings.timed("heldCopyHoldings", [&] {
            forEachValueGroup(copyIds, kBulkReadGroup, [&](const std::string& marks, const sqlite::Params& group) {
                sqlite::Params params{_tenantId};
                params.insert(params.end(), group.begin(), group.end());
                for (const auto& row : _db.query(
                         "SELECT c.id AS copy_id, lc.id AS holding_id, lc.library_id, lc.catalog_id FROM copies c "
                         "JOIN library_catalogs lc ON lc.id = c.library_catalog_id AND lc.deleted_at IS NULL "
                         "WHERE c.tenant_id = ? AND c.deleted_at IS NULL AND c.id IN (" + marks + ")",
                         params)) {
                    holdingOfCopy[scalarText(member(row, "copy_id"))] = {
                        scalarText(member(row, "library_id")) + "|" + scalarText(member(row, "catalog_id")),
                        scalarText(member(row, "holding_id"))};
                }
            });
        });
        for (const FastImportRow* row : _heldRows) {
            const auto catalogId = fastImportCatalogIdForRow(*row, lookup);
            std::set<std::string> holdings;
            bool same = catalogId.has_value();
            for (const auto& libraryId : row->libraryIds) {
                for (const auto& copy : row->copyRowsByLibrary.at(libraryId)) {
                    for (const auto& key : libraryIdentifierKeys(libraryId, copy)) {
                        for (const auto& holder : _current.at(key)) {
                            const auto found = holdingOfCopy.find(holder);
                            same = same && found != holdingOfCopy.end() &&
                                   found->second.first == libraryId + "|" + *catalogId;
                            if (same) holdings.insert(found->second.second);
                        }
                    }
                }
            }
            if (!same) {
                fail(*row, kIdentifierExists);
                continue;
            }
            _results[row->itemId] = Json{{"row", row->rowNumber},
                                         {"status", "duplicate"},
                                         {"duplicate", true},
                                         {"catalogId", *catalogId},
                                         {"libraryCatalogIds", idList({holdings.begin(), holdings.end()})},
                                         {"message", "These copies are already in the collection."}};
        }
    }

    void writeRecords(const std::vector<const FastImportRow*>& rows, std::vector<Json>& deferred) {
        const CatalogLookup lookup = fastImportPrepareCatalogs(_db, rows, _now, _timings);
        std::vector<const FastImportRow*> placed;
        std::vector<std::string> catalogIds;
        std::set<std::string> seenCatalogs;
        for (const FastImportRow* row : rows) {
            const auto catalogId = fastImportCatalogIdForRow(*row, lookup);
            if (!catalogId) {
                Json result = failedResult(row->rowNumber, kCatalogNotPrepared);
                result["diagnostic"] = "catalog_lookup_missing_after_bulk_prepare";
                result["catalogKey"] = row->catalogKey;
                result["isbn10"] = optionalJson(row->isbn10);
                result["isbn13"] = optionalJson(row->isbn13);
                result["titleKey"] = optionalJson(row->titleKey);
                _results[row->itemId] = std::move(result);
                continue;
            }
            _catalogOf[row] = *catalogId;
            if (seenCatalogs.insert(*catalogId).second) catalogIds.push_back(*catalogId);
            placed.push_back(row);
        }
        if (placed.empty()) return;
        writeTenantCatalogs(placed, catalogIds);
        writeHoldings(placed, catalogIds, deferred);
    }

    void writeTenantCatalogs(const std::vector<const FastImportRow*>& rows, const std::vector<std::string>& catalogIds) {
        const auto found =
            _timings.timed("tenantCatalogLookup", [&] { return fastImportTenantCatalogs(_db, _tenantId, catalogIds); });
        std::vector<std::string> detached;
        for (const auto& [catalogId, ref] : found) {
            _tenantCatalogOf[catalogId] = ref.id;
            if (ref.detached) detached.push_back(ref.id);
        }
        forEachValueGroup(detached, kBulkReadGroup, [&](const std::string& marks, const sqlite::Params& group) {
            sqlite::Params params{_now, _tenantId};
            params.insert(params.end(), group.begin(), group.end());
            _db.execute("UPDATE tenant_catalogs SET detached_at = NULL, updated_at = ? WHERE tenant_id = ? AND "
                        "detached_at IS NOT NULL AND id IN (" + marks + ")",
                        params);
        });
        // Each row's recorded category is written with it, so that the category trigger has nothing to redo.
        static const std::string insertSql =
            "INSERT OR IGNORE INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, material_type_key, "
            "local_overrides_json, local_metadata_json, detached_at, created_at, updated_at, recorded_category) "
            "VALUES (?1, ?2, ?3, ?4, ?5, NULL, ?6, NULL, ?7, ?8, " + migrations::collectionCategoryValue("?6") + ")";
        QueuedWrites inserts;
        for (const FastImportRow* row : rows) {
            const std::string& catalogId = _catalogOf.at(row);
            if (_tenantCatalogOf.contains(catalogId)) continue;
            const std::string id = newId();
            _tenantCatalogOf[catalogId] = id;
            Json metadata = Json::object();
            metadata["materialTypeName"] = member(row->payload, "materialTypeName");
            metadata["dataFields"] = row->tenantDataFields;
            inserts.add(insertSql, {id, id, _tenantId, catalogId, row->materialTypeKey, metadata.dump(), _now, _now});
        }
        _timings.timed("tenantCatalogWrite", [&] { inserts.commit(_db); });
    }

    // The library catalogue of a row's library: the live one, the restored soft-deleted one, or a
    // new one; queued on the batch and entered under its key.
    std::string placeHolding(QueuedWrites& batch, const FastImportRow& row, const std::string& libraryId,
                             const std::map<std::string, std::string>& deletedHoldings) {
        const std::string& catalogId = _catalogOf.at(&row);
        const std::string key = libraryId + "|" + catalogId;
        if (const auto live = _holdingOf.find(key); live != _holdingOf.end()) return live->second;

        const Json& copies = row.copyRowsByLibrary.at(libraryId);
        Json metadata = Json::object();
        metadata["materialTypeName"] = member(row.payload, "materialTypeName");
        metadata["copyCount"] = copies.size();
        metadata["dataFields"] =
            periodicalSanitisedDataFieldsWithIssueSummary(_hooks, row.tenantDataFields, row.materialTypeKey, copies);
        const std::string& defaults = acquisitionDefaultsText(row.payload);
        const std::string& tenantCatalogId = _tenantCatalogOf.at(catalogId);

        std::string id;
        if (const auto deleted = deletedHoldings.find(key); deleted != deletedHoldings.end()) {
            id = deleted->second;
            batch.add("UPDATE library_catalogs SET tenant_catalog_id = ?, material_type_key = ?, local_metadata_json = ?, "
                      "acquisition_defaults_json = ?, deleted_at = NULL, updated_at = ? WHERE id = ?",
                      {tenantCatalogId, row.materialTypeKey, metadata.dump(), defaults, _now, id});
        } else {
            id = newId();
            batch.add(holdingInsertSql(), {id, id, _tenantId, libraryId, tenantCatalogId, catalogId, row.materialTypeKey,
                                           metadata.dump(), defaults, _now, _now});
        }
        _holdingOf[key] = id;
        return id;
    }

    // A new holding's insert, which writes the values its deferred upkeep would otherwise write
    // over it at the batch's end (category, department, list title) with the row, worked out from
    // the same row by the same expressions: the end finds them right and leaves the row alone.
    const std::string& holdingInsertSql() {
        if (!_holdingInsertSql.empty()) return _holdingInsertSql;
        std::string columns, values;
        for (const auto& [column, value] : holdingOwnValues(_db)) {
            columns += ", " + column;
            values += ", " + value;
        }
        _holdingInsertSql =
            "INSERT OR IGNORE INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, "
            "tenant_catalog_id, catalog_id, material_type_key, local_metadata_json, acquisition_defaults_json, "
            "created_at, updated_at" + columns + ") SELECT lc.*" + values +
            " FROM (SELECT ? AS id, ? AS library_catalog_uuid, ? AS tenant_id, ? AS library_id, ? AS tenant_catalog_id, "
            "? AS catalog_id, ? AS material_type_key, ? AS local_metadata_json, ? AS acquisition_defaults_json, ? AS "
            "created_at, ? AS updated_at) lc";
        return _holdingInsertSql;
    }

    // The stored acquisition defaults of a row's settings; rows of one file mostly give the same
    // settings, so the text of the last ones is kept and used again while they stay equal.
    const std::string& acquisitionDefaultsText(const Json& payload) {
        const Json& copyFields = member(payload, "copyFields");
        const Json& accession = member(payload, "accessionSettings");
        const Json& barcode = member(payload, "barcodeSettings");
        if (_defaults && _defaults->copyFields == copyFields && _defaults->accession == accession &&
            _defaults->barcode == barcode) {
            return _defaults->text;
        }
        std::string text = libraryCatalogAcquisitionDefaults(
                               copyFields, normalizeAccessionSettingsWithMode(accession, _accessionMode), barcode)
                               .dump();
        _defaults = AcquisitionDefaults{copyFields, accession, barcode, std::move(text)};
        return _defaults->text;
    }

    void writeHoldings(const std::vector<const FastImportRow*>& rows, const std::vector<std::string>& catalogIds,
                       std::vector<Json>& deferred) {
        std::vector<std::string> libraries;
        std::set<std::string> seenLibraries;
        for (const FastImportRow* row : rows) {
            for (const auto& id : row->libraryIds) {
                if (seenLibraries.insert(id).second) libraries.push_back(id);
            }
        }
        _holdingOf = _timings.timed("libraryCatalogLookup", [&] {
            return fastImportLibraryCatalogs(_db, _tenantId, catalogIds, libraries);
        });

        // Each row's libraries: those that already hold the record (and get nothing unless the
        // row names its copies' identifiers) and those that receive copies.
        std::vector<std::pair<const FastImportRow*, std::vector<std::string>>> filling;
        for (const FastImportRow* row : rows) {
            std::vector<std::string> held;
            std::vector<std::string> fill;
            for (const auto& libraryId : row->libraryIds) {
                const auto found = _holdingOf.find(libraryId + "|" + _catalogOf.at(row));
                if (found != _holdingOf.end() && !row->explicitIdentifiers) held.push_back(found->second);
                else fill.push_back(libraryId);
            }
            if (fill.empty()) {
                _results[row->itemId] = Json{{"row", row->rowNumber},
                                             {"status", "duplicate"},
                                             {"duplicate", true},
                                             {"catalogId", _catalogOf.at(row)},
                                             {"libraryCatalogIds", idList(held)},
                                             {"message", "Catalogue already exists."}};
                continue;
            }
            filling.emplace_back(row, std::move(fill));
        }
        if (filling.empty()) return;

        const auto deletedHoldings = _timings.timed("deletedLibraryCatalogLookup", [&] {
            return fastImportLibraryCatalogs(_db, _tenantId, catalogIds, libraries, true);
        });
        QueuedWrites holdingWrites;
        std::vector<std::string> holdingOrder;
        std::map<std::string, HoldingWrite> holdings;
        for (const auto& [row, fill] : filling) {
            for (const auto& libraryId : fill) {
                const std::string id = placeHolding(holdingWrites, *row, libraryId, deletedHoldings);
                if (holdings.try_emplace(id, HoldingWrite{libraryId, _catalogOf.at(row), row}).second) {
                    holdingOrder.push_back(id);
                }
            }
        }
        // The holdings' own derived values and kept tally are worked out once for the batch, before
        // their copies are written (a copy's triggers read them).
        // A new holding is inserted with its own values, a restored one changed through its own
        // triggers: the end works out the rest only.
        HoldingUpkeepDeferral upkeep(_db);
        upkeep.ownValuesKept();
        _timings.timed("libraryCatalogWrite", [&] { holdingWrites.commit(_db); });
        _timings.timed("libraryCatalogUpkeep", [&] { upkeep.finish(); });

        std::vector<std::string> knownHoldings;
        std::set<std::string> seenHoldings;
        for (const auto& [key, id] : _holdingOf) {
            if (seenHoldings.insert(id).second) knownHoldings.push_back(id);
        }
        std::map<std::string, Json> existingCopies;
        for (const auto& copy : _timings.timed("existingCopies",
                                               [&] { return fastImportExistingCopies(_db, knownHoldings); })) {
            const std::string libraryId = memberText(copy, "library_id");
            for (const auto& key : copyIdentityKeys(copy)) {
                const std::string entry = libraryId + "|" + key;
                const auto it = existingCopies.find(entry);
                if (it == existingCopies.end() || memberText(it->second, "id") < memberText(copy, "id")) {
                    existingCopies[entry] = copy;
                }
            }
        }
        std::vector<const FastImportRow*> reached;
        for (const auto& [row, fill] : filling) reached.push_back(row);
        const auto holders = _timings.timed(
            "existingIdentifiers", [&] { return fastImportExistingIdentifierCopies(_db, _tenantId, reached, true); });

        QueuedWrites batches;
        for (const auto& id : holdingOrder) {
            HoldingWrite& holding = holdings[id];
            holding.copyBatchId = newId();
            batches.add("INSERT INTO copy_batches (id, copy_batch_uuid, tenant_id, library_id, batch_type, status, "
                        "requested_count, success_count, failed_count, criteria_json, result_json, created_by, "
                        "updated_by, started_at, completed_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, "
                        "'completed', 0, 0, 0, ?, NULL, ?, ?, ?, ?, ?, ?)",
                        {holding.copyBatchId, holding.copyBatchId, _tenantId, holding.libraryId, kBulkImportBatchType,
                         Json{{"library_catalog_id", id}}.dump(), actorValue(), actorValue(), _now, _now, _now, _now});
        }
        _timings.timed("copyBatchWrite", [&] { batches.commit(_db); });

        CopyWrites copyWrites;
        std::set<std::string> written;
        for (const auto& [row, fill] : filling) {
            writeRowCopies(*row, fill, existingCopies, holders, holdings, written, copyWrites);
        }
        _timings.timed("copyWrite", [&] { copyWrites.commit(_db); });

        // Nothing reads a row's payload after this: its last entry takes it, any earlier one a copy.
        std::map<const FastImportRow*, std::size_t> entriesLeft;
        for (const auto& id : holdingOrder) {
            if (!holdings[id].copyRows.empty()) ++entriesLeft[holdings[id].firstRow];
        }
        for (const auto& id : holdingOrder) {
            HoldingWrite& holding = holdings[id];
            if (holding.copyRows.empty()) continue;
            Json entry = Json::object();
            entry["tenantId"] = _tenantId;
            entry["libraryId"] = holding.libraryId;
            entry["libraryCatalogId"] = id;
            entry["catalogId"] = holding.catalogId;
            entry["payload"] = --entriesLeft[holding.firstRow] == 0 ? std::move(ownRow(holding.firstRow).payload)
                                                                    : holding.firstRow->payload;
            entry["copyRows"] = std::move(holding.copyRows);
            entry["newLibraryCatalog"] = false;
            deferred.push_back(std::move(entry));
        }
    }

    // The run's own (mutable) row behind a pointer the steps share.
    FastImportRow& ownRow(const FastImportRow* row) { return (*_rows)[static_cast<std::size_t>(row - _rows->data())]; }

    sqlite::Value actorValue() const {
        if (_actor.empty()) return nullptr;
        return _actor;
    }

    // One row's copies in its fill libraries, queued only when the whole row passes: a row that
    // fails leaves no copy behind.
    void writeRowCopies(const FastImportRow& row, const std::vector<std::string>& fill,
                        const std::map<std::string, Json>& existingCopies, const IdentifierHolders& holders,
                        std::map<std::string, HoldingWrite>& holdings, std::set<std::string>& written,
                        CopyWrites& copyWrites) {
        CopyWrites rowWrites;
        std::set<std::string> rowKeys;
        std::vector<std::pair<std::string, Json>> rowCopies;
        std::vector<std::string> holdingIds;
        for (const auto& libraryId : fill) {
            const auto holding = _holdingOf.find(libraryId + "|" + _catalogOf.at(&row));
            if (holding == _holdingOf.end()) return fail(row, kLibraryCatalogNotPrepared);
            holdingIds.push_back(holding->second);
            for (const auto& entry : row.copyRowsByLibrary.at(libraryId)) {
                Json copy = entry;
                normalizeImportCopyRow(copy);
                const auto keys = libraryIdentifierKeys(libraryId, copy);
                const Json* matched = nullptr;
                for (const auto& key : keys) {
                    if (const auto it = existingCopies.find(key); it != existingCopies.end()) {
                        matched = &it->second;
                        break;
                    }
                }
                const std::string matchedId = matched != nullptr ? memberText(*matched, "id") : std::string();
                for (const auto& key : keys) {
                    if (written.contains(key) || !rowKeys.insert(key).second) return fail(row, kIdentifierRepeated);
                    const auto held = holders.find(key);
                    if (held == holders.end()) continue;
                    for (const auto& holder : held->second) {
                        if (holder != matchedId) return fail(row, kIdentifierExists);
                    }
                }
                queueCopy(rowWrites, copy, libraryId, holdings.at(holding->second), holding->second, matched);
                rowCopies.emplace_back(holding->second, std::move(copy));
            }
        }
        written.insert(rowKeys.begin(), rowKeys.end());
        for (auto& [holdingId, copy] : rowCopies) holdings.at(holdingId).copyRows.push_back(std::move(copy));
        copyWrites.append(std::move(rowWrites));
        _results[row.itemId] = Json{{"row", row.rowNumber},
                                    {"status", "imported"},
                                    {"duplicate", false},
                                    {"catalogId", _catalogOf.at(&row)},
                                    {"libraryCatalogIds", idList(holdingIds)},
                                    {"message", "Imported"}};
    }

    // The copies row of one copy, inserted with its event and identifiers, or written over the
    // stored copy it matches. The normalised status is written back into the copy row.
    void queueCopy(CopyWrites& writes, Json& copy, const std::string& libraryId, const HoldingWrite& holding,
                   const std::string& holdingId, const Json* matched) {
        copy["status"] = normalizeCopyInventoryStatus(member(copy, "status"));
        Json metadata = copy;
        sanitizeCopyMetadata(metadata);
        const std::string id = matched != nullptr ? memberText(*matched, "id") : newId();
        std::string copyUuid = matched != nullptr ? memberText(*matched, "copy_uuid") : newId();
        if (copyUuid.empty()) copyUuid = id;
        auto text = [&](const char* key) { return optionalJson(nullableText(copy, key)); };
        Json record = Json::object();
        record["id"] = id;
        record["copy_uuid"] = copyUuid;
        record["tenant_id"] = _tenantId;
        record["library_id"] = libraryId;
        record["library_catalog_id"] = holdingId;
        record["accession_number"] = text("accessionNumber");
        record["barcode"] = text("barcode");
        record["qr_code"] = text("qrCode");
        record["rfid_uid"] = text("rfidUid");
        record["shelf_location"] = text("shelfLocation");
        record["status"] = copy["status"];
        record["copy_metadata_json"] = metadata.dump();
        const auto createdAt = matched != nullptr ? nullableText(*matched, "created_at") : std::nullopt;
        const auto createdBy = matched != nullptr ? nullableText(*matched, "created_by") : std::nullopt;
        record["created_at"] = createdAt.value_or(_now);
        record["created_by"] = matched != nullptr ? optionalJson(createdBy) : (_actor.empty() ? Json() : Json(_actor));
        record["updated_by"] = _actor.empty() ? Json() : Json(_actor);
        record["deleted_by"] = nullptr;
        record["updated_at"] = _now;

        sqlite::Params values;
        for (const char* key : {"copy_uuid", "tenant_id", "library_id", "library_catalog_id", "accession_number",
                                "barcode", "qr_code", "rfid_uid", "shelf_location", "status", "copy_metadata_json",
                                "created_at", "created_by", "updated_by", "updated_at"}) {
            values.push_back(boundText(record[key]));
        }
        if (matched != nullptr) {
            values.emplace_back(id);
            writes.copies.add("UPDATE copies SET copy_uuid = ?, tenant_id = ?, library_id = ?, library_catalog_id = ?, "
                       "accession_number = ?, barcode = ?, qr_code = ?, rfid_uid = ?, shelf_location = ?, status = ?, "
                       "copy_metadata_json = ?, created_at = ?, created_by = ?, updated_by = ?, deleted_by = NULL, "
                       "updated_at = ? WHERE id = ?",
                       std::move(values));
            return;
        }
        values.insert(values.begin(), sqlite::Value(id));
        writes.copies.add("INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, "
                   "barcode, qr_code, rfid_uid, shelf_location, status, copy_metadata_json, created_at, created_by, "
                   "updated_by, updated_at, deleted_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)",
                   std::move(values));
        fastImportQueueCopyEvent(writes.events, record, metadata, _actor, holding.copyBatchId, _now);
        fastImportQueueIdentifiers(writes.identifiers, record, _actor, holding.copyBatchId, _now);
    }

    SqliteDatabase& _database;
    const CollectionItemReadHooks& _hooks;
    sqlite::Connection& _db;
    std::string _tenantId;
    std::string _accessionMode;
    StepTimings _timings;
    struct AcquisitionDefaults {
        Json copyFields;
        Json accession;
        Json barcode;
        std::string text;
    };
    std::optional<AcquisitionDefaults> _defaults;
    std::string _holdingInsertSql;
    std::vector<FastImportRow>* _rows = nullptr;
    std::string _now;
    std::string _actor;
    std::map<std::string, Json> _results;
    IdentifierHolders _current;
    std::vector<const FastImportRow*> _heldRows;
    std::map<const FastImportRow*, std::string> _catalogOf;
    std::map<std::string, std::string> _tenantCatalogOf;
    // "library id|catalogue id" -> live (or, once written, restored or new) library catalogue.
    std::map<std::string, std::string> _holdingOf;
};

}  // namespace

std::map<std::string, Json> fastImportCollectionRows(SqliteDatabase& database, const CollectionItemReadHooks& hooks,
                                                     sqlite::Connection& db, const std::string& tenantId,
                                                     const std::vector<sqlite::Row>& claimed,
                                                     const std::string& accessionMode, std::vector<Json>& deferred,
                                                     const std::optional<std::string>& actorId, const Json& definitions,
                                                     Json& timing) {
    if (claimed.size() < kBulkImportMinimumRows) return {};
    StepTimings timings(timing);
    std::vector<FastImportRow> rows = timings.timed(
        "eligibleRows", [&] { return fastImportEligibleRows(claimed, tenantId, accessionMode, definitions); });
    if (rows.size() < kBulkImportMinimumRows) return {};
    FastImportRun run(database, hooks, db, tenantId, accessionMode, timing);
    return run.run(rows, actorId, deferred);
}

}  // namespace shelvora::collection
