#include "features/settings/domain/notification_history_query.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace shelvora::notification_management {

std::string isoDayText(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

Map historyFilters(const HistoryQuery& query, const std::optional<std::string>& libraryId) {
    Map filters = Map::object();
    filters["search"] = query.search;
    if (libraryId && !libraryId->empty()) filters["library_id"] = *libraryId;
    filters["channel"] = query.channel;
    filters["status"] = query.status;
    filters["event"] = query.event;
    filters["sort"] = query.sort;
    filters["direction"] = query.direction;
    // The picked calendar days themselves: converting them through a clock time could move
    // them to the day before.
    if (query.hasDateRange()) {
        filters["date_from"] = isoDayText(*query.dateFrom);
        filters["date_to"] = isoDayText(*query.dateTo);
    }
    filters["limit"] = query.limit;
    filters["offset"] = query.offset;
    return filters;
}

int historyCurrentPage(const HistoryQuery& query) {
    if (query.limit <= 0) return 0;
    return static_cast<int>(std::min<long long>(query.offset / query.limit, kHistoryMaxPages));
}

int historyPageCount(long long total, int limit) {
    if (limit <= 0 || total <= 0) return 1;
    const long long pages = (total + limit - 1) / limit;
    return static_cast<int>(std::clamp<long long>(pages, 1, kHistoryMaxPages));
}

void moveToHistoryPage(HistoryQuery& query, int page) {
    query.offset = static_cast<long long>(query.limit) * std::max(0, page);
}

void setHistoryPageSize(HistoryQuery& query, int limit) {
    query.limit = limit;
    query.offset = 0;
}

long long historyTotal(const Map& result) {
    const std::string text = textAt(result, "total");
    long long total = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), total);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
    return total;
}

std::string historyCardText(const Map& row, std::string_view key) { return textOf(fieldOf(row, key)).value_or(""); }

std::string historyCellText(const Map& row, std::string_view key) {
    if (const auto value = textOf(fieldOf(row, key))) return *value;
    return key == "attempts" ? "0" : "—";
}

}  // namespace shelvora::notification_management
