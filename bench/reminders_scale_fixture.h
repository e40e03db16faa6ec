#pragma once

// The desk's library at full size (desk_scale_fixture.h) with 1,000,000 earlier deliveries written
// as the queue writes them: each linked to the returned loan it spoke of, the tally triggers on.
// Built once and kept in the temporary folder ("shelvora-reminders-scale-v1.sqlite"); never
// analysed.
#include <filesystem>

#include "bench_store.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "desk_scale_fixture.h"

namespace shelvora::bench {

inline constexpr int kEarlierDeliveries = 1000000;

inline void seedRemindersStore(sqlite::Connection& db) {
    using namespace startup;
    using namespace desk_scale;
    seedDeskScaleStore(db);
    // The queue's tables, indexes and tally triggers first, so that the rows below are counted as
    // the queue's own are.
    NotificationManagementModule::ensureNotificationTables(db);
    db.execute(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
        "INSERT INTO local_notification_deliveries (id, tenant_id, library_id, member_id, member_name, member_number, "
        "event_key, channel, template_id, dedupe_key, status, recipient_masked, rendered_body, provider, "
        "billable_units, attempts, created_at, sent_at) "
        "SELECT printf('nd-%07d', i), ?2, ?3, 'm' || (i % ?4 + 1), 'Member ' || (i % ?4 + 1), "
        "printf('C%07d', i % ?4 + 1), "
        "CASE i % 3 WHEN 0 THEN 'item_overdue' WHEN 1 THEN 'overdue_reminder' ELSE 'due_date_reminder' END, "
        "CASE i % 2 WHEN 0 THEN 'sms' ELSE 'email' END, NULL, 'earlier:' || i, "
        "CASE i % 5 WHEN 0 THEN 'failed' WHEN 1 THEN 'skipped' ELSE 'sent' END, '******5555', 'Overdue: Title', "
        "'api', 1, 1, strftime('%Y-%m-%dT%H:%M:%S.000Z', '2024-01-01', '+' || (i * 94) || ' seconds'), "
        "strftime('%Y-%m-%dT%H:%M:%S.000Z', '2024-01-01', '+' || (i * 94 + 30) || ' seconds') FROM n",
        {kEarlierDeliveries, kTenant, kLibrary, kMembers});
    // Each spoke of one of the returned loans.
    db.execute(
        "INSERT INTO local_notification_delivery_links (delivery_id, tenant_id, source_kind, source_id, source_title, "
        "source_status, position) SELECT id, tenant_id, 'loan', 'old' || (?1 + CAST(substr(id, 4) AS INTEGER) % "
        "(200000 - ?1)), 'Title', 'issued', 0 FROM local_notification_deliveries WHERE id LIKE 'nd-%'",
        {kOpenLoans});
}

inline std::filesystem::path remindersScaleStore() {
    return pristineBenchStore("shelvora-reminders-scale-v1.sqlite", seedRemindersStore, desk_scale::kActor);
}

}  // namespace shelvora::bench
