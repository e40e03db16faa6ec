#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The count of the members of a staff member's libraries: the libraries' links in member order
// and each member's organization, both read from an index alone instead of a probe of the links
// table per member.
class MemberLibraryScopeIndexesMigration final : public SqliteMigration {
public:
    MemberLibraryScopeIndexesMigration()
        : SqliteMigration("2026_12_17_000001_member_library_scope_indexes",
                          "Index member library links by library and members by organization and id") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (executor.tableExists("member_libraries")) {
            executor.execute(
                "CREATE INDEX IF NOT EXISTS idx_member_libraries_tenant_library_member "
                "ON member_libraries (tenant_id, library_id, member_id)");
        }
        if (executor.tableExists("members")) {
            executor.execute("CREATE INDEX IF NOT EXISTS idx_members_tenant_id ON members (tenant_id, id)");
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberLibraryScopeIndexesMigration)

}  // namespace shelvora::migrations
