#include "core/database/sqlite/modules/reporting/report_runner_detail.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>
#include <utility>

#include "core/database/sqlite/modules/reporting/report_partial_sums.h"
#include "core/database/sqlite/larger_page_cache.h"
#include "core/database/sqlite/sqlite_value_order.h"
#include "core/reports/report_export_values.h"
#include "core/utils/text.h"

// Cell values and column formats, and the summary of a run: its figures, groups and chart, read in
// one statement or in short ranges of rows or index keys.
namespace shelvora::ReportRunner::report_runner_detail {

namespace {

constexpr std::size_t kChartCategories = 12;
// A grouping by a near-unique field (titles, members) lists its largest groups only.
constexpr int kMaxGroups = 1000;

std::string decimalText(long long minor) {
    const bool negative = minor < 0;
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(minor) : minor;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu", negative ? "-" : "", magnitude / 100, magnitude % 100);
    return buffer;
}

}  // namespace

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

namespace {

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

}  // namespace

void declareColumnFormats(const Dataset& d, const std::vector<std::string>& columns, Json& formats, Json& codes) {
    for (const auto& key : columns) {
        const auto* column = d.column(key);
        if (!column) continue;
        const auto format = valueFormatOf(column->kind);
        if (format && !formats.contains(key)) formats[key] = std::string(*format);
        if (!column->codes.empty() && !codes.contains(key)) codes[key] = column->codes;
    }
}

namespace {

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

}  // namespace

Json withCurrency(Json kpis, const std::string& currency) {
    if (currency.empty()) return kpis;
    for (auto& kpi : kpis) {
        if (kpi.is_object() && kpi.contains("value_minor")) kpi["currency_code"] = currency;
    }
    return kpis;
}

namespace {

std::vector<std::string> figureColumns(const Dataset& d) {
    std::vector<std::string> columns;
    for (const auto& figure : d.figures) columns.insert(columns.end(), figure.columns.begin(), figure.columns.end());
    return columns;
}

}  // namespace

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

unsigned long long widthOf(const RowSpan& span) {
    return static_cast<unsigned long long>(span.second) - static_cast<unsigned long long>(span.first);
}

std::atomic<long long> summaryRowSpan = 1500;

bool scansTable(sqlite::Connection& db, const Dataset& d, const Sql& sql) {
    const std::string scan = "SCAN " + d.rowSql.substr(0, d.rowSql.find('.'));
    for (const auto& step : db.query("EXPLAIN QUERY PLAN " + sql.text, sql.params)) {
        const std::string detail = step.value("detail", std::string());
        if (detail == scan || startsWith(detail, scan + " ")) return true;
    }
    return false;
}

namespace {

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

}  // namespace

std::atomic<long long> tallyKeySpan = 10000;

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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

namespace {

// The sum of an amount column over the rows, in the organization's currency alone when the rows
// may hold several; `none` is the sum of no rows.
std::string amountSum(const Dataset& d, const std::string& column, const std::string& none) {
    if (d.currencyColumn.empty()) return "COALESCE(SUM(" + quoted(column) + "), " + none + ")";
    return "COALESCE(SUM(CASE WHEN " + quoted(d.currencyColumn) + " = {currency} THEN " + quoted(column) +
           " END), " + none + ")";
}

}  // namespace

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

namespace {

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

}  // namespace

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

}  // namespace shelvora::ReportRunner::report_runner_detail
