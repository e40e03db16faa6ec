#include "core/database/sqlite/modules/collection_items/catalog_field_bounds.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"

#include <set>
#include <utility>

#include "core/database/sqlite/modules/collection_items/accession_settings.h"
#include "core/database/sqlite/modules/collection_items/collection_import_job_records.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/import_field_definitions.h"
#include "core/database/sqlite/journals_in_memory_transaction.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/text_index_writes_apart.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

// IN lists stay well below the engine's parameter limit.
constexpr std::size_t kInListChunk = 400;

// The library a copy row names: "libraryId", else (when that is null) "library_id"; trimmed.
std::optional<std::string> rowLibraryId(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    const auto it = row.find("libraryId");
    if (it != row.end() && !it->is_null()) return nullableText(*it);
    return nullableText(row, "library_id");
}

// The organization as text, untrimmed; a missing value gives the empty text.
std::string tenantIdOf(const Json& payload) {
    if (!payload.is_object() || !payload.contains("tenant_id")) return {};
    const Json& value = payload["tenant_id"];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

bool isImportedRow(const Json& payload) {
    return payload.is_object() && payload.contains("_appendImportedCopies") &&
           payload["_appendImportedCopies"].is_boolean() && payload["_appendImportedCopies"].get<bool>();
}

}  // namespace

ItemCreation::ItemCreation(SqliteDatabase& database, CollectionSchema& schema, CollectionItemReadHooks hooks,
                           LocalCoverPathResolver coverResolver)
    : _database(database),
      _schema(schema),
      _hooks(hooks),
      _matching(std::move(hooks), std::move(coverResolver)) {}

void ItemCreation::setImportPayloadValidator(ImportPayloadValidator validator) {
    _validateImportPayload = std::move(validator);
}

Json ItemCreation::createCollectionItemRow(Json& payload, const CreateCollectionItemOptions& options) {
    if (!payload.is_object()) payload = Json::object();
    requireCatalogFieldBounds(payload.contains("dataFields") ? payload["dataFields"] : Json());
    if (payload.contains("copyRows")) requireCopyRowBounds(payload["copyRows"]);
    const bool imported = isImportedRow(payload);
    // Decided on the rows as received, before the import validation fills in defaults.
    const bool explicitIdentifiers =
        imported && collectionImportHasExplicitCopyIdentifiers(payload.contains("copyRows") ? payload["copyRows"]
                                                                                            : Json());
    if (payload.contains("copyRows") && payload["copyRows"].is_array() &&
        payload["copyRows"].size() > kMaxCopyRowsPerSave) {
        throw refusalError(RefusalCode::copy_table_rows_limit);
    }
    // A caller that passes its transaction has checked its own permission.
    if (options.executor == nullptr) {
        _database.requireCurrentActorPermission(imported ? "collections.import" : "collections.create");
    }

    const std::string tenantId = tenantIdOf(payload);
    std::vector<std::string> libraryIds;
    std::map<std::string, Json> rowsByLibrary;
    auto prepare = [&](sqlite::Connection& executor) {
        _schema.ensureTables(executor);
        const auto requested = libraryIdsForCollectionPayload(payload);
        if (tenantId.empty() || requested.empty()) throw refusalError(RefusalCode::organization_and_library_required);
        libraryIds = validatedCollectionLibraryIds(executor, tenantId, requested);
        _database.requireCurrentActorLibraryAccess(libraryIds);
        if (imported) {
            const Json definitions = options.importDefinitions ? *options.importDefinitions
                                                               : collectionImportFieldDefinitions(executor, tenantId);
            const std::string mode = tenantAccessionMode(executor, tenantId);
            std::string typeKey = "null";
            if (payload.contains("materialTypeKey") && !payload["materialTypeKey"].is_null()) {
                typeKey = payload["materialTypeKey"].is_string() ? payload["materialTypeKey"].get<std::string>()
                                                                 : payload["materialTypeKey"].dump();
            }
            const Json definition =
                definitions.is_object() && definitions.contains(typeKey) ? definitions[typeKey] : Json();
            if (_validateImportPayload) _validateImportPayload(payload, mode, definition);
        }
        rowsByLibrary = copyRowsByLibraryForPayload(payload, libraryIds);
    };

    SaveResult saved;
    if (options.executor != nullptr) {
        sqlite::Connection& executor = *options.executor;
        prepare(executor);
        mapCopyIdentifierRace([&] {
            saved = save(executor, payload, tenantId, libraryIds, rowsByLibrary, explicitIdentifiers, options);
        });
    } else {
        _database.withConnection([&](sqlite::Connection& db) { prepare(db); });
        mapCopyIdentifierRace([&] {
            sqlite::executeTransactionWithJournalsInMemory(_database, [&](sqlite::Connection& transaction) {
                // Every copy of the item runs the same statements: each is prepared once.
                const sqlite::StatementCacheScope keptStatements(transaction);
                // A book typed in adds its segments to the search indexes and merges none.
                sqlite::TextIndexWritesApart writesApart(transaction, kImportMergePausedTextIndexes);
                saved = save(transaction, payload, tenantId, libraryIds, rowsByLibrary, explicitIdentifiers,
                             options);
                writesApart.finish();
            });
        });
    }
    if (!saved.duplicate) _database.markAsDirty();

    Json ids = Json::array();
    for (const auto& id : saved.libraryCatalogIds) ids.push_back(id);
    const std::string firstId = saved.libraryCatalogIds.empty() ? std::string() : saved.libraryCatalogIds.front();
    if (options.executor != nullptr) {
        Json result = Json::object();
        result["id"] = firstId;
        result["libraryCatalogIds"] = ids;
        result["catalogId"] = saved.catalogId;
        if (saved.duplicate) result["duplicate"] = true;
        return result;
    }
    Json row = _database.withConnection([&](sqlite::Connection& db) {
        return collectionItemRowById(_hooks, db, tenantId, firstId);
    });
    if (!row.is_object()) row = Json::object();
    row["libraryCatalogIds"] = ids;
    std::optional<std::string> catalogId = nullableText(row, "catalogId");
    if (!catalogId) catalogId = nullableText(row, "catalog_id");
    row["catalogId"] = catalogId.value_or(saved.catalogId);
    if (saved.duplicate) row["duplicate"] = true;
    return row;
}

std::vector<std::string> ItemCreation::libraryIdsForCollectionPayload(const Json& payload) {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    auto add = [&](const std::optional<std::string>& id) {
        if (id && seen.insert(*id).second) ids.push_back(*id);
    };
    if (!payload.is_object()) return ids;
    if (payload.contains("copyRows") && payload["copyRows"].is_array()) {
        for (const auto& row : payload["copyRows"]) {
            if (row.is_object()) add(rowLibraryId(row));
        }
    }
    if (payload.contains("libraryIds") && payload["libraryIds"].is_array()) {
        for (const auto& id : payload["libraryIds"]) add(nullableText(id));
    }
    add(nullableText(payload, "libraryId"));
    return ids;
}

std::vector<std::string> ItemCreation::validatedCollectionLibraryIds(sqlite::Connection& executor,
                                                                     const std::string& tenantId,
                                                                     const std::vector<std::string>& libraryIds) {
    if (libraryIds.empty()) return {};
    const std::set<std::string> wanted(libraryIds.begin(), libraryIds.end());
    const std::vector<std::string> distinct(wanted.begin(), wanted.end());
    std::set<std::string> found;
    for (std::size_t start = 0; start < distinct.size(); start += kInListChunk) {
        const std::size_t end = std::min(distinct.size(), start + kInListChunk);
        std::string placeholders;
        sqlite::Params params;
        for (std::size_t i = start; i < end; ++i) {
            placeholders += placeholders.empty() ? "?" : ", ?";
            params.emplace_back(distinct[i]);
        }
        params.emplace_back(tenantId);
        for (const auto& row : executor.query("SELECT CAST(id AS TEXT) AS id FROM libraries WHERE id IN (" +
                                                  placeholders +
                                                  ") AND (tenant_id = ? OR tenant_id IS NULL OR tenant_id = '')",
                                              params)) {
            if (auto id = nullableText(row["id"])) found.insert(*id);
        }
    }
    if (found.size() < distinct.size()) throw refusalError(RefusalCode::library_not_in_local_data);
    return libraryIds;
}

std::map<std::string, Json> ItemCreation::copyRowsByLibraryForPayload(const Json& payload,
                                                                      const std::vector<std::string>& libraryIds) {
    Json rows = Json::array();
    if (payload.is_object() && payload.contains("copyRows") && payload["copyRows"].is_array()) {
        for (const auto& entry : payload["copyRows"]) {
            if (!entry.is_object()) continue;
            Json row = entry;
            rows.push_back(normalizeImportCopyRow(row));
        }
    }
    bool anyNamed = false;
    for (const auto& row : rows) anyNamed = anyNamed || rowLibraryId(row).has_value();

    std::map<std::string, Json> grouped;
    for (const auto& libraryId : libraryIds) grouped[libraryId] = anyNamed ? Json::array() : rows;
    if (anyNamed) {
        for (const auto& row : rows) {
            const auto libraryId = rowLibraryId(row);
            if (!libraryId) continue;
            const auto it = grouped.find(*libraryId);
            if (it != grouped.end()) it->second.push_back(row);
        }
    }
    return grouped;
}

Json ItemCreation::mergedCopyRowsForSave(const std::vector<Json>& liveCopies, const Json& incomingRows,
                                         const ExistingCopies& existing) {
    const bool noIncoming = !incomingRows.is_array() || incomingRows.empty();
    if (liveCopies.empty()) return incomingRows.is_array() ? incomingRows : Json::array();
    Json result = Json::array();
    if (noIncoming) {
        for (const auto& copy : liveCopies) result.push_back(serializeCopyRow(copy));
        return result;
    }
    std::vector<std::pair<std::string, Json>> entries;
    for (const auto& copy : liveCopies) {
        auto id = nullableText(copy, "id");
        if (!id) continue;
        entries.emplace_back(std::move(*id), serializeCopyRow(copy));
    }
    Json newRows = Json::array();
    for (const auto& row : incomingRows) {
        const Json* matched = matchedExistingCopy(existing, row);
        const auto matchedId = matched != nullptr ? nullableText(*matched, "id") : std::nullopt;
        auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const auto& candidate) { return matchedId && candidate.first == *matchedId; });
        if (entry == entries.end()) {
            newRows.push_back(row);
            continue;
        }
        Json merged = entry->second;
        if (row.is_object()) {
            for (const auto& [key, value] : row.items()) merged[key] = value;
        }
        merged["copyId"] = *matchedId;
        if (auto uuid = nullableText(*matched, "copy_uuid")) merged["copyUuid"] = *uuid;
        else merged["copyUuid"] = entry->second.contains("copyUuid") ? entry->second["copyUuid"] : Json();
        entry->second = std::move(merged);
    }
    for (auto& [id, row] : entries) result.push_back(std::move(row));
    for (auto& row : newRows) result.push_back(std::move(row));
    return result;
}

}  // namespace shelvora::collection
