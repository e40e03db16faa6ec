#include "features/collection_manager/domain/periodical_schedule.h"

#include "core/database/sqlite/modules/collection_items/periodical_summary.h"
#include "core/domain/collection/periodical_copy_count.h"

namespace shelvora::periodicals {

namespace {

using collection::periodicalDateValue;
using collection::periodicalFormatDate;

bool dateAfter(const CalendarDate& a, const CalendarDate& b) {
    if (a.year != b.year) return a.year > b.year;
    if (a.month != b.month) return a.month > b.month;
    return a.day > b.day;
}

// The first of the issue, publication and cover dates that reads as a date.
std::optional<CalendarDate> copyIssueDate(const Json& copy) {
    if (!copy.is_object()) return std::nullopt;
    for (const char* key : {"issueDate", "publicationDate", "coverDate"}) {
        if (const auto it = copy.find(key); it != copy.end()) {
            if (auto date = periodicalDateValue(*it)) return date;
        }
    }
    return std::nullopt;
}

std::optional<CalendarDate> storedNoArrivalDate(const SessionCollectionRow& row) {
    return periodicalDateValue(Json(collection::periodicalNestedString(row.dataFields, {"latestNoArrivalDate"})));
}

}  // namespace

std::string periodicalFrequencyText(const SessionCollectionRow& row) {
    return collection::periodicalFrequencyValue(row.dataFields);
}

std::optional<CalendarDate> periodicalLatestSchedule(const SessionCollectionRow& row) {
    return collection::periodicalLatestScheduleDate(row.dataFields, row.copyRows);
}

std::string periodicalUpcomingDateText(const SessionCollectionRow& row) {
    const auto text = collection::periodicalUpcomingIssueDate(row.dataFields, row.copyRows);
    return text.empty() ? "-" : text;
}

std::string periodicalLatestIssueDateText(const SessionCollectionRow& row) {
    const auto date = collection::periodicalLatestIssueDate(row.dataFields, row.copyRows);
    return date ? periodicalFormatDate(*date) : "-";
}

std::string periodicalLatestNoArrivalDateText(const SessionCollectionRow& row) {
    const auto schedule = periodicalLatestSchedule(row);
    if (!schedule) {
        const auto stored = storedNoArrivalDate(row);
        return stored ? periodicalFormatDate(*stored) : "-";
    }
    bool anyOnDate = false;
    bool noArrival = false;
    bool arrived = false;
    if (row.copyRows.is_array()) {
        for (const auto& copy : row.copyRows) {
            const auto date = copyIssueDate(copy);
            if (!date || !(*date == *schedule)) continue;
            anyOnDate = true;
            (isPeriodicalNoArrivalRow(copy) ? noArrival : arrived) = true;
        }
    }
    if (!anyOnDate) {
        const auto stored = storedNoArrivalDate(row);
        return stored && *stored == *schedule ? periodicalFormatDate(*schedule) : "-";
    }
    return noArrival && !arrived ? periodicalFormatDate(*schedule) : "-";
}

std::string periodicalMonthlyCostText(const SessionCollectionRow& row, const CalendarDate& today) {
    return collection::periodicalMonthlyCostValue(row.dataFields, row.copyRows, today);
}

bool isPeriodicalDueToday(const SessionCollectionRow& row, const CalendarDate& today) {
    if (collection::isIrregularPeriodicalFrequency(periodicalFrequencyText(row))) return false;
    const auto upcoming = periodicalDateValue(Json(periodicalUpcomingDateText(row)));
    return upcoming && !dateAfter(*upcoming, today);
}

long long periodicalCurrentIssueCount(const SessionCollectionRow& row, const CalendarDate& today) {
    return isPeriodicalDueToday(row, today) ? 0 : row.currentIssuesCount;
}

bool shouldShowPeriodicalArrivalActions(const SessionCollectionRow& row, const CalendarDate& today) {
    if (row.copyRows.is_array()) {
        for (const auto& copy : row.copyRows) {
            if (!copy.is_object() || collection::isMissingPeriodicalCopy(copy)) continue;
            for (const char* key : {"issueDate", "publicationDate", "coverDate"}) {
                const auto it = copy.find(key);
                if (it == copy.end()) continue;
                if (const auto date = periodicalDateValue(*it); date && *date == today) return false;
            }
        }
    }
    if (const auto latest = periodicalDateValue(Json(periodicalLatestIssueDateText(row))); latest && *latest == today) {
        return false;
    }
    if (isPeriodicalDueToday(row, today)) return true;
    if (const auto noArrival = storedNoArrivalDate(row)) {
        const std::string frequency = periodicalFrequencyText(row);
        if (collection::isIrregularPeriodicalFrequency(frequency)) return false;
        return !dateAfter(collection::addPeriodicalFrequency(*noArrival, frequency), today);
    }
    return row.currentIssuesCount == 0 && !periodicalLatestSchedule(row);
}

}  // namespace shelvora::periodicals
