// Reminders to members about chosen loans (the overdue view's "notify members").

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
using TimePoint = std::chrono::system_clock::time_point;

std::string reminderText(const Json& row, const char* key) {
    const auto found = row.find(key);
    if (found == row.end() || found->is_null()) return "";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

bool isReminderDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int reminderNumber(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// An ISO-8601 date or date-time: "YYYY-MM-DD", then optionally "T" or a blank, "hh:mm",
// ":ss", a fraction and "Z" or an offset "+hh:mm". Without a zone the time is taken as UTC.
std::optional<TimePoint> reminderDueInstant(std::string_view raw) {
    using namespace std::chrono;
    const std::string_view text = trimView(raw);
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const std::string_view y = text.substr(0, 4), mo = text.substr(5, 2), d = text.substr(8, 2);
    if (!isReminderDigits(y) || !isReminderDigits(mo) || !isReminderDigits(d)) return std::nullopt;
    const year_month_day date{year{reminderNumber(y)}, month{static_cast<unsigned>(reminderNumber(mo))},
                              day{static_cast<unsigned>(reminderNumber(d))}};
    if (!date.ok()) return std::nullopt;
    TimePoint instant = sys_days{date};
    std::string_view rest = text.substr(10);
    if (rest.empty()) return instant;
    if (rest.front() != 'T' && rest.front() != 't' && rest.front() != ' ') return std::nullopt;
    rest.remove_prefix(1);
    if (rest.size() < 5 || rest[2] != ':' || !isReminderDigits(rest.substr(0, 2)) ||
        !isReminderDigits(rest.substr(3, 2))) {
        return std::nullopt;
    }
    const int hh = reminderNumber(rest.substr(0, 2)), mm = reminderNumber(rest.substr(3, 2));
    if (hh > 23 || mm > 59) return std::nullopt;
    instant += hours{hh} + minutes{mm};
    rest.remove_prefix(5);
    if (rest.size() >= 3 && rest[0] == ':' && isReminderDigits(rest.substr(1, 2))) {
        const int ss = reminderNumber(rest.substr(1, 2));
        if (ss > 59) return std::nullopt;
        instant += seconds{ss};
        rest.remove_prefix(3);
        if (!rest.empty() && (rest[0] == '.' || rest[0] == ',')) {
            std::size_t digits = 1;
            while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
            if (digits == 1) return std::nullopt;
            std::string fraction(rest.substr(1, std::min<std::size_t>(digits - 1, 6)));
            fraction.resize(6, '0');
            instant += microseconds{reminderNumber(fraction)};
            rest.remove_prefix(digits);
        }
    }
    if (rest.empty() || rest == "Z" || rest == "z") return instant;
    if ((rest[0] == '+' || rest[0] == '-') && rest.size() == 6 && rest[3] == ':' &&
        isReminderDigits(rest.substr(1, 2)) && isReminderDigits(rest.substr(4, 2))) {
        const minutes offset = hours{reminderNumber(rest.substr(1, 2))} + minutes{reminderNumber(rest.substr(4, 2))};
        return rest[0] == '+' ? instant - offset : instant + offset;
    }
    return std::nullopt;
}

// "overdue_reminder" for an open loan whose due time has passed, else "circulation_exception_notice".
std::string reminderEventKey(const Json& row, TimePoint now) {
    const std::string type = toLowerAscii(trim(reminderText(row, "transaction_type")));
    const bool open = reminderText(row, "closed_at").empty() && !collection::loanClosedByStatus(reminderText(row, "status"));
    const auto due = reminderDueInstant(reminderText(row, "due_at"));
    if (open && (type == "issue" || type == "renewal") && due && *due < now) return "overdue_reminder";
    return "circulation_exception_notice";
}

// Distinct non-empty trimmed values of the rows' column, in first-seen order, joined by ", ".
std::string joinedDistinct(const std::vector<const Json*>& rows, const char* key) {
    std::vector<std::string> values;
    for (const Json* row : rows) {
        std::string value = trim(reminderText(*row, key));
        if (!value.empty() && std::find(values.begin(), values.end(), value) == values.end()) {
            values.push_back(std::move(value));
        }
    }
    return join(values, ", ");
}

struct ReminderGroup {
    std::string key;
    std::string memberId;
    std::string eventKey;
    std::vector<const Json*> rows;
};

}  // namespace

Json SqliteCirculationService::sendOverdueReminders(const std::string& tenantId,
                                                    const std::vector<std::string>& channels,
                                                    const std::vector<std::string>& transactionIds,
                                                    bool whatsappConsentConfirmed) {
    require("circulation.view");
    // The records views offer notifications to staff who return items or keep the collection.
    if (!_database.currentActorHolds("circulation.return") && !_database.currentActorHolds("collections.update")) {
        require("circulation.return");
    }
    SupportLogger::action(kLogSource, "sendOverdueReminders");
    const bool whatsapp = std::find(channels.begin(), channels.end(), "whatsapp") != channels.end();
    if (whatsapp && !whatsappConsentConfirmed) {
        throw std::invalid_argument("WhatsApp consent must be confirmed before local notifications are queued.");
    }

    std::vector<Json> sources = circulationStore().getOverdueReminderSources(tenantId, transactionIds);
    std::vector<std::string> memberIds;
    for (const auto& row : sources) {
        std::string id = trim(reminderText(row, "member_id"));
        if (!id.empty() && std::find(memberIds.begin(), memberIds.end(), id) == memberIds.end()) {
            memberIds.push_back(std::move(id));
        }
    }
    auto& notifications = _database.notifications();
    if (whatsapp && !memberIds.empty()) {
        notifications.confirmLocalWhatsAppConsentData(tenantId, memberIds);
        SupportLogger::action(kLogSource, "confirmWhatsAppConsent",
                              "member_count=" + std::to_string(memberIds.size()));
    }

    const TimePoint now = _clock->now();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const std::string batchId = "manual-circulation-notification-" + std::to_string(micros);

    std::vector<ReminderGroup> groups;
    for (auto& row : sources) {
        row["_notification_event_key"] = reminderEventKey(row, now);
        const std::string memberId = reminderText(row, "member_id");
        if (memberId.empty()) continue;
        const std::string eventKey = row["_notification_event_key"].get<std::string>();
        const std::string key = memberId + "|" + eventKey;
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.key == key; });
        if (group == groups.end()) group = groups.insert(groups.end(), ReminderGroup{key, memberId, eventKey, {}});
        group->rows.push_back(&row);
    }

    int queued = 0;
    Json results = Json::array();
    for (const auto& group : groups) {
        Json payload = *group.rows.front();
        payload["id"] = batchId + "-" + group.key;
        payload["item_title_override"] = joinedDistinct(group.rows, "primary_title");
        payload["item_status_override"] = joinedDistinct(group.rows, "status");
        // Each loan of the group, so that a return withdraws or narrows the notice.
        Json links = Json::array();
        for (const Json* row : group.rows) {
            links.push_back(Json{{"kind", "loan"},
                                 {"id", reminderText(*row, "id")},
                                 {"title", trim(reminderText(*row, "primary_title"))},
                                 {"status", trim(reminderText(*row, "status"))}});
        }
        payload["notification_links"] = std::move(links);
        const auto ids = notifications.queueLocalNotificationEvent(tenantId, group.eventKey, payload, channels);
        const int count = static_cast<int>(ids.size());
        queued += count;
        results.push_back(Json{{"memberId", group.memberId},
                               {"items", group.rows.size()},
                               {"eventKey", group.eventKey},
                               {"deliveries", count},
                               {"status", count > 0 ? "queued" : "skipped"}});
    }

    const long long skipped = static_cast<long long>(transactionIds.size()) - static_cast<long long>(sources.size());
    AuditRecord record;
    record.auditableId = batchId;
    record.auditableType = "circulation_notification_batch";
    record.event = "SEND_CIRCULATION_NOTIFICATIONS";
    record.tenantId = tenantId;
    record.correlationId = batchId;
    Json transactionList = Json::array();
    for (const auto& row : sources) transactionList.push_back(row.value("id", Json()));
    record.newValues = Json{{"transaction_ids", transactionList},
                            {"members", groups.size()},
                            {"items", sources.size()},
                            {"deliveries_queued", queued},
                            {"skipped", skipped},
                            {"whatsapp_consent_confirmed", whatsapp},
                            {"whatsapp_consent_members", whatsapp ? memberIds.size() : 0}};
    _database.audit().recordAudit(record);

    if (queued > 0) dispatchPending(tenantId);
    return Json{{"message", queued > 0 ? "Circulation notifications queued." : "No circulation notifications could be queued."},
                {"members", memberIds.size()},
                {"items", sources.size()},
                {"queued", queued},
                {"skipped", skipped},
                {"results", results}};
}

}  // namespace shelvora
