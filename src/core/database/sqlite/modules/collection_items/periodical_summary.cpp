#include "core/database/sqlite/modules/collection_items/periodical_summary.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/database/sqlite/modules/collection_items/catalog_record_layers.h"
#include "core/database/sqlite/modules/collection_items/periodical_issue_count.h"
#include "core/utils/text.h"

namespace shelvora::collection {

using namespace std::chrono;

namespace {

sys_days periodicalSummaryToDays(const CalendarDate& date) {
    return sys_days{year{date.year} / month{static_cast<unsigned>(date.month)} / day{static_cast<unsigned>(date.day)}};
}

CalendarDate periodicalSummaryFromDays(sys_days days) {
    const year_month_day ymd{days};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

bool periodicalSummaryBefore(const CalendarDate& a, const CalendarDate& b) { return periodicalSummaryToDays(a) < periodicalSummaryToDays(b); }

// A usable text: trimmed, not empty and not "-".
std::optional<std::string> periodicalSummaryUsableText(const Json& value) {
    auto text = nullableText(value);
    if (!text || *text == "-") return std::nullopt;
    return text;
}

// The first usable value of the names: each name at the top level, then in each map group.
std::string periodicalSummaryNestedString(const Json& dataFields, std::initializer_list<const char*> names) {
    if (!dataFields.is_object()) return {};
    for (const char* name : names) {
        if (auto text = periodicalSummaryUsableText(member(dataFields, name))) return *text;
        for (const auto& [key, group] : dataFields.items()) {
            if (!group.is_object()) continue;
            if (auto text = periodicalSummaryUsableText(member(group, name))) return *text;
        }
    }
    return {};
}

bool periodicalSummaryIsMissingCopy(const Json& copy) {
    for (const char* key : {"periodicalStatus", "status"}) {
        if (toLowerAscii(trim(memberText(copy, key))) == "missing") return true;
    }
    return false;
}

// The latest issue, publication or cover date over the copies (missing ones only when asked).
std::optional<CalendarDate> periodicalSummaryLatestCopyDate(const Json& copyRows, bool includeMissing) {
    std::optional<CalendarDate> latest;
    if (!copyRows.is_array()) return latest;
    for (const auto& copy : copyRows) {
        if (!includeMissing && periodicalSummaryIsMissingCopy(copy)) continue;
        for (const char* key : {"issueDate", "publicationDate", "coverDate"}) {
            const auto date = periodicalDateValue(member(copy, key));
            if (date && (!latest || periodicalSummaryBefore(*latest, *date))) latest = date;
        }
    }
    return latest;
}

std::optional<CalendarDate> periodicalSummaryLatestScheduleDate(const Json& dataFields, const Json& copyRows) {
    if (auto date = periodicalSummaryLatestCopyDate(copyRows, true)) return date;
    return periodicalDateValue(Json(periodicalSummaryNestedString(
        dataFields, {"latestScheduleDate", "latestIssueDate", "lastIssueDate", "issueDate", "publicationDate"})));
}

std::string periodicalSummaryFrequencyValue(const Json& dataFields) {
    auto text = periodicalSummaryNestedString(dataFields, {"frequency", "publicationFrequency", "periodicalFrequency"});
    return text.empty() ? "Daily" : text;
}

// A price in minor units: a number directly, else its text without commas; 0 when unreadable.
std::int64_t priceMinorUnits(const Json& value) {
    double amount = 0;
    if (value.is_number()) {
        amount = value.get<double>();
    } else {
        std::string text = scalarText(value);
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
        text = trim(text);
        if (text.empty()) return 0;
        char* end = nullptr;
        amount = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0' || !std::isfinite(amount)) return 0;
    }
    if (!std::isfinite(amount) || std::fabs(amount) > 9.0e15) return 0;
    return std::llround(amount * 100.0);
}

const Json* periodicalSummaryFirstPresent(const Json& copy, std::initializer_list<const char*> keys) {
    if (!copy.is_object()) return nullptr;
    for (const char* key : keys) {
        const auto it = copy.find(key);
        if (it != copy.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}

}  // namespace

std::string periodicalFrequencyValue(const Json& dataFields) { return periodicalSummaryFrequencyValue(dataFields); }

bool isIrregularPeriodicalFrequency(const std::string& frequency) {
    const std::string key = toLowerAscii(trim(frequency));
    return key == "-" || key == "irregular";
}

std::string periodicalNestedString(const Json& dataFields, std::initializer_list<const char*> names) {
    return periodicalSummaryNestedString(dataFields, names);
}

bool isMissingPeriodicalCopy(const Json& copy) { return periodicalSummaryIsMissingCopy(copy); }

std::optional<CalendarDate> periodicalLatestScheduleDate(const Json& dataFields, const Json& copyRows) {
    return periodicalSummaryLatestScheduleDate(dataFields, copyRows);
}

std::optional<CalendarDate> periodicalLatestIssueDate(const Json& dataFields, const Json& copyRows) {
    if (auto latest = periodicalSummaryLatestCopyDate(copyRows, false)) return latest;
    return periodicalDateValue(
        Json(periodicalSummaryNestedString(dataFields, {"latestIssueDate", "lastIssueDate", "issueDate", "publicationDate"})));
}

std::string periodicalUpcomingIssueDate(const Json& dataFields, const Json& copyRows) {
    const std::string frequency = periodicalSummaryFrequencyValue(dataFields);
    const auto scheduled = periodicalSummaryLatestScheduleDate(dataFields, copyRows);
    if (scheduled && !isIrregularPeriodicalFrequency(frequency)) {
        return periodicalFormatDate(addPeriodicalFrequency(*scheduled, frequency));
    }
    return periodicalSummaryNestedString(dataFields, {"upcomingIssueDate", "upcomingDate", "nextIssueDate", "expectedIssueDate"});
}

std::optional<CalendarDate> periodicalDateValue(const Json& value) {
    const auto text = periodicalSummaryUsableText(value);
    if (!text || text->size() < 10) return std::nullopt;
    const std::string head = text->substr(0, 10);
    if (head[4] != '-' || head[7] != '-') return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (head[i] < '0' || head[i] > '9') return std::nullopt;
    }
    const year_month_day ymd{year{std::atoi(head.substr(0, 4).c_str())},
                             month{static_cast<unsigned>(std::atoi(head.substr(5, 2).c_str()))},
                             day{static_cast<unsigned>(std::atoi(head.substr(8, 2).c_str()))}};
    if (!ymd.ok()) return std::nullopt;
    return periodicalSummaryFromDays(sys_days{ymd});
}

std::string periodicalFormatDate(const CalendarDate& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

CalendarDate addPeriodicalFrequency(const CalendarDate& date, const std::string& frequency) {
    std::string key;
    for (char c : toLowerAscii(trim(frequency))) {
        if (c != ' ' && c != '_' && c != '-' && c != '\t') key += c;
    }
    const auto addMonths = [&](int months) {
        // Day kept; a day past the month's end carries into the next month (31 January + 1 month
        // is 3 March, or 2 March in a leap year).
        const int total = date.year * 12 + (date.month - 1) + months;
        const year_month first{year{total / 12}, month{static_cast<unsigned>(total % 12 + 1)}};
        return periodicalSummaryFromDays(sys_days{first / day{1}} + days{date.day - 1});
    };
    int stepDays = 36500;
    if (key == "daily") stepDays = 1;
    else if (key == "weekly") stepDays = 7;
    else if (key == "fortnightly" || key == "biweekly") stepDays = 14;
    else if (key == "monthly") return addMonths(1);
    else if (key == "quarterly") return addMonths(3);
    else if (key == "halfyearly" || key == "semiannual" || key == "semiannually") return addMonths(6);
    else if (key == "annual" || key == "annually" || key == "yearly") return addMonths(12);
    // Calendar days, so a change of summer time never moves the date.
    return periodicalSummaryFromDays(periodicalSummaryToDays(date) + days{stepDays});
}

std::string periodicalMonthlyCostValue(const Json& dataFields, const Json& copyRows, const CalendarDate& today) {
    std::int64_t total = 0;
    if (copyRows.is_array()) {
        for (const auto& copy : copyRows) {
            if (periodicalSummaryIsMissingCopy(copy)) continue;
            const Json* dated = periodicalSummaryFirstPresent(copy, {"issueDate", "publicationDate", "coverDate"});
            if (dated == nullptr) continue;
            const auto date = periodicalDateValue(*dated);
            if (!date || date->year != today.year || date->month != today.month) continue;
            const Json* price = periodicalSummaryFirstPresent(copy, {"pricePerCopy", "price", "purchasePrice", "cost"});
            if (price != nullptr) total += priceMinorUnits(*price);
        }
    }
    if (total > 0) {
        if (total % 100 == 0) return std::to_string(total / 100);
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%lld.%02lld", static_cast<long long>(total / 100),
                      static_cast<long long>(total % 100));
        return buffer;
    }
    auto stored = periodicalSummaryNestedString(dataFields, {"monthlyCost", "currentMonthCost", "periodicalMonthlyCost"});
    return stored.empty() || stored == "0" ? "0" : stored;
}

bool isPeriodicalMetadataPayload(const Json& dataFields, const std::string& materialTypeKey, const Json& copyRows) {
    if (isPeriodicalMaterialType(materialTypeKey)) return true;
    if (dataFields.is_object() && member(dataFields, "periodical").is_object()) return true;
    if (!copyRows.is_array()) return false;
    return std::any_of(copyRows.begin(), copyRows.end(), [](const Json& copy) {
        for (const char* key : {"issueDate", "publicationDate", "coverDate", "periodicalStatus", "issueNumber",
                                "volumeNumber", "pricePerCopy"}) {
            if (nullableText(member(copy, key))) return true;
        }
        return false;
    });
}

Json periodicalDataFieldsWithIssueSummary(const Json& dataFields, const std::string& materialTypeKey,
                                          const Json& copyRows, const CalendarDate& today) {
    return periodicalDataFieldsWithIssueSummary(dataFields, materialTypeKey, copyRows, [&] { return today; });
}

Json periodicalDataFieldsWithIssueSummary(const Json& dataFields, const std::string& materialTypeKey,
                                          const Json& copyRows, const std::function<CalendarDate()>& today) {
    return periodicalSanitisedDataFieldsWithIssueSummary(sanitizeTenantCatalogDataFields(dataFields), materialTypeKey,
                                                         copyRows, today);
}

Json periodicalSanitisedDataFieldsWithIssueSummary(Json fields, const std::string& materialTypeKey, const Json& copyRows,
                                                   const std::function<CalendarDate()>& today) {
    if (!isPeriodicalMetadataPayload(fields, materialTypeKey, copyRows)) return fields;
    const bool hasCopies = copyRows.is_array() && !copyRows.empty();
    Json periodical = member(fields, "periodical").is_object() ? fields["periodical"] : Json::object();
    const std::string frequency = periodicalSummaryFrequencyValue(fields);
    periodical["frequency"] = frequency;

    std::string latestIssue;
    std::string upcoming;
    std::string schedule;
    if (hasCopies) {
        if (const auto latest = periodicalLatestIssueDate(fields, copyRows)) latestIssue = periodicalFormatDate(*latest);
        upcoming = periodicalUpcomingIssueDate(fields, copyRows);
        const auto scheduled = periodicalSummaryLatestScheduleDate(fields, copyRows);
        if (scheduled) schedule = periodicalFormatDate(*scheduled);
    }
    periodical["latestIssueDate"] = latestIssue;
    periodical["upcomingIssueDate"] = upcoming;
    periodical["latestScheduleDate"] = schedule;
    periodical["monthlyCost"] = periodicalMonthlyCostValue(fields, copyRows, today());
    fields["periodical"] = std::move(periodical);
    return fields;
}

std::string periodicalCurrentShelfLocation(const Json& copyRows) {
    if (!copyRows.is_array()) return {};
    struct Issue {
        std::string key;
        std::optional<std::chrono::system_clock::time_point> sortDate;
        std::size_t firstPosition = 0;
        bool archived = true;
        std::vector<std::size_t> rows;
    };
    std::vector<Issue> issues;
    for (std::size_t position = 0; position < copyRows.size(); ++position) {
        const auto& copy = copyRows[position];
        const auto key = periodicalIssueCountKey(copy, position);
        auto it = std::find_if(issues.begin(), issues.end(), [&](const Issue& issue) { return issue.key == key; });
        if (it == issues.end()) {
            issues.push_back({key, periodicalIssueCountSortDate(copy), position, true, {}});
            it = std::prev(issues.end());
        }
        it->archived = it->archived && periodicalIssueCountIsArchived(copy);
        it->rows.push_back(position);
    }
    const Issue* current = nullptr;
    for (const auto& issue : issues) {
        if (issue.archived) continue;
        const auto newer = [](const Issue& a, const Issue& b) {
            if (a.sortDate && b.sortDate && *a.sortDate != *b.sortDate) return *a.sortDate > *b.sortDate;
            if (a.sortDate.has_value() != b.sortDate.has_value()) return a.sortDate.has_value();
            return a.firstPosition > b.firstPosition;
        };
        if (current == nullptr || newer(issue, *current)) current = &issue;
    }
    if (current == nullptr) return {};
    std::vector<std::string> locations;
    std::vector<std::string> seen;
    for (const auto position : current->rows) {
        const auto& copy = copyRows[position];
        if (isPeriodicalNoArrivalCopy(copy)) continue;
        const auto location = nullableText(member(copy, "shelfLocation"));
        if (!location) continue;
        const auto folded = toLowerUnicode(*location);
        if (std::find(seen.begin(), seen.end(), folded) != seen.end()) continue;
        seen.push_back(folded);
        locations.push_back(*location);
    }
    return join(locations, ", ");
}

}  // namespace shelvora::collection
