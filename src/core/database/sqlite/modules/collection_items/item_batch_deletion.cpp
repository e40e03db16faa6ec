#include "core/database/sqlite/modules/collection_items/item_batch_deletion.h"

#include <algorithm>
#include <map>

#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/copy_batch_support.h"
#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"
#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/journals_in_memory_transaction.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/text_index_writes_apart.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

using batch::boundList;
using batch::text;

constexpr std::size_t kMaxItems = 500;
constexpr const char* kReason = "bulk_delete";
constexpr std::size_t kDeletedCopySample = 1000;
// A deletion changes holdings, copies and the organization's records, never a shared record or
// its contributors, whose text the catalogue's own index holds: that index is left as it is.
constexpr const char* kDeletedTextIndexes[] = {"holding_search_fts"};

struct Outcome {
    std::vector<std::string> deletedIds;
    long long deleted = 0;
    long long copiesDeleted = 0;
    std::vector<std::string> skipped;
};

Outcome deleteItems(SqliteDatabase& database, sqlite::Connection& tx, const std::string& tenantId,
                    const std::vector<std::string>& ids) {
    Outcome outcome;
    std::map<std::string, Json> live;
    // Here and below the organization term only filters (unary plus): without statistics the
    // planner otherwise walks a partial index of the organization's live rows, every copy of the
    // organization, instead of looking the given ids up.
    for (const auto& row : tx.query(
             "SELECT id, library_id, tenant_catalog_id FROM library_catalogs"
             " WHERE +tenant_id = ? AND deleted_at IS NULL AND id IN (SELECT value FROM json_each(?))",
             {tenantId, boundList(ids)})) {
        live.emplace(text(row, "id"), row);
    }
    std::vector<Json> found;
    std::vector<std::string> foundIds;
    for (const auto& id : ids) {
        const auto record = live.find(id);
        if (record == live.end()) {
            outcome.skipped.push_back(id);
        } else {
            found.push_back(record->second);
            foundIds.push_back(id);
        }
    }
    if (found.empty()) return outcome;
    const auto libraries = batch::distinctValues(found, "library_id");
    database.requireCurrentActorLibraryAccess(libraries);

    std::vector<Json> copies;
    for (auto& row : tx.query("SELECT " + copyMutationSelectColumns() +
                                  " FROM copies WHERE +tenant_id = ? AND deleted_at IS NULL"
                                  " AND library_catalog_id IN (SELECT value FROM json_each(?)) ORDER BY id ASC",
                              {tenantId, boundList(foundIds)})) {
        copies.push_back(std::move(row));
    }
    const auto copyIds = batch::distinctValues(copies, "id");
    assertCopiesCanBeRemoved(tx, copyIds);

    const std::vector<std::string> sample(copyIds.begin(),
                                          copyIds.begin() + static_cast<long>(std::min(copyIds.size(), kDeletedCopySample)));
    const Json criteria = {{"library_catalog_ids", foundIds}, {"library_ids", libraries}};
    const Json result = {{"deleted_library_catalog_ids", foundIds},
                         {"deleted_copy_ids_sample", sample},
                         {"skipped_library_catalog_ids", outcome.skipped},
                         {"success_library_catalog_count", foundIds.size()},
                         {"success_copy_count", copies.size()},
                         {"skipped_count", outcome.skipped.size()},
                         {"skip_reason", "not_deletable_or_unavailable"}};
    CopyBatchOptions options;
    options.failedCount = static_cast<long long>(outcome.skipped.size());
    const auto batchId = recordCopyBatch(tx, tenantId, kReason, static_cast<long long>(ids.size()),
                                         static_cast<long long>(copies.size()), criteria, batch::single(libraries),
                                         result, options);

    for (const auto& copy : copies) {
        CopyEventOptions event;
        event.batchId = batchId;
        event.fromValue = copyStateFromRow(copy);
        recordCopyEvent(tx, "deleted", copy, Json{{"batch_type", kReason}}, Json{{"reason", kReason}}, event);
        closeCurrentCopyIdentifiers(tx, text(copy, "id"), kReason);
    }
    closeActiveCopyRelationsForCopies(tx, copies, kReason, batchId);

    const auto now = utcNow();
    if (!copies.empty()) {
        const auto actor = localActor(tx);
        const auto actorValue = actor.empty() ? sqlite::Value() : sqlite::Value(actor);
        tx.execute(
            "UPDATE copies SET deleted_at = ?, updated_at = ?, deleted_by = ?, updated_by = ?"
            " WHERE +tenant_id = ? AND deleted_at IS NULL AND id IN (SELECT value FROM json_each(?))",
            {now, now, actorValue, actorValue, tenantId, boundList(copyIds)});
        outcome.copiesDeleted = tx.changes();
    }
    tx.execute(
        "UPDATE library_catalogs SET deleted_at = ?, updated_at = ?"
        " WHERE +tenant_id = ? AND deleted_at IS NULL AND id IN (SELECT value FROM json_each(?))",
        {now, now, tenantId, boundList(foundIds)});
    outcome.deleted = tx.changes();
    outcome.deletedIds = foundIds;

    ItemBatchDeletion::detachTenantCatalogsWithoutActiveLibraries(tx, tenantId,
                                                                  batch::distinctValues(found, "tenant_catalog_id"));
    for (const auto& id : foundIds) refreshLibraryCatalogDerivedData(tx, id);
    return outcome;
}

}  // namespace

ItemBatchDeletion::ItemBatchDeletion(SqliteDatabase& database, CollectionSchema& schema)
    : _database(database), _schema(schema) {}

Json ItemBatchDeletion::batchDeleteCollectionItemRows(const std::string& tenantId,
                                                      const std::vector<std::string>& libraryCatalogIds) {
    std::vector<std::string> given;
    for (const auto& id : libraryCatalogIds) {
        auto clean = trim(id);
        if (!clean.empty()) given.push_back(std::move(clean));
    }
    Outcome outcome;
    if (!given.empty()) {
        if (given.size() > kMaxItems) throw refusalError(RefusalCode::collection_batch_items_limit);
        const auto ids = batch::distinctTexts(given);
        _database.requireCurrentActorPermission("collections.delete");
        _schema.ensureTables();
        const auto work = [&](sqlite::Connection& tx) {
            const SessionActorScope actor(tx, _database.currentActorId());
            // The deleted books' text leaves the search indexes without a merge.
            sqlite::TextIndexWritesApart writesApart(tx, kDeletedTextIndexes);
            outcome = deleteItems(_database, tx, trim(tenantId), ids);
            writesApart.finish();
        };
        // One book's deletion keeps its statement journals in memory. A batch's statements each
        // change the pages of every copy of up to 500 books, and their journals stay on the
        // temporary files, whose memory is bounded.
        if (ids.size() == 1) {
            sqlite::executeTransactionWithJournalsInMemory(_database, work);
        } else {
            _database.executeTransaction(work);
        }
        if (outcome.deleted > 0) _database.markAsDirty();
    }
    return Json{{"deleted", outcome.deleted},
                {"deleted_ids", outcome.deletedIds},
                {"copies_deleted", outcome.copiesDeleted},
                {"skipped", outcome.skipped.size()},
                {"skipped_ids", outcome.skipped}};
}

void ItemBatchDeletion::detachTenantCatalogsWithoutActiveLibraries(sqlite::Connection& executor,
                                                                   const std::string& tenantId,
                                                                   const std::vector<std::string>& tenantCatalogIds) {
    const auto ids = batch::distinctTexts(tenantCatalogIds);
    if (ids.empty()) return;
    const auto now = utcNow();
    // The organization and attached terms only filter: without statistics the planner otherwise
    // walks the index of the organization's attached records, every record after an import.
    executor.execute(
        "UPDATE tenant_catalogs SET detached_at = ?, updated_at = ?"
        " WHERE +tenant_id = ? AND +detached_at IS NULL AND id IN (SELECT value FROM json_each(?))"
        " AND NOT EXISTS (SELECT 1 FROM library_catalogs lc WHERE lc.tenant_id = tenant_catalogs.tenant_id"
        " AND lc.tenant_catalog_id = tenant_catalogs.id AND lc.deleted_at IS NULL)",
        {now, now, tenantId, boundList(ids)});
}

}  // namespace shelvora::collection
