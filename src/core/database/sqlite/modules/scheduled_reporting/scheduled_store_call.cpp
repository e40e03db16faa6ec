#include "core/database/sqlite/modules/scheduled_reporting/scheduled_store_call.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "core/database/sqlite/modules/reporting_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/security_service.h"
#include "core/utils/checked_time.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora::scheduled_store {

StoreCall::StoreCall(SqliteDatabase& database, std::string tenant, std::string user)
    : _database(database),
      _tenant(std::move(tenant)),
      _user(std::move(user)),
      _now(std::chrono::floor<std::chrono::milliseconds>(database.clock().now())),
      _nowText(timeText(_now)) {}

void StoreCall::requireExportAccess(const std::string& person, const std::string& module, const Json& libraryIds) {
    const std::string key = person + '\x1f' + module + '\x1f' + libraryIds.dump();
    auto found = _access.find(key);
    if (found == _access.end()) {
        std::exception_ptr refusal;
        try {
            _database.reporting().assertLocalReportExportAccess(_tenant, person, module, libraryIds);
        } catch (...) {
            refusal = std::current_exception();
        }
        found = _access.emplace(key, refusal).first;
    }
    if (found->second) std::rethrow_exception(found->second);
}

bool StoreCall::hasExportAccess(const std::string& person, const std::string& module, const Json& libraryIds) {
    try {
        requireExportAccess(person, module, libraryIds);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void fail(const char* code) { throw ScheduledReportingException(code); }

std::string valueText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

std::string text(const Json& value, std::size_t max, bool required) {
    const std::string trimmed = trim(valueText(value));
    if ((required && trimmed.empty()) || text_shape::longerThan(trimmed, max)) fail("scheduled_invalid_payload");
    return trimmed;
}

const Json& member(const Json& payload, std::string_view key) {
    static const Json kNull;
    if (!payload.is_object()) return kNull;
    const auto found = payload.find(key);
    return found == payload.end() ? kNull : *found;
}

std::string timeText(Instant instant) { return formatUtcIsoTimeMillis(instant); }

namespace {

bool readDigits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    const auto* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, begin + count, out);
    return error == std::errc() && end == begin + count;
}

}  // namespace

std::optional<Instant> parseTime(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const std::string_view t = value.get_ref<const std::string&>();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readDigits(t, 0, 4, year) || t.size() < 10 || t[4] != '-' || !readDigits(t, 5, 2, month) || t[7] != '-' ||
        !readDigits(t, 8, 2, day)) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    if (!checked_time::inWindow(date)) return std::nullopt;
    std::size_t at = 10;
    long long micros = 0;
    long long offsetMinutes = 0;
    if (at < t.size()) {
        if ((t[at] != 'T' && t[at] != ' ') || !readDigits(t, at + 1, 2, hour) || at + 3 >= t.size() ||
            t[at + 3] != ':' || !readDigits(t, at + 4, 2, minute)) {
            return std::nullopt;
        }
        at += 6;
        if (at < t.size() && t[at] == ':') {
            if (!readDigits(t, at + 1, 2, second)) return std::nullopt;
            at += 3;
            if (at < t.size() && t[at] == '.') {
                ++at;
                long long scale = 100000;
                const std::size_t digitsFrom = at;
                while (at < t.size() && t[at] >= '0' && t[at] <= '9') {
                    micros += (t[at] - '0') * scale;
                    scale /= 10;
                    ++at;
                }
                if (at == digitsFrom) return std::nullopt;
            }
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
        if (at < t.size() && (t[at] == 'Z' || t[at] == 'z')) {
            ++at;
        } else if (at < t.size() && (t[at] == '+' || t[at] == '-')) {
            int offsetHours = 0, offsetMins = 0;
            if (!readDigits(t, at + 1, 2, offsetHours)) return std::nullopt;
            std::size_t next = at + 3;
            if (next < t.size() && t[next] == ':') ++next;
            if (!readDigits(t, next, 2, offsetMins)) return std::nullopt;
            offsetMinutes = (t[at] == '-' ? -1 : 1) * (offsetHours * 60LL + offsetMins);
            at = next + 2;
        }
        if (at != t.size()) return std::nullopt;
    }
    using namespace std::chrono;
    return Instant(sys_days(date)) + hours(hour) + minutes(minute) + seconds(second) + microseconds(micros) -
           minutes(offsetMinutes);
}

std::string jsonText(const Json& value) { return value.dump(); }

Json decodeColumn(const Json& column) {
    if (!column.is_string()) return nullptr;
    const Json decoded = Json::parse(column.get<std::string>(), nullptr, false);
    return decoded.is_discarded() ? Json() : decoded;
}

std::optional<sqlite::Row> findUser(sqlite::Connection& db, const std::string& userId, std::string_view columns) {
    // The integer id only when written plainly, so both arms use an index.
    std::int64_t id = 0;
    const auto* end = userId.data() + userId.size();
    const auto [last, error] = std::from_chars(userId.data(), end, id);
    const bool plain = error == std::errc() && last == end && std::to_string(id) == userId;
    return db.queryOne("SELECT " + std::string(columns) + " FROM users WHERE uuid = ? OR id = ? LIMIT 1",
                       {userId, plain ? sqlite::Value(id) : sqlite::Value()});
}

bool isAdministrator(sqlite::Connection& db, const std::string& user) {
    const auto row = findUser(db, user, "role, is_system_admin");
    if (!row) return false;
    const Json& flag = (*row)["is_system_admin"];
    if (flag.is_number_integer() && flag.get<std::int64_t>() == 1) return true;
    const std::string role = toLowerAscii(valueText((*row)["role"]));
    return role == "admin" || role == "owner";
}

std::vector<Json> activeRolePermissions(sqlite::Connection& db, const std::string& tenant, const std::string& user) {
    std::vector<Json> lists;
    for (const auto& role : db.query(
             "SELECT staff_roles.permissions FROM staff_accounts "
             "JOIN staff_roles ON staff_roles.id = staff_accounts.staff_role_id "
             "AND staff_roles.tenant_id = staff_accounts.tenant_id "
             "WHERE staff_accounts.tenant_id = ? AND staff_accounts.user_id = ? "
             "AND staff_accounts.status = 'active' AND staff_roles.is_active = 1",
             {tenant, user})) {
        Json permissions = decodeColumn(role["permissions"]);
        if (permissions.is_array()) lists.push_back(std::move(permissions));
    }
    return lists;
}

bool hasPermission(sqlite::Connection& db, const std::string& tenant, const std::string& user, std::string_view level) {
    // A user without a row is refused outright, before any staff account is looked at.
    if (!findUser(db, user, "id")) return false;
    if (isAdministrator(db, user)) return true;
    const Json key = "scheduled_reports." + std::string(level);
    for (const auto& permissions : activeRolePermissions(db, tenant, user)) {
        if (std::find(permissions.begin(), permissions.end(), key) != permissions.end()) return true;
    }
    return false;
}

void requirePermission(sqlite::Connection& db, const std::string& tenant, const std::string& user,
                       std::string_view level) {
    if (!hasPermission(db, tenant, user, level)) fail("scheduled_access_revoked");
}

void requireWorkerPermission(sqlite::Connection& db, const std::string& tenant, const std::string& user) {
    if (!hasPermission(db, tenant, user, "manage") && !hasPermission(db, tenant, user, "run")) {
        fail("scheduled_access_revoked");
    }
}

sqlite::Row loadOwnSchedule(sqlite::Connection& db, const std::string& tenant, const std::string& id,
                            const std::string& user) {
    auto row = db.queryOne("SELECT * FROM scheduled_reports WHERE id = ? AND tenant_id = ? AND owner_id = ?",
                           {id, tenant, user});
    if (!row) fail("scheduled_not_found");
    return *row;
}

void writeEvent(sqlite::Connection& db, StoreCall& call, const Json& schedule, std::string_view action,
                const Json& code, const Json& deliveryId, const Json& runId) {
    const auto nullable = [](const Json& value) {
        return value.is_null() ? sqlite::Value() : sqlite::Value(valueText(value));
    };
    db.execute(
        "INSERT INTO scheduled_report_events "
        "(id, tenant_id, schedule_id, run_id, delivery_id, actor_id, action, error_code, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {SecurityService::generateUuidV7(), valueText(member(schedule, "tenant_id")), valueText(member(schedule, "id")),
         nullable(runId), nullable(deliveryId), call.database().currentActorId(), std::string(action), nullable(code),
         call.nowText()});
}

Json scheduleItem(const Json& row) {
    const auto decoded = [&](const char* column, Json fallback) {
        Json value = decodeColumn(row[column]);
        return value.is_null() ? fallback : value;
    };
    const Json& enabled = row["enabled"];
    return Json{
        {"id", row["id"]},
        {"tenantId", row["tenant_id"]},
        {"ownerId", row["owner_id"]},
        {"name", row["name"]},
        {"savedViewId", row["saved_view_id"]},
        {"savedViewVersion", row["saved_view_version"]},
        {"module", row["module"]},
        {"reportKey", row["report_key"]},
        {"libraryIds", decoded("library_ids_json", Json::array())},
        {"recipientIds", decoded("recipient_ids_json", Json::array())},
        {"recurrence", decoded("recurrence_json", Json::object())},
        {"periodPolicy", decoded("period_policy_json", Json::object())},
        {"timeZone", row["timezone"]},
        {"format", row["format"]},
        {"delivery", row["delivery"]},
        {"locale", row["locale"]},
        {"exportOptions", decoded("export_options_json", Json::object())},
        {"retentionDays", row["retention_days"]},
        {"enabled", enabled.is_number_integer() && enabled.get<long long>() == 1},
        {"nextRunAt", row["next_run_at"]},
        {"version", row["version"]},
        {"lastRunAt", row["last_run_at"]},
        {"lastStatus", row["last_status"]},
        {"createdAt", row["created_at"]},
        {"updatedAt", row["updated_at"]},
    };
}

Json runItems(sqlite::Connection& db, const std::vector<sqlite::Row>& rows) {
    Json items = Json::array();
    if (rows.empty()) return items;
    std::string sql =
        "SELECT run_id, COUNT(*) AS total, "
        "SUM(CASE WHEN status = 'ready' THEN 1 ELSE 0 END) AS ready, "
        "SUM(CASE WHEN status IN ('failed', 'skipped') OR email_status IN ('failed', 'uncertain') THEN 1 ELSE 0 END) "
        "AS failed FROM scheduled_report_deliveries WHERE run_id IN (";
    sqlite::Params params;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        sql += i == 0 ? "?" : ", ?";
        params.emplace_back(valueText(rows[i]["id"]));
    }
    std::map<std::string, sqlite::Row> counts;
    for (auto& count : db.query(sql + ") GROUP BY run_id", params)) {
        counts.emplace(valueText(count["run_id"]), std::move(count));
    }
    for (const auto& row : rows) {
        const Json snapshot = decodeColumn(row["snapshot_json"]);
        const auto found = counts.find(valueText(row["id"]));
        const auto countOf = [&](const char* key) -> long long {
            if (found == counts.end()) return 0;
            const Json& value = found->second[key];
            return value.is_number_integer() ? value.get<long long>() : 0;
        };
        items.push_back(Json{
            {"id", row["id"]},
            {"scheduleId", row["schedule_id"]},
            {"scheduleName", member(snapshot, "name")},
            {"scheduledFor", member(snapshot, "occurrence")},
            {"status", row["status"]},
            {"trigger", row["trigger"]},
            {"attempts", row["attempts"]},
            {"missedWindows", row["missed_windows"]},
            {"startedAt", row["started_at"]},
            {"completedAt", row["completed_at"]},
            {"errorCode", row["error_code"]},
            {"recipientCount", countOf("total")},
            {"readyCount", countOf("ready")},
            {"failedCount", countOf("failed")},
            {"createdAt", row["created_at"]},
        });
    }
    return items;
}

Json runItem(sqlite::Connection& db, const sqlite::Row& row) { return runItems(db, {row})[0]; }

Json deliveryItem(StoreCall& call, const Json& row) {
    const Json snapshot = decodeColumn(row["snapshot_json"]);
    bool revoked = !snapshot.is_object();
    if (!revoked) {
        const std::string module = valueText(member(snapshot, "module"));
        const Json libraries = decodeColumn(member(snapshot, "library_ids_json"));
        const std::string owner = valueText(member(snapshot, "owner_id"));
        revoked = module.empty() || !libraries.is_array() || !call.hasExportAccess(owner, module, libraries) ||
                  !call.hasExportAccess(valueText(row["recipient_id"]), module, libraries);
    }
    const auto unlessRevoked = [&](const char* column) { return revoked ? Json() : row[column]; };
    const auto expires = parseTime(row["expires_at"]);
    const bool available = !revoked && row["status"] == "ready" && expires && *expires > call.now();
    return Json{
        {"id", row["id"]},
        {"runId", row["run_id"]},
        {"scheduleId", member(snapshot, "id")},
        {"scheduleName", revoked ? Json() : member(snapshot, "name")},
        {"recipientId", row["recipient_id"]},
        {"status", revoked ? Json("skipped") : row["status"]},
        {"format", row["format"]},
        {"filename", unlessRevoked("filename")},
        {"mime", unlessRevoked("mime")},
        {"sizeBytes", unlessRevoked("size_bytes")},
        {"sha256", unlessRevoked("sha256")},
        {"rowCount", unlessRevoked("row_count")},
        {"generatedAt", row["generated_at"]},
        {"expiresAt", row["expires_at"]},
        {"emailStatus", row["email_status"]},
        {"errorCode", revoked ? Json("scheduled_access_revoked") : row["error_code"]},
        {"downloadAvailable", available},
    };
}

}  // namespace shelvora::scheduled_store
