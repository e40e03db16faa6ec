#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Three indexes of copy identifiers were each the leading columns of another index that serves
// the same lookups: every copy write paid for them and a library of a million copies carried
// hundreds of megabytes of them. The longer index answers each of their queries.
class CopyIdentifierPrefixIndexesMigration final : public SqliteMigration {
public:
    CopyIdentifierPrefixIndexesMigration()
        : SqliteMigration("2026_12_18_000140_copy_identifier_prefix_indexes",
                          "Drop copy identifier indexes that another index already covers") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dropIndexesIfPresent(executor, {"idx_copy_identifier_current_lookup", "idx_copy_identifier_value_lookup",
                                        "idx_copy_identifier_library_type_lookup"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CopyIdentifierPrefixIndexesMigration)

}  // namespace shelvora::migrations
