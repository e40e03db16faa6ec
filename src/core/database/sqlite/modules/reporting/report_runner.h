#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

// Runs one report of the catalogue on the local store: the request is checked and narrowed (the
// definition, its filters, the period, the permission, the libraries, columns, sort, grouping and
// page), then the dataset's queries answer the rows, total, figures, comparison, groups and chart.
// Every name that reaches SQL comes from the dataset registry; every value is bound.
namespace shelvora::ReportRunner {

inline constexpr std::string_view kReportNotFound = "Report not found.";
inline constexpr std::string_view kDatesRequired = "A start date and end date are required.";
inline constexpr std::string_view kInvalidLibraryScope = "Invalid report library scope.";
inline constexpr std::string_view kNoPermittedLibrary = "No permitted library is available.";
inline constexpr std::string_view kTooManyExportRows =
    "This report has more than 100000 matching records. Narrow the filters before exporting.";
inline constexpr std::string_view kSearchTooLong = "Search text must be at most 500 characters.";
inline constexpr std::size_t kMaxExportRows = 100000;
inline constexpr std::size_t kMaxSearchLength = 500;

// Runs `work` with the store's connection under its lock; the runner takes the lock once per
// query, so a long report lets other work in between its reads.
using WithConnection = std::function<void(const std::function<void(sqlite::Connection&)>& work)>;

// Test seam: how many neighbouring table rows one read of a summary in ranges looks at (a summary
// over a wider table is read in such ranges).
void setSummaryRowSpanForTesting(long long rows);
long long summaryRowSpanForTesting();

// Test seam: how many entries of a tally's index one read of the tally in key ranges looks at, at
// least (a tally larger than that is read in such ranges); zero reads every tally in one statement.
void setTallyKeySpanForTesting(long long entries);
long long tallyKeySpanForTesting();

// Whether the action ("preview" or an export format) asks for the export permission and the
// larger page.
bool isExportAction(std::string_view action);
bool isExportFormat(std::string_view action);

// Whether the request asks for another page of a run already shown ("rows_only": true on a view):
// its answer holds the page's rows and its page number and size alone, with no total, figures,
// groups or chart, and the run is not logged again.
bool isRowsOnly(const nlohmann::ordered_json& request);

// Gives a result of the module's report (one the server answered) the "column_formats" and
// "column_codes" a local run declares for its shown columns ("applied.columns", else the report's
// defaults), keeping the entries the result already has, so that both modes show values alike.
// A report or dataset the catalogue does not know leaves the result as it is.
void addDeclaredColumnFormats(std::string_view module, std::string_view reportKey, nlohmann::ordered_json& result);

// Where the rows of an export go instead of the result: `begin` is handed the result without its
// rows (figures, chart, columns, context and "pagination.total"), then `page` each page of rows in
// report order, so the whole result is never held at once.
struct RowPages {
    std::function<void(const nlohmann::ordered_json& result)> begin;
    std::function<void(nlohmann::ordered_json&& rows)> page;
    // Opens a read-only connection of its own to the store's file. Where given, a long read in
    // table order reads its rows on two such connections at once, on two threads, without the
    // store's lock; the store's connection stands in for one that cannot be opened.
    std::function<sqlite::Connection()> openReader;
};

// The ReportResult of the request. Refusals are StateErrors carrying the sentences above or those
// of the access checks; "generated.query_ms" is left for the caller to fill. With `pages` (and not
// a rows-only request), the rows go there and the answer's "rows" stay empty.
nlohmann::ordered_json run(const WithConnection& withConnection, const std::string& tenantId,
                           const std::string& userId, const std::string& module,
                           const nlohmann::ordered_json& request, std::chrono::system_clock::time_point now,
                           const RowPages* pages = nullptr);

}  // namespace shelvora::ReportRunner
