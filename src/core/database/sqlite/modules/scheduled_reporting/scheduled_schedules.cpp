#include "core/database/sqlite/modules/scheduled_reporting/scheduled_schedules.h"

#include <algorithm>
#include <array>
#include <set>

#include "core/database/sqlite/sqlite_database.h"
#include "core/services/reporting_definition_catalog.h"
#include "core/services/security_service.h"
#include "core/utils/date_pattern.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/domain/scheduled_reporting/scheduled_report_recurrence.h"

namespace shelvora::scheduled_store {
namespace {

constexpr std::size_t kMaxListEntries = 100;

// The columns a save writes, in the order the update compares and writes them.
constexpr std::array kSavedColumns = {
    "name",      "saved_view_id", "saved_view_version", "module",   "report_key",          "configuration_json",
    "library_ids_json", "recipient_ids_json", "recurrence_json", "period_policy_json", "export_options_json",
    "timezone",  "format",        "delivery",           "locale",   "retention_days",      "enabled"};

std::optional<long long> integerValue(const Json& value) {
    if (value.is_number_integer()) return value.get<long long>();
    return std::nullopt;
}

// A list as it arrives: at most 100 texts, no two alike; then normalized, non-empty, no blank.
std::vector<std::string> idList(const Json& value) {
    if (!value.is_array() || value.size() > kMaxListEntries) fail("scheduled_invalid_payload");
    std::set<std::string> seen;
    for (const auto& entry : value) {
        if (!entry.is_string() || !seen.insert(entry.get<std::string>()).second) fail("scheduled_invalid_payload");
    }
    auto ids = scheduledIds(value);
    if (ids.empty() || ids.size() > kMaxListEntries ||
        std::any_of(ids.begin(), ids.end(), [](const std::string& id) { return id.empty(); })) {
        fail("scheduled_invalid_payload");
    }
    return ids;
}

bool isClockTime(const std::string& time) {
    if (time.size() != 5 || time[2] != ':') return false;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(time[0]) || !digit(time[1]) || !digit(time[3]) || !digit(time[4])) return false;
    const bool hourOk = (time[0] <= '1') || (time[0] == '2' && time[1] <= '3');
    return hourOk && time[3] <= '5';
}

Json cleanRecurrence(const Json& raw) {
    const Json recurrence = scheduledMap(raw);
    const std::string frequency = valueText(member(recurrence, "frequency"));
    const std::string time = valueText(member(recurrence, "time"));
    if ((frequency != "daily" && frequency != "weekly" && frequency != "monthly") || !isClockTime(time)) {
        fail("scheduled_invalid_recurrence");
    }
    Json clean{{"frequency", frequency}, {"time", time}};
    const auto ranged = [&](const char* key, long long high) {
        const auto value = integerValue(member(recurrence, key));
        if (!value || *value < 1 || *value > high) fail("scheduled_invalid_payload");
        clean[key] = *value;
    };
    if (frequency == "weekly") ranged("weekday", 7);
    if (frequency == "monthly") ranged("monthDay", 31);
    return clean;
}

bool isIsoDate(const Json& value) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    if (!text_shape::isIsoDateShape(text) || text.size() != 10) return false;
    return date_pattern::isValidDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                                     std::stoi(text.substr(8, 2)));
}

Json cleanPeriod(const Json& raw, const Json& viewConfiguration) {
    static const std::set<std::string> kPresets = {"today",     "yesterday",    "this_week",    "last_week",
                                                   "this_month", "last_month",  "this_quarter", "last_quarter",
                                                   "this_year", "last_year"};
    const Json policy = scheduledMap(raw);
    const std::string mode = valueText(member(policy, "mode"));
    if (mode == "rolling") {
        const std::string preset = valueText(member(policy, "preset"));
        if (!kPresets.contains(preset)) fail("scheduled_invalid_period");
        return Json{{"mode", mode}, {"preset", preset}};
    }
    if (mode != "fixed") fail("scheduled_invalid_period");
    const bool hasFrom = !member(policy, "dateFrom").is_null();
    const bool hasTo = !member(policy, "dateTo").is_null();
    if (hasFrom != hasTo) fail("scheduled_invalid_period");
    const Json from = hasFrom ? member(policy, "dateFrom") : member(viewConfiguration, "date_from");
    const Json to = hasTo ? member(policy, "dateTo") : member(viewConfiguration, "date_to");
    if (!isIsoDate(from) || !isIsoDate(to) || from.get<std::string>() > to.get<std::string>()) {
        fail("scheduled_invalid_period");
    }
    return Json{{"mode", mode}, {"dateFrom", from}, {"dateTo", to}};
}

// An object of texts: at most `maxEntries`, each value trimmed and at most `maxLength` long.
Json textMap(const Json& raw, std::size_t maxEntries, std::size_t maxLength) {
    const Json map = raw.is_object() || raw.is_string() ? scheduledMap(raw) : Json::object();
    if (map.size() > maxEntries) fail("scheduled_invalid_payload");
    Json clean = Json::object();
    for (const auto& [key, value] : map.items()) clean[key] = text(value, maxLength, false);
    return clean;
}

Json cleanExportOptions(const Json& raw) {
    const Json options = scheduledMap(raw);
    Json clean = Json::object();
    const auto has = [&](const char* key) { return options.contains(key); };
    for (const char* key :
         {"include_summary", "include_chart", "include_table", "include_filters", "include_generated_by"}) {
        if (!has(key)) continue;
        if (!options[key].is_boolean()) fail("scheduled_invalid_payload");
        clean[key] = options[key];
    }
    const auto choice = [&](const char* key, std::initializer_list<const char*> allowed) {
        if (!has(key)) return;
        const Json& value = options[key];
        if (!value.is_string() ||
            std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return value == a; })) {
            fail("scheduled_invalid_payload");
        }
        clean[key] = value;
    };
    choice("paper", {"A4", "A3", "Letter"});
    choice("orientation", {"portrait", "landscape"});
    if (has("localized_title") && !options["localized_title"].is_null()) {
        clean["localized_title"] = text(options["localized_title"], 255, false);
    }
    if (has("localized_description") && !options["localized_description"].is_null()) {
        clean["localized_description"] = text(options["localized_description"], 1000, false);
    }
    for (const char* labels : {"localized_labels", "localized_kpi_labels", "localized_filter_labels"}) {
        if (has(labels)) clean[labels] = textMap(options[labels], 100, 160);
    }
    if (has("localized_filter_values")) {
        clean["localized_filter_values"] = textMap(options["localized_filter_values"], 100, 1000);
    }
    if (has("export_text")) clean["export_text"] = textMap(options["export_text"], 30, 160);
    return clean;
}

// A name later reaches an e-mail subject: no line breaks or other control characters.
bool hasControlCharacter(const std::string& name) {
    return std::any_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

void requireRecipientAddresses(sqlite::Connection& db, const std::vector<std::string>& recipients) {
    for (const auto& recipient : recipients) {
        const auto user = findUser(db, recipient, "email, email_is_virtual");
        if (!user) fail("scheduled_recipient_unavailable");
        const Json& isVirtual = (*user)["email_is_virtual"];
        const bool virtualAddress = isVirtual.is_number_integer() && isVirtual.get<long long>() == 1;
        const Json& email = (*user)["email"];
        if (virtualAddress || !email.is_string() || !text_shape::isEmailShape(email.get<std::string>())) {
            fail("scheduled_recipient_unavailable");
        }
    }
}

sqlite::Row readSchedule(sqlite::Connection& db, const std::string& id) {
    return *db.queryOne("SELECT * FROM scheduled_reports WHERE id = ?", {id});
}

std::string nextRunText(const Json& recurrence, const std::string& zone, Instant now) {
    return timeText(ScheduledReportRecurrence::next(recurrence, zone, now));
}

}  // namespace

Json saveSchedule(StoreCall& call, const Json& payload) {
    auto& database = call.database();
    Json row = Json::object();
    Json recurrence;
    database.withConnection([&](sqlite::Connection& db) {
        requirePermission(db, call.tenant(), call.user(), "manage");
        const auto view = db.queryOne(
            "SELECT id, version, module, report_key, configuration_json, library_id FROM report_saved_views "
            "WHERE id = ? AND tenant_id = ? AND user_id = ?",
            {valueText(member(payload, "savedViewId")), call.tenant(), call.user()});
        if (!view) fail("scheduled_saved_report_unavailable");

        const auto libraries = idList(member(payload, "libraryIds"));
        const auto recipients = idList(member(payload, "recipientIds"));
        const Json& boundLibrary = (*view)["library_id"];
        if (!boundLibrary.is_null() && join(libraries, ",") != valueText(boundLibrary)) {
            fail("scheduled_saved_scope_mismatch");
        }

        const std::string module = valueText((*view)["module"]);
        const Json libraryJson = libraries;
        call.requireExportAccess(call.user(), module, libraryJson);
        for (const auto& recipient : recipients) {
            if (recipient != call.user()) call.requireExportAccess(recipient, module, libraryJson);
        }

        recurrence = cleanRecurrence(member(payload, "recurrence"));
        const Json period = cleanPeriod(member(payload, "periodPolicy"), decodeColumn((*view)["configuration_json"]));

        const std::string format = valueText(member(payload, "format"));
        const std::string delivery = valueText(member(payload, "delivery"));
        if ((format != "xlsx" && format != "pdf" && format != "docx") ||
            (delivery != "download" && delivery != "email")) {
            fail("scheduled_invalid_payload");
        }
        if (delivery == "email") {
            if (member(payload, "_emailAvailable") != true) fail("scheduled_email_unavailable");
            requireRecipientAddresses(db, recipients);
        }
        const Json exportOptions = cleanExportOptions(member(payload, "exportOptions"));

        const Json& zoneValue = member(payload, "_timeZone");
        const std::string zone = zoneValue.is_null() ? std::string("UTC") : text(zoneValue, 80);
        const bool enabled = member(payload, "enabled") != false;
        const Json& localeValue = member(payload, "locale");
        const std::string locale = localeValue.is_null() ? std::string("en") : valueText(localeValue);
        if (locale != "en" && locale != "bn" && locale != "ar") fail("scheduled_invalid_payload");
        const std::string name = text(member(payload, "name"));
        if (hasControlCharacter(name)) fail("scheduled_invalid_payload");
        const Json& retentionValue = member(payload, "retentionDays");
        const auto retention = retentionValue.is_null() ? std::optional<long long>(30) : integerValue(retentionValue);
        if (!retention || *retention < 1 || *retention > 365) fail("scheduled_invalid_payload");

        row = Json{{"name", name},
                   {"saved_view_id", (*view)["id"]},
                   {"saved_view_version", (*view)["version"]},
                   {"module", module},
                   {"report_key", (*view)["report_key"]},
                   {"configuration_json", (*view)["configuration_json"]},
                   {"library_ids_json", libraryJson.dump()},
                   {"recipient_ids_json", Json(recipients).dump()},
                   {"recurrence_json", recurrence.dump()},
                   {"period_policy_json", period.dump()},
                   {"export_options_json", exportOptions.dump()},
                   {"timezone", zone},
                   {"format", format},
                   {"delivery", delivery},
                   {"locale", locale},
                   {"retention_days", *retention},
                   {"enabled", enabled ? 1 : 0}};
    });

    const bool enabled = row["enabled"] == 1;
    const std::string zone = row["timezone"].get<std::string>();
    sqlite::Params values;
    for (const char* column : kSavedColumns) {
        const Json& value = row[column];
        values.emplace_back(value.is_number_integer() ? sqlite::Value(value.get<long long>())
                                                      : sqlite::Value(valueText(value)));
    }

    Json answer;
    bool changed = false;
    const Json& id = member(payload, "id");
    if (id.is_null()) {
        const std::string key = text(member(payload, "idempotencyKey"), 80);
        database.executeTransaction([&](sqlite::Connection& db) {
            if (auto existing = db.queryOne(
                    "SELECT * FROM scheduled_reports WHERE tenant_id = ? AND owner_id = ? AND creation_key = ?",
                    {call.tenant(), call.user(), key})) {
                answer = scheduleItem(*existing);
                return;
            }
            const std::string scheduleId = SecurityService::generateUuidV7();
            std::string columns = "id, tenant_id, owner_id, creation_key, version, created_at, updated_at, next_run_at";
            std::string marks = "?, ?, ?, ?, 1, ?, ?, ?";
            sqlite::Params params = {scheduleId, call.tenant(), call.user(), key, call.nowText(), call.nowText(),
                                     enabled ? sqlite::Value(nextRunText(recurrence, zone, call.now()))
                                             : sqlite::Value()};
            for (std::size_t i = 0; i < kSavedColumns.size(); ++i) {
                columns += std::string(", ") + kSavedColumns[i];
                marks += ", ?";
                params.push_back(values[i]);
            }
            db.execute("INSERT INTO scheduled_reports (" + columns + ") VALUES (" + marks + ")", params);
            const auto inserted = readSchedule(db, scheduleId);
            writeEvent(db, call, inserted, "schedule_created");
            answer = scheduleItem(inserted);
            changed = true;
        });
    } else {
        database.executeTransaction([&](sqlite::Connection& db) {
            const auto stored = loadOwnSchedule(db, call.tenant(), valueText(id), call.user());
            if (member(payload, "expectedVersion") != stored["version"]) fail("scheduled_version_conflict");
            const bool same = std::all_of(kSavedColumns.begin(), kSavedColumns.end(), [&](const char* column) {
                return valueText(row[column]) == valueText(stored[column]);
            });
            if (same) {
                answer = scheduleItem(stored);
                return;
            }
            std::string assignments = "version = version + 1, updated_at = ?, next_run_at = ?";
            sqlite::Params params = {call.nowText(), enabled ? sqlite::Value(nextRunText(recurrence, zone, call.now()))
                                                             : sqlite::Value()};
            for (std::size_t i = 0; i < kSavedColumns.size(); ++i) {
                assignments += std::string(", ") + kSavedColumns[i] + " = ?";
                params.push_back(values[i]);
            }
            params.emplace_back(stored["id"].get<std::string>());
            params.emplace_back(stored["version"].get<long long>());
            db.execute("UPDATE scheduled_reports SET " + assignments + " WHERE id = ? AND version = ?", params);
            if (db.changes() != 1) fail("scheduled_version_conflict");
            const auto updated = readSchedule(db, stored["id"].get<std::string>());
            writeEvent(db, call, updated, "schedule_saved");
            answer = scheduleItem(updated);
            changed = true;
        });
    }
    if (changed) database.markAsDirty();
    return Json{{"item", answer}};
}

Json setScheduleEnabled(StoreCall& call, const sqlite::Row& schedule, const Json& payload) {
    auto& database = call.database();
    if (member(payload, "expectedVersion") != schedule["version"]) fail("scheduled_version_conflict");
    const bool wanted = member(payload, "enabled") == true;
    const bool current = schedule["enabled"] == 1;
    const std::string id = schedule["id"].get<std::string>();
    if (wanted == current) return Json{{"item", scheduleItem(schedule)}};
    if (wanted) {
        call.requireExportAccess(call.user(), valueText(schedule["module"]),
                                 decodeColumn(schedule["library_ids_json"]));
    }
    const sqlite::Value nextRun =
        wanted ? sqlite::Value(nextRunText(decodeColumn(schedule["recurrence_json"]),
                                           valueText(schedule["timezone"]), call.now()))
               : sqlite::Value();
    Json answer;
    database.executeTransaction([&](sqlite::Connection& db) {
        db.execute(
            "UPDATE scheduled_reports SET enabled = ?, version = version + 1, next_run_at = ?, updated_at = ? "
            "WHERE id = ? AND version = ?",
            {wanted ? 1 : 0, nextRun, call.nowText(), id, schedule["version"].get<long long>()});
        if (db.changes() != 1) fail("scheduled_version_conflict");
        writeEvent(db, call, schedule, wanted ? "schedule_resumed" : "schedule_paused");
        answer = scheduleItem(readSchedule(db, id));
    });
    database.markAsDirty();
    return Json{{"item", answer}};
}

Json scheduleDetail(StoreCall& call, const sqlite::Row& schedule) {
    const auto libraryIds = scheduledIds(decodeColumn(schedule["library_ids_json"]));
    const auto recipientIds = scheduledIds(decodeColumn(schedule["recipient_ids_json"]));
    const std::string module = valueText(schedule["module"]);
    const Json libraryJson = decodeColumn(schedule["library_ids_json"]);
    Json item = scheduleItem(schedule);
    call.database().withConnection([&](sqlite::Connection& db) {
        std::map<std::string, Json> names;
        if (!libraryIds.empty()) {
            std::string sql = "SELECT id, name FROM libraries WHERE tenant_id = ? AND id IN (";
            sqlite::Params params = {call.tenant()};
            for (std::size_t i = 0; i < libraryIds.size(); ++i) {
                sql += i == 0 ? "?" : ", ?";
                params.emplace_back(libraryIds[i]);
            }
            for (const auto& library : db.query(sql + ")", params)) names[valueText(library["id"])] = library["name"];
        }
        const auto view = db.queryOne(
            "SELECT name FROM report_saved_views WHERE id = ? AND tenant_id = ? AND user_id = ?",
            {valueText(schedule["saved_view_id"]), call.tenant(), valueText(schedule["owner_id"])});

        Json libraries = Json::array();
        for (const auto& id : libraryIds) {
            const auto found = names.find(id);
            libraries.push_back(Json{{"id", id}, {"name", found == names.end() ? Json() : found->second}});
        }
        Json recipients = Json::array();
        for (const auto& id : recipientIds) {
            Json name;
            Json email;
            if (call.hasExportAccess(id, module, libraryJson)) {
                if (const auto user = findUser(db, id, "name, email")) {
                    name = (*user)["name"];
                    email = (*user)["email"];
                }
            }
            recipients.push_back(Json{{"id", id}, {"name", name}, {"email", email}});
        }
        Json definition;
        for (const auto& candidate : ReportingDefinitionCatalog::forModule(module)) {
            if (candidate.key == valueText(schedule["report_key"])) {
                definition = candidate.toJson();
                break;
            }
        }
        item["configuration"] = decodeColumn(schedule["configuration_json"]);
        item["reportDefinition"] = definition;
        item["savedViewName"] = view ? (*view)["name"] : Json();
        item["librarySummaries"] = libraries;
        item["recipientSummaries"] = recipients;
    });
    return Json{{"item", item}};
}

}  // namespace shelvora::scheduled_store
