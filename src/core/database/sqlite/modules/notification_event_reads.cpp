#include "core/database/sqlite/modules/notification_event_reads.h"

#include <algorithm>
#include <utility>

#include "core/database/sqlite/modules/collection_items/member_owed_now.h"
#include "core/database/sqlite/modules/notification_internal.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/utils/text.h"
#include "core/utils/timezone_utils.h"
#include "core/domain/circulation/circulation_amounts.h"

namespace shelvora::notification_detail {

NotificationEventReads::NotificationEventReads(std::string tenantId) : _tenantId(std::move(tenantId)) {}

const NotificationEventReads::SubjectTables& NotificationEventReads::tables(sqlite::Connection& db) {
    // The engine's loaded schema answers rather than a scan of the stored one.
    if (!_tables) {
        _tables = SubjectTables{db.tableInLoadedSchema("members"),          db.tableInLoadedSchema("libraries"),
                                db.tableInLoadedSchema("library_catalogs"), db.tableInLoadedSchema("catalogs"),
                                db.tableInLoadedSchema("copies"),           db.tableInLoadedSchema("membership_plans")};
    }
    return *_tables;
}

const std::optional<sqlite::Row>& NotificationEventReads::member(sqlite::Connection& db, const std::string& memberId) {
    auto found = _members.find(memberId);
    if (found == _members.end()) {
        std::optional<sqlite::Row> row;
        if (tables(db).members) {
            row = db.queryOne(
                "SELECT id, full_name, library_card_number, email, phone, phone_identity, membership_expiry_date, "
                "membership_plan_id FROM members WHERE tenant_id = ? AND id = ? LIMIT 1",
                {_tenantId, memberId});
        }
        found = _members.emplace(memberId, std::move(row)).first;
    }
    return found->second;
}

const std::optional<sqlite::Row>& NotificationEventReads::library(sqlite::Connection& db,
                                                                 const std::string& libraryId) {
    auto found = _libraries.find(libraryId);
    if (found == _libraries.end()) {
        std::optional<sqlite::Row> row;
        if (tables(db).libraries) {
            row = db.queryOne("SELECT * FROM libraries WHERE tenant_id = ? AND id = ? LIMIT 1", {_tenantId, libraryId});
        }
        found = _libraries.emplace(libraryId, std::move(row)).first;
    }
    return found->second;
}

const std::optional<std::string>& NotificationEventReads::planName(sqlite::Connection& db, const std::string& planId) {
    auto found = _planNames.find(planId);
    if (found == _planNames.end()) {
        std::optional<std::string> name;
        if (tables(db).membershipPlans) {
            const auto plan = db.queryOne("SELECT name FROM membership_plans WHERE tenant_id = ? AND id = ? LIMIT 1",
                                          {_tenantId, planId});
            if (plan) name = textAt(*plan, "name");
        }
        found = _planNames.emplace(planId, std::move(name)).first;
    }
    return found->second;
}

const std::optional<sqlite::Row>& NotificationEventReads::activeTemplate(sqlite::Connection& db,
                                                                        const std::string& eventKey,
                                                                        const std::string& channel,
                                                                        const std::optional<std::string>& libraryId) {
    auto key = std::make_tuple(eventKey, channel, libraryId);
    auto found = _templates.find(key);
    if (found == _templates.end()) {
        std::optional<sqlite::Row> templateRow;
        const auto rule = db.queryOne(
            "SELECT enabled, template_id FROM local_notification_rules WHERE tenant_id = ? AND event_key = ? "
            "AND channel = ? AND (library_id IS NULL OR library_id = ?) "
            "ORDER BY CASE WHEN library_id IS NULL THEN 1 ELSE 0 END LIMIT 1",
            {_tenantId, eventKey, channel, libraryId});
        if (rule && textOr(*rule, "enabled") == "1") {
            templateRow = db.queryOne(
                "SELECT id, subject, body FROM local_notification_templates "
                "WHERE tenant_id = ? AND id = ? AND status = 'active' LIMIT 1",
                {_tenantId, textOr(*rule, "template_id")});
        }
        found = _templates.emplace(std::move(key), std::move(templateRow)).first;
    }
    return found->second;
}

bool NotificationEventReads::whatsAppAllowed(sqlite::Connection& db, const std::string& memberId,
                                             const std::string& eventKey) {
    auto key = std::make_pair(memberId, eventKey);
    auto found = _whatsApp.find(key);
    if (found != _whatsApp.end()) return found->second;
    bool allowed = false;
    const auto preferences = db.queryOne(
        "SELECT whatsapp_enabled, event_preferences_json FROM local_notification_preferences "
        "WHERE tenant_id = ? AND member_id = ? LIMIT 1",
        {_tenantId, memberId});
    if (preferences && textOr(*preferences, "whatsapp_enabled") == "1") {
        const auto events = NotificationManagementModule::decodeMap((*preferences)["event_preferences_json"]);
        const auto choice = events.find(eventKey);
        const bool optedOut = choice != events.end() && ((choice->is_boolean() && !choice->get<bool>()) ||
                                                         (choice->is_number() && choice->get<double>() == 0.0));
        allowed = !optedOut;
    }
    _whatsApp.emplace(std::move(key), allowed);
    return allowed;
}

const NotificationEventReads::DisplaySettings& NotificationEventReads::display(sqlite::Connection& db) {
    if (_display) return *_display;
    DisplaySettings settings;
    if (db.tableInLoadedSchema("library_info")) {
        const auto columns = db.columnNames("library_info");
        const auto has = [&columns](std::string_view name) {
            return std::find(columns.begin(), columns.end(), name) != columns.end();
        };
        // Older profile tables lack some of the columns: only those present are read.
        std::string select;
        for (const char* column : {"timezone", "date_format", "currency_code"}) {
            if (!has(column)) continue;
            select += (select.empty() ? "" : ", ") + std::string(column);
        }
        if (!select.empty()) {
            if (const auto row = db.queryOne("SELECT " + select + " FROM library_info ORDER BY rowid LIMIT 1")) {
                if (const auto zone = textAt(*row, "timezone"); zone && !isBlank(*zone)) {
                    settings.zone = TimezoneUtils::normalizeTimezone(trim(*zone));
                }
                if (const auto pattern = textAt(*row, "date_format"); pattern && !isBlank(*pattern)) {
                    settings.datePattern = trim(*pattern);
                }
                if (const auto code = textAt(*row, "currency_code"); code && !isBlank(*code)) {
                    settings.currency = toUpperAscii(trim(*code));
                }
            }
        }
    }
    _display = std::move(settings);
    return *_display;
}

const std::string& NotificationEventReads::openBalanceText(sqlite::Connection& db, const std::string& memberId,
                                                           const Clock& clock) {
    auto found = _balances.find(memberId);
    if (found != _balances.end()) return found->second;
    const std::string currency = display(db).currency;
    const long long owed = collection::memberOwedNowMinor(db, _tenantId, memberId, currency, clock);
    found = _balances.emplace(memberId, currency + " " + circulation_amounts::formatMinorUnits(owed)).first;
    return found->second;
}

}  // namespace shelvora::notification_detail
