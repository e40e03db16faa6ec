#pragma once

// The desk-scale library's loan reminders switched on: an SMS gateway of the "api" kind at `url`
// (verified, active) and the three loan rules (first overdue notice, overdue and due-date
// reminders) by SMS.
#include <string>
#include <vector>

#include "desk_scale_fixture.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"

namespace shelvora::bench::desk_scale {

inline void switchOnOverdueSmsReminders(SqliteDatabase& store, SqliteNotificationManagementService& service,
                                        const std::string& url) {
    using collection::Json;
    using startup::kTenant;
    service.saveGateway(kTenant, Json{{"channel", "sms"},
                                      {"type", "api"},
                                      {"config", Json{{"url", url},
                                                      {"recipientParameter", "to"},
                                                      {"messageParameter", "text"},
                                                      {"senderId", "LIBRARY"}}},
                                      {"secrets", Json::object()}});
    store.withConnection([](sqlite::Connection& db) {
        db.execute("UPDATE local_notification_gateways SET active = 1, verified_at = '2026-01-01T00:00:00.000Z' "
                   "WHERE tenant_id = ? AND channel = 'sms'",
                   {kTenant});
    });
    std::vector<NotificationRulePayload> rules;
    for (const char* event : {"item_overdue", "due_date_reminder", "overdue_reminder"}) {
        rules.push_back({event, "sms", true, std::string(kTenant) + ":" + event + ":sms"});
    }
    store.notifications().saveNotificationRulesData(kTenant, rules, std::nullopt);
}

}  // namespace shelvora::bench::desk_scale
