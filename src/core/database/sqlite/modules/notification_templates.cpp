// Templates, rules, the delivery history and the management overview.

#include <algorithm>
#include <array>

#include "core/database/sqlite/migrations/notification_table_ddl.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/members/member_field_search.h"
#include "core/database/sqlite/modules/notification_internal.h"
#include "core/database/sqlite/modules/notification_delivery_tally.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"
#include "core/utils/search_text.h"
#include "core/utils/text_shape.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

using namespace notification_detail;

namespace {

constexpr const char* kTemplateChanged =
    "This notification template was changed by someone else. Reload it and try again.";
constexpr std::size_t kMaxAppTitleLength = 180;

// What a preview shows for each variable.
const NotificationVariables& sampleVariables() {
    static const NotificationVariables samples = {
        {"member_name", "Jordan Lee"},
        {"member_id", "M-001"},
        {"member_email", "member@example.com"},
        {"member_phone", "+91 90000 00000"},
        {"library_name", "Main Library"},
        {"library_phone", "+91 90000 00001"},
        {"library_email", "library@example.com"},
        {"library_address", "Library Road"},
        {"item_title", "Clean Code"},
        {"item_status", "Overdue"},
        {"accession_number", "ACC-001"},
        {"barcode", "BC000001"},
        {"issue_date", "20 August 2026"},
        {"due_date", "28 August 2026"},
        {"return_date", "24 August 2026"},
        {"renewal_date", "28 August 2026"},
        {"reservation_date", "20 August 2026"},
        {"reservation_position", "1"},
        {"reservation_expiry", "23 August 2026"},
        {"fine_amount", "INR 50.00"},
        {"fine_balance", "INR 120.00"},
        {"membership_plan", "Student"},
        {"membership_expiry", "31 December 2026"},
        {"announcement", "The library will close at 6 PM today."},
    };
    return samples;
}

// The history's sort names and the columns they stand for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kSortColumns = {{
    {"created_at", "created_at"},
    {"sent_at", "sent_at"},
    {"member", "member_name"},
    {"status", "status"},
    {"event", "event_key"},
}};

std::string_view sortColumn(std::string_view sort) {
    for (const auto& [name, column] : kSortColumns) {
        if (name == sort) return column;
    }
    return "created_at";
}

// The scheme of an absolute address ("https", "shelvora"), lower-cased; none when the text is not
// one (blanks or control characters, no scheme).
std::optional<std::string> schemeOf(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return std::nullopt;
    }
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && (i == 0 || !other)) return std::nullopt;
    }
    return toLowerAscii(text.substr(0, colon));
}

std::optional<std::string> optionalTrim(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return trim(*text);
}

Json templateAuditValues(const std::string& eventKey, const std::string& channel, const std::string& name,
                         const std::string& status, const std::optional<std::string>& actionUrl,
                         const std::optional<std::string>& description) {
    const auto orNull = [](const std::optional<std::string>& value) { return value ? Json(*value) : Json(); };
    return Json{{"event_key", eventKey}, {"channel", channel}, {"name", name},
                {"status", status},     {"action_url", orNull(actionUrl)}, {"description", orNull(description)}};
}

// Placeholder names written as {name} (letters, digits and underscores), in order of appearance.
std::vector<std::string> placeholderNames(std::string_view text) {
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '{') {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && (text_shape::isAsciiAlnum(text[end]) || text[end] == '_')) ++end;
        if (end > i + 1 && end < text.size() && text[end] == '}') {
            names.emplace_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            ++i;
        }
    }
    return names;
}

// A "{" with no brace after it, or a "}" with no brace before it.
bool hasUnmatchedBrace(std::string_view text) {
    const auto first = text.find_first_of("{}");
    if (first == std::string_view::npos) return false;
    return text[first] == '}' || text[text.find_last_of("{}")] == '{';
}

}  // namespace

void NotificationManagementModule::validateLocalTemplate(const NotificationTemplatePayload& payload) {
    if (text_shape::longerThan(payload.name, text_shape::kMaxNameLength)) {
        refuse("Template name cannot exceed 255 characters.");
    }
    for (const auto* text : {&payload.subject, &payload.title, &payload.body, &payload.actionUrl, &payload.description}) {
        if (*text && text_shape::longerThan(**text, text_shape::kMaxLongTextLength)) {
            refuse("Template text cannot exceed 20,000 characters.");
        }
    }
    if (!isSupportedEvent(payload.eventKey) || !isSupportedChannel(payload.channel)) {
        refuse("Choose a supported notification event and channel.");
    }
    const std::string subject = trim(payload.subject.value_or(""));
    const std::string title = trim(payload.title.value_or(""));
    const std::string body = trim(payload.body.value_or(""));
    if (trim(payload.name).empty() || body.empty()) refuse("Template name and message are required.");
    if (payload.channel == "email" && subject.empty()) refuse("Email subject is required.");
    if (payload.channel == "app" && title.empty()) refuse("App notification heading is required.");

    const std::string joined = subject + "\n" + title + "\n" + body;
    const auto allowed = variablesFor(payload.eventKey);
    std::vector<std::string> unsupported;
    for (const auto& name : placeholderNames(joined)) {
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end() &&
            std::find(unsupported.begin(), unsupported.end(), name) == unsupported.end()) {
            unsupported.push_back(name);
        }
    }
    // The names are echoed back at most 80 characters long, however many a pasted body holds.
    if (!unsupported.empty()) {
        refuse("Unsupported template variables: " + text_shape::echoedValue(join(unsupported, ", ")) + ".");
    }
    if (hasUnmatchedBrace(joined)) refuse("A template variable has an unmatched brace.");
    if (payload.channel == "app" && utf16Length(title) > kMaxAppTitleLength) {
        refuse("App notification heading cannot exceed 180 characters.");
    }
    const std::string actionUrl = trim(payload.actionUrl.value_or(""));
    if (!actionUrl.empty() && !startsWith(actionUrl, "/")) {
        const auto scheme = schemeOf(actionUrl);
        if (!scheme || (*scheme != "https" && *scheme != "shelvora")) {
            refuse("Use an app path, HTTPS URL, or Shelvora deep link.");
        }
    }
}

NotificationManagementModule::Json NotificationManagementModule::saveNotificationTemplateData(
    const std::string& tenantId, const NotificationTemplatePayload& payload) {
    requirePermission(kPermissionTemplates);
    validateLocalTemplate(payload);
    prepare();
    const std::string id = payload.id.value_or(SecurityService::generateUuidV7());
    const std::string status = payload.status.value_or("active");
    const std::string stamp = nowText();
    const auto actor = _database.currentActorId();
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto existing = db.queryOne("SELECT * FROM local_notification_templates WHERE id = ? LIMIT 1", {id});
        // An id of another organization's template never reaches that template.
        if (existing && textOr(*existing, "tenant_id") != tenantId) throw refusalError(RefusalCode::notification_template_not_found);

        sqlite::Params values = {payload.eventKey, payload.channel,     payload.name,        payload.subject,
                                 payload.title,    payload.body.value_or(""), payload.actionUrl, payload.description,
                                 status};
        if (existing) {
            // With the version the editor started from, the save is refused when someone saved
            // in between; without it, the stored version goes on counting.
            const Json storedVersion = valueAt(*existing, "version");
            const std::int64_t stored = storedVersion.is_number_integer() ? storedVersion.get<std::int64_t>() : 0;
            const std::int64_t next = (payload.version ? *payload.version : stored) + 1;
            for (const sqlite::Value& extra : {sqlite::Value(next), sqlite::Value(actor), sqlite::Value(stamp),
                                               sqlite::Value(stamp), sqlite::Value(id), sqlite::Value(tenantId)}) {
                values.push_back(extra);
            }
            std::string sql =
                "UPDATE local_notification_templates SET event_key = ?, channel = ?, name = ?, subject = ?, title = ?, "
                "body = ?, action_url = ?, description = ?, status = ?, version = ?, updated_by = ?, created_at = ?, "
                "updated_at = ? WHERE id = ? AND tenant_id = ?";
            if (payload.version) {
                sql += " AND version = ?";
                values.push_back(sqlite::Value(*payload.version));
            }
            db.execute(sql, values);
            if (db.changes() != 1) throw StateError(kTemplateChanged);
        } else {
            values.insert(values.begin(), sqlite::Value(tenantId));
            values.insert(values.begin(), sqlite::Value(id));
            values.push_back(sqlite::Value(payload.version ? *payload.version + 1 : 1));
            for (const sqlite::Value& extra : {sqlite::Value(actor), sqlite::Value(stamp), sqlite::Value(stamp)}) {
                values.push_back(extra);
            }
            db.execute(
                "INSERT INTO local_notification_templates (id, tenant_id, event_key, channel, name, subject, title, "
                "body, action_url, description, status, version, updated_by, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                values);
        }
        auto record = auditRecord(id, "notification_template", existing ? "UPDATE" : "CREATE", tenantId);
        if (existing) record.oldValues = *existing;
        record.newValues = templateAuditValues(payload.eventKey, payload.channel, payload.name, status,
                                               payload.actionUrl, payload.description);
        _database.audit().recordAudit(db, record);
    });
    _database.markAsDirty();
    return Json{{"message", "Notification template saved."}, {"id", id}};
}

NotificationManagementModule::Json NotificationManagementModule::restoreNotificationTemplateData(
    const std::string& tenantId, const std::string& templateId) {
    requirePermission(kPermissionTemplates);
    prepare();
    const std::string stamp = nowText();
    const auto actor = _database.currentActorId();
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto existing = db.queryOne(
            "SELECT * FROM local_notification_templates WHERE tenant_id = ? AND id = ? LIMIT 1", {tenantId, templateId});
        if (!existing) throw refusalError(RefusalCode::notification_template_not_found);
        const auto content = localDefaultContent(textOr(*existing, "event_key"), textOr(*existing, "channel"));
        const Json storedVersion = valueAt(*existing, "version");
        const std::int64_t version = storedVersion.is_number_integer() ? storedVersion.get<std::int64_t>() + 1 : 1;
        db.execute(
            "UPDATE local_notification_templates SET subject = ?, title = ?, body = ?, version = ?, updated_by = ?, "
            "updated_at = ? WHERE tenant_id = ? AND id = ?",
            {content.subject, content.title, content.body, version, actor, stamp, tenantId, templateId});
        auto record = auditRecord(templateId, "notification_template", "RESTORE", tenantId);
        record.oldValues = *existing;
        record.newValues = Json{{"event_key", valueAt(*existing, "event_key")},
                                {"channel", valueAt(*existing, "channel")},
                                {"version", version}};
        _database.audit().recordAudit(db, record);
    });
    _database.markAsDirty();
    return Json{{"message", "Default notification template restored."}};
}

NotificationManagementModule::Json NotificationManagementModule::previewNotificationTemplateData(
    const NotificationTemplatePayload& payload) {
    requirePermission(kPermissionTemplates);
    validateLocalTemplate(payload);
    const auto& samples = sampleVariables();
    const std::string body = renderLocalTemplate(payload.body.value_or(""), samples);
    const auto render = [&samples](const std::optional<std::string>& text) {
        return text ? Json(renderLocalTemplate(*text, samples)) : Json();
    };
    Json validation = Json{{"valid", true},
                           {"eventKey", payload.eventKey},
                           {"channel", payload.channel},
                           {"characters", codePointCount(body)},
                           {"smsParts", payload.channel == "sms" ? Json(localSmsParts(body)) : Json()}};
    return Json{{"subject", render(payload.subject)},
                {"title", render(payload.title)},
                {"body", body},
                {"validation", std::move(validation)}};
}

NotificationManagementModule::Json NotificationManagementModule::saveNotificationRulesData(
    const std::string& tenantId, const std::vector<NotificationRulePayload>& rules,
    const std::optional<std::string>& requestedLibraryId) {
    requirePermission(kPermissionRules);
    std::optional<std::string> libraryId = optionalTrim(requestedLibraryId);
    if (libraryId && libraryId->empty()) libraryId.reset();
    if (libraryId) _database.requireCurrentActorLibraryAccess({*libraryId});
    prepare();
    const std::string stamp = nowText();
    const auto actor = _database.currentActorId();
    _database.executeTransaction([&](sqlite::Connection& db) {
        Json received = Json::array();
        for (const auto& rule : rules) {
            // One rule per organization or library, event and channel: the saved one replaces it.
            db.execute(
                "DELETE FROM local_notification_rules WHERE tenant_id = ? AND IFNULL(library_id, '') = IFNULL(?, '') "
                "AND event_key = ? AND channel = ?",
                {tenantId, libraryId, rule.eventKey, rule.channel});
            db.execute(
                "INSERT INTO local_notification_rules (id, tenant_id, library_id, event_key, channel, enabled, "
                "template_id, updated_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {SecurityService::generateUuidV7(), tenantId, libraryId, rule.eventKey, rule.channel,
                 rule.enabled ? 1 : 0, rule.templateId, actor, stamp, stamp});
            received.push_back(rule.toJson());
        }
        // A rule switched on again must see today's records from the start, not from its last pass.
        db.execute("DELETE FROM local_notification_schedule_marks WHERE tenant_id = ?", {tenantId});
        auto record = auditRecord(libraryId.value_or(tenantId), "notification_rules", "UPDATE", tenantId);
        record.newValues = Json{{"library_id", libraryId ? Json(*libraryId) : Json()}, {"rules", std::move(received)}};
        _database.audit().recordAudit(db, record);
    });
    _database.markAsDirty();
    return Json{{"message", "Notification rules saved."}};
}

NotificationHistoryPage NotificationManagementModule::getNotificationHistoryData(
    const std::string& tenantId, const NotificationHistoryFilters& filters) {
    requirePermission(kPermissionHistory);
    if (filters.libraryId) _database.requireCurrentActorLibraryAccess({*filters.libraryId});
    prepare();
    return readHistory(tenantId, filters);
}

NotificationHistoryPage NotificationManagementModule::readHistory(const std::string& tenantId,
                                                                  const NotificationHistoryFilters& filters,
                                                                  bool withTotal) {
    std::string where = "tenant_id = ?";
    sqlite::Params params = {tenantId};
    if (filters.libraryId) {
        // Deliveries of no library (gateway tests, organization-wide notices) belong to every library.
        where += " AND (library_id = ? OR library_id IS NULL)";
        params.emplace_back(*filters.libraryId);
    }
    if (filters.search) {
        // Typed % and _ are plain characters.
        const std::string pattern = "%" + sqlite::escapeLike(boundedSearchText(*filters.search)) + "%";
        // The members whose contact matches are looked up once, not once per delivery. LIKE already
        // ignores the case of ASCII letters, the only ones the engine's LOWER folds, so the texts
        // are matched as stored: a LOWER per delivery made a copy of each text and tripled the time.
        // With the members' column index, only the members whose e-mail or phone holds the text
        // are tested, not every member of the organization.
        const auto phrase = members::trigramPhraseQuery(boundedSearchText(*filters.search));
        const bool narrowed =
            phrase && _database.withConnection([](sqlite::Connection& db) { return members::memberFieldSearchReady(db); });
        where +=
            " AND (IFNULL(member_name,'') LIKE ? ESCAPE '\\' OR IFNULL(member_number,'') LIKE ? "
            "ESCAPE '\\' OR event_key LIKE ? ESCAPE '\\' OR member_id IN (SELECT search_member.id "
            "FROM members search_member WHERE " +
            (narrowed ? std::string("search_member.id IN (SELECT mfs.member_id") + members::kMemberFieldSearchFrom +
                            " WHERE member_field_search_fts MATCH ? AND mfs.field IN ('email', 'phone')) AND "
                      : std::string()) +
            "search_member.tenant_id = ? "
            "AND (IFNULL(search_member.email,'') LIKE ? ESCAPE '\\' "
            "OR IFNULL(search_member.phone,'') LIKE ? ESCAPE '\\' "
            "OR IFNULL(search_member.phone_identity,'') LIKE ? ESCAPE '\\')))";
        for (int i = 0; i < 3; ++i) params.emplace_back(pattern);
        if (narrowed) params.emplace_back(*phrase);
        params.emplace_back(tenantId);
        for (int i = 0; i < 3; ++i) params.emplace_back(pattern);
    }
    for (const auto& [value, column] : {std::pair{filters.channel, "channel"}, std::pair{filters.status, "status"},
                                        std::pair{filters.event, "event_key"}}) {
        if (!value) continue;
        where += std::string(" AND ") + column + " = ?";
        params.emplace_back(*value);
    }
    // The dates are the organization's days; stored times are UTC.
    if (filters.dateFrom || filters.dateTo) {
        const std::string zone = organizationTimeZone();
        if (const auto from = filters.dateFrom ? dayStartUtc(zone, *filters.dateFrom) : std::nullopt) {
            where += " AND created_at >= ?";
            params.emplace_back(*from);
        }
        if (const auto to = filters.dateTo ? dayStartUtc(zone, *filters.dateTo, 1) : std::nullopt) {
            where += " AND created_at < ?";
            params.emplace_back(*to);
        }
    }
    const std::string direction = filters.ascending ? "ASC" : "DESC";
    const std::string_view sort = sortColumn(filters.sort);
    // A search tests columns the time-order index holds: the count reads that index alone, and a
    // page in time order walks it, fetching only matching deliveries. Left to choose, the planner
    // took an event index and fetched and sorted every delivery of the organization.
    const std::string searched =
        "local_notification_deliveries INDEXED BY " + std::string(notification_tables::kHistoryTimeOrderIndex);
    const std::string counted = filters.search ? searched : "local_notification_deliveries";
    const std::string paged = filters.search && sort == "created_at" ? searched : "local_notification_deliveries";
    return _database.withConnection([&](sqlite::Connection& db) {
        NotificationHistoryPage page;
        page.limit = filters.limit;
        page.offset = filters.offset;
        if (withTotal) {
            // Without a search or date range the total is the sum of a few kept counts.
            std::optional<long long> tallied;
            if (!filters.search && !filters.dateFrom && !filters.dateTo) {
                tallied = notifications::talliedNotificationDeliveries(
                    db, tenantId, {filters.libraryId, filters.channel, filters.status, filters.event});
            }
            if (tallied) {
                page.total = *tallied;
            } else {
                const auto total =
                    db.queryValue("SELECT COUNT(*) FROM " + counted + " WHERE " + where, params);
                page.total = total ? total->toJson().get<std::int64_t>() : 0;
            }
        }
        sqlite::Params pageParams = params;
        pageParams.emplace_back(filters.limit);
        pageParams.emplace_back(static_cast<long long>(filters.offset));
        page.items = db.query("SELECT * FROM " + paged + " WHERE " + where + " ORDER BY " + std::string(sort) + " " +
                                  direction + ", id " + direction + " LIMIT ? OFFSET ?",
                              pageParams);

        std::vector<std::string> templateIds;
        for (const auto& item : page.items) {
            const std::string id = textOr(item, "template_id");
            if (!id.empty() && std::find(templateIds.begin(), templateIds.end(), id) == templateIds.end()) {
                templateIds.push_back(id);
            }
        }
        std::vector<std::pair<std::string, std::string>> names;
        if (!templateIds.empty()) {
            std::string placeholders;
            sqlite::Params nameParams = {tenantId};
            for (const auto& id : templateIds) {
                placeholders += placeholders.empty() ? "?" : ", ?";
                nameParams.emplace_back(id);
            }
            for (const auto& row : db.query(
                     "SELECT id, name FROM local_notification_templates WHERE tenant_id = ? AND id IN (" +
                         placeholders + ")",
                     nameParams)) {
                names.emplace_back(textOr(row, "id"), textOr(row, "name"));
            }
        }
        for (auto& item : page.items) {
            const std::string id = textOr(item, "template_id");
            std::string name;
            for (const auto& [templateId, templateName] : names) {
                if (templateId == id) name = templateName;
            }
            item["template_name"] = name;
        }
        return page;
    });
}

NotificationManagementModule::Json NotificationManagementModule::getNotificationManagementData(
    const std::string& tenantId) {
    requirePermission(kPermissionView);
    prepareWithDefaults(tenantId);

    Json events = Json::array();
    for (const auto key : eventKeys()) {
        std::string label(key);
        std::replace(label.begin(), label.end(), '_', ' ');
        events.push_back(Json{{"key", key},
                              {"label", label},
                              {"group", std::string(key.substr(0, key.find('_')))},
                              {"variables", variablesFor(key)}});
    }

    NotificationHistoryFilters recentFilters;
    recentFilters.limit = 10;
    // The overview shows the newest ten only: counting every delivery would cost a full scan.
    const auto recent = readHistory(tenantId, recentFilters, false);

    return _database.withConnection([&](sqlite::Connection& db) {
        Json usage = Json::array();
        usage.push_back(Json{{"channel", "app"}, {"providerManaged", false}, {"used", nullptr},
                             {"remaining", nullptr}, {"unlimited", true}, {"available", false}});
        for (const auto channel : {"email", "sms", "whatsapp"}) {
            // From the kept units; summed over the deliveries (every sent one) only without them.
            Json used = 0;
            if (const auto tallied = notifications::talliedNotificationUnits(db, tenantId, channel)) {
                used = *tallied;
            } else if (const auto summed = db.queryValue(
                           "SELECT COALESCE(SUM(billable_units), 0) FROM local_notification_deliveries "
                           "WHERE tenant_id = ? AND channel = ? AND status IN ('sent', 'delivered')",
                           {tenantId, channel})) {
                used = summed->toJson();
            }
            usage.push_back(Json{{"channel", channel}, {"providerManaged", true}, {"used", used},
                                 {"remaining", nullptr}, {"unlimited", false}});
        }

        Json templates = Json::array();
        for (auto& row : db.query(
                 "SELECT * FROM local_notification_templates WHERE tenant_id = ? ORDER BY event_key, channel, id",
                 {tenantId})) {
            templates.push_back(std::move(row));
        }
        Json rules = Json::array();
        for (auto& row : db.query(
                 "SELECT * FROM local_notification_rules WHERE tenant_id = ? ORDER BY event_key, channel, "
                 "IFNULL(library_id, ''), id",
                 {tenantId})) {
            rules.push_back(std::move(row));
        }
        // Never the secret: only whether one is stored.
        Json gateways = Json::array();
        for (const auto& row : db.query(
                 "SELECT id, tenant_id, channel, gateway_type, provider, active, public_config_json, verified_at, "
                 "updated_at, encrypted_secret IS NOT NULL AND encrypted_secret != '' AS secret_configured "
                 "FROM local_notification_gateways WHERE tenant_id = ? ORDER BY channel",
                 {tenantId})) {
            gateways.push_back(Json{{"id", valueAt(row, "id")},
                                    {"tenant_id", valueAt(row, "tenant_id")},
                                    {"channel", valueAt(row, "channel")},
                                    {"gateway_type", valueAt(row, "gateway_type")},
                                    {"provider", valueAt(row, "provider")},
                                    {"active", textOr(row, "active") == "1"},
                                    {"public_config_json", valueAt(row, "public_config_json")},
                                    {"config", decodeMap(valueAt(row, "public_config_json"))},
                                    {"verified_at", valueAt(row, "verified_at")},
                                    {"updated_at", valueAt(row, "updated_at")},
                                    {"secret_configured", textOr(row, "secret_configured") == "1"}});
        }
        Json recentItems = Json::array();
        for (const auto& item : recent.items) recentItems.push_back(item);

        Json overview = Json::object();
        overview["channels"] = Json::array({"app", "email", "sms", "whatsapp"});
        overview["events"] = std::move(events);
        overview["templates"] = std::move(templates);
        overview["rules"] = std::move(rules);
        overview["gateways"] = std::move(gateways);
        overview["usage"] = std::move(usage);
        overview["recent"] = std::move(recentItems);
        return overview;
    });
}

}  // namespace shelvora
