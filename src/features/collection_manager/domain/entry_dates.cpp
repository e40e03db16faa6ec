#include "features/collection_manager/domain/entry_dates.h"

#include <cstdio>
#include <tuple>

#include "core/utils/date_formatter.h"
#include "core/utils/date_pattern.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

bool entryDateDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

int entryDateNumber(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

bool entryDateBefore(const CalendarDate& a, const CalendarDate& b) {
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

}  // namespace

std::optional<CalendarDate> parseEntryIsoDate(std::string_view text) {
    const std::string_view trimmed = trimView(text);
    if (trimmed.size() < 10 || trimmed[4] != '-' || trimmed[7] != '-') return std::nullopt;
    if (!entryDateDigits(trimmed.substr(0, 4)) || !entryDateDigits(trimmed.substr(5, 2)) ||
        !entryDateDigits(trimmed.substr(8, 2))) {
        return std::nullopt;
    }
    const CalendarDate date{entryDateNumber(trimmed.substr(0, 4)), entryDateNumber(trimmed.substr(5, 2)),
                            entryDateNumber(trimmed.substr(8, 2))};
    if (!date_pattern::isValidDate(date.year, date.month, date.day)) return std::nullopt;
    return date;
}

std::string formatEntryIsoDate(const CalendarDate& date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

std::string formatDateForField(std::string_view stored, std::string_view datePattern) {
    if (trimView(stored).empty()) return "";
    return DateFormatter::formatDateOnly(stored, datePattern);
}

CalendarDate entryPickerInitialDate(std::string_view stored, const CalendarDate& today) {
    const auto date = parseEntryIsoDate(stored);
    if (!date) return today;
    if (entryDateBefore(*date, kEntryFirstPickableDate)) return kEntryFirstPickableDate;
    if (entryDateBefore(kEntryLastPickableDate, *date)) return kEntryLastPickableDate;
    return *date;
}

}  // namespace shelvora
