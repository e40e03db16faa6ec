#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/database/sqlite/text_index_merge_steps.h"

namespace shelvora::migrations {
namespace {

// The catalogue's two search indexes merged their segments inside the writes that added them: a
// book typed in now and then rewrote large segments, and a bulk import's last steps held the
// store for seconds. Their merges move apart from the writes (the store's steps at idle).
class SearchTextMergesApartMigration final : public SqliteMigration {
public:
    SearchTextMergesApartMigration()
        : SqliteMigration("2026_12_31_000400_search_text_merges_apart",
                          "Merge the catalogue's search indexes apart from the writes that add to them") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        for (const auto* table : {"holding_search_fts", "catalog_search_fts"}) {
            sqlite::mergeTextIndexApartFromWrites(executor, table);
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(SearchTextMergesApartMigration)

}  // namespace shelvora::migrations
