#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/database/sqlite/sqlite_text_index.h"

namespace shelvora::migrations {
namespace {

// The full-text indexes behind the catalogue and member searches were filled in one pass and left
// in dozens of segments, each read by every search. Existing stores have them merged once here;
// fills from now on merge at their end. A store without an index skips it.
class SearchTextIndexMergeMigration final : public SqliteMigration {
public:
    SearchTextIndexMergeMigration()
        : SqliteMigration("2026_12_18_000010_search_text_index_merge",
                          "Merge the catalogue and member search indexes into one segment each") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        for (const auto* table : {"holding_search_fts", "catalog_search_fts", "member_search_fts"}) {
            sqlite::mergeTextIndexSegments(executor, table);
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(SearchTextIndexMergeMigration)

}  // namespace shelvora::migrations
