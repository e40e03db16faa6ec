#include "core/database/sqlite/modules/reporting/report_runner.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <set>
#include <unordered_map>
#include <utility>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/members/member_dates.h"
#include "core/database/sqlite/modules/reporting/packed_value_rows.h"
#include "core/database/sqlite/modules/reporting/report_access.h"
#include "core/database/sqlite/modules/reporting/report_datasets.h"
#include "core/database/sqlite/modules/reporting/report_partial_sums.h"
#include "core/database/sqlite/modules/reporting/report_period.h"
#include "core/database/sqlite/larger_page_cache.h"
#include "core/database/sqlite/sqlite_value_order.h"
#include "core/errors/errors.h"
#include "core/reports/report_export_progress.h"
#include "core/reports/report_export_values.h"
#include "core/services/backend/unavailable_accounts_reporting_services.h"
#include "core/services/reporting_definition_catalog.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora::ReportRunner {

namespace report_runner_detail {
namespace {

using Json = nlohmann::ordered_json;
using ReportDatasets::Dataset;
using ReportDatasets::ValueKind;

constexpr std::size_t kMaxFilterValues = 100;
constexpr std::size_t kMaxFilterValueLength = 500;
constexpr std::size_t kChartCategories = 12;
// A grouping by a near-unique field (titles, members) lists its largest groups only.
constexpr int kMaxGroups = 1000;

[[noreturn]] void refuse(std::string_view sentence) { throw StateError(std::string(sentence)); }

std::optional<std::string> textField(const Json& request, const char* key) {
    const auto found = request.find(key);
    if (found == request.end() || !found->is_string()) return std::nullopt;
    std::string text = trim(found->get<std::string>());
    if (text.empty()) return std::nullopt;
    return text;
}

long long integerField(const Json& request, const char* key, long long fallback) {
    const auto found = request.find(key);
    if (found == request.end()) return fallback;
    if (found->is_number_integer()) return found->get<long long>();
    if (found->is_number_float()) return static_cast<long long>(found->get<double>());
    if (found->is_string()) {
        try {
            return std::stoll(found->get<std::string>());
        } catch (const std::exception&) {
        }
    }
    return fallback;
}

bool flagField(const Json& request, const char* key) {
    const auto found = request.find(key);
    return found != request.end() && found->is_boolean() && found->get<bool>();
}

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

std::string quoted(const std::string& key) { return sqlite::quoteIdentifier(key); }

// A filter's values as bound parameters: texts and numbers, blanks and "all" left out.
std::vector<sqlite::Value> filterValues(const Json& value, bool lower) {
    std::vector<sqlite::Value> values;
    const auto addOne = [&](const Json& entry) {
        if (entry.is_string()) {
            std::string text = trim(entry.get<std::string>());
            if (lower) text = toLowerAscii(text);
            if (text.empty() || toLowerAscii(text) == "all") return;
            if (text.size() > kMaxFilterValueLength) refuse("A report filter value is too long.");
            values.emplace_back(text);
        } else if (entry.is_number_integer()) {
            values.emplace_back(std::to_string(entry.get<long long>()));
        }
    };
    if (value.is_array()) {
        if (value.size() > kMaxFilterValues) refuse("A report filter has too many values.");
        for (const auto& entry : value) addOne(entry);
    } else {
        addOne(value);
    }
    return values;
}

// "= {value}" becomes "IN ({value})" for more than one value.
std::string conditionFor(const std::string& condition, std::size_t valueCount) {
    if (valueCount <= 1) return condition;
    std::string text = condition;
    const auto at = text.find("= {value}");
    if (at != std::string::npos) text.replace(at, 9, "IN ({value})");
    return text;
}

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

// The column a period window filters on: the scope's own, else the dataset's.
std::string periodColumnOf(const Plan& plan) {
    return plan.scope && !plan.scope->periodColumn.empty() ? plan.scope->periodColumn : plan.dataset->periodColumn;
}

// The WHERE clause of the dataset in the plan's window.
Sql whereClause(const Plan& plan, const std::optional<ReportPeriod::Window>& window, const std::string& tenantId) {
    const Dataset& d = *plan.dataset;
    Sql where;
    where.text = " WHERE ";
    where.text += d.tenantCondition;
    where.params.emplace_back(tenantId);
    where.add(" AND ", plan.bindings);
    where.add(d.libraryCondition, plan.bindings);
    if (!d.baseCondition.empty()) {
        where.add(" AND (", plan.bindings);
        where.add(d.baseCondition, plan.bindings);
        where.text += ")";
    }
    if (plan.scope) {
        where.add(" AND (", plan.bindings);
        where.add(plan.scope->condition, plan.bindings);
        where.text += ")";
    }
    for (const auto& [key, value] : plan.filters.items()) {
        const auto* filter = d.filter(key);
        if (!filter) continue;
        const auto values = filterValues(value, filter->lowerValues);
        if (values.empty()) continue;
        where.add(" AND (", plan.bindings);
        where.add(conditionFor(filter->condition, values.size()), plan.bindings, &values);
        where.text += ")";
    }
    if (window) {
        const std::string column = periodColumnOf(plan);
        where.text += " AND " + column + " >= ? AND " + column + " < ?";
        if (d.periodIsDate) {
            where.params.emplace_back(window->dateFrom);
            where.params.emplace_back(window->nextDate);
        } else {
            where.params.emplace_back(window->startUtc);
            where.params.emplace_back(window->endUtc);
        }
    }
    if (plan.search && !d.searchColumns.empty()) {
        const std::string pattern = "%" + sqlite::escapeLike(*plan.search) + "%";
        where.text += " AND (";
        for (std::size_t i = 0; i < d.searchColumns.size(); ++i) {
            where.text += (i == 0 ? "" : " OR ") + d.searchColumns[i] + " LIKE ? ESCAPE '\\'";
            where.params.emplace_back(pattern);
        }
        where.text += ")";
    }
    return where;
}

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

// The dataset's rows with the named columns (and "__id", "__weight", and "__period", "__row" and
// "__shared", the key of the row's shared record, when asked), as a subquery text; from `tally`
// when given (see tallyServing), else one row per record.
Sql rowQuery(const Plan& whole, const std::vector<std::string>& columnKeys, bool withPeriod,
             const std::optional<ReportPeriod::Window>& window, const std::string& tenantId,
             const Only* only = nullptr, const ReportDatasets::Tally* tally = nullptr,
             bool withRow = false, bool withShared = false) {
    // A part of a read in key ranges: the run narrowed to the part's library and range.
    Plan narrowed;
    if (only && only->keys) {
        narrowed = whole;
        if (!only->library.empty()) narrowed.bindings.libraries = {only->library};
        narrowed.bindings.keyRange = only->keys;
    }
    const Plan& plan = only && only->keys ? narrowed : whole;
    const Dataset& d = *plan.dataset;
    Sql sql;
    sql.text = "SELECT ";
    std::set<std::string> seen;
    for (const auto& key : columnKeys) {
        const auto* column = d.column(key);
        if (!column || !seen.insert(key).second) continue;
        sql.add(column->sql, plan.bindings);
        sql.text += " AS " + quoted(key) + ", ";
    }
    // A tally row stands for several records: it has no id of one.
    sql.text += (tally ? std::string("NULL") : d.idSql) + " AS \"__id\", " +
                (tally ? tally->weight : std::string("1")) + " AS \"__weight\"";
    if (withRow) sql.text += ", " + d.rowSql + " AS \"__row\"";
    if (withShared) sql.text += ", " + d.shared.key + " AS \"__shared\"";
    if (withPeriod) {
        const std::string column = periodColumnOf(plan);
        sql.text += ", " + (d.groupBy.empty() ? column : "MIN(" + column + ")") + " AS \"__period\"";
    }
    if (tally) {
        sql.add(" FROM ", plan.bindings);
        sql.add(tally->from, plan.bindings);
    } else {
        sql.text += " FROM " + d.from;
    }
    sql.add(whereClause(plan, window, tenantId));
    if (only && only->values) {
        // The id is a function of the grouping, so keeping rows by id keeps whole groups.
        sql.text += " AND " + only->column + " IN (";
        sql.placeholders(only->values->size());
        sql.text += ")";
        sql.params.insert(sql.params.end(), only->values->begin(), only->values->end());
    } else if (only && !only->keys) {
        sql.text += " AND " + only->column + " BETWEEN ? AND ?";
        sql.params.emplace_back(only->from);
        sql.params.emplace_back(only->to);
    } else if (only && !tally) {
        // A tally keeps the range in its own rows; the records here.
        sql.add("{key_range}", plan.bindings);
    }
    if (!d.groupBy.empty()) sql.text += " GROUP BY " + d.groupBy;
    return sql;
}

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

// Whether `sql` names no column under any of `aliases`.
bool namesNone(const std::string& sql, const std::vector<std::string>& aliases) {
    return std::all_of(aliases.begin(), aliases.end(), [&](const std::string& alias) {
        return namesUnder(sql, alias, [](const std::string&) { return false; });
    });
}

// Whether every column that `sql` names under one of the tally's aliases is one the tally keeps:
// as it is, or (when `summed`) also as a sum; and no alias the tally does not read appears.
bool namesOnly(const ReportDatasets::Tally& tally, const std::string& sql, bool summed) {
    if (!namesNone(sql, tally.unread)) return false;
    for (const auto& kept : tally.kept) {
        const auto in = [](const std::vector<std::string>& list, const std::string& name) {
            return std::find(list.begin(), list.end(), name) != list.end();
        };
        if (!namesUnder(sql, kept.alias, [&](const std::string& name) {
                return in(kept.keys, name) || (summed && in(kept.sums, name));
            })) {
            return false;
        }
    }
    return true;
}

// The first of the dataset's tallies that gives the same sums as its records for a read of `keyed`
// columns (read as they are: group keys, tests) and `summed` columns (read only through sums), in
// the window: the read, its conditions and its period name no column the tally does not keep, and
// the summed ones read the kept sums only through sums. None for a search, which reads each
// record's own texts.
const ReportDatasets::Tally* tallyServing(const Plan& plan, const std::vector<std::string>& keyed,
                                          const std::vector<std::string>& summed,
                                          const std::optional<ReportPeriod::Window>& window, bool withPeriod,
                                          const std::string& tenantId) {
    const Dataset& d = *plan.dataset;
    if (d.tallies.empty() || plan.search) return nullptr;
    const std::string where = whereClause(plan, window, tenantId).text;
    for (const auto& tally : d.tallies) {
        const auto serves = [&] {
            if (!namesOnly(tally, where, false)) return false;
            if (withPeriod && !namesOnly(tally, periodColumnOf(plan), false)) return false;
            for (const auto& key : keyed) {
                const auto* column = d.column(key);
                if (column && !namesOnly(tally, column->sql, false)) return false;
            }
            for (const auto& key : summed) {
                const auto* column = d.column(key);
                if (column && !namesOnly(tally, column->sql, true)) return false;
            }
            return true;
        };
        if (serves()) return &tally;
    }
    return nullptr;
}

// The number of records of the rows read.
std::string recordCount(const ReportDatasets::Tally* tally) {
    return tally ? "COALESCE(SUM(\"__weight\"), 0)" : "COUNT(*)";
}

std::vector<sqlite::Row> read(const WithConnection& withConnection, const Sql& sql) {
    std::vector<sqlite::Row> rows;
    withConnection([&](sqlite::Connection& db) { rows = db.query(sql.text, sql.params); });
    return rows;
}

std::string decimalText(long long minor) {
    const bool negative = minor < 0;
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(minor) : minor;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu", negative ? "-" : "", magnitude / 100, magnitude % 100);
    return buffer;
}

Json cellValue(Json value, ValueKind kind) {
    if (value.is_null()) return nullptr;
    switch (kind) {
        case ValueKind::Count:
        case ValueKind::Minor:
            if (value.is_number_integer()) return value;
            if (value.is_number()) return static_cast<long long>(value.get<double>());
            return nullptr;
        case ValueKind::Decimal:
            if (value.is_number()) return decimalText(value.is_number_integer() ? value.get<long long>()
                                                                               : static_cast<long long>(value.get<double>()));
            return nullptr;
        case ValueKind::Date:
            if (value.is_string()) return value.get<std::string>().substr(0, 10);
            return value.dump();
        default:
            if (value.is_string()) return value;
            return value.dump();
    }
}

ValueKind kindOf(const Dataset& d, const std::string& key) {
    const auto* column = d.column(key);
    return column ? column->kind : ValueKind::Text;
}

// The value format results declare for a column kind; none for plain text.
std::optional<std::string_view> valueFormatOf(ValueKind kind) {
    switch (kind) {
        case ValueKind::Minor: return report_export::kMoneyValueFormat;
        case ValueKind::Date: return report_export::kDateValueFormat;
        case ValueKind::Instant: return report_export::kInstantValueFormat;
        case ValueKind::Count: return report_export::kCountValueFormat;
        case ValueKind::Code: return report_export::kCodeValueFormat;
        case ValueKind::Decimal:  // already exact text in the rows
        case ValueKind::Text: break;
    }
    return std::nullopt;
}

// The format and the closed list of codes of each known column that has them; entries already in
// the maps are kept.
void declareColumnFormats(const Dataset& d, const std::vector<std::string>& columns, Json& formats, Json& codes) {
    for (const auto& key : columns) {
        const auto* column = d.column(key);
        if (!column) continue;
        const auto format = valueFormatOf(column->kind);
        if (format && !formats.contains(key)) formats[key] = std::string(*format);
        if (!column->codes.empty() && !codes.contains(key)) codes[key] = column->codes;
    }
}

Json labelOf(const Json& key) {
    if (key.is_null()) return "-";
    if (key.is_string()) return key.get<std::string>().empty() ? Json("-") : key;
    return key.dump();
}

// The figures as the result lists them, from a row holding the count as "__count" and each
// figure under its key after `prefix`.
Json kpisOf(const Dataset& d, const Json& row, const std::string& prefix = {}) {
    Json kpis = Json::array();
    Json count = row.value("__count", Json(0));
    if (count.is_null()) count = 0;
    kpis.push_back({{"key", "total"}, {"label", "Records"}, {"value", count}});
    for (const auto& figure : d.figures) {
        Json value = row.value(prefix + figure.key, Json(0));
        if (value.is_null()) value = 0;
        if (figure.kind == ValueKind::Minor) {
            kpis.push_back({{"key", figure.key}, {"label", figure.label}, {"value_minor", value}});
        } else {
            kpis.push_back({{"key", figure.key}, {"label", figure.label}, {"value", value}});
        }
    }
    return kpis;
}

// The figures with the organization's currency named on each money figure: every money sum is
// in that currency (see amountSum), and a figure shown without it reads as a bare number.
Json withCurrency(Json kpis, const std::string& currency) {
    if (currency.empty()) return kpis;
    for (auto& kpi : kpis) {
        if (kpi.is_object() && kpi.contains("value_minor")) kpi["currency_code"] = currency;
    }
    return kpis;
}

std::vector<std::string> figureColumns(const Dataset& d) {
    std::vector<std::string> columns;
    for (const auto& figure : d.figures) columns.insert(columns.end(), figure.columns.begin(), figure.columns.end());
    return columns;
}

// The first and last rowid of the dataset's table.
using RowSpan = std::pair<long long, long long>;

// The span of the dataset's table, none when it is empty.
std::optional<RowSpan> tableSpan(const WithConnection& withConnection, const Dataset& d) {
    std::optional<RowSpan> span;
    withConnection([&](sqlite::Connection& db) {
        // Each bound on its own: only a lone MIN or MAX reads one end of the table instead of all of it.
        const std::string table = quoted(d.rowTable);
        const auto row = db.queryOne("SELECT (SELECT MIN(rowid) FROM " + table + ") AS first, (SELECT MAX(rowid) FROM " +
                                     table + ") AS last");
        if (row && row->at("first").is_number_integer()) span = RowSpan{row->at("first"), row->at("last")};
    });
    return span;
}

// The number of rowids after the first of the span, as an unsigned count, which cannot overflow.
unsigned long long widthOf(const RowSpan& span) {
    return static_cast<unsigned long long>(span.second) - static_cast<unsigned long long>(span.first);
}

// The page cache, in KiB, while a page or a summary is read in table order: room for the table's
// pages and the joined rows' (holdings, records and their indexes) together. The read streams its table once but
// revisits the joined rows once for every pass its rows make over them; with less room the
// streamed table pushes them out, and each pass reads and decrypts them from the file again (at a
// million copies the copies take about 160 MB, the joined tables and indexes about 80 MB). The
// cache takes memory only as pages are read.
constexpr long long kTableOrderCacheKib = 262144;

// How many neighbouring table rows one read of a summary by ranges looks at: at a million copies
// a range of rows that all match takes up to about 70 ms (2,500 rows took 100-120 ms), and the
// store's lock is let go between ranges.
std::atomic<long long> summaryRowSpan = 1500;

// Whether the plan of `sql` reads the dataset's table whole (in table or index order) instead of
// finding its rows through an index.
bool scansTable(sqlite::Connection& db, const Dataset& d, const Sql& sql) {
    const std::string scan = "SCAN " + d.rowSql.substr(0, d.rowSql.find('.'));
    for (const auto& step : db.query("EXPLAIN QUERY PLAN " + sql.text, sql.params)) {
        const std::string detail = step.value("detail", std::string());
        if (detail == scan || startsWith(detail, scan + " ")) return true;
    }
    return false;
}

// Whether the plan of `sql` finds the dataset's rows through an index searched by the
// organization, the libraries and the dataset's base condition alone ("SEARCH cp USING INDEX ...
// (tenant_id=? AND library_id=? AND deleted_at=?)"): it then reads every live row of the permitted
// libraries, as many as a scan where one library holds most of the table.
bool searchesScope(sqlite::Connection& db, const Dataset& d, const Sql& sql) {
    const std::string alias = d.rowSql.substr(0, d.rowSql.find('.'));
    std::set<std::string> scope;
    namesUnder(d.tenantCondition + " " + d.libraryCondition + " " + d.baseCondition, alias, [&](const std::string& name) {
        scope.insert(name);
        return true;
    });
    const std::string search = "SEARCH " + alias + " USING ";
    for (const auto& step : db.query("EXPLAIN QUERY PLAN " + sql.text, sql.params)) {
        const std::string detail = step.value("detail", std::string());
        const auto open = detail.find(" (");
        if (!startsWith(detail, search) || open == std::string::npos || detail.back() != ')') continue;
        // The searched terms, "column=?" each, joined by " AND ".
        const std::string terms = detail.substr(open + 2, detail.size() - open - 3);
        bool onlyScope = true;
        for (std::size_t at = 0; at <= terms.size() && onlyScope;) {
            const auto end = std::min(terms.find(" AND ", at), terms.size());
            const std::string term = terms.substr(at, end - at);
            onlyScope = scope.count(term.substr(0, term.find_first_of("=<>"))) > 0;
            at = end + 5;
        }
        if (onlyScope) return true;
    }
    return false;
}

// How many entries of a tally's index one read of it in key ranges looks at, at least (all the
// entries of a key are read together): at a million copies a range of the per-holding tally
// takes about 40 ms. Zero reads every tally whole.
std::atomic<long long> tallyKeySpan = 10000;

// The parts of a summary read in ranges, one at a time; none once every part is given.
using NextPart = std::function<std::optional<Only>()>;

// The key ranges of an index's rows (`rows`, its key after the library `key`), library by
// library (or over every permitted library at once, `byLibrary` false), each from the key after
// the last range's up to the key `step` entries on in the index (found by one short read of the
// index just before the range is read, so the range finds the index's pages in the cache), the
// last range of a library open.
class KeyRanges {
public:
    KeyRanges(const WithConnection& withConnection, const Plan& plan, const std::string& rows, const std::string& key,
              long long step, bool byLibrary = true)
        : _withConnection(withConnection), _plan(plan), _rows(rows), _key(key), _step(std::max(1LL, step)),
          _byLibrary(byLibrary) {}

    // Whether one range holds every row: the permitted libraries' rows together are fewer than
    // one range.
    bool single() const {
        Sql probe;
        probe.text = "SELECT 1 FROM ";
        probe.add(_rows + "{key_range}", _plan.bindings);
        probe.text += " LIMIT 1 OFFSET " + std::to_string(_step - 1);
        bool more = false;
        _withConnection([&](sqlite::Connection& db) {
            sqlite::Statement read = db.prepare(probe.text);
            read.bind(probe.params);
            more = read.step();
        });
        return !more;
    }

    std::optional<Only> operator()() {
        if (_library >= (_byLibrary ? _plan.bindings.libraries.size() : 1)) return std::nullopt;
        std::optional<sqlite::Value> last = lastOfRange();
        const std::string library = _byLibrary ? _plan.bindings.libraries[_library] : std::string();
        Only part{_key, nullptr, 0, 0, library, KeyRange{_key, _after, last}};
        if (last) {
            _after = std::move(last);
        } else {
            ++_library;
            _after.reset();
        }
        return part;
    }

private:
    // The key `_step` entries after the current range's start in the current library, none when
    // fewer are left.
    std::optional<sqlite::Value> lastOfRange() const {
        Bindings bindings = _plan.bindings;
        if (_byLibrary) bindings.libraries = {_plan.bindings.libraries[_library]};
        bindings.keyRange = KeyRange{_key, _after, std::nullopt};
        Sql probe;
        probe.text = "SELECT " + _key + " AS \"key\" FROM ";
        probe.add(_rows + "{key_range}", bindings);
        probe.text += " ORDER BY " + _key + " LIMIT 1 OFFSET " + std::to_string(_step - 1);
        std::optional<sqlite::Value> last;
        _withConnection([&](sqlite::Connection& db) {
            sqlite::Statement read = db.prepare(probe.text);
            read.bind(probe.params);
            if (read.step()) last = read.columnValue(0);
        });
        return last;
    }

    WithConnection _withConnection;
    const Plan& _plan;
    const std::string& _rows;
    const std::string& _key;
    long long _step;
    bool _byLibrary;
    std::size_t _library = 0;
    std::optional<sqlite::Value> _after;
};

// The parts in which a summary (figures, groups, chart) is read, none where one statement
// (`whole`) reads it. A tally that keeps a key order is read in key ranges of its index when it is
// larger than one range. Otherwise a dataset of one row a record that no tally serves is read in
// parts where its one statement would read the table whole (ranges of table rows, over a table
// wider than one range) or every row of the permitted libraries through an index searched by them
// alone (key ranges of the dataset's scope index, where it has one): that statement would hold
// the store's lock for as long as reading every row takes; the parts read the same rows in short
// holds. A summary whose rows a narrower index finds stays one statement.
std::optional<NextPart> rangedParts(const WithConnection& withConnection, const Plan& plan,
                                    const ReportDatasets::Tally* tally, const Sql& whole) {
    const Dataset& d = *plan.dataset;
    if (tally) {
        if (tally->rangeKey.empty() || tallyKeySpan.load() <= 0) return std::nullopt;
        KeyRanges ranges(withConnection, plan, tally->rangeRows, tally->rangeKey, tallyKeySpan.load());
        if (ranges.single()) return std::nullopt;
        return NextPart(std::move(ranges));
    }
    if (d.rowSql.empty() || d.rowTable.empty() || !d.groupBy.empty()) return std::nullopt;
    const auto span = tableSpan(withConnection, d);
    const long long step = std::max(1LL, summaryRowSpan.load());
    if (!span || widthOf(*span) < static_cast<unsigned long long>(step)) return std::nullopt;
    bool scans = false;
    bool searches = false;
    withConnection([&](sqlite::Connection& db) {
        scans = scansTable(db, d, whole);
        searches = !scans && !d.scopeKey.empty() && searchesScope(db, d, whole);
    });
    if (searches) {
        KeyRanges ranges(withConnection, plan, d.scopeRows, d.scopeKey, step);
        if (ranges.single()) return std::nullopt;
        return NextPart(std::move(ranges));
    }
    if (!scans) return std::nullopt;
    return NextPart([&d, span = *span, step, from = std::optional<long long>(span->first)]() mutable -> std::optional<Only> {
        if (!from) return std::nullopt;
        const long long to = span.second - *from < step ? span.second : *from + step - 1;
        Only part{d.rowSql, nullptr, *from, to};
        from = to == span.second ? std::nullopt : std::optional<long long>(to + 1);
        return part;
    });
}

// The grouped sums of `statement` over each part `next` gives, each read under its own hold of
// the store's lock and added up. The statement answers "key" and then `sums` sums per key, over the
// rows of the part it is given.
PartialSums rangedSums(const WithConnection& withConnection, const NextPart& next,
                       const std::function<Sql(const Only&)>& statement, std::size_t sums) {
    PartialSums added(sums);
    const sqlite::LargerPageCache cache(withConnection, kTableOrderCacheKib);
    while (const auto only = next()) {
        const Sql sql = statement(*only);
        withConnection([&](sqlite::Connection& db) {
            sqlite::Statement read = db.prepare(sql.text);
            read.bind(sql.params);
            std::vector<sqlite::Value> values(sums);
            while (read.step()) {
                for (std::size_t i = 0; i < sums; ++i) values[i] = read.columnValue(static_cast<int>(i) + 1);
                added.add(read.columnValue(0), values);
            }
        });
    }
    return added;
}

// The ranges in which a grouped dataset's run reads its groups, none where one statement reads
// them: every permitted library's records together are fewer than one range, or the dataset has no
// range key. Each call gives the ranges anew.
std::optional<NextPart> groupRanges(const WithConnection& withConnection, const Plan& plan) {
    const Dataset& d = *plan.dataset;
    if (d.groupBy.empty() || d.groupRangeKey.empty() || summaryRowSpan.load() <= 0) return std::nullopt;
    KeyRanges ranges(withConnection, plan, d.groupRangeRows, d.groupRangeKey, summaryRowSpan.load(), false);
    if (ranges.single()) return std::nullopt;
    return NextPart(std::move(ranges));
}

Json figures(const WithConnection& withConnection, const Plan& plan, const std::optional<ReportPeriod::Window>& window,
             const std::string& tenantId) {
    const Dataset& d = *plan.dataset;
    if (const auto parts = groupRanges(withConnection, plan)) {
        // Each group's part of every figure (a sum over its one row), added up per group: the
        // count is the number of groups and each figure the sum over all of them.
        const PartialSums sums = rangedSums(withConnection, *parts, [&](const Only& only) {
            Sql sql;
            sql.text = "SELECT \"__id\" AS \"key\"";
            for (const auto& figure : d.figures) {
                sql.text += ", ";
                sql.add(figure.sql, plan.bindings);
                sql.text += " AS " + quoted(figure.key);
            }
            sql.text += " FROM (";
            sql.add(rowQuery(plan, figureColumns(d), false, window, tenantId, &only));
            sql.text += ") GROUP BY \"key\"";
            return sql;
        }, d.figures.size());
        Json row = Json::object();
        row["__count"] = static_cast<long long>(sums.groups().size());
        for (std::size_t i = 0; i < d.figures.size(); ++i) row[d.figures[i].key] = sums.total(i).toJson();
        return kpisOf(d, row);
    }
    // Every figure is a sum over the rows, so the figures' columns are read only through sums.
    const auto* tally = tallyServing(plan, {}, figureColumns(d), window, false, tenantId);
    const auto statement = [&](const Only* only) {
        Sql sql;
        sql.text = "SELECT " + recordCount(tally) + " AS \"__count\"";
        for (const auto& figure : d.figures) {
            sql.text += ", ";
            sql.add(figure.sql, plan.bindings);
            sql.text += " AS " + quoted(figure.key);
        }
        sql.text += " FROM (";
        sql.add(rowQuery(plan, figureColumns(d), false, window, tenantId, only, tally));
        sql.text += ")";
        return sql;
    };
    if (const auto parts = rangedParts(withConnection, plan, tally, statement(nullptr))) {
        // One key for every range: the figures of each range added up.
        const PartialSums sums = rangedSums(withConnection, *parts, [&](const Only& only) {
            Sql sql = statement(&only);
            sql.text = "SELECT NULL AS \"key\", * FROM (" + sql.text + ")";
            return sql;
        }, d.figures.size() + 1);
        Json row = Json::object();
        row["__count"] = sums.total(0).toJson();
        for (std::size_t i = 0; i < d.figures.size(); ++i) row[d.figures[i].key] = sums.total(i + 1).toJson();
        return kpisOf(d, row);
    }
    const auto rows = read(withConnection, statement(nullptr));
    return kpisOf(d, rows.empty() ? Json::object() : rows.front());
}

// The sum of an amount column over the rows, in the organization's currency alone when the rows
// may hold several; `none` is the sum of no rows.
std::string amountSum(const Dataset& d, const std::string& column, const std::string& none) {
    if (d.currencyColumn.empty()) return "COALESCE(SUM(" + quoted(column) + "), " + none + ")";
    return "COALESCE(SUM(CASE WHEN " + quoted(d.currencyColumn) + " = {currency} THEN " + quoted(column) +
           " END), " + none + ")";
}

struct Summary {
    Json kpis;
    Json groups = Json::array();
};

// The run's figures and groups in one read of its rows. Every figure is a sum (of values or of
// ones), so its total is the sum of its value in each group; the totals are taken over all groups
// before the list is cut to the largest.
Summary summaryOf(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId) {
    if (!plan.groupBy) return {figures(withConnection, plan, plan.window, tenantId)};
    const Dataset& d = *plan.dataset;
    const bool withAmount = !d.amountColumn.empty() && d.column(d.amountColumn);
    std::vector<std::string> columns = figureColumns(d);
    if (withAmount) columns.push_back(d.amountColumn);
    if (withAmount && !d.currencyColumn.empty()) columns.push_back(d.currencyColumn);
    // The group key is read as it is; the figures and the amount only through sums (the currency
    // is a test inside a sum).
    const auto* tally = tallyServing(plan, {*plan.groupBy}, columns, plan.window, false, tenantId);
    columns.push_back(*plan.groupBy);
    // A figure's key may be a group column's name ("amount"): its sums go under their own names.
    const auto partial = [](const std::string& key) { return quoted("__group_" + key); };
    const std::string totalPrefix = "__total_";

    // Per group: its key, count, amount and each figure's sum over its rows.
    const auto grouped = [&](const Only* only) {
        Sql sql;
        sql.add("SELECT " + quoted(*plan.groupBy) + " AS \"key\", " + recordCount(tally) + " AS \"count\"" +
                    (withAmount ? ", " + amountSum(d, d.amountColumn, "NULL") + " AS \"amount\"" : std::string()),
                plan.bindings);
        for (const auto& figure : d.figures) {
            sql.text += ", ";
            sql.add(figure.sql, plan.bindings);
            sql.text += " AS " + partial(figure.key);
        }
        sql.text += " FROM (";
        sql.add(rowQuery(plan, columns, false, plan.window, tenantId, only, tally));
        sql.text += ") GROUP BY \"key\"";
        return sql;
    };
    const ValueKind kind = kindOf(d, *plan.groupBy);
    const auto groupOf = [&](const Json& rawKey, const Json& count, const Json& amount) {
        const Json key = cellValue(rawKey, kind);
        return Json{{"key", key}, {"label", labelOf(key)}, {"count", count}, {"amount", withAmount ? amount : Json(nullptr)}};
    };
    Summary summary;
    if (const auto parts = rangedParts(withConnection, plan, tally, grouped(nullptr))) {
        // The groups of every range added up, then listed as the one statement below lists them.
        const std::size_t first = withAmount ? 2 : 1;
        const PartialSums sums = rangedSums(withConnection, *parts, [&](const Only& only) { return grouped(&only); },
                                            first + d.figures.size());
        Json totals = Json::object();
        totals["__count"] = sums.total(0).toJson();
        for (std::size_t i = 0; i < d.figures.size(); ++i) {
            totals[totalPrefix + d.figures[i].key] = sums.total(first + i).toJson();
        }
        summary.kpis = kpisOf(d, totals, totalPrefix);
        auto groups = sums.groups();
        std::stable_sort(groups.begin(), groups.end(), [](const PartialSums::Group& a, const PartialSums::Group& b) {
            return sqlite::compareForOrder(a.sums[0], b.sums[0], sqlite::Collation::Binary) > 0;
        });
        if (groups.size() > static_cast<std::size_t>(kMaxGroups)) groups.resize(kMaxGroups);
        for (const auto& group : groups) {
            summary.groups.push_back(groupOf(group.key.toJson(), group.sums[0].toJson(),
                                             withAmount ? group.sums[1].toJson() : Json(nullptr)));
        }
        return summary;
    }
    Sql sql;
    sql.text = "SELECT \"key\", \"count\"";
    if (withAmount) sql.text += ", \"amount\"";
    sql.text += ", SUM(\"count\") OVER () AS \"__count\"";
    for (const auto& figure : d.figures) {
        sql.text += ", SUM(" + partial(figure.key) + ") OVER () AS " + quoted(totalPrefix + figure.key);
    }
    sql.text += " FROM (";
    sql.add(grouped(nullptr));
    sql.text += ") ORDER BY \"count\" DESC, \"key\" LIMIT " + std::to_string(kMaxGroups);
    const auto rows = read(withConnection, sql);
    summary.kpis = kpisOf(d, rows.empty() ? Json::object() : Json(rows.front()), totalPrefix);
    for (const auto& row : rows) summary.groups.push_back(groupOf(row.at("key"), row.at("count"), row.value("amount", Json(nullptr))));
    return summary;
}

// The chart's metric over the row query: a count, or the sum of a column.
std::optional<std::string> metricColumn(const Plan& plan) {
    const std::string& metric = plan.chart.metric;
    if (metric.empty() || metric == "count") return std::nullopt;
    const Dataset& d = *plan.dataset;
    if (metric == "acquisition_cost_minor" || metric == "amount_minor") {
        if (!d.amountColumn.empty() && d.column(d.amountColumn)) return d.amountColumn;
        return std::nullopt;
    }
    if (d.column(metric)) return metric;
    return std::nullopt;
}

// The chart over the report's groups reads no rows again: `groups` holds the largest groups by
// count and `total` the row count.
Json chart(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId, const Json& groups,
           long long total) {
    if (plan.dataset->name == "collection_categories") return nullptr;
    const Dataset& d = *plan.dataset;
    Json result = Json::object();
    result["type"] = plan.chart.type;
    result["dimension"] = plan.chart.dimension.empty() ? "category" : plan.chart.dimension;
    result["metric"] = plan.chart.metric.empty() ? "count" : plan.chart.metric;
    result["value_format"] = plan.chart.valueFormat.empty() ? "number" : plan.chart.valueFormat;
    // Money sums are in the organization's currency alone (see amountSum), so its code names them.
    if (result["value_format"] == report_export::kMoneyValueFormat) result["currency_code"] = plan.bindings.currency;
    const auto metric = metricColumn(plan);
    Json data = Json::array();
    std::vector<std::string> columns;
    if (metric) columns.push_back(*metric);
    if (metric && !d.currencyColumn.empty()) columns.push_back(d.currencyColumn);

    if (result["dimension"] == "date") {
        const bool month = plan.chart.dateBucket.value_or("month") != "day";
        // The buckets are days or months, shown in the organization's date format.
        result["label_format"] = month ? report_export::kMonthLabelFormat : report_export::kDateValueFormat;
        const std::string length = month ? "7" : "10";
        const long long offset = plan.window ? plan.window->utcOffsetSeconds : 0;
        const std::string value = metric ? amountSum(d, *metric, "0") : "COUNT(*)";
        const std::string bucket = d.periodIsDate ? "substr(\"__period\", 1, " + length + ")"
                                                  : "substr(datetime(\"__period\", '" + std::to_string(offset) +
                                                        " seconds'), 1, " + length + ")";
        const auto buckets = [&](const Only* only) {
            Sql sql;
            sql.add("SELECT " + bucket + " AS \"label\", " + value + " AS \"value\" FROM (", plan.bindings);
            sql.add(rowQuery(plan, columns, true, plan.window, tenantId, only));
            sql.text += ") WHERE \"__period\" IS NOT NULL GROUP BY \"label\"";
            return sql;
        };
        if (const auto parts = rangedParts(withConnection, plan, nullptr, buckets(nullptr))) {
            // The buckets of every range added up, in the labels' order.
            const PartialSums sums = rangedSums(withConnection, *parts, [&](const Only& only) { return buckets(&only); }, 1);
            for (const auto& group : sums.groups()) {
                data.push_back({{"label", group.key.toJson()}, {"value", group.sums[0].toJson()}});
            }
        } else {
            Sql sql = buckets(nullptr);
            sql.text += " ORDER BY \"label\"";
            for (const auto& row : read(withConnection, sql)) data.push_back({{"label", row["label"]}, {"value", row["value"]}});
        }
    } else {
        const std::optional<std::string> groupBy =
            plan.chart.groupBy && d.column(*plan.chart.groupBy) ? plan.chart.groupBy : plan.groupBy;
        if (groupBy) {
            if (const auto format = valueFormatOf(kindOf(d, *groupBy))) result["label_format"] = std::string(*format);
        }
        if (groupBy && !metric && groupBy == plan.groupBy) {
            for (std::size_t i = 0; i < groups.size() && i < kChartCategories; ++i) {
                data.push_back({{"label", groups[i]["label"]}, {"value", groups[i]["count"]}});
            }
            if (groups.size() > kChartCategories) {
                long long rest = total;
                for (const auto& point : data) rest -= point["value"].get<long long>();
                data.push_back({{"label", "Other"}, {"value", rest}, {"is_other", true}});
            }
        } else if (groupBy) {
            // The metric and its currency are read through sums only.
            const auto* tally = tallyServing(plan, {*groupBy}, columns, plan.window, false, tenantId);
            const std::string value = metric ? amountSum(d, *metric, "0") : recordCount(tally);
            columns.push_back(*groupBy);
            const auto categories = [&](const Only* only) {
                Sql sql;
                sql.add("SELECT " + quoted(*groupBy) + " AS \"key\", " + value + " AS \"value\" FROM (", plan.bindings);
                sql.add(rowQuery(plan, columns, false, plan.window, tenantId, only, tally));
                sql.text += ") GROUP BY \"key\"";
                return sql;
            };
            const ValueKind kind = kindOf(d, *groupBy);
            if (const auto parts = rangedParts(withConnection, plan, tally, categories(nullptr))) {
                // The categories of every range added up: the largest, then the rest as one point.
                const PartialSums sums =
                    rangedSums(withConnection, *parts, [&](const Only& only) { return categories(&only); }, 1);
                auto groups = sums.groups();
                std::stable_sort(groups.begin(), groups.end(), [](const PartialSums::Group& a, const PartialSums::Group& b) {
                    return sqlite::compareForOrder(a.sums[0], b.sums[0], sqlite::Collation::Binary) > 0;
                });
                for (std::size_t i = 0; i < groups.size() && i < kChartCategories; ++i) {
                    data.push_back({{"label", labelOf(cellValue(groups[i].key.toJson(), kind))},
                                    {"value", groups[i].sums[0].toJson()}});
                }
                if (groups.size() > kChartCategories) {
                    sqlite::Value rest;
                    for (std::size_t i = kChartCategories; i < groups.size(); ++i) {
                        rest = PartialSums::plus(rest, groups[i].sums[0]);
                    }
                    data.push_back({{"label", "Other"}, {"value", rest.toJson()}, {"is_other", true}});
                }
            } else {
                Sql sql = categories(nullptr);
                sql.text += " ORDER BY \"value\" DESC, \"key\" LIMIT " + std::to_string(kChartCategories + 1);
                const auto rows = read(withConnection, sql);
                for (std::size_t i = 0; i < rows.size() && i < kChartCategories; ++i) {
                    data.push_back({{"label", labelOf(cellValue(rows[i]["key"], kind))}, {"value", rows[i]["value"]}});
                }
                if (rows.size() > kChartCategories) {
                    // Everything past the largest categories, in one point.
                    Sql total;
                    total.add("SELECT " + value + " AS \"value\" FROM (", plan.bindings);
                    total.add(rowQuery(plan, columns, false, plan.window, tenantId, nullptr, tally));
                    total.text += ")";
                    const auto all = read(withConnection, total);
                    long long rest = all.empty() ? 0 : all.front()["value"].get<long long>();
                    for (const auto& point : data) rest -= point["value"].get<long long>();
                    data.push_back({{"label", "Other"}, {"value", rest}, {"is_other", true}});
                }
            }
        }
    }
    result["series"] = Json::array({{{"name", d.name}, {"data", data}}});
    std::string summary;
    for (const auto& point : data) {
        summary += (summary.empty() ? "" : "; ") + labelOf(point["label"]).get<std::string>() + ": " +
                   point["value"].dump();
    }
    result["accessible_summary"] = summary;
    return result;
}

std::vector<std::string> knownColumns(const Dataset& d, const Json& requested) {
    std::vector<std::string> columns;
    if (!requested.is_array()) return columns;
    for (const auto& entry : requested) {
        if (!entry.is_string()) continue;
        const std::string key = entry.get<std::string>();
        if (d.column(key) && std::find(columns.begin(), columns.end(), key) == columns.end()) columns.push_back(key);
    }
    return columns;
}

std::vector<std::pair<std::string, bool>> sortOf(const Plan& plan, const Json& requested) {
    std::vector<std::pair<std::string, bool>> sort;
    const auto& allowed = plan.definition.sortFields;
    if (requested.is_array()) {
        for (const auto& entry : requested) {
            if (!entry.is_object()) continue;
            const auto field = textField(entry, "field");
            if (!field || std::find(allowed.begin(), allowed.end(), *field) == allowed.end()) continue;
            if (!plan.dataset->column(*field)) continue;
            if (std::any_of(sort.begin(), sort.end(), [&](const auto& s) { return s.first == *field; })) continue;
            sort.emplace_back(*field, toLowerAscii(textField(entry, "direction").value_or("asc")) == "desc");
        }
    }
    if (sort.empty()) {
        for (const auto& fallback : plan.dataset->defaultSort) sort.emplace_back(fallback.column, fallback.descending);
    }
    return sort;
}

std::string orderBy(const Plan& plan) {
    std::string order = " ORDER BY ";
    for (const auto& [column, descending] : plan.sort) {
        const ValueKind kind = kindOf(*plan.dataset, column);
        order += quoted(column) + (isTextKind(kind) ? " COLLATE NOCASE" : "") + (descending ? " DESC" : " ASC") + ", ";
    }
    return order + "\"__id\" ASC";
}

// How many rows one read of shown columns covers: a page of an export is read in batches, each
// under its own short hold of the store's lock.
constexpr std::size_t kRowBatch = 500;

std::string idKey(const sqlite::Value& id) { return id.toJson().dump(); }

// The page's rows in report order: each one's id, and its place in its table where the dataset
// has one.
struct PageKeys {
    std::vector<sqlite::Value> ids;
    std::vector<sqlite::Value> rows;
};

// The page's ids in report order, computed with the sort keys alone so the sorter holds narrow
// rows (sort keys and id) however many rows match.
bool pageIdsWithRow(const Plan& plan) { return !plan.dataset->rowSql.empty() && plan.dataset->groupBy.empty(); }

Sql pageIdsSql(const Plan& plan, const std::string& tenantId) {
    std::vector<std::string> sortColumns;
    for (const auto& [column, descending] : plan.sort) sortColumns.push_back(column);
    const bool withRow = pageIdsWithRow(plan);
    Sql sql;
    sql.text = std::string("SELECT \"__id\"") + (withRow ? ", \"__row\"" : "") + " FROM (";
    sql.add(rowQuery(plan, sortColumns, false, plan.window, tenantId, nullptr, nullptr, withRow));
    sql.text += ")" + orderBy(plan) + " LIMIT ? OFFSET ?";
    sql.params.emplace_back(plan.perPage);
    sql.params.emplace_back((plan.page - 1) * plan.perPage);
    return sql;
}

PageKeys pageIds(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId) {
    const bool withRow = pageIdsWithRow(plan);
    const Sql sql = pageIdsSql(plan, tenantId);
    PageKeys keys;
    withConnection([&](sqlite::Connection& db) {
        sqlite::Statement statement = db.prepare(sql.text);
        statement.bind(sql.params);
        while (statement.step()) {
            keys.ids.push_back(statement.columnValue(0));
            if (withRow) keys.rows.push_back(statement.columnValue(1));
        }
    });
    return keys;
}

// The statement's column of that name, or -1.
int columnIndex(const sqlite::Statement& statement, std::string_view name) {
    for (int i = 0; i < statement.columnCount(); ++i) {
        if (statement.columnName(i) == name) return i;
    }
    return -1;
}

// Report order over rows read apart: each sort key under its collation (NOCASE for text, as
// orderBy sorts it), descending where asked, then the id.
class ReportOrder {
public:
    explicit ReportOrder(const Plan& plan) {
        for (const auto& [column, descending] : plan.sort) {
            _collations.push_back(isTextKind(kindOf(*plan.dataset, column)) ? sqlite::Collation::NoCase
                                                                                 : sqlite::Collation::Binary);
            _descending.push_back(descending);
        }
    }

    // Whether the row of sort keys `a` and id `aId` comes before that of `b` and `bId`.
    bool before(const std::vector<sqlite::Value>& a, const sqlite::Value& aId, const std::vector<sqlite::Value>& b,
                const sqlite::Value& bId) const {
        for (std::size_t k = 0; k < _collations.size(); ++k) {
            const int c = sqlite::compareForOrder(a[k], b[k], _collations[k]);
            if (c != 0) return _descending[k] ? c > 0 : c < 0;
        }
        return sqlite::compareForOrder(aId, bId, sqlite::Collation::Binary) < 0;
    }

private:
    std::vector<sqlite::Collation> _collations;
    std::vector<bool> _descending;
};

// Whether the plan of `sql` sorts every row it finds for its ORDER BY (no index gives the order,
// so no LIMIT stops the read early).
bool sortsEveryRow(sqlite::Connection& db, const Sql& sql) {
    for (const auto& step : db.query("EXPLAIN QUERY PLAN " + sql.text, sql.params)) {
        const std::string detail = step.value("detail", std::string());
        if (startsWith(detail, "USE TEMP B-TREE FOR") && detail.find("ORDER BY") != std::string::npos) return true;
    }
    return false;
}

// The page's ids read in parts (rangedParts) where one statement would sort every row it finds
// after reading the table whole or every row of the permitted libraries: each part answers its
// first rows in report order, as many as end the page, and only the first that many of the parts
// read so far are kept; the page is then cut from them in report order. None where one statement
// reads the page ids.
std::optional<PageKeys> rangedPageIds(const WithConnection& withConnection, const Plan& plan,
                                      const std::string& tenantId) {
    if (!pageIdsWithRow(plan)) return std::nullopt;
    const Sql whole = pageIdsSql(plan, tenantId);
    bool sorts = false;
    withConnection([&](sqlite::Connection& db) { sorts = sortsEveryRow(db, whole); });
    if (!sorts) return std::nullopt;
    const auto parts = rangedParts(withConnection, plan, nullptr, whole);
    if (!parts) return std::nullopt;
    std::vector<std::string> sortColumns;
    for (const auto& [column, descending] : plan.sort) sortColumns.push_back(column);
    const auto offset = static_cast<std::size_t>((plan.page - 1) * plan.perPage);
    const std::size_t end = offset + static_cast<std::size_t>(plan.perPage);
    struct Kept {
        sqlite::Value id;
        sqlite::Value row;
        std::vector<sqlite::Value> keys;
    };
    std::vector<Kept> kept;
    const ReportOrder order(plan);
    const auto inOrder = [&](const Kept& a, const Kept& b) { return order.before(a.keys, a.id, b.keys, b.id); };
    const sqlite::LargerPageCache cache(withConnection, kTableOrderCacheKib);
    while (const auto only = (*parts)()) {
        Sql sql;
        sql.text = "SELECT \"__id\", \"__row\"";
        for (const auto& column : sortColumns) sql.text += ", " + quoted(column);
        sql.text += " FROM (";
        sql.add(rowQuery(plan, sortColumns, false, plan.window, tenantId, &*only, nullptr, true));
        sql.text += ")" + orderBy(plan) + " LIMIT " + std::to_string(end);
        withConnection([&](sqlite::Connection& db) {
            sqlite::Statement statement = db.prepare(sql.text);
            statement.bind(sql.params);
            while (statement.step()) {
                Kept row{statement.columnValue(0), statement.columnValue(1), {}};
                for (std::size_t k = 0; k < sortColumns.size(); ++k) {
                    row.keys.push_back(statement.columnValue(static_cast<int>(k) + 2));
                }
                kept.push_back(std::move(row));
            }
        });
        if (kept.size() > 2 * end) {
            std::nth_element(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(end), kept.end(), inOrder);
            kept.resize(end);
        }
    }
    std::sort(kept.begin(), kept.end(), inOrder);
    PageKeys keys;
    for (std::size_t i = offset; i < kept.size() && i < end; ++i) {
        keys.ids.push_back(kept[i].id);
        keys.rows.push_back(kept[i].row);
    }
    return keys;
}

// Where each shown column of the plan is among a row query's columns (-1 when not read), and the
// kind of its values.
std::vector<std::pair<int, ValueKind>> shownCells(const sqlite::Statement& statement, const Plan& plan) {
    std::vector<std::pair<int, ValueKind>> cells;
    for (const auto& column : plan.columns) cells.emplace_back(columnIndex(statement, column), kindOf(*plan.dataset, column));
    return cells;
}

// The shown cells of the statement's current row.
Json shownRow(const sqlite::Statement& statement, const Plan& plan, const std::vector<std::pair<int, ValueKind>>& cells) {
    Json row = Json::object();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto [index, kind] = cells[i];
        row[plan.columns[i]] = index < 0 ? Json(nullptr) : cellValue(statement.columnValue(index).toJson(), kind);
    }
    return row;
}

// The shown cells of the page's rows, in the order of their ids. Where the rows' places in their
// table are known, each batch is a run of neighbouring rows in table order, so a long page (an
// export) reads the table's pages one after another instead of jumping between them.
Json pageRows(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId,
              const PageKeys& keys) {
    const auto& ids = keys.ids;
    const bool byRow = !keys.rows.empty() && keys.rows.size() == ids.size();
    std::vector<sqlite::Value> order = byRow ? keys.rows : ids;
    if (byRow) {
        std::sort(order.begin(), order.end(), [](const sqlite::Value& a, const sqlite::Value& b) {
            return a.toJson().get<long long>() < b.toJson().get<long long>();
        });
    }
    const std::string& kept = byRow ? plan.dataset->rowSql : plan.dataset->idSql;
    std::unordered_map<std::string, Json> byId;
    for (std::size_t from = 0; from < order.size(); from += kRowBatch) {
        const std::vector<sqlite::Value> batch(order.begin() + static_cast<std::ptrdiff_t>(from),
                                               order.begin() + static_cast<std::ptrdiff_t>(std::min(order.size(), from + kRowBatch)));
        const Only only{kept, &batch};
        const Sql sql = rowQuery(plan, plan.columns, false, plan.window, tenantId, &only);
        withConnection([&](sqlite::Connection& db) {
            sqlite::Statement statement = db.prepare(sql.text);
            statement.bind(sql.params);
            const auto cells = shownCells(statement, plan);
            const int idIndex = columnIndex(statement, "__id");
            while (statement.step()) byId.emplace(idKey(statement.columnValue(idIndex)), shownRow(statement, plan, cells));
        });
    }
    Json rows = Json::array();
    for (const auto& id : ids) {
        const auto found = byId.find(idKey(id));
        if (found != byId.end()) rows.push_back(std::move(found->second));
    }
    return rows;
}

// The page of a grouped run read in ranges (groupRanges): each range's groups with their sort keys
// and, where the page cannot be read by its ids, their shown cells; a group's parts added up over
// the ranges (its summed columns) or taken from its first part (the others, the same in every
// part); then put in report order as the page ids' ORDER BY does, and the page cut from them. A
// dataset whose group is one record under its id (a title's holding) reads the page's rows by
// their ids, as a page of one statement does.
Json groupedPageRows(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId,
                     const NextPart& parts) {
    const Dataset& d = *plan.dataset;
    const bool byIds = d.idSql == d.groupBy;
    std::vector<std::string> columns;
    const auto need = [&](const std::string& key) {
        if (d.column(key) && std::find(columns.begin(), columns.end(), key) == columns.end()) columns.push_back(key);
    };
    for (const auto& [column, descending] : plan.sort) need(column);
    if (!byIds) {
        for (const auto& column : plan.columns) need(column);
    }
    const auto at = [&](const std::string& key) {
        return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), key) - columns.begin());
    };
    std::vector<bool> summed;
    for (const auto& column : columns) {
        summed.push_back(std::find(d.summedColumns.begin(), d.summedColumns.end(), column) != d.summedColumns.end());
    }
    struct Group {
        sqlite::Value id;
        std::vector<sqlite::Value> values;  // in the order of `columns`
        std::vector<sqlite::Value> keys;    // the sort keys, once every part is read
    };
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> byKey;
    {
        const sqlite::LargerPageCache cache(withConnection, kTableOrderCacheKib);
        while (const auto only = parts()) {
            const Sql sql = rowQuery(plan, columns, false, plan.window, tenantId, &*only);
            withConnection([&](sqlite::Connection& db) {
                sqlite::Statement statement = db.prepare(sql.text);
                statement.bind(sql.params);
                std::vector<int> index;
                for (const auto& column : columns) index.push_back(columnIndex(statement, column));
                const int idIndex = columnIndex(statement, "__id");
                while (statement.step()) {
                    sqlite::Value id = statement.columnValue(idIndex);
                    const auto [found, added] = byKey.try_emplace(idKey(id), groups.size());
                    if (added) {
                        Group group{std::move(id), {}, {}};
                        for (const int i : index) group.values.push_back(statement.columnValue(i));
                        groups.push_back(std::move(group));
                        continue;
                    }
                    Group& group = groups[found->second];
                    for (std::size_t i = 0; i < columns.size(); ++i) {
                        if (summed[i]) group.values[i] = PartialSums::plus(group.values[i], statement.columnValue(index[i]));
                    }
                }
            });
        }
    }
    for (auto& group : groups) {
        for (const auto& [column, descending] : plan.sort) group.keys.push_back(group.values[at(column)]);
    }
    const ReportOrder order(plan);
    std::sort(groups.begin(), groups.end(),
              [&](const Group& a, const Group& b) { return order.before(a.keys, a.id, b.keys, b.id); });
    const auto offset = static_cast<std::size_t>((plan.page - 1) * plan.perPage);
    const std::size_t end = offset + static_cast<std::size_t>(plan.perPage);
    if (byIds) {
        PageKeys keys;
        for (std::size_t i = offset; i < groups.size() && i < end; ++i) keys.ids.push_back(groups[i].id);
        return pageRows(withConnection, plan, tenantId, keys);
    }
    Json rows = Json::array();
    for (std::size_t i = offset; i < groups.size() && i < end; ++i) {
        Json row = Json::object();
        for (const auto& column : plan.columns) {
            row[column] = d.column(column) ? cellValue(groups[i].values[at(column)].toJson(), kindOf(d, column)) : Json(nullptr);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// How many neighbouring table rows one read of a page in table order looks at.
constexpr long long kRowSpan = 5000;
// A run that holds at least one row in this many of its table's rows is read in table order: a
// read of its rows by position would touch nearly every page of the table anyway.
constexpr long long kDenseShare = 32;

// A page of more rows than this that an index finds is read in table order too: the index finds
// them at scattered places of the table, and at a million copies one statement fetching and sorting
// them takes about 80 microseconds a row.
constexpr long long kScatteredRows = 1000;

// How many rows an export is handed at a time: each page is made (its cells read, in batches each
// under its own hold of the lock, or from the rows kept packed), handed on and let go before the
// next.
constexpr std::size_t kStreamPageRows = 2000;

// The span of the dataset's table when the page is best read in one pass over the table: a long
// page (longer than one batch) of a run of one row a record whose `total` is known and at most an
// export's, matching a large share of the table or more than kScatteredRows, in a period or not,
// or whose page ids would be found by reading the table whole (no index finds its rows). Such a
// run's page ids would be one statement fetching and sorting every matching row under the lock.
std::optional<RowSpan> tableOrderSpan(const WithConnection& withConnection, const Plan& plan,
                                      std::optional<long long> total, const std::string& tenantId) {
    const Dataset& d = *plan.dataset;
    if (d.rowSql.empty() || d.rowTable.empty() || !d.groupBy.empty() || !total) return std::nullopt;
    if (*total > static_cast<long long>(kMaxExportRows) || plan.perPage <= static_cast<long long>(kRowBatch)) {
        return std::nullopt;
    }
    const auto span = tableSpan(withConnection, d);
    if (!span) return std::nullopt;
    if (*total > kScatteredRows || static_cast<unsigned long long>(*total) * kDenseShare > widthOf(*span)) return span;
    bool scans = false;
    withConnection([&](sqlite::Connection& db) { scans = scansTable(db, d, pageIdsSql(plan, tenantId)); });
    return scans ? span : std::nullopt;
}

// Whether the column is read once per shared record of the rows (see ReportDatasets::Shared).
bool readsShared(const Dataset& d, const std::string& key) {
    const auto* column = d.column(key);
    return !d.shared.key.empty() && column && namesNone(column->sql, d.shared.rowAliases);
}

// A row's shown cells: an object with the shown columns' keys in order, whose cells are set by
// position.
class RowCells {
public:
    explicit RowCells(const std::vector<std::string>& columns) : _empty(Json::object()) {
        for (const auto& column : columns) _empty[column] = nullptr;
    }
    // A row of null cells.
    Json empty() const { return _empty; }
    static Json& at(Json& row, std::size_t index) {
        return (row.get_ref<Json::object_t&>().begin() + static_cast<std::ptrdiff_t>(index))->second;
    }

private:
    Json _empty;
};

// The columns a read of many rows takes once per shared record, read as the rows' own query reads
// them and kept by the record's key for every later row of the same record.
class SharedCells {
public:
    struct Record {
        std::vector<sqlite::Value> values;  // in the order of `columns`
        std::vector<Json> cells;            // the same as shown cells, unless only values are kept
    };

    // `withCells` false keeps the records' values alone (their cells are made as the rows are
    // handed on).
    SharedCells(const Plan& plan, std::vector<std::string> columns, bool withCells = true)
        : _plan(plan), _columns(std::move(columns)), _withCells(withCells) {}

    // Where the column is among the shared ones, or -1.
    int indexOf(const std::string& key) const {
        const auto found = std::find(_columns.begin(), _columns.end(), key);
        return found == _columns.end() ? -1 : static_cast<int>(found - _columns.begin());
    }

    // The record of that key once read, else null.
    const Record* find(const sqlite::Value& key) const {
        const auto found = _records.find(textOf(key));
        return found == _records.end() ? nullptr : &found->second;
    }

    // Reads the records of `keys` (none read yet), in batches, under the hold of the lock the
    // caller is in. A key without a record (no such row) keeps none: its cells read as NULL.
    void read(sqlite::Connection& db, const std::vector<sqlite::Value>& keys) {
        std::vector<sqlite::Value> missing;
        std::set<std::string> asked;
        for (const auto& key : keys) {
            if (!key.isNull() && !find(key) && asked.insert(textOf(key)).second) missing.push_back(key);
        }
        const Dataset& d = *_plan.dataset;
        for (std::size_t from = 0; from < missing.size(); from += kRowBatch) {
            const std::size_t to = std::min(missing.size(), from + kRowBatch);
            Sql sql;
            sql.text = "SELECT " + d.shared.id + " AS \"__shared\"";
            for (const auto& key : _columns) {
                sql.text += ", ";
                sql.add(d.column(key)->sql, _plan.bindings);
                sql.text += " AS " + quoted(key);
            }
            sql.text += " FROM " + d.shared.from + " WHERE " + d.shared.id + " IN (";
            sql.placeholders(to - from);
            sql.text += ")";
            sql.params.insert(sql.params.end(), missing.begin() + static_cast<std::ptrdiff_t>(from),
                              missing.begin() + static_cast<std::ptrdiff_t>(to));
            sqlite::Statement statement = db.prepare(sql.text);
            statement.bind(sql.params);
            while (statement.step()) {
                Record record;
                for (std::size_t i = 0; i < _columns.size(); ++i) {
                    record.values.push_back(statement.columnValue(static_cast<int>(i) + 1));
                    if (_withCells) record.cells.push_back(cellValue(record.values.back().toJson(), kindOf(d, _columns[i])));
                }
                _records.emplace(textOf(statement.columnValue(0)), std::move(record));
            }
        }
    }

private:
    // The key as map text: a text as it is, any other value (never equal to a text) as its JSON
    // after a mark no text key starts with.
    static std::string textOf(const sqlite::Value& key) {
        if (const auto* text = std::get_if<std::string>(&key.storage())) return *text;
        return "\x01" + key.toJson().dump();
    }

    const Plan& _plan;
    std::vector<std::string> _columns;
    bool _withCells;
    std::unordered_map<std::string, Record> _records;
};

// The page's rows read in table order over `span`: each read looks at up to kRowSpan neighbouring
// table rows and keeps up to kRowBatch of them, under its own short hold of the store's lock. The
// columns of the rows' shared record (a copy's holding and title) are read once per record, not
// once per row. The rows are then put in report order here, as the page ids' ORDER BY does (sort
// keys under their collation, then the id), and the page is cut from them. So no statement sorts
// every row under the lock, and each table page is read once.
// With `pages` (an export), the rows' own cells are kept packed as their values (PackedValueRows)
// and the shared records' as values alone while the table is read; once in report order the rows
// are made page by page and handed on, and no rows are answered.
Json tableOrderRows(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId,
                    const RowSpan& span, const RowPages* pages = nullptr) {
    const bool packed = pages != nullptr;
    const Dataset& d = *plan.dataset;
    // The shown columns and the sort keys, each read per row or per shared record.
    std::vector<std::string> perRow;
    std::vector<std::string> perShared;
    const auto need = [&](const std::string& key) {
        auto& list = readsShared(d, key) ? perShared : perRow;
        if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
    };
    for (const auto& column : plan.columns) need(column);
    std::vector<sqlite::Collation> collations;
    for (const auto& [column, descending] : plan.sort) {
        need(column);
        collations.push_back(isTextKind(kindOf(d, column)) ? sqlite::Collation::NoCase : sqlite::Collation::Binary);
    }
    SharedCells shared(plan, perShared, !packed);
    const bool withShared = !perShared.empty();
    // Where each shown column and sort key is: among the shared record's columns, or not (-1).
    std::vector<int> sharedCell;
    std::vector<ValueKind> kinds;
    for (const auto& column : plan.columns) {
        sharedCell.push_back(shared.indexOf(column));
        kinds.push_back(kindOf(d, column));
    }
    std::vector<int> sharedKey;
    for (const auto& [column, descending] : plan.sort) sharedKey.push_back(shared.indexOf(column));
    const RowCells rowCells(plan.columns);

    struct Read {
        Json cells;
        std::vector<sqlite::Value> keys;  // the row's own sort keys; those of its shared record in `record`
        sqlite::Value id;
        const SharedCells::Record* record = nullptr;
        sqlite::Value row;  // its place in the table
    };
    std::vector<Read> read;
    PackedValueRows packedCells;  // with `pages`: row i's shown cells (NULL where shared) for read[i]
    std::vector<sqlite::Value> rowValues(packed ? plan.columns.size() : 0);
    const sqlite::LargerPageCache cache(withConnection, kTableOrderCacheKib);
    for (long long from = span.first;;) {
        const long long to = span.second - from < kRowSpan ? span.second : from + kRowSpan - 1;
        const Only only{d.rowSql, nullptr, from, to};
        Sql sql = rowQuery(plan, perRow, false, plan.window, tenantId, &only, nullptr, true, withShared);
        sql.text += " ORDER BY " + d.rowSql + " LIMIT " + std::to_string(kRowBatch);
        std::size_t count = 0;
        long long lastRow = to;
        withConnection([&](sqlite::Connection& db) {
            sqlite::Statement statement = db.prepare(sql.text);
            statement.bind(sql.params);
            std::vector<int> cells;
            for (std::size_t i = 0; i < plan.columns.size(); ++i) {
                cells.push_back(sharedCell[i] < 0 ? columnIndex(statement, plan.columns[i]) : -1);
            }
            std::vector<int> keys;
            for (std::size_t k = 0; k < plan.sort.size(); ++k) {
                keys.push_back(sharedKey[k] < 0 ? columnIndex(statement, plan.sort[k].first) : -1);
            }
            const int idIndex = columnIndex(statement, "__id");
            const int rowIndex = columnIndex(statement, "__row");
            const int sharedIndex = withShared ? columnIndex(statement, "__shared") : -1;
            // The rows of this read whose shared record is not read yet, with its key.
            std::vector<std::pair<std::size_t, sqlite::Value>> unresolved;
            while (statement.step()) {
                Read row{packed ? Json() : rowCells.empty(), {}, statement.columnValue(idIndex)};
                row.row = statement.columnValue(rowIndex);
                if (packed) {
                    for (std::size_t i = 0; i < cells.size(); ++i) {
                        rowValues[i] = cells[i] >= 0 ? statement.columnValue(cells[i]) : sqlite::Value();
                    }
                    packedCells.append(rowValues);
                } else {
                    for (std::size_t i = 0; i < cells.size(); ++i) {
                        if (cells[i] >= 0) RowCells::at(row.cells, i) = cellValue(statement.columnValue(cells[i]).toJson(), kinds[i]);
                    }
                }
                for (const int key : keys) row.keys.push_back(key < 0 ? sqlite::Value() : statement.columnValue(key));
                if (withShared) {
                    sqlite::Value key = statement.columnValue(sharedIndex);
                    row.record = shared.find(key);
                    if (!row.record) unresolved.emplace_back(read.size(), std::move(key));
                }
                read.push_back(std::move(row));
                lastRow = statement.columnInt(rowIndex);
                ++count;
            }
            if (!unresolved.empty()) {
                std::vector<sqlite::Value> missing;
                for (const auto& [at, key] : unresolved) missing.push_back(key);
                shared.read(db, missing);
                for (const auto& [at, key] : unresolved) read[at].record = shared.find(key);
            }
        });
        // A full batch may stop short of the span's end: the next read starts after its last row.
        if (count == kRowBatch && lastRow < to) {
            from = lastRow + 1;
        } else if (to == span.second) {
            break;
        } else {
            from = to + 1;
        }
    }
    static const sqlite::Value kNull;
    const auto keyOf = [&](const Read& row, std::size_t k) -> const sqlite::Value& {
        if (sharedKey[k] < 0) return row.keys[k];
        return row.record ? row.record->values[static_cast<std::size_t>(sharedKey[k])] : kNull;
    };
    std::vector<std::size_t> order(read.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < collations.size(); ++k) {
            const int c = sqlite::compareForOrder(keyOf(read[a], k), keyOf(read[b], k), collations[k]);
            if (c != 0) return plan.sort[k].second ? c > 0 : c < 0;
        }
        return sqlite::compareForOrder(read[a].id, read[b].id, sqlite::Collation::Binary) < 0;
    });
    const auto offset = static_cast<std::size_t>((plan.page - 1) * plan.perPage);
    const std::size_t end = std::min(order.size(), offset + static_cast<std::size_t>(plan.perPage));
    if (packed) {
        report_export_progress::checkpoint();
        Json page = Json::array();
        for (std::size_t i = offset; i < end; ++i) {
            const Read& row = read[order[i]];
            packedCells.read(order[i], rowValues);
            Json cells = rowCells.empty();
            for (std::size_t c = 0; c < sharedCell.size(); ++c) {
                const sqlite::Value* value = &rowValues[c];
                if (sharedCell[c] >= 0) value = row.record ? &row.record->values[static_cast<std::size_t>(sharedCell[c])] : &kNull;
                if (!value->isNull()) RowCells::at(cells, c) = cellValue(value->toJson(), kinds[c]);
            }
            page.push_back(std::move(cells));
            if (page.size() == kStreamPageRows) pages->page(std::exchange(page, Json::array()));
        }
        if (!page.empty()) pages->page(std::move(page));
        return Json();
    }
    // The page's rows, with the cells of their shared records.
    Json rows = Json::array();
    for (std::size_t i = offset; i < end; ++i) {
        Read& row = read[order[i]];
        for (std::size_t c = 0; c < sharedCell.size(); ++c) {
            if (sharedCell[c] >= 0 && row.record) {
                RowCells::at(row.cells, c) = row.record->cells[static_cast<std::size_t>(sharedCell[c])];
            }
        }
        rows.push_back(std::move(row.cells));
    }
    return rows;
}

// The rows of a long page (an export) handed to `pages` in report order, a page at a time. A run
// best read in table order is read so once, its cells kept packed (tableOrderRows); for any
// other the page's ids (and places in the table) are found first, narrow, then each page's cells
// are read by them. A grouped run's groups are added up over every range before any is known whole, so its
// rows are read as a page of the screen's and then handed on in pages.
void streamRows(const WithConnection& withConnection, const Plan& plan, const std::string& tenantId,
                std::optional<long long> total, const RowPages& pages) {
    // Finding the rows of a large run takes a while: a stop asked meanwhile is heard before it
    // and before the first page is read (the writers check again as they write).
    report_export_progress::checkpoint();
    if (const auto parts = groupRanges(withConnection, plan)) {
        Json rows = groupedPageRows(withConnection, plan, tenantId, *parts);
        for (std::size_t from = 0; from < rows.size(); from += kStreamPageRows) {
            Json page = Json::array();
            for (std::size_t i = from; i < rows.size() && i < from + kStreamPageRows; ++i) page.push_back(std::move(rows[i]));
            pages.page(std::move(page));
        }
        return;
    }
    if (const auto span = tableOrderSpan(withConnection, plan, total, tenantId)) {
        tableOrderRows(withConnection, plan, tenantId, *span, &pages);
        return;
    }
    PageKeys keys;
    if (auto ranged = rangedPageIds(withConnection, plan, tenantId)) {
        keys = std::move(*ranged);
    } else {
        keys = pageIds(withConnection, plan, tenantId);
    }
    report_export_progress::checkpoint();
    const bool withRows = keys.rows.size() == keys.ids.size();
    for (std::size_t from = 0; from < keys.ids.size(); from += kStreamPageRows) {
        const auto first = static_cast<std::ptrdiff_t>(from);
        const auto last = static_cast<std::ptrdiff_t>(std::min(keys.ids.size(), from + kStreamPageRows));
        PageKeys part;
        part.ids.assign(keys.ids.begin() + first, keys.ids.begin() + last);
        if (withRows) part.rows.assign(keys.rows.begin() + first, keys.rows.begin() + last);
        pages.page(pageRows(withConnection, plan, tenantId, part));
    }
}

Json contextOf(sqlite::Connection& db, const std::string& tenantId, const std::string& userId,
               const std::vector<std::string>& libraries) {
    Json context = Json::object();
    const auto tenant = db.queryOne("SELECT name FROM tenants WHERE id = ?", {tenantId});
    std::string organization = tenant && tenant->at("name").is_string() ? tenant->at("name").get<std::string>() : "";
    std::string logo;
    if (db.tableExists("library_info")) {
        if (const auto info = db.queryOne("SELECT name, logo FROM library_info ORDER BY rowid LIMIT 1")) {
            if (organization.empty() && info->at("name").is_string()) organization = info->at("name").get<std::string>();
            if (info->at("logo").is_string() && startsWith(info->at("logo").get<std::string>(), "data:")) {
                logo = info->at("logo").get<std::string>();
            }
        }
    }
    context["organization_name"] = organization;
    Sql names;
    names.text = "SELECT name FROM libraries WHERE tenant_id = ? AND id IN (";
    names.params.emplace_back(tenantId);
    names.add("{libraries}) ORDER BY name COLLATE NOCASE", Bindings{libraries, {}, {}});
    Json libraryNames = Json::array();
    for (const auto& row : db.query(names.text, names.params)) {
        if (row.at("name").is_string()) libraryNames.push_back(row.at("name"));
    }
    context["library_names"] = libraryNames;
    const auto user = db.queryOne("SELECT name FROM users WHERE uuid = ? LIMIT 1", {userId});
    context["generated_by_name"] = user && user->at("name").is_string() ? user->at("name").get<std::string>() : "";
    context["logo_data_uri"] = logo;
    return context;
}

}  // namespace
}  // namespace report_runner_detail

void setSummaryRowSpanForTesting(long long rows) { report_runner_detail::summaryRowSpan = rows; }

void setTallyKeySpanForTesting(long long entries) { report_runner_detail::tallyKeySpan = entries; }

long long tallyKeySpanForTesting() { return report_runner_detail::tallyKeySpan; }

long long summaryRowSpanForTesting() { return report_runner_detail::summaryRowSpan; }

bool isExportFormat(std::string_view action) {
    return action == "csv" || action == "excel" || action == "pdf" || action == "word";
}

bool isExportAction(std::string_view action) { return action == "preview" || isExportFormat(action); }

void addDeclaredColumnFormats(std::string_view module, std::string_view reportKey, nlohmann::ordered_json& result) {
    using namespace report_runner_detail;
    if (!result.is_object()) return;
    const auto& definitions = ReportingDefinitionCatalog::forModule(module);
    const auto found = std::find_if(definitions.begin(), definitions.end(),
                                    [&](const ReportDefinition& d) { return d.key == reportKey; });
    if (found == definitions.end()) return;
    const Dataset* dataset = ReportDatasets::find(found->dataset.value_or(std::string(module)));
    if (!dataset) return;
    const Json applied = result.value("applied", Json::object());
    const Json listed = applied.is_object() ? applied.value("columns", Json::array()) : Json::array();
    std::vector<std::string> columns;
    if (listed.is_array()) {
        for (const auto& key : listed) {
            if (key.is_string()) columns.push_back(key.get<std::string>());
        }
    }
    if (columns.empty()) columns = found->defaultColumns;
    Json formats = result.contains("column_formats") && result["column_formats"].is_object() ? result["column_formats"]
                                                                                              : Json::object();
    Json codes = result.contains("column_codes") && result["column_codes"].is_object() ? result["column_codes"]
                                                                                        : Json::object();
    declareColumnFormats(*dataset, columns, formats, codes);
    result["column_formats"] = std::move(formats);
    result["column_codes"] = std::move(codes);
}

bool isRowsOnly(const nlohmann::ordered_json& request) {
    if (!request.is_object()) return false;
    const auto action = request.find("_action");
    if (action != request.end() && action->is_string() && isExportAction(action->get<std::string>())) return false;
    return report_runner_detail::flagField(request, "rows_only");
}

nlohmann::ordered_json run(const WithConnection& withConnection, const std::string& tenantId,
                           const std::string& userId, const std::string& module, const nlohmann::ordered_json& request,
                           std::chrono::system_clock::time_point now, const RowPages* pages) {
    using namespace report_runner_detail;
    const Json body = request.is_object() ? request : Json::object();
    Plan plan;

    const auto key = textField(body, "report_key");
    const auto& definitions = ReportingDefinitionCatalog::forModule(module);
    const auto found = std::find_if(definitions.begin(), definitions.end(),
                                    [&](const ReportDefinition& d) { return key && d.key == *key; });
    if (found == definitions.end()) refuse(kReportNotFound);
    plan.definition = *found;
    plan.filters = ReportingDefinitionCatalog::sanitizeFilters(plan.definition, body.value("filters", Json::object()));

    auto dateFrom = textField(body, "date_from");
    auto dateTo = textField(body, "date_to");
    auto preset = textField(body, "date_preset");
    if (preset == "custom" && (!dateFrom || !dateTo)) refuse(kDatesRequired);
    plan.action = textField(body, "_action").value_or("view");

    std::vector<std::string> allowed;
    withConnection([&](sqlite::Connection& db) {
        ReportAccess::assertLocalReportPermission(db, tenantId, userId, module,
                                                  isExportAction(plan.action) ? "export" : "view");
        const std::string dataset = plan.definition.dataset.value_or(module);
        plan.dataset = ReportDatasets::find(dataset);
        if (!plan.dataset) throw StateError(kAccountsReportingLocalUnavailable);
        // A list names the libraries exactly; null is the same as leaving it out.
        if (body.contains("library_ids") && !body["library_ids"].is_null()) {
            if (!body["library_ids"].is_array()) refuse(kInvalidLibraryScope);
            plan.bindings.libraries = ReportAccess::exactLocalReportLibraries(
                body["library_ids"], ReportAccess::allowedReportLibraries(db, tenantId, userId));
        } else {
            auto libraryId = textField(body, "library_id");
            if (!libraryId) libraryId = textField(plan.filters, "library_id");
            plan.bindings.libraries = ReportAccess::allowedReportLibraries(db, tenantId, userId, libraryId);
        }
        plan.zoneId = collection::organizationTimeZoneId(db);
        plan.bindings.today = members::formatCalendarDate(collection::organizationDayAt(db, now));
        plan.bindings.currency = collection::circulationCurrencyCode(db, tenantId);
    });
    if (plan.bindings.libraries.empty()) refuse(kNoPermittedLibrary);
    plan.bindings.now = collection::circulationTimeText(now);
    plan.bindings.tenant = tenantId;

    if (plan.definition.scope) plan.scope = plan.dataset->scope(*plan.definition.scope);
    if (!preset && !dateFrom && !dateTo && plan.definition.defaultDatePreset) preset = plan.definition.defaultDatePreset;
    plan.datePreset = preset.value_or("");
    plan.window = ReportPeriod::window(plan.datePreset, dateFrom, dateTo, plan.zoneId, now);
    const auto zoneDay = plan.window ? plan.window : ReportPeriod::window("today", std::nullopt, std::nullopt, plan.zoneId, now);
    if (zoneDay) plan.bindings.utcOffset = std::to_string(zoneDay->utcOffsetSeconds) + " seconds";
    // Filter keys that are not conditions of the dataset (the period, the library) are applied above.
    plan.filters.erase("date_from");
    plan.filters.erase("date_to");
    plan.filters.erase("library_id");

    if (auto search = textField(body, "search")) {
        if (search->size() > kMaxSearchLength) refuse(kSearchTooLong);
        plan.search = std::move(search);
    }
    plan.columns = knownColumns(*plan.dataset, body.value("columns", Json::array()));
    if (plan.columns.empty()) plan.columns = knownColumns(*plan.dataset, Json(plan.definition.defaultColumns));
    plan.sort = sortOf(plan, body.value("sort", Json::array()));
    const auto& groupFields = plan.definition.groupFields;
    if (const auto group = textField(body, "group_by");
        group && std::find(groupFields.begin(), groupFields.end(), *group) != groupFields.end() &&
        plan.dataset->column(*group)) {
        plan.groupBy = group;
    } else if (!groupFields.empty() && plan.dataset->column(groupFields.front())) {
        plan.groupBy = groupFields.front();
    }
    plan.chart = plan.definition.chart.value_or(ReportChart{});
    plan.comparePrevious = flagField(body, "compare_previous");

    const bool exportish = isExportAction(plan.action);
    const long long pageCap = exportish ? 100000 : 100;
    plan.perPage = std::clamp(integerField(body, "per_page", exportish ? 100000 : 50), 10LL, pageCap);
    // Far past any last page, and small enough that its offset cannot overflow.
    constexpr long long kMaxPage = 10'000'000;
    plan.page = std::clamp(integerField(body, "page", 1), 1LL, kMaxPage);

    // A page of a run already shown: its figures, groups and chart stay as the run read them, so
    // only the page's rows are read.
    const bool rowsOnly = isRowsOnly(body);
    // The figures and groups first: their row count is the total, so the rows are counted in the
    // same pass that sums and groups them, and an export over the limit is refused before any row
    // is read.
    Summary summary;
    long long total = 0;
    if (!rowsOnly) {
        summary = summaryOf(withConnection, plan, tenantId);
        const Json& counted = summary.kpis.front()["value"];
        total = counted.is_number_integer() ? counted.get<long long>() : 0;
        if (isExportFormat(plan.action) && total > static_cast<long long>(kMaxExportRows)) refuse(kTooManyExportRows);
    }

    Json result = Json::object();
    Json definition = plan.definition.toJson();
    definition["dataset"] = plan.dataset->name;
    result["definition"] = definition;

    Json applied = Json::object();
    applied["report_key"] = plan.definition.key;
    applied["library_ids"] = plan.bindings.libraries;
    applied["date_preset"] = plan.datePreset.empty() ? Json(nullptr) : Json(plan.datePreset);
    applied["date_from"] = plan.window ? Json(plan.window->dateFrom) : Json(nullptr);
    applied["date_to"] = plan.window ? Json(plan.window->dateTo) : Json(nullptr);
    applied["search"] = plan.search ? Json(*plan.search) : Json(nullptr);
    applied["filters"] = plan.filters;
    applied["columns"] = plan.columns;
    Json sort = Json::array();
    for (const auto& [column, descending] : plan.sort) sort.push_back({{"field", column}, {"direction", descending ? "desc" : "asc"}});
    applied["sort"] = sort;
    applied["group_by"] = plan.groupBy ? Json(*plan.groupBy) : Json(nullptr);
    applied["compare_previous"] = plan.comparePrevious;
    result["applied"] = applied;
    // The kind of every shown column that is not plain text, and the codes of those that hold a
    // closed list of them, so that every screen and file shows a value the same way.
    Json formats = Json::object();
    Json codes = Json::object();
    declareColumnFormats(*plan.dataset, plan.columns, formats, codes);
    result["column_formats"] = std::move(formats);
    result["column_codes"] = std::move(codes);

    // The rows are read last, into their place here or handed on page by page.
    if (rowsOnly) {
        result["rows"] = Json::array();
        result["pagination"] = {{"page", plan.page}, {"per_page", plan.perPage}};
    } else {
        result["kpis"] = withCurrency(summary.kpis, plan.bindings.currency);
        if (plan.comparePrevious && plan.window) {
            const auto before = ReportPeriod::previous(*plan.window, plan.zoneId);
            result["comparison"] = {{"date_from", before.dateFrom},
                                    {"date_to", before.dateTo},
                                    {"kpis", withCurrency(figures(withConnection, plan, before, tenantId),
                                                          plan.bindings.currency)}};
        } else {
            result["comparison"] = nullptr;
        }
        result["chart"] = chart(withConnection, plan, tenantId, summary.groups, total);
        result["groups"] = summary.groups;
        result["rows"] = Json::array();
        const long long lastPage = std::max(1LL, (total + plan.perPage - 1) / plan.perPage);
        result["pagination"] = {{"page", plan.page}, {"per_page", plan.perPage}, {"total", total}, {"last_page", lastPage}};
    }
    result["generated"] = {{"generated_at", formatUtcIsoTime(now)},
                           {"generated_by", userId},
                           {"tenant_id", tenantId},
                           {"library_ids", plan.bindings.libraries},
                           {"query_ms", 0}};
    withConnection([&](sqlite::Connection& db) {
        result["context"] = contextOf(db, tenantId, userId, plan.bindings.libraries);
    });

    const std::optional<long long> counted = rowsOnly ? std::nullopt : std::optional<long long>(total);
    if (pages && !rowsOnly) {
        pages->begin(result);
        streamRows(withConnection, plan, tenantId, counted, *pages);
        return result;
    }
    // A long page over most of its table is read in table order; any other page by its ids.
    // A grouped run over many records is read in ranges of whole groups.
    Json& rows = result["rows"];
    if (const auto parts = groupRanges(withConnection, plan)) {
        rows = groupedPageRows(withConnection, plan, tenantId, *parts);
    } else if (const auto span = tableOrderSpan(withConnection, plan, counted, tenantId)) {
        rows = tableOrderRows(withConnection, plan, tenantId, *span);
    } else {
        const auto ranged = rangedPageIds(withConnection, plan, tenantId);
        rows = pageRows(withConnection, plan, tenantId, ranged ? *ranged : pageIds(withConnection, plan, tenantId));
    }
    return result;
}

}  // namespace shelvora::ReportRunner
