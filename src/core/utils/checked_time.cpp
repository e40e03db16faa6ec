#include "core/utils/checked_time.h"

#include <cstdint>

namespace shelvora::checked_time {
namespace {

using namespace std::chrono;

constexpr long long kMillisecondsPerDay = 86'400'000LL;

bool digitsAt(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

CalendarDate utcDayOf(long long milliseconds) {
    long long days = milliseconds / kMillisecondsPerDay;
    if (milliseconds % kMillisecondsPerDay < 0) --days;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

}  // namespace

bool isRealDay(const CalendarDate& day) {
    if (day.month < 1 || day.month > 12 || day.day < 1 || day.day > 31) return false;
    const year_month_day ymd{year{day.year}, month{static_cast<unsigned>(day.month)},
                             std::chrono::day{static_cast<unsigned>(day.day)}};
    return ymd.ok();
}

bool inWindow(const CalendarDate& day, YearWindow window) {
    return day.year >= window.firstYear && day.year <= window.lastYear && isRealDay(day);
}

bool inWindow(const year_month_day& day, YearWindow window) {
    return day.ok() && inWindow(CalendarDate{static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
                                             static_cast<int>(static_cast<unsigned>(day.day()))},
                                window);
}

std::optional<std::string> typedDateRefusal(std::string_view label, std::string_view text, YearWindow window) {
    int year = 0;
    if (!digitsAt(text, 0, 4, year) || text.size() < 5 || text[4] != '-') return std::nullopt;
    if (year >= window.firstYear && year <= window.lastYear) return std::nullopt;
    return std::string(label) + " must fall from " + std::to_string(window.firstYear) + " to " +
           std::to_string(window.lastYear) + ".";
}

std::optional<sys_days> checkedDay(const CalendarDate& day, YearWindow window) {
    if (!inWindow(day, window)) return std::nullopt;
    return sys_days{year_month_day{year{day.year}, month{static_cast<unsigned>(day.month)},
                                   std::chrono::day{static_cast<unsigned>(day.day)}}};
}

std::optional<system_clock::time_point> checkedEpochMilliseconds(long long milliseconds, YearWindow window) {
    // Outside ±400 years of 1970 the window cannot hold it; this also keeps the day count exact.
    constexpr long long kReach = 400LL * 366 * kMillisecondsPerDay;
    if (milliseconds > kReach || milliseconds < -kReach) return std::nullopt;
    const CalendarDate day = utcDayOf(milliseconds);
    if (day.year < window.firstYear || day.year > window.lastYear) return std::nullopt;
    return system_clock::time_point{duration_cast<system_clock::duration>(std::chrono::milliseconds{milliseconds})};
}

std::optional<system_clock::time_point> checkedInstant(const CalendarDate& day, long long millisecondsIntoDay,
                                                       YearWindow window) {
    const auto start = checkedDay(day, window);
    if (!start) return std::nullopt;
    constexpr long long kReach = 400LL * 366 * kMillisecondsPerDay;
    if (millisecondsIntoDay > kReach || millisecondsIntoDay < -kReach) return std::nullopt;
    const long long milliseconds = static_cast<long long>(start->time_since_epoch().count()) * kMillisecondsPerDay +
                                   millisecondsIntoDay;
    return checkedEpochMilliseconds(milliseconds, window);
}

std::optional<CalendarDate> parseIsoDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    CalendarDate day;
    if (!digitsAt(text, 0, 4, day.year) || !digitsAt(text, 5, 2, day.month) || !digitsAt(text, 8, 2, day.day)) {
        return std::nullopt;
    }
    if (!isRealDay(day)) return std::nullopt;
    return day;
}

std::optional<system_clock::time_point> parseIsoInstant(std::string_view text, YearWindow window) {
    if (text.size() < 10) return std::nullopt;
    const auto day = parseIsoDay(text.substr(0, 10));
    if (!day) return std::nullopt;
    if (text.size() == 10) return checkedInstant(*day, 0, window);
    if (text[10] != 'T' && text[10] != ' ') return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    std::size_t at = 11;
    if (!digitsAt(text, at, 2, hour) || at + 2 >= text.size() || text[at + 2] != ':' ||
        !digitsAt(text, at + 3, 2, minute)) {
        return std::nullopt;
    }
    at += 5;
    long long fractionMilliseconds = 0;
    if (at < text.size() && text[at] == ':') {
        if (!digitsAt(text, at + 1, 2, second)) return std::nullopt;
        at += 3;
        if (at < text.size() && text[at] == '.') {
            ++at;
            std::size_t digits = 0;
            long long scale = 100;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                if (digits < 3) fractionMilliseconds += (text[at] - '0') * scale;
                scale /= 10;
                ++digits;
                ++at;
                if (digits > 9) return std::nullopt;
            }
            if (digits == 0) return std::nullopt;
        }
    }
    if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
    long long offsetMinutes = 0;
    if (at < text.size()) {
        const char sign = text[at];
        if (sign == 'Z' && at + 1 == text.size()) {
            ++at;
        } else if ((sign == '+' || sign == '-') && at + 6 == text.size() && text[at + 3] == ':') {
            int offsetHour = 0, offsetMinute = 0;
            if (!digitsAt(text, at + 1, 2, offsetHour) || !digitsAt(text, at + 4, 2, offsetMinute) || offsetHour > 23 ||
                offsetMinute > 59) {
                return std::nullopt;
            }
            offsetMinutes = (offsetHour * 60LL + offsetMinute) * (sign == '+' ? 1 : -1);
            at += 6;
        } else {
            return std::nullopt;
        }
    }
    const long long intoDay = ((hour * 60LL + minute) * 60LL + second) * 1000LL + fractionMilliseconds -
                              offsetMinutes * 60'000LL;
    return checkedInstant(*day, intoDay, window);
}

}  // namespace shelvora::checked_time
