#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_item_read_hooks.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

// The rowids of the holdings of one library for one title: ?1 organization, ?2 library, ?3 its
// organization record id, ?4 its catalogue record id. Each side rides on its own unique index,
// where an OR of the two would read every holding of the library.
inline constexpr const char* kSameRecordInLibrary =
    "SELECT rowid FROM library_catalogs WHERE tenant_id = ?1 AND library_id = ?2 AND tenant_catalog_id = ?3 "
    "UNION ALL SELECT rowid FROM library_catalogs WHERE tenant_id = ?1 AND library_id = ?2 AND catalog_id = ?4";

// A virtual library-catalogue id names an organization record that a library does not hold yet:
// "tenant-catalog:<tenant catalog id>:library:<library id>".
struct VirtualLibraryCatalogId {
    std::string tenantCatalogId;
    std::string libraryId;
};

// The two parts, only when the whole text has the virtual form (letter case significant, no
// empty part, no further colon).
std::optional<VirtualLibraryCatalogId> parseVirtualLibraryCatalogId(std::string_view text);
bool isVirtualLibraryCatalogId(std::string_view text);
std::string makeVirtualLibraryCatalogId(std::string_view tenantCatalogId, std::string_view libraryId);

// Live library catalogues of one record in the given libraries: library id -> library catalogue
// id, matched by organization record id or shared record id. Empty libraries: empty map, no query.
std::map<std::string, std::string> existingLibraryCatalogIds(sqlite::Connection& executor,
                                                             const std::string& tenantId,
                                                             const std::vector<std::string>& libraryIds,
                                                             const std::string& catalogId,
                                                             const std::string& tenantCatalogId);

// Finding, reviving and creating library catalogues, and materialising virtual ids. Runs on the
// caller's executor (its transaction); opens no transaction and does not mark the store dirty.
class LibraryCatalogIds {
public:
    explicit LibraryCatalogIds(CollectionItemReadHooks hooks = {});

    // The library's catalogue of the record (organization record id or shared record id), found
    // whether deleted or not and rewritten from the payload (a deleted one is revived under its
    // old id), else created. Payload keys read: "materialTypeKey", "materialTypeName", "copyCount",
    // "dataFields", "copyRows", "copyFields", "accessionSettings", "barcodeSettings". A lost race
    // on the unique indexes is retried once when retry is true.
    std::string findOrCreateLibraryCatalog(sqlite::Connection& executor, const std::string& tenantId,
                                           const std::string& libraryId, const std::string& catalogId,
                                           const std::string& tenantCatalogId, const Json& payload,
                                           bool retry = true) const;

    // Turns a virtual id into the real library catalogue id (finding, reviving or creating it);
    // the same virtual id always reaches the same library catalogue. Throws StateError
    // "Collection item was not found." for a text that does not parse, a detached or missing
    // organization record, or a library of another organization.
    std::string materializeVirtualLibraryCatalogForCopies(sqlite::Connection& executor, const std::string& tenantId,
                                                          const std::string& virtualId,
                                                          const Json& accessionSettings,
                                                          const Json& barcodeSettings, const Json& copyCount,
                                                          const Json& copyFields, const Json& payload) const;

private:
    CollectionItemReadHooks _hooks;
};

}  // namespace shelvora::collection
