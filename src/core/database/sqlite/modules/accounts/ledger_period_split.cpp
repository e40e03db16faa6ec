#include "core/database/sqlite/modules/accounts/ledger_period_split.h"

#include <cstdio>

#include "core/utils/date_pattern.h"

namespace shelvora::accounts {
namespace {

struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
};

std::optional<Day> parsed(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    Day day;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d", &day.year, &day.month, &day.day) != 3) return std::nullopt;
    if (!date_pattern::isValidDate(day.year, day.month, day.day)) return std::nullopt;
    return day;
}

std::string monthText(int year, int month) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d", year, month);
    return text;
}

std::string nextMonth(const Day& day) {
    return day.month == 12 ? monthText(day.year + 1, 1) : monthText(day.year, day.month + 1);
}

std::string previousMonth(const Day& day) {
    return day.month == 1 ? monthText(day.year - 1, 12) : monthText(day.year, day.month - 1);
}

bool isLastDayOfMonth(const Day& day) { return !date_pattern::isValidDate(day.year, day.month, day.day + 1); }

}  // namespace

LedgerPeriodSplit splitLedgerPeriod(const std::optional<std::string>& from, const std::optional<std::string>& to) {
    LedgerPeriodSplit split;
    const std::optional<Day> start = from ? parsed(*from) : std::nullopt;
    const std::optional<Day> end = to ? parsed(*to) : std::nullopt;
    if ((from && !start) || (to && !end)) {
        split.edges.push_back({from, std::nullopt, to});
        return split;
    }
    if (start) split.firstMonth = start->day == 1 ? monthText(start->year, start->month) : nextMonth(*start);
    if (end) split.lastMonth = isLastDayOfMonth(*end) ? monthText(end->year, end->month) : previousMonth(*end);
    if (split.firstMonth && split.lastMonth && *split.firstMonth > *split.lastMonth) {
        // No whole month inside: the ledger answers the few days there are.
        split.firstMonth.reset();
        split.lastMonth.reset();
        split.edges.push_back({from, std::nullopt, to});
        return split;
    }
    split.hasWholeMonths = true;
    if (start && start->day != 1) split.edges.push_back({from, *split.firstMonth + "-01", std::nullopt});
    if (end && !isLastDayOfMonth(*end)) split.edges.push_back({monthText(end->year, end->month) + "-01", std::nullopt, to});
    return split;
}

}  // namespace shelvora::accounts
