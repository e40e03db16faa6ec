#include "core/database/sqlite/modules/collection_items/held_field_search_repair.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The holdings' search rows leave out the record's own value of a field their library holds
// otherwise. Rows written before kept it, so an edited book was still found by its former title;
// the rows of those holdings are written again, once.
class SearchRowsFieldsHeldOtherwiseMigration final : public SqliteMigration {
public:
    SearchRowsFieldsHeldOtherwiseMigration()
        : SqliteMigration("2026_12_31_001200_search_rows_fields_held_otherwise",
                          "Rewrite the search rows of holdings whose library holds a field of the record otherwise") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        collection::refreshSearchRowsOfFieldsHeldOtherwise(executor);
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(SearchRowsFieldsHeldOtherwiseMigration)

}  // namespace shelvora::migrations
