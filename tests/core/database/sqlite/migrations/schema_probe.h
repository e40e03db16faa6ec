#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "core/database/sqlite/sqlite_schema.h"

// Helpers for migration tests: run registered migrations on an in-memory database, describe what
// a table or index looks like to the engine, and insert rows that fill only what a case names.
namespace shelvora::testing::schema_probe {

inline std::shared_ptr<const Migration> registered(const std::string& id) {
    for (const auto& migration : SqliteMigrationRegistry::all()) {
        if (migration->id() == id) return migration;
    }
    throw std::logic_error("No registered migration " + id);
}

// Runs one registered migration the way the manager does: in a transaction of its own.
inline void runMigration(sqlite::Connection& db, const std::string& id) {
    sqlite::Transaction transaction(db);
    registered(id)->up(db);
    transaction.commit();
}

// A new in-memory database with the baseline and every registered migration up to the given id.
inline sqlite::Connection migratedThrough(const std::string& lastId) {
    auto db = sqlite::Connection::openInMemory();
    SqliteSchema::onCreate(db, SqliteSchema::kSchemaVersion);
    for (const auto& migration : SqliteMigrationRegistry::all()) {
        if (migration->id() > lastId) break;
        sqlite::Transaction transaction(db);
        migration->up(db);
        transaction.commit();
    }
    return db;
}

// "name TYPE [PK] [NN] [DEFAULT value]" per column in table order, joined with " | ".
inline std::string columnsOf(sqlite::Connection& db, const std::string& table) {
    std::string text;
    for (const auto& row :
         db.query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid", {table})) {
        if (!text.empty()) text += " | ";
        text += row["name"].get<std::string>() + " " + row["type"].get<std::string>();
        if (row["pk"].get<int>() != 0) text += " PK";
        if (row["notnull"].get<int>() != 0) text += " NN";
        if (!row["dflt_value"].is_null()) text += " DEFAULT " + row["dflt_value"].get<std::string>();
    }
    return text;
}

// "[UNIQUE ]table(col, col DESC)" for a named index, or "" when it does not exist.
inline std::string indexOf(sqlite::Connection& db, const std::string& name) {
    const auto table = db.queryValue("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?", {name});
    if (!table) return "";
    const auto unique = db.queryValue("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?",
                                      {table->toJson().get<std::string>(), name});
    std::string columns;
    for (const auto& row :
         db.query("SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno", {name})) {
        if (!columns.empty()) columns += ", ";
        columns += row["name"].get<std::string>();
        if (row["desc"].get<int>() != 0) columns += " DESC";
    }
    return std::string(unique && unique->toJson().get<int>() != 0 ? "UNIQUE " : "") +
           table->toJson().get<std::string>() + "(" + columns + ")";
}

// Every table, index and trigger with its SQL, to show that a second run changes nothing.
inline std::map<std::string, std::string> schemaSnapshot(sqlite::Connection& db) {
    std::map<std::string, std::string> snapshot;
    for (const auto& row : db.query("SELECT type, name, sql FROM sqlite_master")) {
        snapshot[row["type"].get<std::string>() + ":" + row["name"].get<std::string>()] =
            row["sql"].is_null() ? "" : row["sql"].get<std::string>();
    }
    return snapshot;
}

using Fields = std::vector<std::pair<std::string, sqlite::Value>>;

// Inserts one row: the given fields, a fresh text id when the table has a text "id" key the case
// leaves out, and a placeholder for every other NOT NULL column without a default. Answers false
// when a constraint refuses the row; other failures throw.
inline bool tryInsert(sqlite::Connection& db, const std::string& table, const Fields& fields) {
    static int nextId = 0;
    std::vector<std::string> names;
    sqlite::Params values;
    std::set<std::string> given;
    for (const auto& [name, value] : fields) {
        names.push_back(name);
        values.push_back(value);
        given.insert(name);
    }
    for (const auto& row : db.query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)", {table})) {
        const auto name = row["name"].get<std::string>();
        if (given.count(name)) continue;
        const bool integer = row["type"].get<std::string>() == "INTEGER";
        if (name == "id" && row["pk"].get<int>() != 0 && !integer) {
            names.push_back(name);
            values.emplace_back("row-" + std::to_string(++nextId));
        } else if (row["notnull"].get<int>() != 0 && row["dflt_value"].is_null()) {
            names.push_back(name);
            values.push_back(integer ? sqlite::Value(1) : sqlite::Value("x"));
        }
    }
    std::string columns;
    std::string marks;
    for (const auto& name : names) {
        if (!columns.empty()) {
            columns += ", ";
            marks += ", ";
        }
        columns += sqlite::quoteIdentifier(name);
        marks += "?";
    }
    try {
        db.execute("INSERT INTO " + sqlite::quoteIdentifier(table) + " (" + columns + ") VALUES (" + marks + ")",
                   values);
        return true;
    } catch (const sqlite::SqliteError& error) {
        if (!error.isConstraintViolation()) throw;
        return false;
    }
}

}  // namespace shelvora::testing::schema_probe
