#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_schema_internal.h"

namespace shelvora::collection::schema {

namespace {

// Reads the table's columns once, then adds each missing one in list order.
template <typename Additions>
void addMissingColumns(sqlite::Connection& executor, std::string_view table, const Additions& columns) {
    std::set<std::string, std::less<>> present;
    for (const auto& row : executor.query("PRAGMA table_info(" + std::string(table) + ")")) {
        const auto name = row.find("name");
        if (name != row.end() && name->is_string()) present.insert(name->template get<std::string>());
    }
    for (const auto& column : columns) {
        if (present.contains(column.name)) continue;
        executor.execute("ALTER TABLE " + std::string(table) + " ADD COLUMN " + std::string(column.name) + " " +
                         std::string(column.definition));
    }
}

}  // namespace

void ensureTableColumns(sqlite::Connection& executor, std::string_view table,
                        std::initializer_list<ColumnAddition> columns) {
    addMissingColumns(executor, table, columns);
}

void createTable(sqlite::Connection& executor, const Table& table) {
    std::string sql = "CREATE TABLE IF NOT EXISTS " + std::string(table.name) + " (" + std::string(table.primaryKey);
    for (const auto& column : table.columns) {
        sql += ", " + std::string(column.name) + " " + std::string(column.definition);
        if (!column.constraint.empty()) sql += " " + std::string(column.constraint);
    }
    sql += ")";
    executor.execute(sql);
    if (!table.columnStep) return;

    std::vector<ColumnAddition> additions;
    for (const auto& column : table.columns) {
        if (column.neverAdded) continue;
        additions.push_back({column.name, column.addedAs.empty() ? column.definition : column.addedAs});
    }
    addMissingColumns(executor, table.name, additions);
}

void createIndexes(sqlite::Connection& executor, std::string_view table, std::initializer_list<Index> indexes) {
    for (const auto& index : indexes) {
        std::string sql = index.unique ? "CREATE UNIQUE INDEX IF NOT EXISTS " : "CREATE INDEX IF NOT EXISTS ";
        sql += std::string(index.name) + " ON " + std::string(table) + "(" + std::string(index.columns) + ")";
        if (!index.where.empty()) sql += " WHERE " + std::string(index.where);
        executor.execute(sql);
    }
}

void dropIndex(sqlite::Connection& executor, std::string_view name) {
    executor.execute("DROP INDEX IF EXISTS " + std::string(name));
}

void fillUuid(sqlite::Connection& executor, std::string_view table, std::string_view uuidColumn) {
    const std::string column(uuidColumn);
    executor.execute("UPDATE " + std::string(table) + " SET " + column + " = id WHERE " + column + " IS NULL OR " +
                     column + " = ''");
}

}  // namespace shelvora::collection::schema
