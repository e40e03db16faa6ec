#include "core/database/sqlite/migrations/default_member_password.h"
#include "core/database/sqlite/modules/members/default_member_catalogues.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/services/security_service.h"
#include "core/utils/iso_time.h"

namespace shelvora::migrations {
namespace {

// Organizations set up before new ones were given the built-in member types and plans get them
// now, so a member import works before their pages were ever opened. Templates an organization
// was already given (and perhaps deleted) stay as they are.
class MemberCatalogueDefaultsMigration final : public SqliteMigration {
public:
    MemberCatalogueDefaultsMigration()
        : SqliteMigration("2026_12_30_000200_member_catalogue_defaults",
                          "Give every organization the built-in member types and membership plans") {}

protected:
    void runUpAt(sqlite::Connection& executor, const Clock& clock) const override {
        DefaultMemberCatalogues::seedEveryOrganization(executor, formatUtcIsoTime(clock.now()), [] {
            return SecurityService::hashPassword(generateDefaultMemberPassword());
        });
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberCatalogueDefaultsMigration)

}  // namespace shelvora::migrations
