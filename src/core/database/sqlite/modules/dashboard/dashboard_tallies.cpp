#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/database/sqlite/modules/collection_items/copy_report_values.h"
#include "core/database/sqlite/modules/collection_items/counted_copy_sql.h"
#include "core/database/sqlite/modules/dashboard/dashboard_figures.h"

namespace shelvora::dashboard {
namespace {

// Bump when a trigger's text changes: triggers of another version are dropped and the tallies
// counted again.
constexpr const char* kTallyTriggerPrefix = kDashboardTallyTriggerPrefix;

// A group being counted in rowid ranges of its walked table has a row here: its triggers count
// only rows up to the mark, the ranges walked so far; the rest are counted when walked.
constexpr const char* kTallyWalkTable =
    "CREATE TABLE IF NOT EXISTS dashboard_tally_walk (tally_group TEXT PRIMARY KEY, walked INTEGER NOT NULL) "
    "WITHOUT ROWID";

struct TallyTrigger {
    std::string name;
    std::string sql;
};

// How a range of the walked table is counted: one pass over its rows, each joined by key to the
// row it is counted under, added up here. The engine's grouping would sort every row of the range,
// and a statement per tally would read the range once each.
struct TallyRangeCount {
    std::string rows;                      // a row for each walked row of (?1, ?2]
    std::string lookup;                    // if any: a row of another table found by columns of that row
    std::vector<int> lookupBy;             // those columns; the lookup's columns follow the row's
    std::vector<std::vector<int>> keys;    // for each tally, the columns of its key (a NULL: not counted there)
};

// One set of tallies with the tables (and columns) they are kept from.
struct TallyGroup {
    std::string key;                     // its name in dashboard_tally_walk
    std::string walked;                  // the table walked in rowid ranges
    std::vector<std::pair<std::string, std::vector<std::string>>> sources;
    std::vector<std::string> tables;     // the tallies' CREATE statements
    std::vector<std::string> tallies;    // their names
    TallyRangeCount count;               // how a range of the walked table is counted
    std::vector<std::string> adds;       // for each tally, the upsert adding one counted key (keys, then count)
    std::vector<TallyTrigger> triggers;
};

// The no-arrival test on the copy row `row` (NEW or OLD) instead of `cp`.
std::string tallyNoArrival(const std::string& row) {
    std::string sql(collection::kIsNoArrivalCopySql);
    for (auto at = sql.find("cp."); at != std::string::npos; at = sql.find("cp.", at + row.size() + 1)) {
        sql.replace(at, 3, row + ".");
    }
    return sql;
}

// A text key as the overview reads it: anything but text reads as "".
std::string tallyTextKey(const std::string& column) {
    return "CASE WHEN typeof(" + column + ") = 'text' THEN " + column + " ELSE '' END";
}

std::string tallyUpsert(const std::string& keys, const std::string& count) {
    return " ON CONFLICT (" + keys + ") DO UPDATE SET " + count + " = " + count + " + excluded." + count + ";";
}

// Adds `count` counted rows under one key of `keys` (a comma-separated list) to `table`.
std::string tallyAdd(const std::string& table, const std::string& keys, const std::string& count) {
    std::string values = "?1";
    for (int column = 2; column <= std::count(keys.begin(), keys.end(), ',') + 2; ++column) {
        values += ", ?" + std::to_string(column);
    }
    return "INSERT INTO " + table + " (" + keys + ", " + count + ") VALUES (" + values + ")" + tallyUpsert(keys, count);
}

// "OLD.a IS NOT NEW.a OR ..." for an update trigger.
std::string tallyChanged(const std::vector<std::string>& columns) {
    std::string when;
    for (const auto& column : columns) {
        when += std::string(when.empty() ? "" : " OR ") + "OLD." + column + " IS NOT NEW." + column;
    }
    return when;
}

// Whether the walked table's row `rowid` is counted already: always, unless the group is being walked.
std::string tallyWalked(const std::string& group, const std::string& rowid) {
    return "COALESCE(" + rowid + " <= (SELECT walked FROM dashboard_tally_walk WHERE tally_group = '" + group +
           "'), 1)";
}

// The range condition of a count on the walked table's rows (`alias`); the count reads that
// table NOT INDEXED, so that the range is read through the rowid whatever else the statement tests.
std::string tallyRange(const std::string& alias) {
    const std::string rowid = alias.empty() ? "rowid" : alias + ".rowid";
    return " AND " + rowid + " > ?1 AND " + rowid + " <= ?2";
}

void addTallyTriggers(TallyGroup& group, const std::string& table, const std::vector<std::string>& watched,
                      const std::function<std::string(const std::string& row, const std::string& sign)>& body) {
    const std::string prefix = kTallyTriggerPrefix + table;
    const std::string quoted = sqlite::quoteIdentifier(table);
    // The walked table's own rows count once walked; another table's triggers test the walked rows they count.
    const bool walked = table == group.walked;
    const auto when = [&](const std::string& row, const std::string& changed) {
        std::string condition = changed.empty() ? "" : "(" + changed + ")";
        if (walked) condition += (condition.empty() ? "" : " AND ") + tallyWalked(group.key, row + ".rowid");
        return condition.empty() ? std::string() : " WHEN " + condition;
    };
    group.triggers.push_back({prefix + "_insert", "CREATE TRIGGER " + prefix + "_insert AFTER INSERT ON " + quoted +
                                                      " FOR EACH ROW" + when("NEW", "") + " BEGIN " +
                                                      body("NEW", "1") + " END"});
    group.triggers.push_back({prefix + "_update", "CREATE TRIGGER " + prefix + "_update AFTER UPDATE ON " + quoted +
                                                      " FOR EACH ROW" + when("NEW", tallyChanged(watched)) +
                                                      " BEGIN " + body("OLD", "-1") + " " + body("NEW", "1") + " END"});
    group.triggers.push_back({prefix + "_delete", "CREATE TRIGGER " + prefix + "_delete AFTER DELETE ON " + quoted +
                                                      " FOR EACH ROW" + when("OLD", "") + " BEGIN " +
                                                      body("OLD", "-1") + " END"});
}

// Copies: counted copies per material type, and live non-placeholder copies per creation hour.
TallyGroup copyTallies() {
    TallyGroup group;
    group.key = "copies";
    group.walked = "copies";
    group.sources = {{"copies",
                      {"tenant_id", "library_id", "library_catalog_id", "deleted_at", "created_at", "copy_metadata_json",
                       "shelf_location", "status"}},
                     {"library_catalogs", {"id", "tenant_id", "library_id", "deleted_at", "material_type_key"}}};
    group.tables = {
        "CREATE TABLE IF NOT EXISTS dashboard_copy_tally (tenant_id TEXT NOT NULL, library_id TEXT NOT NULL, "
        "material_key TEXT NOT NULL, copies INTEGER NOT NULL, PRIMARY KEY (tenant_id, library_id, material_key)) "
        "WITHOUT ROWID",
        "CREATE TABLE IF NOT EXISTS dashboard_copy_hour_tally (tenant_id TEXT NOT NULL, library_id TEXT NOT NULL, "
        "hour TEXT NOT NULL, copies INTEGER NOT NULL, PRIMARY KEY (tenant_id, library_id, hour)) WITHOUT ROWID"};
    group.tallies = {"dashboard_copy_tally", "dashboard_copy_hour_tally"};
    const std::string typeKeys = "tenant_id, library_id, material_key";
    const std::string hourKeys = "tenant_id, library_id, hour";
    // A holding is looked up once for its copies in a row (see countTallyRange) and read from two
    // of its indexes, not from its row (far larger than a copy's): it stands in the copy's
    // organization and library when the row they and its record find is the row its id finds, so
    // the copy's organization and library are the holding's.
    group.count = {"SELECT cp.tenant_id, cp.library_id, cp.library_catalog_id, CASE WHEN typeof(cp.created_at) = "
                   "'text' THEN SUBSTR(cp.created_at, 1, 13) END FROM copies cp NOT INDEXED WHERE cp.deleted_at IS "
                   "NULL AND NOT " + tallyNoArrival("cp") + tallyRange("cp"),
                   "SELECT " + tallyTextKey("lc.material_type_key") + " FROM library_catalogs lc CROSS JOIN "
                       "library_catalogs own ON own.tenant_id = ?2 AND own.library_id = ?3 AND own.catalog_id IS "
                       "lc.catalog_id AND +own.rowid = +lc.rowid WHERE lc.id = ?1 AND lc.deleted_at IS NULL",
                   {2, 0, 1},
                   {{0, 1, 4}, {0, 1, 3}}};
    group.adds = {tallyAdd("dashboard_copy_tally", typeKeys, "copies"),
                  tallyAdd("dashboard_copy_hour_tally", hourKeys, "copies")};
    addTallyTriggers(group, "copies", group.sources[0].second, [&](const std::string& row, const std::string& sign) {
        return "INSERT INTO dashboard_copy_tally (tenant_id, library_id, material_key, copies) SELECT lc.tenant_id, "
               "lc.library_id, " + tallyTextKey("lc.material_type_key") + ", " + sign + " FROM library_catalogs lc "
               "WHERE lc.id = " + row + ".library_catalog_id AND lc.deleted_at IS NULL AND +lc.tenant_id = " + row +
               ".tenant_id AND +lc.library_id = " + row + ".library_id AND " + row + ".deleted_at IS NULL AND NOT " +
               tallyNoArrival(row) + tallyUpsert(typeKeys, "copies") +
               " INSERT INTO dashboard_copy_hour_tally (tenant_id, library_id, hour, copies) SELECT " + row +
               ".tenant_id, " + row + ".library_id, SUBSTR(" + row + ".created_at, 1, 13), " + sign + " WHERE " + row +
               ".tenant_id IS NOT NULL AND " + row + ".library_id IS NOT NULL AND typeof(" + row +
               ".created_at) = 'text' AND " + row + ".deleted_at IS NULL AND NOT " + tallyNoArrival(row) +
               tallyUpsert(hourKeys, "copies");
    });
    // A catalogue row moves the counted copies under it (found through the copies' holding index).
    addTallyTriggers(group, "library_catalogs", group.sources[1].second,
                     [&](const std::string& row, const std::string& sign) {
                         return "INSERT INTO dashboard_copy_tally (tenant_id, library_id, material_key, copies) SELECT " +
                                row + ".tenant_id, " + row + ".library_id, " + tallyTextKey(row + ".material_type_key") +
                                ", " + sign + " * COUNT(*) FROM copies cp WHERE cp.library_catalog_id = " + row +
                                ".id AND cp.deleted_at IS NULL AND +cp.tenant_id = " + row + ".tenant_id AND "
                                "+cp.library_id = " + row + ".library_id AND " + row + ".deleted_at IS NULL AND NOT " +
                                tallyNoArrival("cp") + " AND " + tallyWalked(group.key, "cp.rowid") +
                                " GROUP BY cp.library_catalog_id" +
                                tallyUpsert(typeKeys, "copies");
                     });
    return group;
}

std::string memberPlanKey(const std::string& m) { return tallyTextKey(m + ".membership_plan_id"); }
std::string memberStatusKey(const std::string& m) { return "LOWER(COALESCE(" + m + ".status, 'active'))"; }
std::string memberExpiryKnown(const std::string& m) { return m + ".membership_expiry_date IS NOT NULL"; }
std::string memberExpiryDay(const std::string& m) {
    return "COALESCE(SUBSTR(" + m + ".membership_expiry_date, 1, 10), '')";
}
std::string memberHour(const std::string& m) { return "SUBSTR(REPLACE(" + m + ".created_at, ' ', 'T'), 1, 13)"; }
std::string memberAttributes(const std::string& m) {
    return memberPlanKey(m) + ", " + memberStatusKey(m) + ", " + memberExpiryKnown(m) + ", " + memberExpiryDay(m);
}

// Members: each link of a member to a library (the overview's join) per plan, status and
// expiry day, and per creation hour.
TallyGroup memberTallies() {
    TallyGroup group;
    group.key = "members";
    group.walked = "member_libraries";
    group.sources = {{"members", {"id", "tenant_id", "membership_plan_id", "status", "membership_expiry_date", "created_at"}},
                     {"member_libraries", {"tenant_id", "member_id", "library_id"}}};
    group.tables = {
        "CREATE TABLE IF NOT EXISTS dashboard_member_tally (tenant_id TEXT NOT NULL, library_id TEXT NOT NULL, "
        "plan_key TEXT NOT NULL, status_key TEXT NOT NULL, expiry_known INTEGER NOT NULL, expiry_day TEXT NOT NULL, "
        "members INTEGER NOT NULL, PRIMARY KEY (tenant_id, library_id, plan_key, status_key, expiry_known, "
        "expiry_day)) WITHOUT ROWID",
        "CREATE TABLE IF NOT EXISTS dashboard_member_hour_tally (tenant_id TEXT NOT NULL, library_id TEXT NOT NULL, "
        "hour TEXT NOT NULL, members INTEGER NOT NULL, PRIMARY KEY (tenant_id, library_id, hour)) WITHOUT ROWID"};
    group.tallies = {"dashboard_member_tally", "dashboard_member_hour_tally"};
    const std::string memberKeys = "tenant_id, library_id, plan_key, status_key, expiry_known, expiry_day";
    const std::string hourKeys = "tenant_id, library_id, hour";
    const std::string insertMember =
        "INSERT INTO dashboard_member_tally (tenant_id, library_id, plan_key, status_key, expiry_known, expiry_day, "
        "members) SELECT ";
    const std::string insertHour = "INSERT INTO dashboard_member_hour_tally (tenant_id, library_id, hour, members) SELECT ";
    group.count = {"SELECT ml.tenant_id, ml.library_id, " + memberAttributes("m") +
                       ", CASE WHEN m.created_at IS NOT NULL THEN " + memberHour("m") +
                       " END FROM member_libraries ml NOT INDEXED INNER JOIN members m ON m.id = ml.member_id AND "
                       "+m.tenant_id = ml.tenant_id WHERE ml.library_id IS NOT NULL" + tallyRange("ml"),
                   "",
                   {},
                   {{0, 1, 2, 3, 4, 5}, {0, 1, 6}}};
    group.adds = {tallyAdd("dashboard_member_tally", memberKeys, "members"),
                  tallyAdd("dashboard_member_hour_tally", hourKeys, "members")};
    addTallyTriggers(group, "members", group.sources[0].second, [&](const std::string& row, const std::string& sign) {
        const std::string links = " FROM member_libraries ml WHERE ml.member_id = " + row + ".id AND +ml.tenant_id = " +
                                  row + ".tenant_id AND ml.library_id IS NOT NULL AND " +
                                  tallyWalked(group.key, "ml.rowid");
        return insertMember + "ml.tenant_id, ml.library_id, " + memberAttributes(row) + ", " + sign + " * COUNT(*)" +
               links + " GROUP BY ml.library_id" + tallyUpsert(memberKeys, "members") + " " + insertHour +
               "ml.tenant_id, ml.library_id, " + memberHour(row) + ", " + sign + " * COUNT(*)" + links + " AND " + row +
               ".created_at IS NOT NULL GROUP BY ml.library_id" + tallyUpsert(hourKeys, "members");
    });
    addTallyTriggers(group, "member_libraries", group.sources[1].second,
                     [&](const std::string& row, const std::string& sign) {
                         const std::string member = " FROM members m WHERE m.id = " + row + ".member_id AND +m.tenant_id = " +
                                                    row + ".tenant_id AND " + row + ".library_id IS NOT NULL";
                         return insertMember + row + ".tenant_id, " + row + ".library_id, " + memberAttributes("m") +
                                ", " + sign + member + tallyUpsert(memberKeys, "members") + " " + insertHour + row +
                                ".tenant_id, " + row + ".library_id, " + memberHour("m") + ", " + sign + member +
                                " AND m.created_at IS NOT NULL" + tallyUpsert(hourKeys, "members");
                     });
    return group;
}

// Circulation events per hour and lower-case type.
TallyGroup eventTallies() {
    TallyGroup group;
    group.key = "events";
    group.walked = "circulation_events";
    group.sources = {{"circulation_events", {"tenant_id", "library_id", "occurred_at", "event_type"}}};
    group.tables = {
        "CREATE TABLE IF NOT EXISTS dashboard_event_hour_tally (tenant_id TEXT NOT NULL, library_id TEXT NOT NULL, "
        "hour TEXT NOT NULL, event_type TEXT NOT NULL, events INTEGER NOT NULL, PRIMARY KEY (tenant_id, library_id, "
        "hour, event_type)) WITHOUT ROWID"};
    group.tallies = {"dashboard_event_hour_tally"};
    const std::string keys = "tenant_id, library_id, hour, event_type";
    const std::string insert = "INSERT INTO dashboard_event_hour_tally (tenant_id, library_id, hour, event_type, events) ";
    group.count = {"SELECT tenant_id, library_id, CASE WHEN typeof(occurred_at) = 'text' THEN SUBSTR(occurred_at, 1, "
                   "13) END, LOWER(event_type) FROM circulation_events NOT INDEXED WHERE tenant_id IS NOT NULL AND "
                   "library_id IS NOT NULL" + tallyRange(""),
                   "",
                   {},
                   {{0, 1, 2, 3}}};
    group.adds = {tallyAdd("dashboard_event_hour_tally", keys, "events")};
    addTallyTriggers(group, "circulation_events", group.sources[0].second,
                     [&](const std::string& row, const std::string& sign) {
                         return insert + "SELECT " + row + ".tenant_id, " + row + ".library_id, SUBSTR(" + row +
                                ".occurred_at, 1, 13), LOWER(" + row + ".event_type), " + sign + " WHERE " + row +
                                ".tenant_id IS NOT NULL AND " + row + ".library_id IS NOT NULL AND typeof(" + row +
                                ".occurred_at) = 'text' AND " + row + ".event_type IS NOT NULL" +
                                tallyUpsert(keys, "events");
                     });
    return group;
}

bool tallySourcesPresent(sqlite::Connection& db, const TallyGroup& group) {
    for (const auto& [table, columns] : group.sources) {
        if (!db.tableExists(table)) return false;
        const auto present = db.columnNames(table);
        for (const auto& column : columns) {
            if (std::find(present.begin(), present.end(), column) == present.end()) return false;
        }
    }
    return true;
}

// Built once: the groups are fixed text.
const std::vector<TallyGroup>& tallyGroups() {
    static const std::vector<TallyGroup> groups = {copyTallies(), memberTallies(), eventTallies()};
    return groups;
}

std::vector<std::string_view> triggerNames(const TallyGroup& group) {
    std::vector<std::string_view> names;
    for (const auto& trigger : group.triggers) names.push_back(trigger.name);
    return names;
}

// The same from the names the connection keeps per schema version and the schema the engine
// holds: no read of the stored schema.
bool tallySourcesLoaded(sqlite::Connection& db, const TallyGroup& group) {
    for (const auto& [table, columns] : group.sources) {
        if (!db.tableExists(table)) return false;
        for (const auto& column : columns) {
            if (!db.columnInLoadedSchema(table, column)) return false;
        }
    }
    return true;
}

}  // namespace

namespace {

const TallyGroup& tallyGroupOf(DashboardTallyGroup group) {
    const char* key = group == DashboardTallyGroup::copies ? "copies" : group == DashboardTallyGroup::members ? "members" : "events";
    for (const auto& candidate : tallyGroups()) {
        if (candidate.key == key) return candidate;
    }
    return tallyGroups().back();
}

// For each tally, its counted keys: the key's values, then the count.
using TallyCounts = std::vector<std::vector<std::vector<sqlite::Value>>>;

// Appends `value` to a grouping key: its kind, then its bytes, so that two keys are equal only for
// equal values, as the engine groups them.
void appendTallyKey(std::string& key, const sqlite::Value& value) {
    const auto append = [&](char kind, const void* bytes, std::size_t size) {
        key += kind;
        key.append(reinterpret_cast<const char*>(&size), sizeof size);
        key.append(static_cast<const char*>(bytes), size);
    };
    std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                key += 'n';
            } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>) {
                append(std::is_same_v<T, double> ? 'r' : 'i', &held, sizeof held);
            } else if constexpr (std::is_same_v<T, std::string>) {
                append('t', held.data(), held.size());
            } else {
                append('b', held.bytes.data(), held.bytes.size());
            }
        },
        value.storage());
}

// Rows counted per key of each tally, added up here: the engine's grouping would sort every row.
class TallyKeyCounts {
public:
    explicit TallyKeyCounts(std::size_t tallies) : _counted(tallies) {}

    // Counts `rows` rows under the key of `row`'s `columns` in tally `tally`; a NULL column: not counted there.
    void add(std::size_t tally, const std::vector<sqlite::Value>& row, const std::vector<int>& columns,
             std::int64_t rows = 1) {
        if (std::any_of(columns.begin(), columns.end(), [&](int column) { return row[column].isNull(); })) return;
        _key.clear();
        for (const int column : columns) appendTallyKey(_key, row[column]);
        auto [entry, added] = _counted[tally].try_emplace(_key);
        if (added) {
            for (const int column : columns) entry->second.key.push_back(row[column]);
        }
        entry->second.rows += rows;
    }

    TallyCounts take() {
        TallyCounts counts(_counted.size());
        for (std::size_t tally = 0; tally < _counted.size(); ++tally) {
            for (auto& [ignored, entry] : _counted[tally]) {
                entry.key.emplace_back(static_cast<long long>(entry.rows));
                counts[tally].push_back(std::move(entry.key));
            }
        }
        return counts;
    }

private:
    struct Counted {
        std::vector<sqlite::Value> key;
        std::int64_t rows = 0;
    };
    std::vector<std::unordered_map<std::string, Counted>> _counted;
    std::string _key;
};

// The counts of the walked rows of (after, upTo], read in one pass without writing.
TallyCounts countTallyRange(sqlite::Connection& db, const TallyGroup& group, std::int64_t after, std::int64_t upTo) {
    const TallyRangeCount& count = group.count;
    TallyKeyCounts counted(count.keys.size());
    sqlite::Statement rows(db, count.rows);
    rows.bind({after, upTo});
    std::optional<sqlite::Statement> lookup;
    if (!count.lookup.empty()) lookup.emplace(db, count.lookup);
    const int columns = rows.columnCount();
    std::vector<sqlite::Value> row;
    std::vector<sqlite::Value> found;
    std::optional<std::string> foundBy;
    std::string key;
    while (rows.step()) {
        row.clear();
        for (int column = 0; column < columns; ++column) row.push_back(rows.columnValue(column));
        if (lookup) {
            key.clear();
            for (const int column : count.lookupBy) appendTallyKey(key, row[column]);
            // Rows in rowid order mostly come in runs of one key (a holding's copies): its row is
            // read once for the run.
            if (key != foundBy) {
                sqlite::Params by;
                for (const int column : count.lookupBy) by.push_back(row[column]);
                lookup->bind(by);
                found.assign(static_cast<std::size_t>(lookup->columnCount()), sqlite::Value());
                if (lookup->step()) {
                    for (int column = 0; column < lookup->columnCount(); ++column) found[column] = lookup->columnValue(column);
                }
                lookup->reset();
                foundBy = key;
            }
            row.insert(row.end(), found.begin(), found.end());
        }
        for (std::size_t tally = 0; tally < count.keys.size(); ++tally) counted.add(tally, row, count.keys[tally]);
    }
    return counted.take();
}

// Adds counts of rows the tallies do not hold yet.
void addTallyCounts(sqlite::Connection& db, const TallyGroup& group, const TallyCounts& counts) {
    for (std::size_t tally = 0; tally < counts.size() && tally < group.adds.size(); ++tally) {
        if (counts[tally].empty()) continue;
        sqlite::Statement add(db, group.adds[tally]);
        for (const auto& row : counts[tally]) {
            add.bindInPlace(row);
            while (add.step()) {
            }
        }
    }
}

}  // namespace

std::string dashboardTallyDrivingTable(DashboardTallyGroup group) { return tallyGroupOf(group).walked; }

void addDashboardTallyCounts(sqlite::Connection& db, DashboardTallyGroup group, const sqlite::RowidRange& range) {
    // The counts take the rows after ?1: one before the range's first.
    const std::int64_t after =
        range.first == std::numeric_limits<std::int64_t>::min() ? range.first : range.first - 1;
    const TallyGroup& counted = tallyGroupOf(group);
    addTallyCounts(db, counted, countTallyRange(db, counted, after, range.last));
}

std::vector<std::string> dashboardTallyRecountStatements(DashboardTallyGroup group) {
    const TallyRangeCount& count = tallyGroupOf(group).count;
    std::vector<std::string> statements = {count.rows};
    if (!count.lookup.empty()) statements.push_back(count.lookup);
    return statements;
}

bool dashboardTalliesInPlace(sqlite::Connection& db) {
    for (const auto& group : tallyGroups()) {
        if (!tallySourcesLoaded(db, group)) continue;
        if (!db.schemaObjectsExist("table", std::vector<std::string_view>(group.tallies.begin(), group.tallies.end())) ||
            !db.schemaObjectsExist("trigger", triggerNames(group))) {
            return false;
        }
    }
    return true;
}

bool beginDashboardTallies(sqlite::Connection& db) {
    if (dashboardTalliesInPlace(db)) return false;
    std::set<std::string> present;
    for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ? ESCAPE '\\'",
                                    {std::string("dashboard\\_tally\\_%")})) {
        if (row["name"].is_string()) present.insert(row["name"].get<std::string>());
    }
    db.execute(kTallyWalkTable);
    bool begun = false;
    std::set<std::string> expected;
    for (const auto& group : tallyGroups()) {
        if (!tallySourcesPresent(db, group)) continue;
        bool complete = true;
        for (const auto& trigger : group.triggers) {
            expected.insert(trigger.name);
            complete = complete && present.count(trigger.name) > 0;
        }
        bool tablesPresent = true;
        for (const auto& tally : group.tallies) tablesPresent = tablesPresent && db.tableExists(tally);
        if (complete && tablesPresent) continue;
        // Emptied, then counted again from the rows range by range; the triggers keep the ranges
        // walked from here on.
        for (const auto& trigger : group.triggers) db.execute("DROP TRIGGER IF EXISTS " + trigger.name);
        for (const auto& table : group.tables) db.execute(table);
        for (const auto& tally : group.tallies) db.execute("DELETE FROM " + tally);
        db.execute("INSERT OR REPLACE INTO dashboard_tally_walk (tally_group, walked) VALUES (?, 0)", {group.key});
        for (const auto& trigger : group.triggers) db.execute(trigger.sql);
        begun = true;
    }
    // Triggers of an earlier version of these tallies.
    for (const auto& name : present) {
        if (!expected.count(name) && name.rfind(kTallyTriggerPrefix, 0) != 0) {
            db.execute("DROP TRIGGER IF EXISTS " + sqlite::quoteIdentifier(name));
        }
    }
    return begun;
}

std::vector<std::string> dashboardTallyTables() {
    std::vector<std::string> tables = {"dashboard_tally_walk"};
    for (const auto& group : tallyGroups()) tables.insert(tables.end(), group.tallies.begin(), group.tallies.end());
    return tables;
}

std::vector<std::string> walkingTallyGroups(sqlite::Connection& db) {
    std::vector<std::string> walking;
    if (!db.tableExists("dashboard_tally_walk")) return walking;
    for (const auto& row : db.query("SELECT tally_group FROM dashboard_tally_walk ORDER BY tally_group")) {
        if (row["tally_group"].is_string()) walking.push_back(row["tally_group"].get<std::string>());
    }
    return walking;
}

namespace {

// The first group under way, with its walked mark and its table's last rowid.
struct TallyWalkStep {
    const TallyGroup* group = nullptr;
    std::int64_t walked = 0;
    std::int64_t last = 0;
};

std::int64_t tallyWalkNumber(sqlite::Connection& db, const std::string& sql, const sqlite::Params& params) {
    const auto value = db.queryValue(sql, params);
    return value && value->toJson().is_number_integer() ? value->toJson().get<std::int64_t>() : 0;
}

TallyWalkStep nextTallyWalkStep(sqlite::Connection& db, const std::string& key) {
    TallyWalkStep step;
    const auto group = std::find_if(tallyGroups().begin(), tallyGroups().end(),
                                    [&](const TallyGroup& candidate) { return candidate.key == key; });
    if (group == tallyGroups().end() || !db.tableExists(group->walked)) return step;
    step.group = &*group;
    step.walked = tallyWalkNumber(db, "SELECT walked FROM dashboard_tally_walk WHERE tally_group = ?", {group->key});
    step.last = tallyWalkNumber(db, "SELECT MAX(rowid) FROM " + sqlite::quoteIdentifier(group->walked), {});
    return step;
}

// The end of the range of up to `rows` rowids after `walked`.
std::int64_t tallyRangeEnd(const TallyWalkStep& step, std::int64_t rows) {
    const std::int64_t most = std::max<std::int64_t>(rows, 1);
    return step.last - step.walked <= most ? step.last : step.walked + most;
}

// Changes whenever another connection commits to the file.
std::int64_t tallyDataVersion(sqlite::Connection& db) { return tallyWalkNumber(db, "PRAGMA data_version", {}); }

// Moves the group's mark to `upTo`, or ends its walk once that is its table's last row; answers
// whether any range remains.
bool endTallyRange(sqlite::Connection& db, const TallyWalkStep& step, std::size_t walking, std::int64_t upTo) {
    if (upTo >= step.last) {
        db.execute("DELETE FROM dashboard_tally_walk WHERE tally_group = ?", {step.group->key});
        return walking > 1;
    }
    db.execute("UPDATE dashboard_tally_walk SET walked = ? WHERE tally_group = ?", {upTo, step.group->key});
    return true;
}

// A copies count taken from a snapshot marks the walk with a token at or above this (above any
// rowid a store holds), so that every copy counts as walked for the triggers meanwhile.
constexpr std::int64_t kSnapshotTokenFloor = std::int64_t{1} << 62;

std::mutex& liveTokensMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<std::int64_t>& liveTokens() {
    static std::set<std::int64_t> tokens;
    return tokens;
}

bool liveSnapshotToken(std::int64_t walked) {
    std::lock_guard lock(liveTokensMutex());
    return liveTokens().count(walked) > 0;
}

std::int64_t groupWalked(sqlite::Connection& db, const std::string& key) {
    return tallyWalkNumber(db, "SELECT walked FROM dashboard_tally_walk WHERE tally_group = ?", {key});
}

// Empties the group's tallies and walks it again from its first row.
void restartTallyGroup(sqlite::Connection& db, const TallyGroup& group) {
    for (const auto& tally : group.tallies) db.execute("DELETE FROM " + tally);
    db.execute("UPDATE dashboard_tally_walk SET walked = 0 WHERE tally_group = ?", {group.key});
}

// What a range does with a group counted from a snapshot.
enum class SnapshotGroups {
    leave,     // a reader: leaves every such group to the walks with the store held
    leaveLive, // leaves the one a walker of this process counts; begins again one whose walker is gone
    takeOver,  // begins it again even so (the walk is finished in one go)
};

// The first group under way that a range walks now.
std::optional<std::string> rangeGroup(sqlite::Connection& db, const std::vector<std::string>& walking,
                                      SnapshotGroups snapshots) {
    for (const auto& key : walking) {
        const std::int64_t walked = groupWalked(db, key);
        if (walked < kSnapshotTokenFloor) return key;
        if (snapshots == SnapshotGroups::leave || (snapshots == SnapshotGroups::leaveLive && liveSnapshotToken(walked))) {
            continue;
        }
        const auto group = std::find_if(tallyGroups().begin(), tallyGroups().end(),
                                        [&](const TallyGroup& candidate) { return candidate.key == key; });
        if (group == tallyGroups().end()) return key;
        restartTallyGroup(db, *group);
        return key;
    }
    return std::nullopt;
}

}  // namespace

bool walkDashboardTallies(sqlite::Connection& db, std::int64_t rows, const std::function<bool()>& spent) {
    const auto walking = walkingTallyGroups(db);
    if (walking.empty()) return false;
    const auto key = rangeGroup(db, walking, rows == std::numeric_limits<std::int64_t>::max()
                                                 ? SnapshotGroups::takeOver
                                                 : SnapshotGroups::leaveLive);
    // What remains is counted at once by a walker of this process, which finishes it.
    if (!key) return false;
    const TallyWalkStep step = nextTallyWalkStep(db, *key);
    if (!step.group) {
        db.execute("DELETE FROM dashboard_tally_walk WHERE tally_group = ?", {*key});
        return walking.size() > 1;
    }
    const std::int64_t end = tallyRangeEnd(step, rows);
    // In eighths when a time share bounds the range; whole otherwise.
    const std::int64_t piece = spent ? std::max<std::int64_t>((end - step.walked + 7) / 8, 1) : end - step.walked;
    std::int64_t upTo = step.walked;
    while (upTo < end) {
        const std::int64_t from = upTo;
        upTo = end - from <= piece ? end : from + piece;
        addTallyCounts(db, *step.group, countTallyRange(db, *step.group, from, upTo));
        if (spent && spent()) break;
    }
    return endTallyRange(db, step, walking.size(), upTo);
}

std::optional<DashboardTalliesReadAhead> countDashboardTalliesAhead(sqlite::Connection& db, std::int64_t rows,
                                                                    std::int64_t skip) {
    // Taken before the first read: a commit at any point after it changes it.
    const std::int64_t readAt = tallyDataVersion(db);
    const auto walking = walkingTallyGroups(db);
    const auto key = rangeGroup(db, walking, SnapshotGroups::leave);
    if (!key) return std::nullopt;
    TallyWalkStep step = nextTallyWalkStep(db, *key);
    if (!step.group) return std::nullopt;
    if (skip > 0) step.walked = step.last - step.walked <= skip ? std::max(step.last, step.walked) : step.walked + skip;
    DashboardTalliesReadAhead ahead{step.group->key, step.walked, tallyRangeEnd(step, rows), step.last, readAt, {}};
    ahead.counts = countTallyRange(db, *step.group, ahead.after, ahead.upTo);
    return ahead;
}

std::optional<bool> addDashboardTalliesReadAhead(sqlite::Connection& db, sqlite::Connection& reader,
                                                 const DashboardTalliesReadAhead& ahead) {
    if (tallyDataVersion(reader) != ahead.readAt) return std::nullopt;
    const auto walking = walkingTallyGroups(db);
    if (rangeGroup(db, walking, SnapshotGroups::leave) != ahead.group) return std::nullopt;
    const TallyWalkStep step = nextTallyWalkStep(db, ahead.group);
    if (!step.group || step.walked != ahead.after || step.last != ahead.last ||
        step.group->adds.size() != ahead.counts.size()) {
        return std::nullopt;
    }
    addTallyCounts(db, *step.group, ahead.counts);
    return endTallyRange(db, step, walking.size(), ahead.upTo);
}

namespace {

// Whether the index `name` is there as `on` defines it: the slices rely on its order and rows.
bool indexAsDefined(sqlite::Connection& db, const char* name, const char* on) {
    const auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?", {std::string(name)});
    return sql && sql->toJson() == "CREATE INDEX " + std::string(name) + " ON " + on;
}

const TallyGroup& copyGroup() { return tallyGroupOf(DashboardTallyGroup::copies); }

// The key a slice is ordered and bounded by, and what it reads.
std::string copySliceKey(CopyTallySlice slice) {
    return slice == CopyTallySlice::byType ? "tenant_id, library_id, library_catalog_id" : "tenant_id, library_id, created_at";
}

std::string copySliceSql(CopyTallySlice slice, bool lower, bool upper) {
    const std::string key = copySliceKey(slice);
    std::string sql =
        slice == CopyTallySlice::byType
            ? std::string("SELECT tenant_id, library_id, library_catalog_id, rowid FROM copies INDEXED BY ") +
                  collection::kCopyReportTallyIndex + " WHERE deleted_at IS NULL AND no_arrival = 0 AND rowid > ?1"
            : std::string("SELECT tenant_id, library_id, SUBSTR(created_at, 1, ") + std::to_string(kDashboardHourLength) +
                  "), rowid FROM copies INDEXED BY " + kCopyCreatedIndex +
                  " WHERE deleted_at IS NULL AND typeof(created_at) = 'text' AND rowid > ?1";
    int parameter = 2;
    const auto bound = [&](const char* comparison) {
        sql += " AND (" + key + ") " + comparison + " (";
        for (int column = 0; column < 3; ++column) sql += (column ? ", ?" : "?") + std::to_string(parameter++);
        sql += ")";
    };
    if (lower) bound(">=");
    if (upper) bound("<");
    return sql + " ORDER BY " + key;
}

}  // namespace

std::optional<std::int64_t> copyTallySnapshotMark(sqlite::Connection& db) {
    const auto walking = walkingTallyGroups(db);
    const TallyGroup& group = copyGroup();
    if (std::find(walking.begin(), walking.end(), group.key) == walking.end()) return std::nullopt;
    if (!indexAsDefined(db, collection::kCopyReportTallyIndex, collection::kCopyReportTallyIndexOn) ||
        !indexAsDefined(db, kCopyCreatedIndex, kCopyCreatedIndexOn)) {
        return std::nullopt;
    }
    std::int64_t walked = groupWalked(db, group.key);
    if (walked >= kSnapshotTokenFloor) {
        if (liveSnapshotToken(walked)) return std::nullopt;
        // Its walker is gone: what the triggers added since is counted again with the rest.
        restartTallyGroup(db, group);
        walked = 0;
    }
    return walked;
}

std::int64_t newCopyTallySnapshotToken() {
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard lock(liveTokensMutex());
    std::int64_t token = 0;
    do {
        token = kSnapshotTokenFloor + static_cast<std::int64_t>(random() % (std::uint64_t{1} << 61));
    } while (liveTokens().count(token) > 0);
    liveTokens().insert(token);
    return token;
}

void endCopyTallySnapshotToken(std::int64_t token) {
    std::lock_guard lock(liveTokensMutex());
    liveTokens().erase(token);
}

void markCopyTallySnapshot(sqlite::Connection& db, std::int64_t token) {
    db.execute("UPDATE dashboard_tally_walk SET walked = ? WHERE tally_group = ?", {token, copyGroup().key});
}

std::vector<std::vector<sqlite::Value>> sampleCopyTallyKeys(sqlite::Connection& reader, std::int64_t after, int first,
                                                            int count, int of) {
    std::vector<std::vector<sqlite::Value>> samples;
    const std::int64_t last = tallyWalkNumber(reader, "SELECT MAX(rowid) FROM copies", {});
    if (last <= after || of <= 0) return samples;
    sqlite::Statement at(reader, "SELECT tenant_id, library_id, library_catalog_id, created_at FROM copies WHERE rowid "
                                 ">= ?1 ORDER BY rowid LIMIT 1");
    for (int sample = first; sample < first + count && sample < of; ++sample) {
        const auto offset = static_cast<std::int64_t>(static_cast<__int128>(last - after) * sample / of);
        at.bind({after + 1 + offset});
        if (at.step()) {
            std::vector<sqlite::Value> key;
            for (int column = 0; column < 4; ++column) key.push_back(at.columnValue(column));
            samples.push_back(std::move(key));
        }
        at.reset();
    }
    return samples;
}

std::vector<std::vector<sqlite::Value>> copyTallySliceBounds(const std::vector<std::vector<sqlite::Value>>& samples,
                                                             CopyTallySlice slice) {
    // Texts alone, ordered as the index orders them (bytes, then length): the bounds must follow
    // one another in the engine's order, or a slice between two would be empty and its rows lost.
    const int last = slice == CopyTallySlice::byType ? 2 : 3;
    std::vector<std::vector<std::string>> keys;
    for (const auto& sample : samples) {
        std::vector<std::string> key;
        for (const int column : {0, 1, last}) {
            if (const auto* text = std::get_if<std::string>(&sample[column].storage())) key.push_back(*text);
        }
        if (key.size() == 3) keys.push_back(std::move(key));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<std::vector<sqlite::Value>> bounds;
    for (auto& key : keys) bounds.push_back({std::move(key[0]), std::move(key[1]), std::move(key[2])});
    return bounds;
}

DashboardTallyCounts countCopyTallySlice(sqlite::Connection& reader, CopyTallySlice slice, std::int64_t after,
                                         const std::vector<sqlite::Value>* lower,
                                         const std::vector<sqlite::Value>* upper, std::vector<std::int64_t>& counted) {
    const TallyGroup& group = copyGroup();
    sqlite::Statement rows(reader, copySliceSql(slice, lower != nullptr, upper != nullptr));
    sqlite::Params params = {after};
    for (const auto* bound : {lower, upper}) {
        if (bound) params.insert(params.end(), bound->begin(), bound->end());
    }
    rows.bind(params);
    std::optional<sqlite::Statement> lookup;
    if (slice == CopyTallySlice::byType) lookup.emplace(reader, group.count.lookup);
    // The rows come in runs of one key (a holding's copies, an hour's): each run is counted once.
    TallyKeyCounts counts(group.adds.size());
    const std::size_t tally = slice == CopyTallySlice::byType ? 0 : 1;
    std::vector<sqlite::Value> run;
    std::int64_t inRun = 0;
    std::string runKey;
    std::string key;
    const auto endRun = [&] {
        if (inRun > 0) counts.add(tally, run, {0, 1, 2}, inRun);
        inRun = 0;
    };
    while (rows.step()) {
        const std::int64_t rowid = rows.columnInt(3);
        if (slice == CopyTallySlice::byType) {
            counted.push_back(rowid);
        } else if (!std::binary_search(counted.begin(), counted.end(), rowid)) {
            continue;  // a no-arrival placeholder
        }
        std::vector<sqlite::Value> row = {rows.columnValue(0), rows.columnValue(1), rows.columnValue(2)};
        key.clear();
        for (const auto& value : row) appendTallyKey(key, value);
        if (key != runKey) {
            endRun();
            runKey = key;
            if (lookup) {
                // The holding's material type, within the copy's organization and library.
                lookup->bind({row[2], row[0], row[1]});
                sqlite::Value material;
                if (lookup->step()) material = lookup->columnValue(0);
                lookup->reset();
                row[2] = std::move(material);
            }
            run = std::move(row);
        }
        ++inRun;
    }
    endRun();
    return counts.take();
}

std::optional<bool> addCopyTallySnapshot(sqlite::Connection& db, std::int64_t token, const DashboardTallyCounts& counts) {
    const TallyGroup& group = copyGroup();
    const auto walking = walkingTallyGroups(db);
    if (std::find(walking.begin(), walking.end(), group.key) == walking.end() || groupWalked(db, group.key) != token ||
        counts.size() != group.adds.size()) {
        return std::nullopt;
    }
    addTallyCounts(db, group, counts);
    db.execute("DELETE FROM dashboard_tally_walk WHERE tally_group = ?", {group.key});
    return !walkingTallyGroups(db).empty();
}

std::vector<std::string> copyTallySliceStatements() {
    return {copySliceSql(CopyTallySlice::byType, true, true), copySliceSql(CopyTallySlice::byHour, true, true),
            copyGroup().count.lookup};
}

void ensureDashboardTallies(sqlite::Connection& db) {
    beginDashboardTallies(db);
    // A walk under way is finished here in one range.
    while (walkDashboardTallies(db, std::numeric_limits<std::int64_t>::max())) {
    }
}

bool memberTallyKept(sqlite::Connection& db) {
    if (!db.tableExists("dashboard_member_tally")) return false;
    if (!db.schemaObjectsExist("trigger", triggerNames(tallyGroups()[1]))) return false;
    // While its count walks, the rows hold the links walked so far only.
    return !db.tableExists("dashboard_tally_walk") ||
           !db.queryOne("SELECT 1 FROM dashboard_tally_walk WHERE tally_group = 'members'");
}

}  // namespace shelvora::dashboard
