#include "core/database/sqlite/modules/reading_room/reading_room_settings.h"

#include <array>

namespace shelvora::reading_room {
namespace {

constexpr std::array<SettingColumn, 17> kSettingColumns{{
    {"reservations_enabled", SettingKind::Flag, 1},
    {"slot_minutes", SettingKind::Count, 60},
    {"minimum_minutes", SettingKind::Count, 60},
    {"maximum_minutes", SettingKind::Count, 240},
    {"advance_booking_days", SettingKind::Count, 7, field_bounds::CountKind::AdvanceBookingDays},
    {"same_day_booking", SettingKind::Flag, 1},
    {"cancellation_deadline_minutes", SettingKind::Count, 30},
    {"check_in_grace_minutes", SettingKind::Count, 15},
    {"maximum_active_reservations", SettingKind::Count, 3, field_bounds::CountKind::ActiveReservations},
    {"member_cancellation_allowed", SettingKind::Flag, 1},
    {"auto_no_show", SettingKind::Flag, 1},
    {"paid_usage_enabled", SettingKind::Flag, 0},
    {"default_hourly_rate", SettingKind::Rate, 0},
    {"payment_required_before_confirmation", SettingKind::Flag, 0},
    {"associate_visitor_visit", SettingKind::Flag, 1},
    {"create_visitor_visit", SettingKind::Flag, 0},
    {"in_house_allocation_required", SettingKind::Flag, 0},
}};

}  // namespace

std::span<const SettingColumn> settingColumns() { return kSettingColumns; }

const SettingColumn* findSetting(std::string_view key) {
    for (const auto& column : kSettingColumns) {
        if (column.key == key) return &column;
    }
    return nullptr;
}

bool isSettingsRecordField(std::string_view key) {
    return key == "id" || key == "tenant_id" || key == "library_id" || key == "updated_by" || key == "created_at" ||
           key == "updated_at";
}

nlohmann::ordered_json settingsRow(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId) {
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();
    for (const auto& column : kSettingColumns) {
        const std::string key(column.key);
        if (column.kind == SettingKind::Rate) {
            settings[key] = column.fallback;
        } else {
            settings[key] = static_cast<long long>(column.fallback);
        }
    }
    const auto stored = db.queryOne("SELECT * FROM reading_room_settings WHERE tenant_id = ? AND library_id = ?",
                                    {tenantId, libraryId});
    if (stored) {
        for (const auto& [key, value] : stored->items()) settings[key] = value;
    }
    return settings;
}

}  // namespace shelvora::reading_room
