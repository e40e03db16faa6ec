#pragma once

#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::ScopedCatalogSql {

// One row's library overrides (lc.local_metadata_json as read), parsed once for all of its fields:
// a read of many copies then parses each record's document once instead of once per column.
class RowOverrides {
public:
    // `stored` is the column's value; a missing, empty or invalid document holds no overrides.
    explicit RowOverrides(const sqlite::Row& stored);

    // The field as the expressions of scoped_catalog_sql.h answer it: the override when its path is
    // present (with any value, null included) in SQL's json_extract form, else `shared`. Only paths
    // under $.dataFields.basic and $.dataFields.classification are kept (those of the FieldSources).
    sqlite::Row valueOr(std::string_view path, sqlite::Row shared) const;

private:
    nlohmann::ordered_json _document;
};

}  // namespace shelvora::ScopedCatalogSql
