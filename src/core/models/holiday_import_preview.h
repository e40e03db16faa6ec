#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// What importing one date would do.
struct HolidayImportPreviewRow {
    static constexpr const char* kCreate = "create";
    static constexpr const char* kUpdate = "update";
    static constexpr const char* kInvalid = "invalid";

    int row = 0;                                // the sheet line of the date's first line
    std::string date;                           // the text as given, trimmed
    std::optional<std::string> normalizedDate;  // "YYYY-MM-DD"; none when the text is no date
    std::string reason;                         // merged with the other lines and the stored holiday
    std::vector<std::string> errors;
    bool valid = false;
    std::string action = kInvalid;

    static HolidayImportPreviewRow fromJson(const nlohmann::json& map);
    // {"row", "date", "normalizedDate", "reason", "errors", "valid", "action"}
    nlohmann::ordered_json toJson() const;

    bool operator==(const HolidayImportPreviewRow&) const = default;
};

// The preview of a holiday import: one row per distinct date plus one per unreadable line.
struct HolidayImportPreview {
    std::string dateFormat;  // the organization's PHP-style pattern the dates were read with
    int total = 0;
    int valid = 0;
    int invalid = 0;
    int create = 0;
    int update = 0;
    std::vector<HolidayImportPreviewRow> rows;

    static HolidayImportPreview fromJson(const nlohmann::json& map);
    // {"dateFormat", "total", "valid", "invalid", "create", "update", "rows"}
    nlohmann::ordered_json toJson() const;

    bool operator==(const HolidayImportPreview&) const = default;
};

// The answer of an applied import: "<total> holidays imported." and the preview's counts.
struct HolidayImportResult {
    std::string message;
    int imported = 0;
    int created = 0;
    int updated = 0;

    static HolidayImportResult fromJson(const nlohmann::json& map);
    // {"message", "imported", "created", "updated"}
    nlohmann::ordered_json toJson() const;

    bool operator==(const HolidayImportResult&) const = default;
};

}  // namespace shelvora
