#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Indexes of the copy event log, the copy batches and the copy identifiers that no statement reads
// through: nothing looks events up by batch, loan, relation, holding, actor or type within a
// library, nor batches by type, status, actor or time, nor identifiers by actor, batch or time.
// Every copy a library gains wrote each of them (twenty index entries per event alone); the
// lookups that remain each keep the index they are planned through.
class CopyLogUnreadIndexesMigration final : public SqliteMigration {
public:
    CopyLogUnreadIndexesMigration()
        : SqliteMigration("2026_12_21_001820_copy_log_unread_indexes",
                          "Drop copy event, batch and identifier indexes that no lookup uses") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        dropIndexesIfPresent(executor, {"idx_copy_events_tenant_copy_timeline",
                                        "idx_copy_events_tenant_copy_uuid_timeline",
                                        "idx_copy_events_library_type_lookup",
                                        "idx_copy_events_actor_timeline",
                                        "idx_copy_events_library_catalog_type_lookup",
                                        "idx_copy_events_tenant_library_catalog_timeline",
                                        "idx_copy_events_circulation_lookup",
                                        "idx_copy_events_circulation_uuid_lookup",
                                        "idx_copy_events_batch_lookup",
                                        "idx_copy_events_tenant_batch_timeline",
                                        "idx_copy_events_tenant_circulation_timeline",
                                        "idx_copy_events_tenant_circulation_uuid_timeline",
                                        "idx_copy_events_relation_lookup",
                                        "idx_copy_events_relation_uuid_lookup",
                                        "idx_copy_events_tenant_relation_timeline",
                                        "idx_copy_events_tenant_relation_uuid_timeline",
                                        "idx_copy_batches_tenant_type_lookup",
                                        "idx_copy_batches_library_type_created_lookup",
                                        "idx_copy_batches_status_created_lookup",
                                        "idx_copy_batches_actor_created_lookup",
                                        "idx_copy_batches_actor_updated_lookup",
                                        "idx_copy_batches_tenant_created_lookup",
                                        "idx_copy_identifier_assigned_actor_timeline",
                                        "idx_copy_identifier_removed_actor_timeline",
                                        "idx_copy_identifier_batch_timeline",
                                        "idx_copy_identifier_copy_timeline",
                                        "idx_copy_identifier_copy_uuid_timeline"});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(CopyLogUnreadIndexesMigration)

}  // namespace shelvora::migrations
