#include "core/database/sqlite/modules/collection_items/copy_batch_actions.h"

#include <map>
#include <set>

#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/copy_batch_support.h"
#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"
#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

using batch::boundList;
using batch::distinctValues;
using batch::text;

const std::set<std::string> kActions = {"update", "delete", "restore", "transfer", "label_print"};

// The request after its checks, as the transaction works with it.
struct Batch {
    std::string tenantId;
    std::string action;
    std::vector<std::string> ids;  // distinct, in the order given
    Json criteria;
    bool preview = false;
    std::string reason;  // trimmed
    std::map<std::string, Json> filedRows;
    std::string targetLibraryId;
    bool unusedOnly = false;
    Json updates;

    std::string batchType() const { return "bulk_" + action; }
};

Json emptyResult(const std::vector<std::string>& skipped, bool preview) {
    return Json{{"affected", 0}, {"batchId", nullptr}, {"copies", Json::array()}, {"skippedCopyIds", skipped},
                {"preview", preview}};
}

Json serialized(const std::vector<Json>& copies) {
    Json list = Json::array();
    for (const auto& copy : copies) list.push_back(serializeCopyRow(copy));
    return list;
}

std::vector<std::string> copyIds(const std::vector<Json>& copies) { return distinctValues(copies, "id"); }

// The local actor as a column value: NULL when the store has no users row.
sqlite::Value actorValue(sqlite::Connection& tx) {
    const auto actor = localActor(tx);
    return actor.empty() ? sqlite::Value() : sqlite::Value(actor);
}

// The new row of "update": the stored copy with the shared updates and then its own row laid over.
Json updatedCopyRow(const Batch& batch, const Json& copy) {
    Json row = copyRowFromCopy(copy);
    for (const auto& [key, value] : batch.updates.items()) row[key] = value;
    const Json* own = nullptr;
    for (const char* key : {"id", "copy_uuid"}) {
        const auto found = batch.filedRows.find(text(copy, key));
        if (!text(copy, key).empty() && found != batch.filedRows.end()) {
            own = &found->second;
            break;
        }
    }
    if (own) {
        for (const auto& [key, value] : own->items()) row[key] = value;
    }
    row["copyId"] = copy["id"];
    row["copyUuid"] = copy["copy_uuid"];
    return row;
}

// The checks that a preview runs for the listed copies; nothing is written.
void checkPreview(sqlite::Connection& tx, const Batch& batch, const std::vector<Json>& listed) {
    if (batch.action == "delete") {
        assertCopiesCanBeRemoved(tx, copyIds(listed));
        if (batch.unusedOnly) assertCopiesHaveNoCirculationHistory(tx, copyIds(listed));
        return;
    }
    Json entries = Json::array();
    CopyIdentifierProbe probe(tx, batch.tenantId);
    if (batch.action == "transfer") {
        assertCopiesCanBeRemoved(tx, copyIds(listed));
        for (const auto& copy : listed) {
            const auto row = copyRowFromCopy(copy);
            validateSingleCopyIdentifierUniqueness(probe, batch.targetLibraryId, row);
            entries.push_back({{"library_id", batch.targetLibraryId}, {"row", row}, {"copy_id", text(copy, "id")}});
        }
    } else if (batch.action == "restore" || batch.action == "update") {
        for (const auto& copy : listed) {
            const auto row = batch.action == "update" ? updatedCopyRow(batch, copy) : copyRowFromCopy(copy);
            validateSingleCopyIdentifierUniqueness(probe, text(copy, "library_id"), row, &copy);
            entries.push_back(
                {{"library_id", text(copy, "library_id")}, {"row", row}, {"copy_id", text(copy, "id")}});
        }
    } else {
        return;  // label_print: nothing to check
    }
    validateBatchPreviewCopyIdentifierUniqueness(entries);
}

std::string recordBatch(sqlite::Connection& tx, const Batch& batch, const std::vector<Json>& chosen,
                        const std::vector<std::string>& skipped) {
    const auto libraries = distinctValues(chosen, "library_id");
    Json updateKeys = Json::array();
    for (const auto& [key, value] : batch.updates.items()) updateKeys.push_back(key);
    const Json criteria = {{"copy_ids", batch.ids},
                           {"criteria", batch.criteria},
                           {"library_ids", libraries},
                           {"library_catalog_ids", distinctValues(chosen, "library_catalog_id")},
                           {"action", batch.action},
                           {"updates", updateKeys},
                           {"target_library_id", batch.targetLibraryId.empty() ? Json() : Json(batch.targetLibraryId)}};
    const Json result = {{"affected_copy_ids", copyIds(chosen)}, {"skipped_copy_ids", skipped}};
    CopyBatchOptions options;
    options.failedCount = static_cast<long long>(skipped.size());
    const auto requested = batch.ids.empty() ? chosen.size() : batch.ids.size();
    return recordCopyBatch(tx, batch.tenantId, batch.batchType(), static_cast<long long>(requested),
                           static_cast<long long>(chosen.size()), criteria, batch::single(libraries), result,
                           options);
}

Json copyById(sqlite::Connection& tx, const std::string& id) {
    return *tx.queryOne("SELECT " + copyMutationSelectColumns() + " FROM copies WHERE id = ?", {id});
}

void deleteCopies(sqlite::Connection& tx, const Batch& batch, const std::vector<Json>& chosen,
                  const std::string& batchId) {
    const auto ids = copyIds(chosen);
    assertCopiesCanBeRemoved(tx, ids);
    if (batch.unusedOnly) assertCopiesHaveNoCirculationHistory(tx, ids);
    const auto reason = batch.reason.empty() ? std::string("bulk_delete") : batch.reason;
    for (const auto& copy : chosen) {
        CopyEventOptions options;
        options.batchId = batchId;
        options.fromValue = copyStateFromRow(copy);
        recordCopyEvent(tx, "deleted", copy, Json{{"batch_type", "bulk_delete"}}, Json{{"reason", reason}}, options);
        closeCurrentCopyIdentifiers(tx, text(copy, "id"), reason);
    }
    closeActiveCopyRelationsForCopies(tx, chosen, reason, batchId);
    const auto now = utcNow();
    const auto actor = actorValue(tx);
    tx.execute(
        "UPDATE copies SET deleted_at = ?, updated_at = ?, deleted_by = ?, updated_by = ?"
        " WHERE id IN (SELECT value FROM json_each(?))",
        {now, now, actor, actor, boundList(ids)});
}

// What every copy of a batch shares: the acting staff member and the identifier probe.
struct BatchWork {
    sqlite::Value actor;
    CopyIdentifierProbe probe;
};

Json restoreCopy(sqlite::Connection& tx, const Batch& batch, BatchWork& work, const Json& copy,
                 const std::string& batchId) {
    const auto id = text(copy, "id");
    validateSingleCopyIdentifierUniqueness(work.probe, text(copy, "library_id"), copyRowFromCopy(copy), &copy);
    const auto now = utcNow();
    tx.execute("UPDATE copies SET deleted_at = NULL, deleted_by = NULL, updated_by = ?, updated_at = ? WHERE id = ?",
               {work.actor, now, id});
    const auto restored = copyById(tx, id);
    CopyEventOptions options;
    options.batchId = batchId;
    options.fromValue = Json{{"deleted_at", copy["deleted_at"]}};
    recordCopyEvent(tx, "restored", restored, Json{{"batch_type", "bulk_restore"}}, copyStateFromRow(restored),
                    options);
    SyncCopyIdentifiersOptions sync;
    sync.batchId = batchId;
    sync.batchType = "bulk_restore";
    syncCopyIdentifiers(tx, restored, sync);
    return restored;
}

Json transferCopy(sqlite::Connection& tx, const Batch& batch, BatchWork& work, const Json& copy,
                  const Json& sourceLibraryCatalog, const std::string& batchId) {
    const auto id = text(copy, "id");
    const auto& target = batch.targetLibraryId;
    const auto targetCatalog = findOrCreateTransferLibraryCatalog(tx, batch.tenantId, sourceLibraryCatalog, target);
    validateSingleCopyIdentifierUniqueness(work.probe, target, copyRowFromCopy(copy), &copy);
    tx.execute("UPDATE copies SET library_id = ?, library_catalog_id = ?, updated_by = ?, updated_at = ? WHERE id = ?",
               {target, targetCatalog, work.actor, utcNow(), id});
    moveCurrentCopyIdentifiersToLibrary(tx, id, target, targetCatalog, batch.batchType());
    const auto moved = copyById(tx, id);
    closeActiveCopyRelationsForCopies(tx, {moved}, batch.batchType(), batchId);
    CopyEventOptions options;
    options.batchId = batchId;
    options.fromValue = Json{{"library_id", copy["library_id"]}, {"library_catalog_id", copy["library_catalog_id"]}};
    recordCopyEvent(tx, "transferred", moved, Json{{"batch_type", "bulk_transfer"}},
                    Json{{"library_id", target},
                         {"library_catalog_id", targetCatalog},
                         {"reason", batch.reason.empty() ? Json() : Json(batch.reason)}},
                    options);
    return moved;
}

Json runBatch(SqliteDatabase& database, sqlite::Connection& tx, const Batch& batch) {
    if (batch.action == "transfer") {
        const auto target = tx.queryOne(
            "SELECT id FROM libraries WHERE id = ? AND (tenant_id = ? OR tenant_id IS NULL OR tenant_id = '')",
            {batch.targetLibraryId, batch.tenantId});
        if (!target) throw refusalError(RefusalCode::target_library_not_found);
        database.requireCurrentActorLibraryAccess({batch.targetLibraryId});
    }

    auto chosen = CopyBatchActions::copyRowsForBatch(tx, batch.tenantId, batch.ids, batch.action != "restore",
                                                     batch.criteria);
    std::set<std::string> chosenKeys;
    for (const auto& copy : chosen) {
        chosenKeys.insert(text(copy, "id"));
        chosenKeys.insert(text(copy, "copy_uuid"));
    }
    std::vector<std::string> skipped;
    for (const auto& id : batch.ids) {
        if (!chosenKeys.count(id)) skipped.push_back(id);
    }
    // A status laid over a copy on loan would hide the loan: such copies keep theirs and are
    // reported as skipped.
    if (batch.action == "update" && batch.updates.contains("status")) {
        const auto onLoan = copiesOnLoan(tx, copyIds(chosen));
        if (!onLoan.empty()) {
            std::vector<Json> free;
            for (auto& copy : chosen) {
                if (onLoan.count(text(copy, "id"))) {
                    skipped.push_back(text(copy, "id"));
                } else {
                    free.push_back(std::move(copy));
                }
            }
            chosen = std::move(free);
        }
    }
    if (chosen.empty()) return emptyResult(skipped, batch.preview);
    database.requireCurrentActorLibraryAccess(distinctValues(chosen, "library_id"));

    // Copies already in the target library take no part in a transfer.
    std::vector<Json> movable;
    if (batch.action == "transfer") {
        for (const auto& copy : chosen) {
            if (text(copy, "library_id") != batch.targetLibraryId) movable.push_back(copy);
        }
    }

    if (batch.preview) {
        const auto& listed = batch.action == "transfer" ? movable : chosen;
        checkPreview(tx, batch, listed);
        return Json{{"affected", listed.size()},
                    {"batchId", nullptr},
                    {"copies", serialized(listed)},
                    {"skippedCopyIds", skipped},
                    {"preview", true}};
    }

    const auto batchId = recordBatch(tx, batch, chosen, skipped);
    std::vector<Json> changed;
    std::vector<std::string> refreshIds = distinctValues(chosen, "library_catalog_id");

    if (batch.action == "label_print") {
        changed = chosen;
    } else if (batch.action == "delete") {
        deleteCopies(tx, batch, chosen, batchId);
    } else {
        std::map<std::string, Json> libraryCatalogs;
        for (const auto& row : tx.query(
                 "SELECT * FROM library_catalogs WHERE tenant_id = ? AND id IN (SELECT value FROM json_each(?))",
                 {batch.tenantId, boundList(refreshIds)})) {
            libraryCatalogs.emplace(text(row, "id"), row);
        }
        if (batch.action == "transfer") assertCopiesCanBeRemoved(tx, copyIds(movable));
        BatchWork work{actorValue(tx), CopyIdentifierProbe(tx, batch.tenantId)};
        for (const auto& copy : chosen) {
            if (batch.action == "restore") {
                changed.push_back(restoreCopy(tx, batch, work, copy, batchId));
            } else if (batch.action == "transfer") {
                if (text(copy, "library_id") == batch.targetLibraryId) continue;
                const auto source = libraryCatalogs.find(text(copy, "library_catalog_id"));
                changed.push_back(transferCopy(tx, batch, work, copy,
                                               source == libraryCatalogs.end() ? Json::object() : source->second,
                                               batchId));
            } else {
                const auto row = updatedCopyRow(batch, copy);
                validateSingleCopyIdentifierUniqueness(work.probe, text(copy, "library_id"), row, &copy);
                changed.push_back(writeCopyRow(tx, batch.tenantId, text(copy, "library_id"),
                                               text(copy, "library_catalog_id"), row, copy, batchId,
                                               batch.batchType()));
            }
        }
        for (const auto& id : distinctValues(changed, "library_catalog_id")) refreshIds.push_back(id);
    }
    if (batch.action != "label_print") {
        for (const auto& id : batch::distinctTexts(refreshIds)) refreshLibraryCatalogDerivedData(tx, id);
    }
    // Deleted copies count as changed but are not listed.
    const auto affected = batch.action == "delete" ? chosen.size() : changed.size();
    return Json{{"affected", affected},
                {"batchId", batchId},
                {"copies", serialized(changed)},
                {"skippedCopyIds", skipped}};
}

const char* permissionFor(const std::string& action) {
    if (action == "delete") return "collections.delete";
    if (action == "label_print") return "collections.labels";
    return "collections.update";
}

}  // namespace

CopyBatchActions::CopyBatchActions(SqliteDatabase& database, CollectionSchema& schema)
    : _database(database), _schema(schema) {}

Json CopyBatchActions::batchCollectionCopyRows(const CopyBatchRequest& request) {
    Batch batch;
    batch.tenantId = trim(request.tenantId);
    batch.action = trim(request.action);
    std::vector<std::string> givenIds;
    for (const auto& id : request.copyIds) {
        auto clean = trim(id);
        if (!clean.empty()) givenIds.push_back(std::move(clean));
    }
    if (givenIds.size() > kMaxCopyIds) {
        throw refusalError(RefusalCode::copy_batch_selection_limit);
    }
    batch.ids = batch::distinctTexts(givenIds);
    batch.criteria = request.criteria.is_object() ? request.criteria : Json::object();
    if (batch.criteria.contains("libraryCatalogIds") &&
        stringList(batch.criteria["libraryCatalogIds"]).size() > kMaxLibraryCatalogIds) {
        throw refusalError(RefusalCode::copy_batch_record_criteria_limit);
    }
    if (const auto limit = requestedCriteriaLimit(batch.criteria); limit && *limit > kMaxCriteriaLimit) {
        throw refusalError(RefusalCode::copy_batch_copy_criteria_limit);
    }
    batch.preview = request.preview;
    if (batch.tenantId.empty() || (batch.ids.empty() && batch.criteria.empty())) {
        return emptyResult(batch.ids, batch.preview);
    }
    if (!kActions.count(batch.action)) throw refusalError(RefusalCode::copy_batch_action_unsupported);
    const Json rows = request.rows.is_array() ? request.rows : Json::array();
    if (rows.size() > kMaxRows) throw refusalError(RefusalCode::copy_batch_rows_limit);
    batch.targetLibraryId = trim(request.targetLibraryId);
    if (batch.action == "transfer" && batch.targetLibraryId.empty()) throw refusalError(RefusalCode::target_library_required);
    for (const auto& row : rows) {
        if (!row.is_object()) continue;
        for (const char* key : {"copyId", "copyUuid", "id"}) {
            if (const auto value = nullableText(row, key)) {
                batch.filedRows[*value] = row;
                break;
            }
        }
    }
    batch.updates = request.updates.is_object() ? request.updates : Json::object();
    if (batch.action == "update" && batch.updates.empty() && batch.filedRows.empty()) {
        throw refusalError(RefusalCode::copy_updates_required);
    }
    batch.reason = trim(request.reason);
    batch.unusedOnly = request.unusedOnly;

    _database.requireCurrentActorPermission(permissionFor(batch.action));
    _schema.ensureTables();
    Json result;
    mapCopyIdentifierRace([&] {
        _database.executeTransaction([&](sqlite::Connection& tx) {
            const SessionActorScope actor(tx, _database.currentActorId());
            // Every copy runs the same statements: each is prepared once for the batch.
            const sqlite::StatementCacheScope keptStatements(tx);
            HoldingSearchTextDeferral searchText(tx);
            result = runBatch(_database, tx, batch);
            searchText.finish();
        });
    });
    if (result.value("affected", 0) > 0 || !result["batchId"].is_null()) _database.markAsDirty();
    return result;
}

}  // namespace shelvora::collection
