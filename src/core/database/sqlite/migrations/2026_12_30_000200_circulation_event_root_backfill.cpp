#include <algorithm>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

bool circulationRootHasColumn(sqlite::Connection& executor, const std::string& table, const std::string& column) {
    const auto columns = executor.columnNames(table);
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

// Events carried over from older stores and bundles may have no root transaction: a loan's history,
// read by its own and its root transaction, then misses the renewals and cannot use the root
// timeline index. Each such event takes its transaction's root (from the transaction's metadata,
// else the transaction itself), and the index is made where an older table lacks it.
class CirculationEventRootBackfillMigration final : public SqliteMigration {
public:
    CirculationEventRootBackfillMigration()
        : SqliteMigration("2026_12_30_000200_circulation_event_root_backfill",
                          "Fill the root transaction of circulation events that lack one") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("circulation_events")) return;
        if (!circulationRootHasColumn(executor, "circulation_events", "transaction_id")) return;
        if (!circulationRootHasColumn(executor, "circulation_events", "root_transaction_id")) {
            executor.execute("ALTER TABLE circulation_events ADD COLUMN root_transaction_id TEXT");
        }
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_circulation_events_root_timeline "
            "ON circulation_events (root_transaction_id, occurred_at)");

        // The root as the store works it out: the metadata's root, else the transaction renewed
        // from (each trimmed, blank counts as missing), else the transaction's own id.
        std::string root = "NULLIF(TRIM(e.transaction_id), '')";
        if (executor.tableExists("circulation_transactions") &&
            circulationRootHasColumn(executor, "circulation_transactions", "metadata_json")) {
            root = "COALESCE((SELECT CASE WHEN json_valid(t.metadata_json) THEN COALESCE("
                   "NULLIF(TRIM(json_extract(t.metadata_json, '$.root_transaction_id')), ''), "
                   "NULLIF(TRIM(json_extract(t.metadata_json, '$.renewed_from_transaction_id')), ''), t.id) "
                   "ELSE t.id END FROM circulation_transactions t WHERE t.id = e.transaction_id), " +
                   root + ")";
        }
        executor.execute("UPDATE circulation_events AS e SET root_transaction_id = " + root +
                         " WHERE (e.root_transaction_id IS NULL OR TRIM(e.root_transaction_id) = '') "
                         "AND NULLIF(TRIM(e.transaction_id), '') IS NOT NULL");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CirculationEventRootBackfillMigration)

}  // namespace shelvora::migrations
