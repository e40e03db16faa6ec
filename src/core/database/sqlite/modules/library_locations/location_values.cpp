#include "core/database/sqlite/modules/library_locations/location_values.h"

#include <cmath>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::library_locations {

std::optional<std::string> nullableText(const Json& map, const char* key) {
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return std::nullopt;
    std::string text = it->is_string() ? it->get<std::string>() : it->dump();
    text = trim(text);
    if (text.empty()) return std::nullopt;
    return text;
}

std::string rowText(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

Json rowTextOrNull(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || it->is_null()) return nullptr;
    return it->is_string() ? *it : Json(it->dump());
}

Json optionalJson(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

long long integerOf(const Json& value, long long fallback) {
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? static_cast<long long>(number) : fallback;
    }
    if (value.is_string()) {
        const std::string text = trim(value.get<std::string>());
        if (text.empty()) return fallback;
        try {
            std::size_t used = 0;
            const long long parsed = std::stoll(text, &used);
            return used == text.size() ? parsed : fallback;
        } catch (const std::exception&) {
            return fallback;
        }
    }
    return fallback;
}

Json serializeLocation(const Json& row) {
    const auto textOrNull = [&](const char* key) { return rowTextOrNull(row, key); };
    const auto textOf = [&](const char* key) { return rowText(row, key); };
    const long long references = integerOf(row.contains("reference_count") ? row["reference_count"] : Json(), 0);
    return Json{{"id", textOf("id")},
                {"tenantId", textOf("tenant_id")},
                {"libraryId", textOf("library_id")},
                {"code", textOf("code")},
                {"name", textOrNull("name")},
                {"description", textOrNull("description")},
                {"imageUrl", textOrNull("image_path")},
                {"referenceCount", references},
                {"canDelete", references == 0},
                {"createdAt", textOrNull("created_at")},
                {"updatedAt", textOrNull("updated_at")}};
}

void validateLocationCode(sqlite::Connection& db, const std::string& libraryId, const std::string& code,
                          const std::string& excludeId) {
    const std::string trimmed = trim(code);
    if (trimmed.empty()) throw refusalError(RefusalCode::shelf_code_required);
    const auto clash = db.queryValue(
        "SELECT 1 FROM library_locations WHERE library_id = ? AND LOWER(TRIM(code)) = LOWER(?) AND id <> ? LIMIT 1",
        {libraryId, trimmed, excludeId});
    if (clash) throw refusalError(RefusalCode::shelf_code_taken);
}

void recordStoreAudit(SqliteDatabase& database, sqlite::Connection& db, const std::string& type, const std::string& id,
                      const char* event, const std::string& tenantId, std::optional<Json> oldValues,
                      std::optional<Json> newValues) {
    AuditRecord record;
    record.auditableId = id;
    record.auditableType = type;
    record.event = event;
    record.tenantId = tenantId;
    record.userId = database.currentActorId();
    record.oldValues = std::move(oldValues);
    record.newValues = std::move(newValues);
    database.audit().recordAudit(db, record);
}

long long locationReferenceCount(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId,
                                 const std::string& code) {
    const auto value = db.queryValue(
        "SELECT COUNT(*) FROM copies c WHERE c.tenant_id = ? AND c.library_id = ? "
        "AND LOWER(TRIM(c.shelf_location)) = LOWER(TRIM(?)) AND c.deleted_at IS NULL",
        {tenantId, libraryId, code});
    return value ? integerOf(value->toJson()) : 0;
}

}  // namespace shelvora::library_locations
