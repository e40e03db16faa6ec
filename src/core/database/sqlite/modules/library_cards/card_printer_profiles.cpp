#include "core/database/sqlite/modules/library_cards/card_printer_profiles.h"

#include <cmath>

#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora::library_cards {
namespace {

constexpr const char* kCardProfileDefaultName = "Default Printer Profile";
constexpr const char* kCardProfileOwnerCondition = "tenant_id = ? AND user_id IN (SELECT value FROM json_each(?))";

Json roundedOrNull(const std::optional<double>& value) {
    return value ? Json(roundedToThousandths(*value)) : Json();
}

std::optional<Json> storedCardProfile(const CardScope& scope, const std::string& id) {
    return scope.db.queryOne("SELECT * FROM library_card_printer_calibration_profiles WHERE id = ?", {id});
}

}  // namespace

Json normalizeCalibrationData(const Json& value, const std::string& now) {
    if (!value.is_object() || value.empty()) return Json::object();
    const auto numberOr = [&value](const char* key, double fallback) {
        const Json given = memberValue(value, key);
        return given.is_null() ? fallback : realFrom(given).value_or(fallback);
    };
    const double expected = numberOr("expected_ruler_mm", 100);
    const double tolerance = numberOr("tolerance_mm", 0.5);
    const auto horizontal = realFrom(memberValue(value, "measured_horizontal_mm"));
    const auto vertical = realFrom(memberValue(value, "measured_vertical_mm"));
    const auto errorOf = [expected](const std::optional<double>& measured) -> std::optional<double> {
        if (!measured) return std::nullopt;
        return roundedToThousandths(*measured - expected);
    };
    const auto horizontalError = errorOf(horizontal);
    const auto verticalError = errorOf(vertical);
    const auto within = [tolerance](const std::optional<double>& error) {
        return error && std::isfinite(*error) && std::isfinite(tolerance) && std::fabs(*error) <= tolerance;
    };
    const bool validated = within(horizontalError) && within(verticalError);
    const auto measuredAt = textOf(memberValue(value, "measured_at"));
    const Json options = memberValue(value, "profile_options");

    Json data = Json::object();
    data["schema"] = "shelvora.printer_calibration_measurement";
    data["schema_version"] = 1;
    data["expected_ruler_mm"] = roundedToThousandths(expected);
    data["measured_horizontal_mm"] = roundedOrNull(horizontal);
    data["measured_vertical_mm"] = roundedOrNull(vertical);
    data["horizontal_error_mm"] = roundedOrNull(horizontalError);
    data["vertical_error_mm"] = roundedOrNull(verticalError);
    data["tolerance_mm"] = roundedToThousandths(tolerance);
    data["validation_status"] = validated ? "validated" : "needs_adjustment";
    data["measured_at"] = measuredAt ? *measuredAt : now;
    data["profile_options"] = options.is_object() ? options : Json::object();
    return data;
}

Json profileRow(const Json& stored) {
    Json row = stored;
    for (const char* key : {"paper_width_mm", "paper_height_mm"}) {
        const Json value = memberValue(stored, key);
        row[key] = value.is_null() ? Json() : Json(realFrom(value).value_or(0));
    }
    for (const char* key : {"x_offset_mm", "y_offset_mm"}) row[key] = realFrom(memberValue(stored, key)).value_or(0);
    for (const char* key : {"back_rotation_deg", "printer_rotation_deg", "print_density"}) {
        row[key] = integerFrom(memberValue(stored, key)).value_or(0);
    }
    for (const char* key : {"scale_x_percent", "scale_y_percent"}) {
        const Json value = memberValue(stored, key);
        row[key] = value.is_null() ? 100.0 : realFrom(value).value_or(0);
    }
    row["dpi"] = integerFrom(memberValue(stored, "dpi")).value_or(300);
    row["mirror_print"] = readFlag(memberValue(stored, "mirror_print"), false);
    row["show_cutting_guides"] = readFlag(memberValue(stored, "show_cutting_guides"), true);
    row["show_registration_marks"] = readFlag(memberValue(stored, "show_registration_marks"), true);
    row["calibration_data"] = decodeJsonMap(memberValue(stored, "calibration_data"));
    return row;
}

std::vector<Json> profileRows(const CardScope& scope) {
    std::vector<Json> profiles;
    if (scope.ownerKeys.empty()) return profiles;
    for (const auto& stored :
         scope.db.query(std::string("SELECT * FROM library_card_printer_calibration_profiles WHERE ") + kCardProfileOwnerCondition +
                            " AND deleted_at IS NULL ORDER BY updated_at DESC",
                        {scope.tenant, boundTexts(scope.ownerKeys)})) {
        profiles.push_back(profileRow(stored));
    }
    return profiles;
}

Json saveProfile(const CardScope& scope, const Json& profile) {
    if (scope.actor.empty()) throw refusalError(RefusalCode::printer_calibration_user_required);
    const Json given = profile.is_object() ? profile : Json::object();
    std::string id = trimmedMember(given, "id");
    std::optional<Json> stored;
    if (!id.empty()) {
        stored = storedCardProfile(scope, id);
        // Only the actor's own live row of this organization may be written under its id.
        if (stored && (memberText(*stored, "tenant_id").value_or("") != scope.tenant ||
                       !scope.ownsKey(memberText(*stored, "user_id").value_or("")) ||
                       !memberValue(*stored, "deleted_at").is_null())) {
            throw refusalError(RefusalCode::printer_profile_unavailable);
        }
    } else {
        id = SecurityService::generateUuidV7();
    }
    std::string name = trimmedMember(given, "name");
    if (name.empty()) name = kCardProfileDefaultName;
    if (text_shape::longerThan(name, 255)) throw refusalError(RefusalCode::printer_profile_name_too_long);
    if (scope.db.queryOne(std::string("SELECT 1 FROM library_card_printer_calibration_profiles WHERE ") + kCardProfileOwnerCondition +
                              " AND name = ? COLLATE NOCASE AND id <> ? AND deleted_at IS NULL LIMIT 1",
                          {scope.tenant, boundTexts(scope.ownerKeys), name, id})) {
        throw refusalError(RefusalCode::printer_profile_name_taken);
    }

    const auto wordOr = [&given](const char* key, const char* fallback) {
        return memberText(given, key).value_or(fallback);
    };
    const auto realOrNull = [&given](const char* key) -> sqlite::Value {
        const Json value = memberValue(given, key);
        if (value.is_null()) return {};
        return realFrom(value).value_or(0);
    };
    const auto scale = [&given](const char* key) {
        const Json value = memberValue(given, key);
        return value.is_null() ? 100.0 : realFrom(value).value_or(0);
    };
    const auto whole = [&given](const char* key, long long fallback) {
        return integerFrom(memberValue(given, key)).value_or(fallback);
    };
    const auto flag = [&given](const char* key, bool absent) {
        const Json value = memberValue(given, key);
        return value.is_null() ? (absent ? 1 : 0) : writeFlag(value);
    };
    const std::string createdAt =
        stored ? memberText(*stored, "created_at").value_or(scope.now) : memberText(given, "created_at").value_or(scope.now);
    const sqlite::Params values{scope.tenant,
                                scope.actor,
                                name,
                                memberText(given, "printer_fingerprint"),
                                wordOr("media_type", "finite"),
                                wordOr("page_size", "A4"),
                                wordOr("page_orientation", "portrait"),
                                wordOr("dimension_unit", "mm"),
                                realOrNull("paper_width_mm"),
                                realOrNull("paper_height_mm"),
                                wordOr("start_position", "top_left"),
                                wordOr("duplex_mode", "single_sided"),
                                wordOr("flip_direction", "horizontal"),
                                realFrom(memberValue(given, "x_offset_mm")).value_or(0),
                                realFrom(memberValue(given, "y_offset_mm")).value_or(0),
                                whole("back_rotation_deg", 0),
                                scale("scale_x_percent"),
                                scale("scale_y_percent"),
                                whole("printer_rotation_deg", 0),
                                flag("mirror_print", false),
                                wordOr("media_detection", "continuous"),
                                whole("dpi", 300),
                                whole("print_density", 0),
                                flag("show_cutting_guides", true),
                                flag("show_registration_marks", true),
                                normalizeCalibrationData(memberValue(given, "calibration_data"), scope.now).dump(),
                                createdAt,
                                scope.now,
                                id};
    if (stored) {
        scope.db.execute(
            "UPDATE library_card_printer_calibration_profiles SET tenant_id = ?, user_id = ?, name = ?, "
            "printer_fingerprint = ?, media_type = ?, page_size = ?, page_orientation = ?, dimension_unit = ?, "
            "paper_width_mm = ?, paper_height_mm = ?, start_position = ?, duplex_mode = ?, flip_direction = ?, "
            "x_offset_mm = ?, y_offset_mm = ?, back_rotation_deg = ?, scale_x_percent = ?, scale_y_percent = ?, "
            "printer_rotation_deg = ?, mirror_print = ?, media_detection = ?, dpi = ?, print_density = ?, "
            "show_cutting_guides = ?, show_registration_marks = ?, calibration_data = ?, created_at = ?, "
            "updated_at = ?, deleted_at = NULL WHERE id = ?",
            values);
    } else {
        scope.db.execute(
            "INSERT INTO library_card_printer_calibration_profiles (tenant_id, user_id, name, printer_fingerprint, "
            "media_type, page_size, page_orientation, dimension_unit, paper_width_mm, paper_height_mm, start_position, "
            "duplex_mode, flip_direction, x_offset_mm, y_offset_mm, back_rotation_deg, scale_x_percent, "
            "scale_y_percent, printer_rotation_deg, mirror_print, media_detection, dpi, print_density, "
            "show_cutting_guides, show_registration_marks, calibration_data, created_at, updated_at, id) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            values);
    }
    return profileRow(*storedCardProfile(scope, id));
}

void deleteProfile(const CardScope& scope, const std::string& profileId) {
    const std::string id = trim(profileId);
    if (id.empty() || scope.ownerKeys.empty()) return;
    // A deleted profile gives its name up, as a deleted list does.
    scope.db.execute(std::string("UPDATE library_card_printer_calibration_profiles SET deleted_at = ?1, "
                                 "name = name || ' [deleted:' || id || ']' WHERE id = ?2 AND deleted_at IS NULL AND "
                                 "tenant_id = ?3 AND user_id IN (SELECT value FROM json_each(?4))"),
                     {scope.now, id, scope.tenant, boundTexts(scope.ownerKeys)});
}

}  // namespace shelvora::library_cards
