#pragma once

#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::ScopedCatalogSql {

// One row's library overrides, parsed once for all of its fields: a read of many copies then
// parses each record's overrides once instead of once per column.
class RowOverrides {
public:
    // The document's two groups as the store hands them out: the JSON text of $.dataFields.basic
    // and of $.dataFields.classification of a valid lc.local_metadata_json, else null. The rest of
    // a long imported document is never parsed here.
    RowOverrides(const sqlite::Row& basic, const sqlite::Row& classification);

    // The field as the expressions of scoped_catalog_sql.h answer it: the override when its path is
    // present (with any value, null included) in SQL's json_extract form, else `shared`. Only paths
    // under $.dataFields.basic and $.dataFields.classification are kept (those of the FieldSources).
    sqlite::Row valueOr(std::string_view path, sqlite::Row shared) const;
    // Whether valueOr would answer the override, so a shared value read elsewhere can be skipped.
    bool holds(std::string_view path) const { return find(path) != nullptr; }

private:
    const nlohmann::ordered_json* find(std::string_view path) const;

    nlohmann::ordered_json _document;
};

}  // namespace shelvora::ScopedCatalogSql
