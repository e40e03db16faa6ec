#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The desk's history filtered to one kind of event (returns, say): counted and paged newest first
// from an index of the library's events of that kind, instead of walking all of its events.
class CirculationEventTypeTimelineMigration final : public SqliteMigration {
public:
    CirculationEventTypeTimelineMigration()
        : SqliteMigration("2026_12_17_000002_circulation_event_type_timeline",
                          "Index circulation events by event type, library and time") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("circulation_events")) return;
        executor.execute(
            "CREATE INDEX IF NOT EXISTS idx_circulation_events_type_timeline "
            "ON circulation_events (tenant_id, event_type, library_id, occurred_at)");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CirculationEventTypeTimelineMigration)

}  // namespace shelvora::migrations
