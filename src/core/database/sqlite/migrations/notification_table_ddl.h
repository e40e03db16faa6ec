#pragma once

#include <array>
#include <string_view>

// The notification tables as the notification migration creates them. The notification store
// runs the same statements on first use, so both take them from here.
namespace shelvora::notification_tables {

inline constexpr std::string_view kCreateTemplates = R"(CREATE TABLE IF NOT EXISTS local_notification_templates (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    event_key TEXT NOT NULL,
    channel TEXT NOT NULL,
    name TEXT NOT NULL,
    subject TEXT,
    title TEXT,
    body TEXT NOT NULL,
    action_url TEXT,
    description TEXT,
    status TEXT NOT NULL DEFAULT 'active',
    version INTEGER NOT NULL DEFAULT 1,
    updated_by TEXT,
    created_at TEXT,
    updated_at TEXT
))";

inline constexpr std::string_view kCreateRules = R"(CREATE TABLE IF NOT EXISTS local_notification_rules (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT,
    event_key TEXT NOT NULL,
    channel TEXT NOT NULL,
    enabled INTEGER NOT NULL DEFAULT 0,
    template_id TEXT NOT NULL,
    updated_by TEXT,
    created_at TEXT,
    updated_at TEXT
))";

inline constexpr std::string_view kCreateGateways = R"(CREATE TABLE IF NOT EXISTS local_notification_gateways (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    channel TEXT NOT NULL,
    gateway_type TEXT NOT NULL,
    provider TEXT,
    active INTEGER NOT NULL DEFAULT 0,
    public_config_json TEXT,
    encrypted_secret TEXT,
    verified_at TEXT,
    updated_by TEXT,
    created_at TEXT,
    updated_at TEXT
))";

inline constexpr std::string_view kCreateDeliveries = R"(CREATE TABLE IF NOT EXISTS local_notification_deliveries (
    id TEXT PRIMARY KEY,
    tenant_id TEXT NOT NULL,
    library_id TEXT,
    member_id TEXT,
    member_name TEXT,
    member_number TEXT,
    event_key TEXT NOT NULL,
    channel TEXT NOT NULL,
    template_id TEXT,
    dedupe_key TEXT,
    status TEXT NOT NULL,
    recipient_masked TEXT,
    rendered_subject TEXT,
    rendered_body TEXT,
    provider TEXT,
    billable_units INTEGER NOT NULL DEFAULT 1,
    attempts INTEGER NOT NULL DEFAULT 0,
    failure_reason TEXT,
    created_at TEXT,
    next_attempt_at TEXT,
    processing_at TEXT,
    sent_at TEXT
))";

// The history in time order, holding every column a library's view, its search and its filters
// test: a page or a count reads this index and fetches only the deliveries that match. It
// replaces the narrower time-order indexes of older stores.
inline constexpr std::string_view kHistoryTimeOrderIndex = "local_notification_history_time";
inline constexpr std::string_view kCreateHistoryTimeOrderIndex =
    "CREATE INDEX IF NOT EXISTS local_notification_history_time ON local_notification_deliveries("
    "tenant_id,created_at,library_id,member_name,member_number,event_key,member_id,channel,status)";
inline constexpr std::array<std::string_view, 2> kReplacedHistoryTimeOrderIndexes = {
    "local_notification_history_search", "local_notification_history_text"};

// How far each scheduled rule of an organization has looked: the organization's day and the time
// of the rule's last completed pass.
inline constexpr std::string_view kCreateScheduleMarks = R"(CREATE TABLE IF NOT EXISTS local_notification_schedule_marks (
    tenant_id TEXT NOT NULL,
    event_key TEXT NOT NULL,
    marked_day TEXT NOT NULL,
    marked_at TEXT NOT NULL,
    PRIMARY KEY (tenant_id, event_key)
))";

// What each delivery speaks of (a loan, reservation, charge or member): a return, renewal or
// payment finds the deliveries it makes untrue through the source index, and the sender checks
// each source once more before it sends.
inline constexpr std::string_view kCreateDeliveryLinks = R"(CREATE TABLE IF NOT EXISTS local_notification_delivery_links (
    delivery_id TEXT NOT NULL,
    tenant_id TEXT NOT NULL,
    source_kind TEXT NOT NULL,
    source_id TEXT NOT NULL,
    source_title TEXT,
    source_status TEXT,
    position INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (delivery_id, source_kind, source_id)
) WITHOUT ROWID)";
inline constexpr std::string_view kCreateDeliveryLinkSourceIndex =
    "CREATE INDEX IF NOT EXISTS local_notification_delivery_link_source "
    "ON local_notification_delivery_links(tenant_id,source_kind,source_id,delivery_id)";

}  // namespace shelvora::notification_tables
