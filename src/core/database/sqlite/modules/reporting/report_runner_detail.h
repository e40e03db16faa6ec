#pragma once

#include <atomic>
#include <cctype>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/reporting/report_datasets.h"
#include "core/database/sqlite/modules/reporting/report_period.h"
#include "core/database/sqlite/modules/reporting/report_runner.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/models/report_definition.h"

// What the report runner's files share: the run's settled request (Plan), the SQL it builds with
// its bound values, and the steps one file hands another (summaries and figures, the page's ids
// and rows, reads in table order).
namespace shelvora::ReportRunner::report_runner_detail {

using Json = nlohmann::ordered_json;
using ReportDatasets::Dataset;
using ReportDatasets::ValueKind;

// The rows that one read in key ranges of an index keeps ({key_range} in the SQL): those whose key
// (a text, never NULL) lies after `after` and up to `last`, each bound open where it is absent.
struct KeyRange {
    std::string column;
    std::optional<sqlite::Value> after;
    std::optional<sqlite::Value> last;
};

// What the placeholders of the registry's SQL stand for in this run.
struct Bindings {
    std::vector<std::string> libraries;
    std::string now;
    std::string today;
    std::string currency;
    std::string utcOffset = "0 seconds";
    std::string tenant;
    std::optional<KeyRange> keyRange;
};

// SQL text with its parameters in the order they appear.
struct Sql {
    std::string text;
    sqlite::Params params;

    void add(std::string_view piece, const Bindings& bindings, const std::vector<sqlite::Value>* values = nullptr) {
        std::size_t at = 0;
        while (at < piece.size()) {
            const auto open = piece.find('{', at);
            if (open == std::string_view::npos) {
                text.append(piece.substr(at));
                break;
            }
            const auto close = piece.find('}', open);
            const auto name = piece.substr(open + 1, close == std::string_view::npos ? 0 : close - open - 1);
            text.append(piece.substr(at, open - at));
            if (name == "libraries") {
                placeholders(bindings.libraries.size());
                for (const auto& id : bindings.libraries) params.emplace_back(id);
            } else if (name == "now") {
                placeholders(1);
                params.emplace_back(bindings.now);
            } else if (name == "tenant") {
                placeholders(1);
                params.emplace_back(bindings.tenant);
            } else if (name == "today") {
                placeholders(1);
                params.emplace_back(bindings.today);
            } else if (name == "currency") {
                placeholders(1);
                params.emplace_back(bindings.currency);
            } else if (name == "utc_offset") {
                placeholders(1);
                params.emplace_back(bindings.utcOffset);
            } else if (name == "key_range") {
                // A key is a text (its column's affinity): the empty text and the empty blob bound
                // every key, so that an open end is still a range the planner reads as narrow as
                // the others (a range open at one end may be read through another index whole).
                if (bindings.keyRange) {
                    const std::string& column = bindings.keyRange->column;
                    if (bindings.keyRange->after) {
                        text += " AND " + column + " > ?";
                        params.push_back(*bindings.keyRange->after);
                    } else {
                        text += " AND " + column + " >= ''";
                    }
                    if (bindings.keyRange->last) {
                        text += " AND " + column + " <= ?";
                        params.push_back(*bindings.keyRange->last);
                    } else {
                        text += " AND " + column + " < x''";
                    }
                }
            } else if (name == "value" && values) {
                placeholders(values->size());
                params.insert(params.end(), values->begin(), values->end());
            } else {
                // Not a placeholder (a brace inside an SQL text literal).
                text.append(piece.substr(open, 1));
                at = open + 1;
                continue;
            }
            at = close + 1;
        }
    }
    void add(const Sql& other) {
        text += other.text;
        params.insert(params.end(), other.params.begin(), other.params.end());
    }
    void placeholders(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    }
};

// The run's settled request.
struct Plan {
    ReportDefinition definition;
    const Dataset* dataset = nullptr;
    const ReportDatasets::Scope* scope = nullptr;
    std::string action;
    Json filters = Json::object();
    std::optional<std::string> search;
    std::optional<ReportPeriod::Window> window;
    std::string zoneId;
    std::vector<std::string> columns;
    std::vector<std::pair<std::string, bool>> sort;  // column, descending
    std::optional<std::string> groupBy;
    ReportChart chart;
    bool comparePrevious = false;
    long long page = 1;
    long long perPage = 50;
    Bindings bindings;
    std::string datePreset;
};

// The rows a read keeps: those whose `column` (the dataset's id or row position) is one of
// `values`, or without values, lies between `from` and `to`; or, for a read in key ranges of an
// index (a tally's or the dataset's scope index), the rows in the range `keys` of one library
// (every permitted library where `library` is empty).
struct Only {
    const std::string& column;
    const std::vector<sqlite::Value>* values = nullptr;
    long long from = 0;
    long long to = 0;
    std::string library;
    std::optional<KeyRange> keys;
};

// Whether `visit` accepts the name after "<alias>." at each place it appears in `sql` outside a
// longer name.
template <typename Visit>
bool namesUnder(const std::string& sql, const std::string& alias, const Visit& visit) {
    const auto isNameCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    const std::string prefix = alias + ".";
    for (auto at = sql.find(prefix); at != std::string::npos; at = sql.find(prefix, at + 1)) {
        if (at > 0 && (isNameCharacter(sql[at - 1]) || sql[at - 1] == '.')) continue;
        auto end = at + prefix.size();
        while (end < sql.size() && isNameCharacter(sql[end])) ++end;
        if (!visit(sql.substr(at + prefix.size(), end - at - prefix.size()))) return false;
    }
    return true;
}

// The first and last rowid of the dataset's table.
using RowSpan = std::pair<long long, long long>;

// The page cache, in KiB, while a page or a summary is read in table order with its rows joined:
// room for the table's pages and the joined rows' (holdings, records and their indexes) together.
// The read streams its table once but revisits the joined rows once for every pass its rows make
// over them; with less room the streamed table pushes them out, and each pass reads and decrypts
// them from the file again (at a million copies the copies take about 160 MB, the joined tables
// and indexes about 80 MB). The cache takes memory only as pages are read. A read of the rows
// apart from their shared records reads each record once and keeps the usual cache.
constexpr long long kTableOrderCacheKib = 262144;

// How many neighbouring table rows one read of a summary by ranges looks at: at a million copies
// a range of rows that all match takes up to about 70 ms (2,500 rows took 100-120 ms), and the
// store's lock is let go between ranges.
extern std::atomic<long long> summaryRowSpan;

// How many entries of a tally's index one read of it in key ranges looks at, at least (all the
// entries of a key are read together): at a million copies a range of the per-holding tally
// takes about 40 ms. Zero reads every tally whole.
extern std::atomic<long long> tallyKeySpan;

// The parts of a summary read in ranges, one at a time; none once every part is given.
using NextPart = std::function<std::optional<Only>()>;

struct Summary {
    Json kpis;
    Json groups = Json::array();
};

// How many rows one read of shown columns covers: a page of an export is read in batches, each
// under its own short hold of the store's lock.
constexpr std::size_t kRowBatch = 500;

// The page's rows in report order: each one's id, and its place in its table where the dataset
// has one.
struct PageKeys {
    std::vector<sqlite::Value> ids;
    std::vector<sqlite::Value> rows;
};

[[noreturn]] void refuse(std::string_view sentence);

std::optional<std::string> textField(const Json& request, const char* key);

long long integerField(const Json& request, const char* key, long long fallback);

bool flagField(const Json& request, const char* key);

std::string quoted(const std::string& key);

// The dataset's rows with the named columns (and "__id", "__weight", and "__period", "__row" and
// "__shared", the key of the row's shared record, when asked), as a subquery text; from `tally`
// when given (see tallyServing), else one row per record.
Sql rowQuery(const Plan& whole, const std::vector<std::string>& columnKeys, bool withPeriod,
             const std::optional<ReportPeriod::Window>& window, const std::string& tenantId,
             const Only* only = nullptr, const ReportDatasets::Tally* tally = nullptr,
             bool withRow = false, bool withShared = false);

// Whether `sql` names no column under any of `aliases`.
bool namesNone(const std::string& sql, const std::vector<std::string>& aliases);

// The first of the dataset's tallies that gives the same sums as its records for a read of `keyed`
// columns (read as they are: group keys, tests) and `summed` columns (read only through sums), in
// the window: the read, its conditions and its period name no column the tally does not keep, and
// the summed ones read the kept sums only through sums. None for a search, which reads each
// record's own texts.
const ReportDatasets::Tally* tallyServing(const Plan& plan, const std::vector<std::string>& keyed,
                                          const std::vector<std::string>& summed,
                                          const std::optional<ReportPeriod::Window>& window, bool withPeriod,
                                          const std::string& tenantId);

// The number of records of the rows read.
std::string recordCount(const ReportDatasets::Tally* tally);

std::vector<sqlite::Row> read(const WithConnection& withConnection, const Sql& sql);

Json cellValue(Json value, ValueKind kind);

ValueKind kindOf(const Dataset& d, const std::string& key);

// The format and the closed list of codes of each known column that has them; entries already in
// the maps are kept.
void declareColumnFormats(const Dataset& d, const std::vector<std::string>& columns, Json& formats, Json& codes);

// The figures with the organization's currency named on each money figure: every money sum is
// in that currency (see amountSum), and a figure shown without it reads as a bare number.
Json withCurrency(Json kpis, const std::string& currency);

// The span of the dataset's table, none when it is empty.
std::optional<RowSpan> tableSpan(const WithConnection& withConnection, const Dataset& d);

// The number of rowids after the first of the span, as an unsigned count, which cannot overflow.
unsigned long long widthOf(const RowSpan& span);

// Whether the plan of `sql` reads the dataset's table whole (in table or index order) instead of
// finding its rows through an index.
bool scansTable(sqlite::Connection& db, const Dataset& d, const Sql& sql);

// The parts in which a summary (figures, groups, chart) is read, none where one statement
// (`whole`) reads it. A tally that keeps a key order is read in key ranges of its index when it is
// larger than one range. Otherwise a dataset of one row a record that no tally serves is read in
// parts where its one statement would read the table whole (ranges of table rows, over a table
// wider than one range) or every row of the permitted libraries through an index searched by them
// alone (key ranges of the dataset's scope index, where it has one): that statement would hold
// the store's lock for as long as reading every row takes; the parts read the same rows in short
// holds. A summary whose rows a narrower index finds stays one statement.
std::optional<NextPart> rangedParts(const WithConnection& withConnection, const Plan& plan,
                                    const ReportDatasets::Tally* tally, const Sql& whole);

// The ranges in which a grouped dataset's run reads its groups, none where one statement reads
// them: every permitted library's records together are fewer than one range, or the dataset has no
// range key. Each call gives the ranges anew.
std::optional<NextPart> groupRanges(const WithConnection& withConnection, const Plan& plan);

Json figures(const WithConnection& withConnection, const Plan& plan, const std::optional<ReportPeriod::Window>& window,
             const std::string& tenantId);

// The run's figures and groups in one read of its rows. Every figure is a sum (of values or of
// ones), so its total is the sum of its value in each group; the totals are taken over all groups
// before the list is cut to the largest.
Summary summaryOf(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId);

// The chart over the report's groups reads no rows again: `groups` holds the largest groups by
// count and `total` the row count.
Json chart(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId, const Json& groups,
           long long total);

std::vector<std::string> knownColumns(const Dataset& d, const Json& requested);

std::vector<std::pair<std::string, bool>> sortOf(const Plan& plan, const Json& requested);

Sql pageIdsSql(const Plan& plan, const std::string& tenantId);

PageKeys pageIds(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId);

// The statement's column of that name, or -1.
int columnIndex(const sqlite::Statement& statement, std::string_view name);

// The page's ids read in parts (rangedParts) where one statement would sort every row it finds
// after reading the table whole or every row of the permitted libraries: each part answers its
// first rows in report order, as many as end the page, and only the first that many of the parts
// read so far are kept; the page is then cut from them in report order. None where one statement
// reads the page ids.
std::optional<PageKeys> rangedPageIds(const WithConnection& withConnection, const Plan& plan,
                                      const std::string& tenantId);

// The shown cells of the page's rows, in the order of their ids. Where the rows' places in their
// table are known, each batch is a run of neighbouring rows in table order, so a long page (an
// export) reads the table's pages one after another instead of jumping between them.
Json pageRows(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId,
              const PageKeys& keys);

// The page of a grouped run read in ranges (groupRanges): each range's groups with their sort keys
// and, where the page cannot be read by its ids, their shown cells; a group's parts added up over
// the ranges (its summed columns) or taken from its first part (the others, the same in every
// part); then put in report order as the page ids' ORDER BY does, and the page cut from them. A
// dataset whose group is one record under its id (a title's holding) reads the page's rows by
// their ids, as a page of one statement does.
Json groupedPageRows(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId,
                     const NextPart& parts);

// The span of the dataset's table when the page is best read in one pass over the table: a long
// page (longer than one batch) of a run of one row a record whose `total` is known and at most an
// export's, matching a large share of the table or more than kScatteredRows, in a period or not,
// or whose page ids would be found by reading the table whole (no index finds its rows). Such a
// run's page ids would be one statement fetching and sorting every matching row under the lock.
std::optional<RowSpan> tableOrderSpan(const WithConnection& withConnection, const Plan& plan,
                                      std::optional<long long> total, const std::string& tenantId);

// The page's rows read in table order over `span`: each read looks at up to kRowSpan neighbouring
// table rows and keeps up to kRowBatch of them, under its own short hold of the store's lock. The
// columns of the rows' shared record (a copy's holding and title) are read once per record, not
// once per row. The rows are then put in report order here, as the page ids' ORDER BY does (sort
// keys under their collation, then the id), and the page is cut from them. So no statement sorts
// every row under the lock, and each table page is read once.
// With `pages` (an export), the rows' own cells are kept packed as their values (PackedValueRows)
// and the shared records' as values alone while the table is read; once in report order the rows
// are made page by page and handed on, and no rows are answered. Given RowPages::openReader and a
// table of more than two reads, the reads go to two connections of its own on two threads (the
// store's lock not held), the store's connection standing in for one that cannot be opened.
Json tableOrderRows(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId,
                    const RowSpan& span, const RowPages* pages = nullptr);

// The rows of a long page (an export) handed to `pages` in report order, a page at a time. A run
// best read in table order is read so once, its cells kept packed (tableOrderRows); for any
// other the page's ids (and places in the table) are found first, narrow, then each page's cells
// are read by them. A grouped run's groups are added up over every range before any is known whole, so its
// rows are read as a page of the screen's and then handed on in pages.
void streamRows(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId,
                std::optional<long long> total, const RowPages& pages);

}  // namespace shelvora::ReportRunner::report_runner_detail
