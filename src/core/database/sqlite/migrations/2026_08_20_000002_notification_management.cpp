#include <array>
#include <string_view>

#include "core/database/sqlite/migrations/notification_table_ddl.h"
#include "core/database/sqlite/migrations/staff_role_permission_rewrite.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

using namespace notification_tables;

// In creation order: each table followed by its indexes.
constexpr std::array<std::string_view, 9> kNotificationManagementStatements = {
    kCreateTemplates,
    "CREATE INDEX IF NOT EXISTS local_notification_template_lookup "
    "ON local_notification_templates(tenant_id,event_key,channel)",
    kCreateRules,
    "CREATE UNIQUE INDEX IF NOT EXISTS local_notification_rule_identity "
    "ON local_notification_rules(tenant_id,IFNULL(library_id,''),event_key,channel)",
    kCreateGateways,
    "CREATE UNIQUE INDEX IF NOT EXISTS local_notification_gateway_identity "
    "ON local_notification_gateways(tenant_id,channel)",
    kCreateDeliveries,
    "CREATE INDEX IF NOT EXISTS local_notification_history_search "
    "ON local_notification_deliveries(tenant_id,created_at,member_name,member_number,channel,status)",
    "CREATE UNIQUE INDEX IF NOT EXISTS local_notification_delivery_dedupe "
    "ON local_notification_deliveries(tenant_id,dedupe_key,channel) WHERE dedupe_key IS NOT NULL",
};

constexpr std::array<std::string_view, 8> kNotificationKeys = {
    "menu.notifications.view",        "notifications.view",
    "notifications.history.view",     "notifications.templates.manage",
    "notifications.rules.manage",     "notifications.gateways.manage",
    "notifications.usage.view",       "notifications.tests.send",
};

// Local notification templates, rules, gateways and delivery history. The protected role gets
// every notification key; other roles get the inbox with the organization view and the history
// with the audit log view. Every role is written back, so unreadable permission texts are
// normalised here.
class NotificationManagementMigration final : public SqliteMigration {
public:
    NotificationManagementMigration()
        : SqliteMigration("2026_08_20_000002_notification_management",
                          "Add local notification templates, rules, gateways, and delivery history") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        for (const auto statement : kNotificationManagementStatements) executor.execute(statement);

        rewriteStaffRolePermissionsSorted(executor, [](StaffRolePermissions& role) {
            if (role.isProtected) {
                for (const auto key : kNotificationKeys) role.keys.emplace_back(key);
                return true;
            }
            const bool organizationView = holdsPermission(role.keys, "organization.view");
            const bool auditView = holdsPermission(role.keys, "audit_logs.view");
            if (organizationView) {
                role.keys.push_back("menu.notifications.view");
                role.keys.push_back("notifications.view");
            }
            if (auditView) role.keys.push_back("notifications.history.view");
            return true;
        });
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(NotificationManagementMigration)

}  // namespace shelvora::migrations
