#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// Removes the plan rules that the plans no longer offer, the retired "notifications" group, and
// then every group left without a rule. Rules of a removed "notifications" group stay in place.
class MembershipPlanObsoleteRulesCleanupMigration final : public SqliteMigration {
public:
    MembershipPlanObsoleteRulesCleanupMigration()
        : SqliteMigration("2026_05_09_000002_membership_plan_obsolete_rules_cleanup",
                          "Remove retired membership plan rule rows") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (executor.tableExists("membership_rules")) {
            executor.execute("DELETE FROM membership_rules WHERE rule_key IN (?,?,?,?,?,?,?)",
                             {"membership_type", "auto_expiry", "discount_percentage", "hold_queue_access",
                              "priority_reservation", "inter_branch_borrowing", "issue_approval_required"});
        }
        if (!executor.tableExists("membership_rule_groups")) return;
        executor.execute("DELETE FROM membership_rule_groups WHERE group_key = ?", {"notifications"});
        if (!executor.tableExists("membership_rules")) return;
        executor.execute(
            "DELETE FROM membership_rule_groups WHERE id NOT IN ("
            "SELECT membership_rule_group_id FROM membership_rules WHERE membership_rule_group_id IS NOT NULL)");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MembershipPlanObsoleteRulesCleanupMigration)

}  // namespace shelvora::migrations
