#include "core/models/holiday_import_preview.h"

#include <charconv>

#include "core/utils/json_text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::optional<std::string> holidayPreviewTextOf(const nlohmann::json& map, const char* key) {
    if (!map.is_object()) return std::nullopt;
    return jsonText(map, key);
}

int holidayPreviewIntOf(const nlohmann::json& map, const char* key) {
    if (!map.is_object() || !map.contains(key)) return 0;
    const auto& value = map.at(key);
    if (value.is_number_integer()) return value.get<int>();
    const std::string text = jsonText(value).value_or("");
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

}  // namespace

HolidayImportPreviewRow HolidayImportPreviewRow::fromJson(const nlohmann::json& map) {
    HolidayImportPreviewRow row;
    row.row = holidayPreviewIntOf(map, "row");
    row.date = holidayPreviewTextOf(map, "date").value_or("");
    row.normalizedDate = holidayPreviewTextOf(map, "normalizedDate");
    row.reason = holidayPreviewTextOf(map, "reason").value_or("");
    if (map.is_object() && map.contains("errors") && map.at("errors").is_array()) {
        for (const auto& error : map.at("errors")) {
            if (auto text = jsonText(error)) row.errors.push_back(*text);
        }
    }
    row.valid = map.is_object() && map.contains("valid") && map.at("valid").is_boolean()
                    ? map.at("valid").get<bool>()
                    : row.errors.empty();
    row.action = holidayPreviewTextOf(map, "action").value_or(row.valid ? kCreate : kInvalid);
    return row;
}

nlohmann::ordered_json HolidayImportPreviewRow::toJson() const {
    return Json{{"row", row},
                {"date", date},
                {"normalizedDate", normalizedDate ? Json(*normalizedDate) : Json()},
                {"reason", reason},
                {"errors", errors},
                {"valid", valid},
                {"action", action}};
}

HolidayImportPreview HolidayImportPreview::fromJson(const nlohmann::json& map) {
    HolidayImportPreview preview;
    preview.dateFormat = holidayPreviewTextOf(map, "dateFormat").value_or("");
    preview.total = holidayPreviewIntOf(map, "total");
    preview.valid = holidayPreviewIntOf(map, "valid");
    preview.invalid = holidayPreviewIntOf(map, "invalid");
    preview.create = holidayPreviewIntOf(map, "create");
    preview.update = holidayPreviewIntOf(map, "update");
    if (map.is_object() && map.contains("rows") && map.at("rows").is_array()) {
        for (const auto& row : map.at("rows")) preview.rows.push_back(HolidayImportPreviewRow::fromJson(row));
    }
    return preview;
}

nlohmann::ordered_json HolidayImportPreview::toJson() const {
    Json list = Json::array();
    for (const auto& row : rows) list.push_back(row.toJson());
    return Json{{"dateFormat", dateFormat}, {"total", total},   {"valid", valid}, {"invalid", invalid},
                {"create", create},         {"update", update}, {"rows", list}};
}

HolidayImportResult HolidayImportResult::fromJson(const nlohmann::json& map) {
    HolidayImportResult result;
    result.message = holidayPreviewTextOf(map, "message").value_or("");
    result.imported = holidayPreviewIntOf(map, "imported");
    result.created = holidayPreviewIntOf(map, "created");
    result.updated = holidayPreviewIntOf(map, "updated");
    return result;
}

nlohmann::ordered_json HolidayImportResult::toJson() const {
    return Json{{"message", message}, {"imported", imported}, {"created", created}, {"updated", updated}};
}

}  // namespace shelvora
