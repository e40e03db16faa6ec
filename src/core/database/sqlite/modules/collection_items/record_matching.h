#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/database/sqlite/modules/collection_items/collection_item_read_hooks.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"

// Finding the one shared bibliographic record (catalogs) of an item: by ISBN, else by exact title
// and a fingerprint of the bibliographic data, else a new record.
namespace shelvora::collection {

// The absolute path of the existing cover file that a stored cover value names, or none. Part of
// the local cover storage; without one, no stored cover file is ever seen.
using LocalCoverPathResolver =
    std::function<std::optional<std::filesystem::path>(const std::optional<std::string>& value)>;

class RecordMatching {
public:
    // The hooks supply the cover normalisation (without download); the resolver finds stored cover
    // files. Empty ones leave covers as they arrive.
    explicit RecordMatching(CollectionItemReadHooks hooks = {}, LocalCoverPathResolver coverResolver = {});

    // The shared record id for the payload's "dataFields": an ISBN match, else the newest record
    // of the same title (or, without a "title" key, the "materialTypeName") with no ISBN and the
    // same fingerprint, else a new record with its contributor, publication and classification
    // rows. A matched record only gets its uuid and a missing cover filled. Creating a record
    // replaces the payload's "dataFields" with the normalised common groups merged in. A group
    // that is present and not a map fails; a lost ISBN race fails with the engine's error.
    std::string findOrCreateCatalog(sqlite::Connection& executor, Json& payload);
    // The matching alone, writing nothing: the matched catalogs row ({"id", "catalog_uuid"}, and
    // "metadata_json" for a title match), or none.
    static std::optional<Json> findExistingCatalog(sqlite::Connection& executor, const Json& payload);

    // Matched record: store an inline image ("dataUrl" beginning "data:image/") of the incoming
    // basic group as its cover, unless a stored cover file exists.
    void fillExistingCatalogCoverFromImport(sqlite::Connection& executor, const std::string& catalogId,
                                            const Json& dataFields, const std::string& materialTypeKey);

    // Sets catalog_uuid to the id when it is blank. The row carries "id" and "catalog_uuid".
    static void ensureCatalogUuid(sqlite::Connection& executor, const Json& catalogRow);

    // JSON text of the normalised {"basic", "publication"} groups of the data fields.
    static std::string catalogMetadataFingerprint(const Json& dataFields);
    // Cover, image, source and scoring keys dropped; texts trimmed with white space collapsed;
    // blanks dropped; map keys trimmed and sorted.
    static Json normalizeCatalogMetadata(const Json& value);
    // Null, the empty text or an empty list.
    static bool isNormalizedBlank(const Json& value);
    // Every group of the data fields in its order, with basic, publication and classification
    // replaced by the normalised ones (absent groups appended).
    static Json mergeCommonDataFieldsIntoLocalMetadata(const Json& dataFields, const Json& normalizedGroups);
    // A copy of the basic group whose "author" and "contributors" are the names of MARC fields
    // 100/110/111 (subfields a, b, c, d, q) and 700/710/711 (also e).
    static Json marcContributorBasic(const Json& basic, const Json& marcSource);

private:
    CollectionItemReadHooks _hooks;
    LocalCoverPathResolver _coverResolver;
};

}  // namespace shelvora::collection
