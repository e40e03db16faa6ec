// The notification tables, the default templates and rules every organization starts with, and
// the variables each event offers.

#include <algorithm>
#include <array>
#include <string>

#include "core/database/sqlite/migrations/notification_table_ddl.h"
#include "core/database/sqlite/modules/notification_internal.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/text.h"

namespace shelvora {

using namespace notification_detail;
using namespace notification_tables;

namespace {

struct EventDefinition {
    std::string_view key;
    // Default message text; the quotation marks around {item_title} belong to it.
    std::string_view baseText;
};

constexpr std::array<EventDefinition, 23> kEvents = {{
    {"item_issued", "The item \"{item_title}\" has been issued. It is due on {due_date}."},
    {"item_returned", "The item \"{item_title}\" was returned on {return_date}."},
    {"item_renewed", "The item \"{item_title}\" was renewed. The new due date is {due_date}."},
    {"item_overdue", "The item \"{item_title}\" is overdue. It was due on {due_date}."},
    {"due_date_reminder", "The item \"{item_title}\" is due on {due_date}."},
    {"overdue_reminder", "Reminder: \"{item_title}\" is overdue. Current balance: {fine_balance}."},
    {"circulation_exception_notice",
     "Please contact the library about \"{item_title}\", currently marked {item_status}."},
    {"item_reserved", "Your reservation for \"{item_title}\" was placed on {reservation_date}."},
    {"reservation_available", "Your reserved item \"{item_title}\" is ready for pickup until {reservation_expiry}."},
    {"reservation_cancelled", "Your reservation for \"{item_title}\" has been cancelled."},
    {"reservation_expired", "Your reservation for \"{item_title}\" has expired."},
    {"membership_created",
     "Welcome, {member_name}. Your {membership_plan} membership is active until {membership_expiry}."},
    {"membership_approved", "Your library membership has been approved."},
    {"membership_renewed", "Your membership was renewed until {membership_expiry}."},
    {"membership_expiring", "Your membership expires on {membership_expiry}."},
    {"membership_expired", "Your library membership expired on {membership_expiry}."},
    {"membership_suspended", "Your library membership has been suspended. Please contact {library_name}."},
    {"membership_reactivated", "Your library membership has been reactivated."},
    {"fine_generated", "A charge of {fine_amount} was added to your account for \"{item_title}\"."},
    {"fine_reminder", "Your outstanding library balance is {fine_balance}."},
    {"payment_received", "We received your payment of {fine_amount}. Remaining balance: {fine_balance}."},
    {"outstanding_balance_reminder", "Your outstanding library balance is {fine_balance}."},
    {"profile_updated", "Your library account information was updated."},
}};

constexpr std::array<std::string_view, 23> kEventKeys = [] {
    std::array<std::string_view, 23> keys{};
    for (std::size_t i = 0; i < kEvents.size(); ++i) keys[i] = kEvents[i].key;
    return keys;
}();

constexpr std::array<std::string_view, 4> kChannels = {"app", "email", "sms", "whatsapp"};

constexpr std::array<std::string_view, 8> kMemberAndLibraryVariables = {
    "member_name", "member_id", "member_email", "member_phone",
    "library_name", "library_phone", "library_email", "library_address"};

bool textContains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The names a default text uses beyond the event's groups; listed so that the defaults pass the
// template validation and the editor offers what they show.
std::vector<std::string_view> defaultTextExtras(std::string_view eventKey) {
    if (eventKey == "overdue_reminder" || eventKey == "outstanding_balance_reminder") return {"fine_balance"};
    if (eventKey == "fine_generated") return {"item_title"};
    return {};
}

std::string heading(std::string_view eventKey) {
    std::string out;
    for (const auto& word : split(eventKey, '_')) {
        if (word.empty()) continue;
        if (!out.empty()) out += ' ';
        out += toUpperAscii(word.substr(0, 1)) + word.substr(1);
    }
    return out;
}

std::string templateName(std::string_view eventKey, std::string_view channel) {
    std::string name(eventKey);
    std::replace(name.begin(), name.end(), '_', ' ');
    return name + " - " + toUpperAscii(channel);
}

constexpr std::string_view kCreatePreferences = R"(CREATE TABLE IF NOT EXISTS local_notification_preferences (
    tenant_id TEXT NOT NULL,
    member_id TEXT NOT NULL,
    whatsapp_enabled INTEGER NOT NULL DEFAULT 0,
    event_preferences_json TEXT,
    recipient_segments_json TEXT,
    updated_at TEXT,
    PRIMARY KEY (tenant_id, member_id)
))";

// Columns that older delivery tables may lack, in the order they are added.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kDeliveryColumns = {{
    {"template_id", "TEXT"},
    {"dedupe_key", "TEXT"},
    {"rendered_subject", "TEXT"},
    {"rendered_body", "TEXT"},
    {"provider", "TEXT"},
    {"billable_units", "INTEGER NOT NULL DEFAULT 1"},
    {"processing_at", "TEXT"},
    {"next_attempt_at", "TEXT"},
    {"render_context", "TEXT"},
}};

}  // namespace

std::span<const std::string_view> NotificationManagementModule::eventKeys() { return kEventKeys; }

std::span<const std::string_view> NotificationManagementModule::channels() { return kChannels; }

bool NotificationManagementModule::isSupportedEvent(std::string_view eventKey) {
    return std::find(kEventKeys.begin(), kEventKeys.end(), eventKey) != kEventKeys.end();
}

bool NotificationManagementModule::isSupportedChannel(std::string_view channel) {
    return std::find(kChannels.begin(), kChannels.end(), channel) != kChannels.end();
}

std::vector<std::string> NotificationManagementModule::variablesFor(std::string_view key) {
    std::vector<std::string> names(kMemberAndLibraryVariables.begin(), kMemberAndLibraryVariables.end());
    const auto add = [&names](std::initializer_list<std::string_view> group) {
        for (const auto name : group) {
            if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
        }
    };
    if (startsWith(key, "item_") || key == "circulation_exception_notice" || textContains(key, "due") ||
        textContains(key, "overdue") || textContains(key, "reservation")) {
        add({"item_title", "item_status", "accession_number", "barcode"});
    }
    if (textContains(key, "issue") || textContains(key, "return") || textContains(key, "renew") ||
        textContains(key, "due") || textContains(key, "overdue")) {
        add({"issue_date", "due_date", "return_date", "renewal_date"});
    }
    if (textContains(key, "reservation") || textContains(key, "reserved")) {
        add({"reservation_date", "reservation_position", "reservation_expiry"});
    }
    if (textContains(key, "fine") || textContains(key, "payment")) add({"fine_amount", "fine_balance"});
    if (textContains(key, "membership")) add({"membership_plan", "membership_expiry"});
    for (const auto extra : defaultTextExtras(key)) add({extra});
    return names;
}

NotificationDefaultContent NotificationManagementModule::localDefaultContent(std::string_view eventKey,
                                                                             std::string_view channel) {
    std::string base;
    for (const auto& event : kEvents) {
        if (event.key == eventKey) base = event.baseText;
    }
    const std::string title = heading(eventKey);
    const std::string greeting = "Dear {member_name}, ";
    NotificationDefaultContent content;
    if (channel == "app") {
        content.title = title;
        content.body = base;
    } else if (channel == "email") {
        content.subject = title + " - {library_name}";
        content.body = greeting + "\n" + base + "\n\nThank you,\n{library_name}";
    } else {
        content.body = greeting + base + " - {library_name}";
    }
    return content;
}

NotificationManagementModule::Json NotificationManagementModule::decodeMap(const Json& value) {
    if (value.is_object()) return value;
    const std::string text = value.is_null() ? "{}" : textOf(value).value_or("{}");
    Json decoded = Json::parse(text, nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object()) return Json::object();
    return decoded;
}

void NotificationManagementModule::ensureNotificationColumn(sqlite::Connection& db, std::string_view table,
                                                            std::string_view column, std::string_view type) {
    const auto columns = db.columnNames(table);
    if (std::find(columns.begin(), columns.end(), column) != columns.end()) return;
    db.execute("ALTER TABLE " + sqlite::quoteIdentifier(table) + " ADD COLUMN " + sqlite::quoteIdentifier(column) +
               " " + std::string(type));
}

void NotificationManagementModule::ensureNotificationTables(sqlite::Connection& db) {
    db.execute(kCreateTemplates);
    ensureNotificationColumn(db, "local_notification_templates", "action_url", "TEXT");
    ensureNotificationColumn(db, "local_notification_templates", "description", "TEXT");
    // Several templates may serve one event and channel; the rule picks one.
    db.execute("DROP INDEX IF EXISTS local_notification_template_identity");
    db.execute(
        "CREATE INDEX IF NOT EXISTS local_notification_template_lookup "
        "ON local_notification_templates(tenant_id,event_key,channel)");
    db.execute(kCreateRules);
    db.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS local_notification_rule_identity "
        "ON local_notification_rules(tenant_id,IFNULL(library_id,''),event_key,channel)");
    db.execute(kCreateGateways);
    db.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS local_notification_gateway_identity "
        "ON local_notification_gateways(tenant_id,channel)");
    db.execute(kCreatePreferences);
    db.execute(kCreateDeliveries);
    for (const auto& [column, type] : kDeliveryColumns) {
        ensureNotificationColumn(db, "local_notification_deliveries", column, type);
    }
    for (const auto replaced : kReplacedHistoryTimeOrderIndexes) {
        db.execute("DROP INDEX IF EXISTS " + std::string(replaced));
    }
    db.execute(kCreateHistoryTimeOrderIndex);
    db.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS local_notification_delivery_dedupe "
        "ON local_notification_deliveries(tenant_id,dedupe_key,channel) WHERE dedupe_key IS NOT NULL");
    // The usage sums and the history's status filter read this index alone, not the table.
    db.execute(
        "CREATE INDEX IF NOT EXISTS local_notification_delivery_usage "
        "ON local_notification_deliveries(tenant_id,status,channel,billable_units)");
    // The history's event filter and its other sort orders read a page of 25 from these instead of
    // sorting every delivery of the organization.
    for (const auto column : {"event_key", "status"}) {
        db.execute(std::string("CREATE INDEX IF NOT EXISTS local_notification_history_") + column +
                   " ON local_notification_deliveries(tenant_id," + column + ",created_at,id)");
    }
    for (const auto column : {"member_name", "status", "sent_at", "event_key"}) {
        db.execute(std::string("CREATE INDEX IF NOT EXISTS local_notification_history_by_") + column +
                   " ON local_notification_deliveries(tenant_id," + column + ",id)");
    }
    db.execute(kCreateScheduleMarks);
    db.execute(kCreateDeliveryLinks);
    db.execute(kCreateDeliveryLinkSourceIndex);
}

void NotificationManagementModule::seedDefaults(sqlite::Connection& db, const std::string& tenantId,
                                                const std::string& now) {
    // A stored row (edited by staff, or a rule saved later under another id) always wins.
    sqlite::Statement insertTemplate(
        db,
        "INSERT OR IGNORE INTO local_notification_templates (id, tenant_id, event_key, channel, name, subject, "
        "title, body, status, version, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'active', 1, ?, ?)");
    sqlite::Statement insertRule(
        db,
        "INSERT OR IGNORE INTO local_notification_rules (id, tenant_id, library_id, event_key, channel, enabled, "
        "template_id, created_at, updated_at) VALUES (?, ?, NULL, ?, ?, 0, ?, ?, ?)");
    for (const auto eventKey : kEventKeys) {
        for (const auto channel : kChannels) {
            const std::string templateId = tenantId + ":" + std::string(eventKey) + ":" + std::string(channel);
            const auto content = localDefaultContent(eventKey, channel);
            insertTemplate.bind({templateId, tenantId, eventKey, channel, templateName(eventKey, channel),
                                 content.subject, content.title, content.body, now, now});
            while (insertTemplate.step()) {
            }
            insertTemplate.reset();
            insertRule.bind({"rule:" + templateId, tenantId, eventKey, channel, templateId, now, now});
            while (insertRule.step()) {
            }
            insertRule.reset();
        }
    }
}

}  // namespace shelvora
