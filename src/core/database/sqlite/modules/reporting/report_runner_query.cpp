#include "core/database/sqlite/modules/reporting/report_runner_detail.h"

#include <set>
#include <string>

#include "core/errors/errors.h"
#include "core/utils/text.h"

// The run's SQL: the request's fields, the WHERE clause of its filters, period and search, the row
// query, and which tally (if any) serves a read.
namespace shelvora::ReportRunner::report_runner_detail {

namespace {

constexpr std::size_t kMaxFilterValues = 100;
constexpr std::size_t kMaxFilterValueLength = 500;

}  // namespace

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

std::string quoted(const std::string& key) { return sqlite::quoteIdentifier(key); }

namespace {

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

}  // namespace

Sql rowQuery(const Plan& whole, const std::vector<std::string>& columnKeys, bool withPeriod,
             const std::optional<ReportPeriod::Window>& window, const std::string& tenantId,
             const Only* only, const ReportDatasets::Tally* tally, bool withRow, bool withShared) {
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

bool namesNone(const std::string& sql, const std::vector<std::string>& aliases) {
    return std::all_of(aliases.begin(), aliases.end(), [&](const std::string& alias) {
        return namesUnder(sql, alias, [](const std::string&) { return false; });
    });
}

namespace {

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

}  // namespace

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

std::string recordCount(const ReportDatasets::Tally* tally) {
    return tally ? "COALESCE(SUM(\"__weight\"), 0)" : "COUNT(*)";
}

std::vector<sqlite::Row> read(const WithConnection& withConnection, const Sql& sql) {
    std::vector<sqlite::Row> rows;
    withConnection([&](sqlite::Connection& db) { rows = db.query(sql.text, sql.params); });
    return rows;
}

}  // namespace shelvora::ReportRunner::report_runner_detail
