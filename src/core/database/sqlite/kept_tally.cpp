#include "core/database/sqlite/kept_tally.h"

#include <algorithm>

namespace shelvora::sqlite {
namespace {

std::string forRow(std::string_view text, const std::string& row) {
    std::string out;
    const std::string_view mark = "{row}";
    std::size_t at = 0;
    for (auto next = text.find(mark); next != std::string_view::npos; next = text.find(mark, at)) {
        out.append(text.substr(at, next - at)).append(row);
        at = next + mark.size();
    }
    return out.append(text.substr(at));
}

std::string keyValue(const KeptTally::Key& key, const std::string& row) {
    if (key.expression.empty()) return row + "." + std::string(key.column);
    return forRow(key.expression, row);
}

std::string keyColumns(const KeptTally& tally) {
    std::string keys;
    for (const auto& key : tally.keys) keys += (keys.empty() ? "" : ", ") + std::string(key.column);
    return keys;
}

std::string primaryKeyColumns(const KeptTally& tally) {
    if (tally.primaryKeys == 0 || tally.primaryKeys >= tally.keys.size()) return keyColumns(tally);
    std::string keys;
    for (std::size_t i = 0; i < tally.primaryKeys; ++i) {
        keys += (keys.empty() ? "" : ", ") + std::string(tally.keys[i].column);
    }
    return keys;
}

std::string keyValues(const KeptTally& tally, const std::string& row) {
    std::string values;
    for (const auto& key : tally.keys) values += (values.empty() ? "" : ", ") + keyValue(key, row);
    return values;
}

std::string countedRow(const KeptTally& tally, const std::string& row) {
    return tally.counted.empty() ? std::string("1") : forRow(tally.counted, row);
}

std::string rowAmount(const KeptTally& tally, const std::string& row) {
    return tally.amount.empty() ? std::string("1") : "(" + forRow(tally.amount, row) + ")";
}

// Adds the amount of `row` (NEW or OLD) times `sign` to its key when the tally counts that row.
std::string tallyStep(const KeptTally& tally, const std::string& row, const std::string& sign) {
    const std::string keys = keyColumns(tally);
    const std::string count(tally.countColumn);
    const std::string added = tally.amount.empty() ? sign : sign + " * " + rowAmount(tally, row);
    return "INSERT INTO " + std::string(tally.table) + " (" + keys + ", " + count + ") SELECT " +
           keyValues(tally, row) + ", " + added + " WHERE " + countedRow(tally, row) + " ON CONFLICT (" +
           primaryKeyColumns(tally) + ") DO UPDATE SET " + count + " = " + count + " + excluded." + count + ";";
}

}  // namespace

bool keptTallyReady(Connection& db, const KeptTally& tally) {
    if (!db.tableExists(std::string(tally.table))) return false;
    for (const auto name : tally.triggers) {
        // From the names the connection keeps per schema version: asked on every count.
        if (!db.schemaObjectExists("trigger", name)) return false;
    }
    return true;
}

void ensureKeptTally(Connection& db, const KeptTally& tally) {
    if (!db.tableExists(std::string(tally.source)) || keptTallyReady(db, tally)) return;
    const std::string source(tally.source);
    const std::string table(tally.table);
    const std::string keys = keyColumns(tally);
    std::string columns;
    for (const auto& key : tally.keys) columns += std::string(key.column) + " " + std::string(key.type) + ", ";
    db.execute("CREATE TABLE IF NOT EXISTS " + table + " (" + columns + std::string(tally.countColumn) +
               " INTEGER NOT NULL, PRIMARY KEY (" + primaryKeyColumns(tally) + ")) WITHOUT ROWID");
    for (const auto name : tally.triggers) db.execute("DROP TRIGGER IF EXISTS " + std::string(name));
    std::string changed;
    for (const auto& key : tally.keys) changed += keyValue(key, "OLD") + " IS NOT " + keyValue(key, "NEW") + " OR ";
    changed += "(" + countedRow(tally, "OLD") + ") <> (" + countedRow(tally, "NEW") + ")";
    if (!tally.amount.empty()) changed += " OR " + rowAmount(tally, "OLD") + " IS NOT " + rowAmount(tally, "NEW");
    db.execute("CREATE TRIGGER " + std::string(tally.triggers[0]) + " AFTER INSERT ON " + source +
               " FOR EACH ROW BEGIN " + tallyStep(tally, "NEW", "1") + " END");
    db.execute("CREATE TRIGGER " + std::string(tally.triggers[1]) + " AFTER UPDATE ON " + source +
               " FOR EACH ROW WHEN " + changed + " BEGIN " + tallyStep(tally, "OLD", "-1") + " " +
               tallyStep(tally, "NEW", "1") + " END");
    db.execute("CREATE TRIGGER " + std::string(tally.triggers[2]) + " AFTER DELETE ON " + source +
               " FOR EACH ROW BEGIN " + tallyStep(tally, "OLD", "-1") + " END");
    db.execute("DELETE FROM " + table);
    db.execute("INSERT INTO " + table + " (" + keys + ", " + std::string(tally.countColumn) + ") SELECT " +
               keyValues(tally, "counted_row") + ", " +
               (tally.amount.empty() ? std::string("COUNT(*)") : "SUM(" + rowAmount(tally, "counted_row") + ")") +
               " FROM " + source + " counted_row WHERE " +
               countedRow(tally, "counted_row") + " GROUP BY " + keyValues(tally, "counted_row"));
}

bool tableHasColumns(Connection& db, const char* table, std::span<const char* const> columns) {
    if (!db.tableExists(table)) return false;
    const auto present = db.columnNames(table);
    return std::all_of(columns.begin(), columns.end(), [&](const char* column) {
        return std::find(present.begin(), present.end(), column) != present.end();
    });
}

std::string updateOfColumns(std::span<const char* const> columns) {
    std::string of;
    for (const char* column : columns) of += std::string(of.empty() ? " OF " : ", ") + column;
    return of;
}

std::string anyColumnChanged(std::span<const char* const> columns) {
    std::string when;
    for (const char* column : columns) {
        when += std::string(when.empty() ? "" : " OR ") + "OLD." + column + " IS NOT NEW." + column;
    }
    return when;
}

std::set<std::string> triggersNamedFrom(Connection& db, std::string_view prefix) {
    std::set<std::string> present;
    for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ? ESCAPE '\\'",
                                    {escapeLike(prefix) + "%"})) {
        if (row.at("name").is_string()) present.insert(row.at("name").get<std::string>());
    }
    return present;
}

bool tallyTablesAndTriggersPresent(Connection& db, std::span<const char* const> tables, std::string_view prefix,
                                   std::span<const std::string_view> triggers) {
    if (!std::all_of(tables.begin(), tables.end(), [&](const char* table) { return db.tableExists(table); })) {
        return false;
    }
    const auto present = triggersNamedFrom(db, prefix);
    return std::all_of(triggers.begin(), triggers.end(),
                       [&](std::string_view name) { return present.count(std::string(name)) > 0; });
}

}  // namespace shelvora::sqlite
