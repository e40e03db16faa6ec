#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/utils/calendar_date.h"
#include "features/settings/domain/notification_rules.h"

namespace shelvora::notification_management {

// The filters, sort and page of the delivery history as the view holds them.
struct HistoryQuery {
    std::string search;  // sent exactly as typed
    std::string channel;
    std::string status;
    std::string event;
    std::string sort = "created_at";
    std::string direction = "desc";
    std::optional<CalendarDate> dateFrom;  // set together with dateTo
    std::optional<CalendarDate> dateTo;
    int limit = 25;
    long long offset = 0;

    bool hasDateRange() const { return dateFrom.has_value() && dateTo.has_value(); }
};

inline constexpr int kHistoryMaxPages = 999999;

// "YYYY-MM-DD" of a calendar day, the form the history reads as the organization's day.
std::string isoDayText(const CalendarDate& date);
// The filters sent for the query: "search", "library_id" (only for a library), "channel",
// "status", "event", "sort", "direction", "date_from" and "date_to" (only with a range),
// "limit" and "offset".
Map historyFilters(const HistoryQuery& query, const std::optional<std::string>& libraryId);

// The page (from 0) the offset falls on.
int historyCurrentPage(const HistoryQuery& query);
// total / limit rounded up, held between 1 and kHistoryMaxPages.
int historyPageCount(long long total, int limit);
// A page change keeps the filters; a new page size starts again at the first page.
void moveToHistoryPage(HistoryQuery& query, int page);
void setHistoryPageSize(HistoryQuery& query, int limit);
// The answer's "total" read as a whole number from its text; 0 otherwise.
long long historyTotal(const Map& result);

// A table cell of a delivery row: its value as text, "—" when absent ("0" for "attempts").
std::string historyCellText(const Map& row, std::string_view key);
// A card line's value: its text, empty when absent.
std::string historyCardText(const Map& row, std::string_view key);

}  // namespace shelvora::notification_management
