#include "core/database/sqlite/modules/collection_items/bulk_import_holding_reads.h"

#include "core/database/sqlite/modules/collection_items/bulk_import_support.h"

namespace shelvora::collection {

std::set<std::string> fastImportValidLibraryIds(sqlite::Connection& db, const std::string& tenantId,
                                                const std::vector<std::string>& libraryIds) {
    std::set<std::string> valid;
    forEachValueGroup(libraryIds, kBulkReadGroup, [&](const std::string& marks, const sqlite::Params& group) {
        sqlite::Params params = group;
        params.emplace_back(tenantId);
        for (const auto& row : db.query("SELECT CAST(id AS TEXT) AS id FROM libraries WHERE id IN (" + marks +
                                            ") AND (tenant_id = ? OR tenant_id IS NULL OR tenant_id = '')",
                                        params)) {
            const std::string id = scalarText(member(row, "id"));
            if (!id.empty()) valid.insert(id);
        }
    });
    return valid;
}

std::map<std::string, TenantCatalogRef> fastImportTenantCatalogs(sqlite::Connection& db, const std::string& tenantId,
                                                                 const std::vector<std::string>& catalogIds) {
    std::map<std::string, TenantCatalogRef> found;
    forEachValueGroup(catalogIds, kBulkReadGroup, [&](const std::string& marks, const sqlite::Params& group) {
        sqlite::Params params{tenantId};
        params.insert(params.end(), group.begin(), group.end());
        for (const auto& row : db.query("SELECT id, catalog_id, detached_at FROM tenant_catalogs WHERE tenant_id = ? "
                                        "AND catalog_id IN (" + marks + ")",
                                        params)) {
            const std::string id = scalarText(member(row, "id"));
            const std::string catalogId = scalarText(member(row, "catalog_id"));
            if (id.empty() || catalogId.empty()) continue;
            auto& ref = found[catalogId];
            if (ref.id < id) ref = {id, !member(row, "detached_at").is_null()};
        }
    });
    return found;
}

std::string fastImportLibraryCatalogSql(std::size_t catalogs, std::size_t libraries, bool deleted) {
    // Each (library, catalogue) pair is one probe of the unique key. Left to itself, in a large
    // store analysed before its newer holding indexes existed, the planner takes the library and
    // deleted_at index for the live holdings and walks every live holding of the named libraries
    // for each group (a quarter of a million, growing as the import adds to them).
    return std::string("SELECT id, library_id, catalog_id FROM library_catalogs INDEXED BY "
                       "idx_library_catalog_unique_catalog WHERE tenant_id = ? AND deleted_at IS ") +
           (deleted ? "NOT NULL" : "NULL") + " AND catalog_id IN (" + questionMarks(catalogs) + ") AND library_id IN (" +
           questionMarks(libraries) + ")";
}

std::map<std::string, std::string> fastImportLibraryCatalogs(sqlite::Connection& db, const std::string& tenantId,
                                                             const std::vector<std::string>& catalogIds,
                                                             const std::vector<std::string>& libraryIds,
                                                             bool deleted) {
    std::map<std::string, std::string> found;
    if (libraryIds.empty()) return found;
    forEachValueGroup(catalogIds, kBulkCatalogGroup, [&](const std::string&, const sqlite::Params& group) {
        sqlite::Params params{tenantId};
        params.insert(params.end(), group.begin(), group.end());
        for (const auto& id : libraryIds) params.emplace_back(id);
        for (const auto& row :
             db.query(fastImportLibraryCatalogSql(group.size(), libraryIds.size(), deleted), params)) {
            const std::string id = scalarText(member(row, "id"));
            if (id.empty()) continue;
            keepGreatestId(found, scalarText(member(row, "library_id")) + "|" + scalarText(member(row, "catalog_id")),
                           id);
        }
    });
    return found;
}

std::vector<sqlite::Row> fastImportExistingCopies(sqlite::Connection& db,
                                                  const std::vector<std::string>& libraryCatalogIds) {
    std::vector<sqlite::Row> copies;
    forEachValueGroup(libraryCatalogIds, kBulkReadGroup, [&](const std::string& marks, const sqlite::Params& group) {
        for (auto& row : db.query("SELECT * FROM copies WHERE deleted_at IS NULL AND library_catalog_id IN (" + marks +
                                      ")",
                                  group)) {
            copies.push_back(std::move(row));
        }
    });
    return copies;
}

}  // namespace shelvora::collection
