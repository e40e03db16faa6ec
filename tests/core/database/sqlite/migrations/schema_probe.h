#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/utils/clock.h"
#include "core//database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration_registry.h"
#include "core/database/sqlite/sqlite_schema.h"

// The shared helpers of the migration tests: run registered migrations on an in-memory database,
// describe what a table or index looks like to the engine, and write the rows a case needs.
namespace shelvora::testing::schema_probe {

// --- Running migrations -------------------------------------------------------------------------

inline std::shared_ptr<const Migration> registered(const std::string& id) {
    for (const auto& migration : SqliteMigrationRegistry::all()) {
        if (migration->id() == id) return migration;
    }
    throw std::logic_error("No registered migration " + id);
}

// Runs one registered migration the way the manager does: in a transaction of its own.
inline void runMigration(sqlite::Connection& db, const std::string& id, const Clock& clock = systemClockInstance()) {
    sqlite::Transaction transaction(db);
    registered(id)->up(db, clock);
    transaction.commit();
}

// Runs one registered migration straight on the database, the way a store repeats a step.
inline void runMigrationOutsideTransaction(sqlite::Connection& db, const std::string& id) {
    registered(id)->up(db, systemClockInstance());
}

// Runs, in id order and each in its own transaction, the registered migrations with an id after
// `after` (exclusive) up to `through` (inclusive).
inline void runMigrationsBetween(sqlite::Connection& db, const std::string& after, const std::string& through) {
    for (const auto& migration : SqliteMigrationRegistry::all()) {
        if (migration->id() <= after || migration->id() > through) continue;
        sqlite::Transaction transaction(db);
        migration->up(db, systemClockInstance());
        transaction.commit();
    }
}

// A new in-memory database with the baseline schema and no migration.
inline sqlite::Connection baseline() {
    auto db = sqlite::Connection::openInMemory();
    SqliteSchema::onCreate(db, SqliteSchema::kSchemaVersion);
    return db;
}

// A new in-memory database with the baseline and every registered migration up to the given id.
inline sqlite::Connection migratedThrough(const std::string& lastId) {
    auto db = baseline();
    runMigrationsBetween(db, "", lastId);
    return db;
}

// --- Reading values -----------------------------------------------------------------------------

// The text of a single value (NULL or no row as "<null>"), for compact expectations.
inline std::string textOf(sqlite::Connection& db, const std::string& sql, const sqlite::Params& params = {}) {
    const auto value = db.queryValue(sql, params);
    if (!value || value->isNull()) return "<null>";
    const auto json = value->toJson();
    return json.is_string() ? json.get<std::string>() : json.dump();
}

// A single text value, or nothing for NULL or no row.
inline std::optional<std::string> maybeText(sqlite::Connection& db, const std::string& sql,
                                            const sqlite::Params& params = {}) {
    const auto value = db.queryValue(sql, params);
    if (!value || value->isNull()) return std::nullopt;
    return value->toJson().get<std::string>();
}

// The first column of every row, as text.
inline std::vector<std::string> valuesOf(sqlite::Connection& db, const std::string& sql) {
    std::vector<std::string> values;
    for (const auto& row : db.query(sql)) values.push_back(row.begin()->get<std::string>());
    return values;
}

// --- Schema shape -------------------------------------------------------------------------------

inline bool exists(sqlite::Connection& db, const std::string& type, const std::string& name) {
    return db.queryValue("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?", {type, name}).has_value();
}

inline bool indexExists(sqlite::Connection& db, const std::string& name) { return exists(db, "index", name); }

inline bool isUniqueIndex(sqlite::Connection& db, const std::string& table, const std::string& name) {
    const auto unique = db.queryValue("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?", {table, name});
    return unique && unique->toJson() == 1;
}

// Whether the named index exists and is unique (or not) as given.
inline bool indexExists(sqlite::Connection& db, const std::string& name, bool unique) {
    const auto table = db.queryValue("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?", {name});
    if (!table) return false;
    return textOf(db, "SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?",
                  {table->toJson().get<std::string>(), name}) == (unique ? "1" : "0");
}

// The index's columns in order; an expression column as "<expr>".
inline std::vector<std::string> indexColumns(sqlite::Connection& db, const std::string& index) {
    std::vector<std::string> columns;
    for (const auto& row : db.query("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {index})) {
        columns.push_back(row["name"].is_null() ? "<expr>" : row["name"].get<std::string>());
    }
    return columns;
}

// "col, col DESC": the key columns of an index in order.
inline std::string indexKeyColumns(sqlite::Connection& db, const std::string& index) {
    std::string columns;
    for (const auto& row :
         db.query("SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno", {index})) {
        if (!columns.empty()) columns += ", ";
        columns += row["name"].get<std::string>();
        if (row["desc"].get<int>() != 0) columns += " DESC";
    }
    return columns;
}

// "[UNIQUE ]table(col, col DESC)" for a named index, or "" when it does not exist.
inline std::string indexOf(sqlite::Connection& db, const std::string& name) {
    const auto table = db.queryValue("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?", {name});
    if (!table) return "";
    const auto unique = db.queryValue("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?",
                                      {table->toJson().get<std::string>(), name});
    return std::string(unique && unique->toJson().get<int>() != 0 ? "UNIQUE " : "") +
           table->toJson().get<std::string>() + "(" + indexKeyColumns(db, name) + ")";
}

// "table(col, col DESC)[ unique][ partial]" for a named index, or "missing".
inline std::string indexShape(sqlite::Connection& db, const std::string& index) {
    const auto table = db.queryValue("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?", {index});
    if (!table) return "missing";
    const std::string tableName = table->toJson().get<std::string>();
    std::string shape = tableName + "(" + indexKeyColumns(db, index) + ")";
    const auto flags =
        db.queryOne("SELECT \"unique\", partial FROM pragma_index_list(?) WHERE name = ?", {tableName, index});
    if ((*flags)["unique"].get<int>() != 0) shape += " unique";
    if ((*flags)["partial"].get<int>() != 0) shape += " partial";
    return shape;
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

// --- Whole-database snapshots, to show that a second run changes nothing ------------------------

// Every table, index and trigger with its SQL.
inline std::map<std::string, std::string> schemaSnapshot(sqlite::Connection& db) {
    std::map<std::string, std::string> snapshot;
    for (const auto& row : db.query("SELECT type, name, sql FROM sqlite_master")) {
        snapshot[row["type"].get<std::string>() + ":" + row["name"].get<std::string>()] =
            row["sql"].is_null() ? "" : row["sql"].get<std::string>();
    }
    return snapshot;
}

// Every schema object with its SQL, one line each in a stable order.
inline std::string schemaText(sqlite::Connection& db) {
    std::string all;
    for (const auto& row : db.query("SELECT type, name, sql FROM sqlite_master ORDER BY type, name")) {
        all += row.dump() + "\n";
    }
    return all;
}

// Every schema object with its SQL and every table's columns.
inline std::string schemaDump(sqlite::Connection& db) {
    std::string dump;
    for (const auto& row : db.query("SELECT type, name, sql FROM sqlite_master ORDER BY type, name")) {
        dump += row.dump() + "\n";
        if (row["type"] == "table") {
            for (const auto& column :
                 db.query("SELECT * FROM pragma_table_info(?)", {row["name"].get<std::string>()})) {
                dump += "  " + column.dump() + "\n";
            }
        }
    }
    return dump;
}

// Every schema object with its SQL and every row of every table, in a stable order.
inline std::string schemaAndRowsDump(sqlite::Connection& db) {
    std::string all;
    for (const auto& row : db.query("SELECT type, name, sql FROM sqlite_master ORDER BY type, name")) {
        all += row.dump() + "\n";
        if (row["type"] != "table" || row["name"].get<std::string>().starts_with("sqlite_")) continue;
        const std::string table = row["name"].get<std::string>();
        // A table without rowid is in the order of its primary key.
        std::string order;
        if (db.queryValue("SELECT 1 FROM pragma_table_list WHERE name = ? AND wr", {table})) {
            for (const auto& key : db.query("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", {table})) {
                order += (order.empty() ? "" : ", ") + sqlite::quoteIdentifier(key["name"].get<std::string>());
            }
        } else {
            order = "rowid";
        }
        for (const auto& data : db.query("SELECT * FROM " + sqlite::quoteIdentifier(table) + " ORDER BY " + order)) {
            all += data.dump() + "\n";
        }
    }
    return all;
}

// --- Writing rows -------------------------------------------------------------------------------

// Runs the statement; answers whether the engine refused it for breaking a unique rule.
inline bool refusedAsDuplicate(sqlite::Connection& db, const std::string& sql, const sqlite::Params& params) {
    try {
        db.execute(sql, params);
        return false;
    } catch (const sqlite::SqliteError& error) {
        return error.isUniqueViolation();
    }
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
    for (const auto& row :
         db.query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)", {table})) {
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

// A unique rule case for tryInsert: the first row goes in, the second is accepted or refused.
struct ConstraintCase {
    const char* name;
    const char* table;
    Fields first;
    Fields second;
    bool secondAccepted;
};

// --- Staff roles and their permissions ----------------------------------------------------------

// One staff_roles row; the permissions text may be NULL.
inline void insertRole(sqlite::Connection& db, const std::string& id, const std::string& tenantId,
                       const std::string& name, const sqlite::Value& permissions, int isProtected = 0) {
    db.execute("INSERT INTO staff_roles (id, tenant_id, name, permissions, is_protected) VALUES (?, ?, ?, ?, ?)",
               {id, tenantId, name, permissions, isProtected});
}

// The id of the role that a table of cases writes for case `index`: "role-<index>".
inline std::string roleId(std::size_t index) { return "role-" + std::to_string(index); }

// The role of case `index`: id roleId(index), name "Role <index>".
inline void insertNumberedRole(sqlite::Connection& db, std::size_t index, const std::string& tenantId,
                               const sqlite::Value& permissions, int isProtected = 0) {
    insertRole(db, roleId(index), tenantId, "Role " + std::to_string(index), permissions, isProtected);
}

// The stored permissions text of one role, or nothing for NULL.
inline std::optional<std::string> permissionsOf(sqlite::Connection& db, const std::string& id) {
    return maybeText(db, "SELECT permissions FROM staff_roles WHERE id = ?", {id});
}

// Every role's stored permissions text by role id (NULL as "<null>").
inline std::map<std::string, std::string> permissionsByRole(sqlite::Connection& db) {
    std::map<std::string, std::string> out;
    for (const auto& row : db.query("SELECT id, permissions FROM staff_roles")) {
        out[row["id"].get<std::string>()] =
            row["permissions"].is_null() ? "<null>" : row["permissions"].get<std::string>();
    }
    return out;
}

}  // namespace shelvora::testing::schema_probe
