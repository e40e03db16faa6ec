#include "core/database/sqlite/modules/members/member_dates.h"

#include <cstdio>
#include <set>
#include <re2/re2.h>

#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/utils/text.h"
#include "core/utils/linear_pattern.h"
#include "core/utils/text_shape.h"

namespace shelvora::members {

namespace {

std::chrono::sys_days daysOf(const CalendarDate& date) {
    return std::chrono::sys_days{std::chrono::year(date.year) / std::chrono::month(static_cast<unsigned>(date.month)) /
                                 std::chrono::day(static_cast<unsigned>(date.day))};
}

std::optional<CalendarDate> existingDate(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                          std::chrono::day(static_cast<unsigned>(day))};
    if (!ymd.ok()) return std::nullopt;
    return CalendarDate{year, month, day};
}

std::optional<int> smallNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    return std::stoi(text);
}

std::optional<std::string> firstRowText(sqlite::Connection& db, const char* sql) {
    const auto value = db.queryValue(sql);
    if (!value || value->isNull()) return std::nullopt;
    const Json json = value->toJson();
    std::string text = trim(json.is_string() ? json.get<std::string>() : json.dump());
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

std::string organizationDateFormat(sqlite::Connection& db) {
    if (db.tableExists("library_info") && hasColumn(db, "library_info", "date_format")) {
        if (auto format = firstRowText(db, "SELECT date_format FROM library_info ORDER BY rowid LIMIT 1")) return *format;
    }
    if (db.tableExists("tenants") && hasColumn(db, "tenants", "date_format")) {
        if (auto format = firstRowText(db, "SELECT date_format FROM tenants ORDER BY rowid LIMIT 1")) return *format;
    }
    return "d/m/Y";
}

std::optional<CalendarDate> parseDateByPattern(std::string_view text, std::string_view pattern) {
    std::string expression;
    std::string letters;
    for (const char c : pattern) {
        switch (c) {
            case 'Y': expression += R"((\d{4}))"; letters += c; break;
            case 'y': expression += R"((\d{2}))"; letters += c; break;
            case 'M': expression += "([A-Za-z]{3,})"; letters += c; break;
            case 'd': case 'j': case 'm': case 'n': expression += R"((\d{1,2}))"; letters += c; break;
            default:
                expression += re2::RE2::QuoteMeta(re2::StringPiece(&c, 1));
        }
    }
    // Month names are the longest part; a longer text is no date.
    const std::string_view input = trimView(text);
    if (input.size() > 64) return std::nullopt;
    const re2::RE2 compiled(expression);
    const auto groups = fullMatchGroups(compiled, input);
    if (!groups || groups->size() < letters.size()) return std::nullopt;

    static const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    int year = 2000, month = 1, day = 1;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const std::string& group = (*groups)[i];
        const auto number = smallNumber(group);
        switch (letters[i]) {
            case 'd': case 'j': if (number) day = *number; break;
            case 'm': case 'n': if (number) month = *number; break;
            case 'Y': if (number) year = *number; break;
            case 'y': if (number) year = 2000 + *number; break;
            case 'M': {
                const std::string name = toLowerAscii(trim(group));
                for (int m = 0; name.size() >= 3 && m < 12; ++m) {
                    if (name.compare(0, 3, kMonths[m]) == 0) month = m + 1;
                }
                break;
            }
        }
    }
    return existingDate(year, month, day);
}

std::optional<std::string> normalizeDateValue(std::string_view text, std::string_view pattern) {
    const std::string value = trim(text);
    if (isInternalDate(value)) return value;
    if (const auto date = parseDateByPattern(value, pattern)) return formatCalendarDate(*date);
    return std::nullopt;
}

Json normalizeDateFieldValues(sqlite::Connection& db, const std::vector<sqlite::Row>& enabledFields,
                              const Json& fieldValues) {
    if (fieldValues.empty()) return fieldValues;
    std::set<std::string> dateKeys;
    for (const auto& field : enabledFields) {
        if (textAt(field, "input_type").value_or("") == "date") dateKeys.insert(textAt(field, "field_key").value_or(""));
    }
    if (dateKeys.empty()) return fieldValues;
    const std::string pattern = organizationDateFormat(db);
    Json normalized = Json::array();
    for (const auto& entry : fieldValues) {
        Json copy = entry;
        const std::string shown = trim(display(entry.value("value", Json(nullptr))));
        if (dateKeys.count(fieldKeyOf(entry)) && !shown.empty()) {
            if (auto date = normalizeDateValue(shown, pattern)) copy["value"] = *date;
        }
        normalized.push_back(std::move(copy));
    }
    return normalized;
}

std::string formatCalendarDate(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<CalendarDate> readCalendarDate(std::string_view text) {
    // "YYYY-MM-DD", perhaps followed by a time after "T" or a space.
    const std::string_view trimmed = trimView(text);
    if (trimmed.size() < 10 || !text_shape::isIsoDateShape(trimmed.substr(0, 10))) return std::nullopt;
    if (trimmed.size() > 10 && trimmed[10] != 'T' && trimmed[10] != ' ') return std::nullopt;
    const std::string digits(trimmed.substr(0, 10));
    return existingDate(std::stoi(digits.substr(0, 4)), std::stoi(digits.substr(5, 2)), std::stoi(digits.substr(8, 2)));
}

CalendarDate addCalendarDays(const CalendarDate& date, long long days) {
    const std::chrono::year_month_day shifted{daysOf(date) + std::chrono::days(days)};
    return {static_cast<int>(shifted.year()), static_cast<int>(static_cast<unsigned>(shifted.month())),
            static_cast<int>(static_cast<unsigned>(shifted.day()))};
}

bool isBefore(const CalendarDate& a, const CalendarDate& b) { return daysOf(a) < daysOf(b); }

CalendarDate organizationToday(sqlite::Connection& db, std::chrono::system_clock::time_point now) {
    return collection::organizationDayAt(db, now);
}

}  // namespace shelvora::members
