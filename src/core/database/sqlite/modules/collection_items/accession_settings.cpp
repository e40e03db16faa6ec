#include "core/database/sqlite/modules/collection_items/accession_settings.h"

#include <algorithm>
#include <charconv>

#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

// A setting's text form, trimmed; "" for a missing or null value.
std::string accessionSettingText(const Json& map, const char* key) {
    const Json& value = member(map, key);
    if (value.is_null()) return {};
    if (value.is_string()) return trim(value.get<std::string>());
    return trim(value.dump());
}

bool autoMode(const Json& map) {
    const Json& mode = member(map, "mode");
    const Json& legacy = member(map, "autoGenerate");
    return (mode.is_string() && mode.get<std::string>() == "auto") || (legacy.is_boolean() && legacy.get<bool>());
}

std::string separatorOf(const Json& map) {
    std::string separator = accessionSettingText(map, "separator");
    return separator.empty() ? "-" : separator;
}

Json record(const sqlite::Row& row, bool withCreatedAt) {
    Json result = Json::object();
    result["id"] = row["id"];
    result["tenantId"] = row["tenant_id"];
    result["mode"] = row["mode"].is_string() && row["mode"].get<std::string>() == "auto" ? "auto" : "manual";
    result["revision"] = row["revision"].is_number_integer() ? row["revision"].get<std::int64_t>() : 0;
    if (withCreatedAt) result["createdAt"] = row["created_at"];
    result["updatedAt"] = row["updated_at"];
    return result;
}

std::optional<sqlite::Row> settingsRow(sqlite::Connection& executor, const std::string& tenantId) {
    return executor.queryOne(
        "SELECT id, tenant_id, mode, revision, created_at, updated_at FROM collection_accession_settings "
        "WHERE tenant_id = ?",
        {tenantId});
}

// A whole decimal integer with an optional sign and surrounding blanks; none otherwise (also for
// "5.0" and for values beyond 64 bits).
std::optional<std::int64_t> parseWholeInteger(const std::string& raw) {
    std::string text = trim(raw);
    std::string_view digits = text;
    const bool plus = !digits.empty() && digits.front() == '+';
    if (plus) digits.remove_prefix(1);
    if (digits.empty() || (plus && digits.front() == '-')) return std::nullopt;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

}  // namespace

std::int64_t boundedInt(const Json& value, std::int64_t minimum, std::int64_t maximum, std::int64_t fallback) {
    const std::optional<std::int64_t> parsed =
        value.is_null() ? std::nullopt : parseWholeInteger(value.is_string() ? value.get<std::string>() : value.dump());
    return std::clamp(parsed.value_or(fallback), minimum, maximum);
}

Json normalizeAccessionSettings(const Json& value) {
    const Json& map = value.is_object() ? value : Json::object();
    const Json& useCategoryCode = member(map, "useCategoryCode");
    Json settings = Json::object();
    settings["mode"] = autoMode(map) ? "auto" : "manual";
    settings["startingNumber"] = boundedInt(member(map, "startingNumber"), 1, 999'999'999, 1);
    settings["totalDigits"] = boundedInt(member(map, "totalDigits"), 1, 12, 5);
    settings["prefix"] = accessionSettingText(map, "prefix");
    settings["postfix"] = accessionSettingText(map, "postfix");
    settings["useCategoryCode"] = !(useCategoryCode.is_boolean() && !useCategoryCode.get<bool>());
    settings["categoryCodeCharacters"] = boundedInt(member(map, "categoryCodeCharacters"), 1, 4, 4);
    settings["separator"] = separatorOf(map);
    return settings;
}

Json normalizeAccessionSettingsWithMode(const Json& value, std::string_view mode) {
    Json settings = normalizeAccessionSettings(value);
    settings["mode"] = mode == "auto" ? "auto" : "manual";
    return settings;
}

Json normalizeBarcodeSettings(const Json& value) {
    const Json& map = value.is_object() ? value : Json::object();
    const Json& given = member(map, "source");
    const Json& source = given.is_null() ? member(map, "autoSource") : given;
    Json settings = Json::object();
    settings["mode"] = autoMode(map) ? "auto" : "manual";
    settings["source"] = source.is_string() && source.get<std::string>() == "accession" ? "accession" : "sequence";
    settings["startingNumber"] = boundedInt(member(map, "startingNumber"), 1, 999'999'999, 1);
    settings["totalDigits"] = boundedInt(member(map, "totalDigits"), 1, 24, 6);
    settings["prefix"] = accessionSettingText(map, "prefix");
    settings["postfix"] = accessionSettingText(map, "postfix");
    settings["separator"] = separatorOf(map);
    return settings;
}

std::string tenantAccessionMode(sqlite::Connection& executor, const std::string& tenantId) {
    const auto mode = executor.queryValue("SELECT mode FROM collection_accession_settings WHERE tenant_id = ?", {tenantId});
    if (!mode) return "manual";
    const Json text = mode->toJson();
    return text.is_string() && text.get<std::string>() == "auto" ? "auto" : "manual";
}

Json withTenantAccessionMode(sqlite::Connection& executor, const std::string& tenantId, const Json& settings) {
    return normalizeAccessionSettingsWithMode(settings, tenantAccessionMode(executor, tenantId));
}

Json libraryCatalogAcquisitionDefaults(const Json& copyFields, const Json& accessionSettings,
                                       const Json& barcodeSettings) {
    Json defaults = Json::object();
    defaults["copyFields"] = copyFields.is_object() ? copyFields : Json::object();
    // Normalising is idempotent, so settings that already carry the organization's mode keep it.
    defaults["accessionSettings"] = normalizeAccessionSettings(accessionSettings);
    defaults["barcodeSettings"] = barcodeSettings.is_object() ? barcodeSettings : Json::object();
    return defaults;
}

Json getCollectionAccessionSettings(SqliteDatabase& database, const std::string& tenantId) {
    const auto row = database.withConnection([&](sqlite::Connection& db) { return settingsRow(db, tenantId); });
    if (!row) return Json{{"tenantId", tenantId}, {"mode", "manual"}};
    return record(*row, true);
}

Json saveCollectionAccessionSettings(SqliteDatabase& database, std::int64_t expectedRevision, std::string_view mode,
                                     const std::string& tenantId, const std::optional<std::string>& updatedBy) {
    database.requireCurrentActorPermission("organization.update");
    // The signed-in actor names the change; the caller's value only stands in when none is set.
    const std::optional<std::string> actor = database.currentActorId() ? database.currentActorId() : updatedBy;
    const std::string newMode = mode == "auto" ? "auto" : "manual";
    Json result;
    database.executeTransaction([&](sqlite::Connection& db) {
        const auto row = settingsRow(db, tenantId);
        const std::int64_t currentRevision = row ? record(*row, false)["revision"].get<std::int64_t>() : 0;
        if (currentRevision != expectedRevision) throw StateError(kAccessionSettingsStaleMessage);
        if (row && record(*row, false)["mode"] == newMode) {
            result = record(*row, true);
            return;
        }
        const std::string now = utcNow();
        std::string id;
        if (!row) {
            id = newId();
            db.execute(
                "INSERT INTO collection_accession_settings (id, tenant_id, mode, revision, updated_by, created_at, "
                "updated_at) VALUES (?, ?, ?, 1, ?, ?, ?)",
                {id, tenantId, newMode, actor, now, now});
        } else {
            id = (*row)["id"].is_string() ? (*row)["id"].get<std::string>() : std::string();
            db.execute(
                "UPDATE collection_accession_settings SET mode = ?, revision = ?, updated_by = ?, updated_at = ? "
                "WHERE tenant_id = ? AND revision = ?",
                {newMode, currentRevision + 1, actor, now, tenantId, currentRevision});
            if (db.changes() != 1) throw StateError(kAccessionSettingsStaleMessage);
        }
        result = Json{{"id", id}, {"tenantId", tenantId}, {"mode", newMode}, {"revision", currentRevision + 1},
                      {"updatedAt", now}};
    });
    return result;
}

}  // namespace shelvora::collection
