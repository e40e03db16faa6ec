#include "core/database/sqlite/modules/reading_room_module.h"

#include <cmath>
#include <stdexcept>
#include <string_view>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/reading_room/reading_room_settings.h"
#include "core/database/sqlite/modules/reading_room/reading_room_values.h"
#include "core/database/sqlite/modules/visitors/visitor_rows.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/clock.h"
#include "core/services/security_service.h"

namespace shelvora {
namespace {

using Json = ReadingRoomModule::Json;

using reading_room::SettingKind;

constexpr const char* kCountsRefused = "Reading room settings must be whole numbers of zero or more.";
using reading_room::kRateRefused;
constexpr const char* kUnknownSetting = "This reading room setting is not known.";

// A count: a whole number (or a number cut toward zero for the durations) of zero or more.
long long wholeCount(const Json& value, bool cutTowardZero) {
    if (value.is_number_integer()) {
        const long long count = value.get<long long>();
        if (count < 0) throw std::invalid_argument(kCountsRefused);
        return count;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number) || number < 0 || number > 1e12 ||
            (!cutTowardZero && std::trunc(number) != number)) {
            throw std::invalid_argument(kCountsRefused);
        }
        return static_cast<long long>(std::trunc(number));
    }
    throw std::invalid_argument(kCountsRefused);
}

// The count of a setting, within the range of its kind.
long long readingRoomCount(std::string_view key, const Json& value, bool cutTowardZero) {
    const long long count = wholeCount(value, cutTowardZero);
    if (const auto* column = reading_room::findSetting(key)) field_bounds::requireCount(column->range, count);
    return count;
}

}  // namespace

ReadingRoomModule::ReadingRoomModule(SqliteDatabase& database) : _database(database) {}

Json ReadingRoomModule::getReadingRoomSettingsData(const std::string& tenantId, const std::string& libraryId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    return _database.withConnection(
        [&](sqlite::Connection& db) { return reading_room::settingsRow(db, tenantId, libraryId); });
}

Json ReadingRoomModule::saveReadingRoomSettingsData(const std::string& tenantId, const std::string& libraryId,
                                                    const Json& values) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    if (!values.is_object()) throw std::invalid_argument(kUnknownSetting);
    for (const auto& [key, value] : values.items()) {
        if (!reading_room::findSetting(key)) throw std::invalid_argument(kUnknownSetting);
    }
    // The durations are always given together; an absent one is its default, not the stored one.
    const auto duration = [&](const char* key, long long fallback) {
        const auto it = values.find(key);
        return it == values.end() || it->is_null() ? fallback : readingRoomCount(key, *it, true);
    };
    const long long slot = duration("slot_minutes", 60);
    const long long minimum = duration("minimum_minutes", 60);
    const long long maximum = duration("maximum_minutes", 240);
    if (slot < 15 || minimum % slot != 0 || maximum % slot != 0) {
        throw refusalError(RefusalCode::reading_room_durations_off_slot);
    }

    Json saved;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const Json current = reading_room::settingsRow(db, tenantId, libraryId);
        Json row = Json::object();
        for (const auto& column : reading_room::settingColumns()) {
            const std::string key(column.key);
            const auto given = values.find(key);
            const bool isGiven = given != values.end() && !given->is_null();
            // The durations were read above.
            if (key == "slot_minutes" || key == "minimum_minutes" || key == "maximum_minutes") continue;
            switch (column.kind) {
                case SettingKind::Flag:
                    row[key] = reading_room::readFlag(isGiven ? *given : current[key], column.fallback != 0) ? 1 : 0;
                    break;
                case SettingKind::Count:
                    row[key] = isGiven ? Json(readingRoomCount(key, *given, false)) : current[key];
                    break;
                case SettingKind::Rate: {
                    const auto minor = reading_room::readMinorAmount(isGiven ? *given : current[key]);
                    if (!minor) throw std::invalid_argument(kRateRefused);
                    row[key] = static_cast<double>(*minor) / 100.0;
                    break;
                }
            }
        }
        row["slot_minutes"] = slot;
        row["minimum_minutes"] = minimum;
        row["maximum_minutes"] = maximum;
        const std::string now = visitors::visitorTimeText(_database.clock().now());
        const auto stored = db.queryOne(
            "SELECT id, created_at FROM reading_room_settings WHERE tenant_id = ? AND library_id = ?",
            {tenantId, libraryId});
        const std::string id = stored ? visitors::textOf(*stored, "id") : SecurityService::generateUuidV7();
        const std::string createdAt = stored ? visitors::textOf(*stored, "created_at") : now;

        // Column names come from the compile-time list above; every value is bound.
        std::string columns = "id, tenant_id, library_id";
        std::string marks = "?, ?, ?";
        std::string updates;
        sqlite::Params params{id, tenantId, libraryId};
        for (const auto& column : reading_room::settingColumns()) {
            const std::string key(column.key);
            columns += ", " + key;
            marks += ", ?";
            updates += key + " = excluded." + key + ", ";
            const Json& value = row[key];
            params.emplace_back(value.is_number_float() ? sqlite::Value(value.get<double>())
                                                        : sqlite::Value(value.get<long long>()));
        }
        columns += ", updated_by, created_at, updated_at";
        marks += ", ?, ?, ?";
        params.emplace_back(_database.currentActorId().value_or(""));
        params.emplace_back(createdAt);
        params.emplace_back(now);
        db.execute("INSERT INTO reading_room_settings (" + columns + ") VALUES (" + marks +
                       ") ON CONFLICT(tenant_id, library_id) DO UPDATE SET " + updates +
                       "updated_by = excluded.updated_by, updated_at = excluded.updated_at",
                   params);
        saved = reading_room::settingsRow(db, tenantId, libraryId);
        AuditRecord audit;
        audit.auditableId = libraryId;
        audit.auditableType = "reading_room_settings";
        audit.event = "UPDATE";
        audit.tenantId = tenantId;
        audit.userId = _database.currentActorId();
        audit.oldValues = current;
        audit.newValues = saved;
        _database.audit().recordAudit(db, audit);
    });
    _database.markAsDirty();
    return saved;
}

}  // namespace shelvora
