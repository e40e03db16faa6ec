#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_item_read_hooks.h"
#include "core/database/sqlite/modules/collection_items/collection_list_filter.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/record_matching.h"
#include "core/database/sqlite/modules/collection_items/unchanged_read_memo.h"
#include "core/utils/calendar_date.h"

namespace shelvora {
class Clock;
class CollectionSchema;
class SqliteDatabase;
}  // namespace shelvora

namespace shelvora::collection {

// One page of the collections list.
struct CollectionItemPageRequest {
    std::string tenantId;
    // 0 or less: every matching row (the offset is then not applied); else clamped to 1..100.
    int limit = 100;
    int offset = 0;
    std::optional<std::string> libraryCatalogId;
    std::optional<std::string> sortKey;
    bool sortAsc = true;
    CollectionListFilter filter;
};

// The collection list's reads: pages of item rows, their count, the ids of every filtered item
// and one item with its copies. A chosen library must be one the actor may use; without one only
// the actor's libraries are read.
class CollectionListQuery {
public:
    CollectionListQuery(SqliteDatabase& database, CollectionSchema& schema, std::shared_ptr<const Clock> clock = {},
                        LocalCoverPathResolver coverResolver = {});

    // The CollectionItemRow maps of the page, in the list's order.
    Json getCollectionItemRows(const CollectionItemPageRequest& request);
    // The number of items the list shows with these filters, without a page limit.
    std::int64_t countCollectionItemRows(const std::string& tenantId, const CollectionListFilter& filter);
    // Ids of the filtered items (virtual ids for a chosen library's unheld records), at most 5,000,
    // from the offset. Every id of the filters is read once and the next offsets are cut from it
    // while the store is unchanged (select-all asks for them 5,000 at a time, with the count).
    std::vector<std::string> getCollectionItemIds(const std::string& tenantId, const CollectionListFilter& filter,
                                                  int limit, int offset);
    // One live item with its copy rows (none above 1,000 copies); an empty map when not found.
    Json getCollectionItemRowById(const std::string& tenantId, const std::string& libraryCatalogId);

    // The periodical summary with the organization's day, over data fields already sanitised for
    // the organization's record.
    Json periodicalSanitisedDataFieldsWithIssueSummary(Json sanitisedFields, const std::string& materialTypeKey,
                                                       const Json& copyRows);
    // The hooks that let the catalogue writes answer full item rows.
    CollectionItemReadHooks readHooks();

private:
    Json readItemRowById(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryCatalogId);
    CalendarDate today(sqlite::Connection& db) const;

    SqliteDatabase& _database;
    CollectionSchema& _schema;
    std::shared_ptr<const Clock> _clock;
    LocalCoverPathResolver _coverResolver;
    UnchangedReadMemo<std::vector<std::string>> _allIds;
    UnchangedReadMemo<std::int64_t> _counts;
};

}  // namespace shelvora::collection
