#include "core/database/sqlite/modules/holiday_import.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <stdexcept>

#include <unicode/unistr.h>

#include "core/database/sqlite/modules/organization_calendar_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/date_pattern.h"
#include "core/utils/json_text.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace holiday_import {
namespace {

// Case-insensitive comparison key of a reason piece (Unicode case folding).
std::string foldedCase(std::string_view text) {
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.foldCase();
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::optional<int> readRowNumber(const nlohmann::json& value) {
    const auto text = jsonText(value);
    if (!text) return std::nullopt;
    const std::string digits = trim(*text);
    try {
        std::size_t used = 0;
        const int number = std::stoi(digits, &used);
        if (used == digits.size()) return number;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

std::string phpDatePatternToIntl(std::string_view phpPattern) {
    std::string out;
    for (const char c : phpPattern) {
        switch (c) {
            case 'Y': out += "yyyy"; break;
            case 'y': out += "yy"; break;
            case 'm': out += "MM"; break;
            case 'n': out += "M"; break;
            case 'd': out += "dd"; break;
            case 'j': out += "d"; break;
            case 'M': out += "MMM"; break;
            case 'F': out += "MMMM"; break;
            case 'l': out += "EEEE"; break;
            case 'D': out += "EEE"; break;
            case '\'': out += "''"; break;
            default:
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                    out += '\'';
                    out += c;
                    out += '\'';
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::optional<std::string> parseImportedDate(std::string_view text, std::string_view phpPattern, int currentYear) {
    if (text.empty()) return std::nullopt;
    const std::string pattern = phpDatePatternToIntl(phpPattern);
    const auto date = date_pattern::parseDate(pattern, text, currentYear);
    if (!date) return std::nullopt;
    using namespace std::chrono;
    const sys_days day{year_month_day{year(date->year), month(date->month), std::chrono::day(date->day)}};
    if (date_pattern::format(pattern, date_pattern::fieldsOfWallClock(day)) != text) return std::nullopt;
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date->year, date->month, date->day);
    return std::string(iso);
}

std::string mergeHolidayReasons(std::optional<std::string_view> first, std::optional<std::string_view> second) {
    std::vector<std::string> kept;
    std::vector<std::string> keys;
    for (const auto& reason : {first, second}) {
        for (const auto& raw : split(reason.value_or(""), ';')) {
            std::string piece = trim(raw);
            if (piece.empty()) continue;
            std::string key = foldedCase(piece);
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
            keys.push_back(std::move(key));
            kept.push_back(std::move(piece));
        }
    }
    return join(kept, "; ");
}

std::vector<HolidayRow> readHolidayImportRows(const nlohmann::json& rows) {
    std::vector<HolidayRow> out;
    if (!rows.is_array()) return out;
    int position = 2;
    for (const auto& item : rows) {
        HolidayRow row;
        row.row = position;
        if (item.is_object()) {
            if (item.contains("row")) row.row = readRowNumber(item.at("row")).value_or(position);
            row.date = trim(jsonText(item, "date").value_or(""));
            row.reason = trim(jsonText(item, "reason").value_or(""));
        }
        out.push_back(std::move(row));
        ++position;
    }
    return out;
}

}  // namespace holiday_import

// --- Preview and apply (members of OrganizationCalendarModule) ---------------------------------

namespace {

constexpr const char* kRowCountRefused = "Import must contain between 1 and 5000 rows.";
constexpr const char* kReasonTooLong = "Combined reason must not exceed 255 characters.";
constexpr const char* kDefaultDateFormat = "d/m/Y";
constexpr std::size_t kReasonLimit = 255;
// Holidays are read from ten years back (old loans' due dates) to ten years ahead.
constexpr int kHolidayYearsReach = 10;
// Dates per lookup of existing holidays, well under the engine's bound-parameter limit.
constexpr std::size_t kLookupChunk = 400;

std::size_t codePoints(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string columnText(const sqlite::Row& row, const char* column) {
    const auto it = row.find(column);
    if (it == row.end() || it->is_null()) return {};
    return jsonText(*it).value_or("");
}

int currentYear(const Clock& clock) {
    using namespace std::chrono;
    return static_cast<int>(year_month_day{floor<days>(clock.now())}.year());
}

}  // namespace

HolidayImportPreview OrganizationCalendarModule::previewOrganizationHolidayImportData(
    std::string_view tenantId, const std::vector<HolidayRow>& rows) {
    requireUpdatePermission();
    return _database.withConnection([&](sqlite::Connection& db) { return preview(db, tenantId, rows); });
}

HolidayImportPreview OrganizationCalendarModule::preview(sqlite::Connection& db, std::string_view tenantId,
                                                         const std::vector<HolidayRow>& rows) {
    if (rows.empty() || rows.size() > kMaxImportRows) throw std::invalid_argument(kRowCountRefused);

    HolidayImportPreview result;
    result.dateFormat = calendarSettings(db, tenantId).dateFormat;
    // A blank pattern reads no date at all; the organization's default applies instead.
    if (isBlank(result.dateFormat)) result.dateFormat = kDefaultDateFormat;
    const int year = currentYear(*_clock);

    std::map<std::string, std::size_t> rowOfDate;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        HolidayImportPreviewRow row;
        row.row = rows[i].row > 0 ? rows[i].row : static_cast<int>(i) + 2;
        row.date = trim(rows[i].date);
        row.reason = trim(rows[i].reason);
        row.normalizedDate = holiday_import::parseImportedDate(row.date, result.dateFormat, year);
        if (!row.normalizedDate) {
            row.errors.push_back("Date must match " + result.dateFormat + ".");
            result.rows.push_back(std::move(row));
            continue;
        }
        if (const int heldYear = std::stoi(row.normalizedDate->substr(0, 4));
            heldYear < year - kHolidayYearsReach || heldYear > year + kHolidayYearsReach) {
            // A year like 0001 or 9999 is a typing slip, and a stored one would follow every due date.
            row.errors.push_back("Holiday dates must fall from " + std::to_string(year - kHolidayYearsReach) + " to " +
                                 std::to_string(year + kHolidayYearsReach) + ".");
            row.normalizedDate.reset();
            result.rows.push_back(std::move(row));
            continue;
        }
        if (const auto seen = rowOfDate.find(*row.normalizedDate); seen != rowOfDate.end()) {
            auto& earlier = result.rows[seen->second];
            earlier.reason = holiday_import::mergeHolidayReasons(earlier.reason, row.reason);
            continue;
        }
        rowOfDate.emplace(*row.normalizedDate, result.rows.size());
        result.rows.push_back(std::move(row));
    }

    // Reasons of the holidays the organization already has on these dates.
    std::map<std::string, std::string> existing;
    std::vector<std::string> dates;
    for (const auto& [date, index] : rowOfDate) dates.push_back(date);
    for (std::size_t start = 0; start < dates.size(); start += kLookupChunk) {
        const std::size_t end = std::min(dates.size(), start + kLookupChunk);
        std::string placeholders;
        sqlite::Params params{std::string(tenantId)};
        for (std::size_t i = start; i < end; ++i) {
            placeholders += i == start ? "?" : ", ?";
            params.emplace_back(dates[i]);
        }
        for (const auto& found :
             db.query("SELECT holiday_date, reason FROM organization_holidays WHERE tenant_id = ? AND holiday_date IN (" +
                          placeholders + ")",
                      params)) {
            existing[columnText(found, "holiday_date")] = columnText(found, "reason");
        }
    }

    for (auto& row : result.rows) {
        if (!row.errors.empty()) continue;
        const auto stored = existing.find(*row.normalizedDate);
        if (stored != existing.end()) row.reason = holiday_import::mergeHolidayReasons(stored->second, row.reason);
        if (codePoints(row.reason) > kReasonLimit) row.errors.push_back(kReasonTooLong);
    }

    for (auto& row : result.rows) {
        row.valid = row.errors.empty();
        if (!row.valid) {
            row.action = HolidayImportPreviewRow::kInvalid;
            ++result.invalid;
        } else if (existing.contains(*row.normalizedDate)) {
            row.action = HolidayImportPreviewRow::kUpdate;
            ++result.valid;
            ++result.update;
        } else {
            row.action = HolidayImportPreviewRow::kCreate;
            ++result.valid;
            ++result.create;
        }
    }
    result.total = static_cast<int>(result.rows.size());
    return result;
}

HolidayImportResult OrganizationCalendarModule::applyOrganizationHolidayImportData(
    std::string_view tenantId, const std::vector<HolidayRow>& rows) {
    requireUpdatePermission();
    const auto actor = _database.currentActorId();
    HolidayImportPreview checked;
    // The preview runs inside the writing transaction, so the counts it answers are the rows written.
    _database.executeTransaction([&](sqlite::Connection& db) {
        checked = preview(db, tenantId, rows);
        if (checked.invalid > 0) throw refusalError(RefusalCode::holiday_import_rows_invalid);
        const std::string time = now();
        for (const auto& row : checked.rows) {
            const std::string reasonText = trim(row.reason);
            const sqlite::Value reason = reasonText.empty() ? sqlite::Value() : sqlite::Value(reasonText);
            const auto found = db.queryValue(
                "SELECT id FROM organization_holidays WHERE tenant_id = ? AND holiday_date = ? LIMIT 1",
                {std::string(tenantId), *row.normalizedDate});
            if (found) {
                db.execute("UPDATE organization_holidays SET reason = ?, updated_by = ?, updated_at = ? WHERE id = ?",
                           {reason, actor, time, *found});
            } else {
                db.execute(
                    "INSERT INTO organization_holidays (id, tenant_id, holiday_date, reason, created_by, updated_by, "
                    "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {SecurityService::generateUuidV7(), std::string(tenantId), *row.normalizedDate, reason, actor, actor,
                     time, time});
            }
        }
    });
    _database.markAsDirty();

    HolidayImportResult result;
    result.imported = checked.total;
    result.created = checked.create;
    result.updated = checked.update;
    result.message = std::to_string(checked.total) + " holidays imported.";
    return result;
}

}  // namespace shelvora
