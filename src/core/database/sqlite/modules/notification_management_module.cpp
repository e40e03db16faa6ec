#include "core/database/sqlite/modules/notification_management_module.h"

#include <algorithm>
#include <stdexcept>

#include "core/database/sqlite/modules/notification_internal.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/utils/timezone_utils.h"

namespace shelvora {

namespace notification_detail {

std::optional<std::string> textOf(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> textAt(const Json& map, std::string_view key) {
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find(std::string(key));
    if (it == map.end()) return std::nullopt;
    return textOf(*it);
}

Json valueAt(const Json& map, std::string_view key) {
    if (!map.is_object()) return Json();
    const auto it = map.find(std::string(key));
    return it == map.end() ? Json() : *it;
}

std::string textOr(const Json& map, std::string_view key) { return textAt(map, key).value_or(""); }

std::string isoText(std::chrono::system_clock::time_point time) {
    return formatUtcIsoTime(std::chrono::floor<std::chrono::milliseconds>(time));
}

namespace {

// Length of the UTF-8 sequence that starts at text[i] and its code point; a malformed byte is a
// sequence of one.
std::pair<std::size_t, char32_t> decodeAt(std::string_view text, std::size_t i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t point = byte;
    if (byte >= 0xF0 && byte <= 0xF4) {
        length = 4;
        point = byte & 0x07;
    } else if (byte >= 0xE0) {
        length = 3;
        point = byte & 0x0F;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        length = 2;
        point = byte & 0x1F;
    } else {
        return {1, byte < 0x80 ? static_cast<char32_t>(byte) : U'\uFFFD'};
    }
    if (i + length > text.size()) return {1, U'\uFFFD'};
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return {1, U'\uFFFD'};
        point = (point << 6) | (next & 0x3F);
    }
    return {length, point};
}

}  // namespace

std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += decodeAt(text, i).first) ++count;
    return count;
}

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto [length, point] = decodeAt(text, i);
        units += point > 0xFFFF ? 2 : 1;
        i += length;
    }
    return units;
}

std::string firstCodePoints(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t taken = 0; taken < count && i < text.size(); ++taken) i += decodeAt(text, i).first;
    return std::string(text.substr(0, i));
}

void refuse(const std::string& message) { throw std::invalid_argument(message); }

}  // namespace notification_detail

using namespace notification_detail;

NotificationManagementModule::NotificationManagementModule(SqliteDatabase& database, std::shared_ptr<const Clock> clock)
    : _database(database), _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()) {}

std::chrono::system_clock::time_point NotificationManagementModule::now() const { return _clock->now(); }

std::string NotificationManagementModule::nowText() const { return isoText(now()); }

void NotificationManagementModule::prepare() {
    _database.withConnection([](sqlite::Connection& db) { ensureNotificationTables(db); });
}

void NotificationManagementModule::prepareWithDefaults(const std::string& tenantId) {
    bool seededBefore = false;
    {
        std::lock_guard lock(_seededMutex);
        seededBefore = _seededTenants.count(tenantId) > 0;
    }
    if (seededBefore && tenantDefaultsPresent(tenantId)) return;
    prepare();
    const std::string stamp = nowText();
    _database.executeTransaction([&](sqlite::Connection& db) { seedDefaults(db, tenantId, stamp); });
    std::lock_guard lock(_seededMutex);
    _seededTenants.insert(tenantId);
}

bool NotificationManagementModule::tenantDefaultsPresent(const std::string& tenantId) {
    // Seeding is one transaction, so its last row stands for all; the newest delivery column and
    // the newest table stand for the table step.
    const std::string lastTemplateId =
        tenantId + ":" + std::string(eventKeys().back()) + ":" + std::string(channels().back());
    try {
        return _database.withConnection([&](sqlite::Connection& db) {
            db.queryOne("SELECT next_attempt_at FROM local_notification_deliveries LIMIT 0");
            db.queryOne("SELECT marked_at FROM local_notification_schedule_marks LIMIT 0");
            return db.queryOne("SELECT 1 FROM local_notification_templates WHERE id = ?", {lastTemplateId})
                .has_value();
        });
    } catch (const std::exception&) {
        return false;
    }
}

void NotificationManagementModule::requirePermission(std::string_view key) const {
    _database.requireCurrentActorPermission(key);
}

bool NotificationManagementModule::claimWaitingPass(const std::string& tenantId) {
    std::lock_guard lock(_waitingPassMutex);
    return _waitingPasses.insert(tenantId).second;
}

void NotificationManagementModule::passStarting(const std::string& tenantId) {
    std::lock_guard lock(_waitingPassMutex);
    _waitingPasses.erase(tenantId);
}

std::string NotificationManagementModule::organizationTimeZone() {
    const std::string stored = _database.withConnection([](sqlite::Connection& db) -> std::string {
        if (!db.tableExists("library_info")) return "";
        const auto columns = db.columnNames("library_info");
        if (std::find(columns.begin(), columns.end(), "timezone") == columns.end()) return "";
        const auto row = db.queryOne("SELECT timezone FROM library_info ORDER BY rowid LIMIT 1");
        return row ? textOr(*row, "timezone") : "";
    });
    const std::string zone = trim(stored);
    if (zone.empty()) return "UTC";
    return TimezoneUtils::normalizeTimezone(zone);
}

}  // namespace shelvora
