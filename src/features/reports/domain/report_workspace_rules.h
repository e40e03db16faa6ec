#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// What the reports workspace decides without widgets: which modules and actions a user may use,
// how a module's reports are listed, which period a run asks for, and the requests it sends to
// the reporting service.
namespace shelvora::report_workspace {

using Json = nlohmann::ordered_json;
using PermissionCheck = std::function<bool(std::string_view key)>;

// The module's report key for "view" or "export" holds (accounts reports also need
// "accounts.view"), by the same keys the reporting service checks.
bool moduleAllows(std::string_view module, std::string_view action, const PermissionCheck& hasPermission);

// One heading of the report list: a category of the catalogue, or the user's popular reports.
struct ReportSection {
    std::string category;  // empty for the popular section
    std::vector<Json> reports;
};

inline constexpr std::size_t kPopularReports = 6;

// The popular section first (the user's favourites, then the reports used most and most
// recently; when the user has used none, the catalogue's popular reports), at most six; then
// every category in the order it first appears, each with its reports in catalogue order.
std::vector<ReportSection> sectionsOf(const std::vector<Json>& definitions);

// The definitions whose name, description or key holds the search text (any letter case), every
// one for an empty search.
std::vector<Json> matching(const std::vector<Json>& definitions, std::string_view search,
                           const std::function<std::string(const std::string&)>& localized);

// "member_type_id" -> "Member Type"; "library_id" -> "Library".
std::string filterLabel(std::string_view filterKey);

// The filters a librarian chooses on the form: those of the definition without the period's dates.
std::vector<std::string> formFilters(const Json& definition);

// The period of a run. "custom" needs both days, the first not after the last; "all" asks for no
// period (the runner applies none for a preset it does not know).
struct Period {
    std::string preset = "this_month";  // "all", "today", "this_month", "this_year" or "custom"
    std::optional<std::string> dateFrom;  // "YYYY-MM-DD"
    std::optional<std::string> dateTo;

    bool complete() const;
};

// The period a definition opens with: its default preset, else no period (a stock report such as
// the collection summary covers every record unless the librarian narrows it).
Period initialPeriod(const Json& definition);

// The run request of the chosen report: its key, the chosen filters (blank ones left out), the
// period, the comparison switch and the page (from 1) of 50 rows.
Json runRequest(const std::string& reportKey, const Json& filters, const Period& period, bool comparePrevious,
                long long page, long long perPage = 50);

// The export dialog's choices.
struct ExportChoice {
    std::string format = "excel";  // "csv", "excel", "word" or "pdf"
    std::string paper = "A4";       // "A4", "A3" or "Letter"
    std::string orientation = "portrait";
    bool includeFilters = true;
    bool includeSummary = true;
    bool includeChart = true;
    bool includeTable = true;
    bool includeGeneratedBy = true;
};

// The file extension of an export format.
std::string exportExtension(std::string_view format);

// The export request: the run request without its page, the choices, and the texts the file is
// written with (`presentation`: "localized_title", "localized_labels", "date_format", ...).
Json exportRequest(const Json& run, const ExportChoice& choice, const Json& presentation);

// The name the save dialog suggests: the report key's name part and the day, with the extension.
std::string suggestedFileName(const std::string& reportKey, const std::string& day, std::string_view format);

// The key of the module's summary report: "<module>.summary" when the module lists it, else its
// first overview report, else its first report; empty for no reports.
std::string summaryReportKey(const std::string& module, const std::vector<Json>& definitions);

// The text of a JSON value as a cell shows it: strings as they are, numbers as written, null empty.
std::string cellText(const Json& value);

// Whether a run found no records at all (its total is 0), so that an empty chart says "No records"
// only then and otherwise that there is nothing to chart.
bool foundNoRecords(const Json& result);

// A chart's value axis from 0: a step of 1, 2, 2.5 or 5 times a power of ten giving four or five
// intervals up to the largest value, a whole step for counts (never 0.25 of a loan).
struct ChartAxis {
    double top = 1;
    double step = 1;
    int ticks = 2;
};
ChartAxis chartAxis(double largest, bool wholeNumbers);

}  // namespace shelvora::report_workspace
