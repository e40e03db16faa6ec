#include "core/database/sqlite/modules/reporting/report_runner_detail.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/database/sqlite/modules/reporting/report_partial_sums.h"
#include "core/database/sqlite/larger_page_cache.h"
#include "core/database/sqlite/sqlite_value_order.h"
#include "core/utils/text.h"

// A page of rows: the shown columns and sort, the page's ids in report order (in one statement or in
// parts), and the page's cells read by those ids; a grouped run's page over its ranges.
namespace shelvora::ReportRunner::report_runner_detail {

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

namespace {

std::string orderBy(const Plan& plan) {
    std::string order = " ORDER BY ";
    for (const auto& [column, descending] : plan.sort) {
        const ValueKind kind = kindOf(*plan.dataset, column);
        order += quoted(column) + (isTextKind(kind) ? " COLLATE NOCASE" : "") + (descending ? " DESC" : " ASC") + ", ";
    }
    return order + "\"__id\" ASC";
}

std::string idKey(const sqlite::Value& id) { return id.toJson().dump(); }

// The page's ids in report order, computed with the sort keys alone so the sorter holds narrow
// rows (sort keys and id) however many rows match.
bool pageIdsWithRow(const Plan& plan) { return !plan.dataset->rowSql.empty() && plan.dataset->groupBy.empty(); }

}  // namespace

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

int columnIndex(const sqlite::Statement& statement, std::string_view name) {
    for (int i = 0; i < statement.columnCount(); ++i) {
        if (statement.columnName(i) == name) return i;
    }
    return -1;
}

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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

}  // namespace shelvora::ReportRunner::report_runner_detail
