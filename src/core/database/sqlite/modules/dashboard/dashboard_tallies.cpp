#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/counted_copy_sql.h"

namespace shelvora::dashboard {
namespace {

constexpr const char* kTallyTriggerPrefix = kDashboardTallyTriggerPrefix;

struct TallyTrigger {
    std::string name;
    std::string sql;
};

// One set of tallies with the tables (and columns) they are kept from.
struct TallyGroup {
    std::vector<std::pair<std::string, std::vector<std::string>>> sources;
    std::vector<std::string> tables;     // the tallies' CREATE statements
    std::vector<std::string> tallies;    // their names
    std::string driving;                 // the table whose rows the recount walks, by rowid
    std::vector<std::string> recount;    // statements that add the counts of rows ?1..?2 of it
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

// " WHEN OLD.a IS NOT NEW.a OR ..." for an update trigger.
std::string tallyChanged(const std::vector<std::string>& columns) {
    std::string when;
    for (const auto& column : columns) {
        when += std::string(when.empty() ? " WHEN " : " OR ") + "OLD." + column + " IS NOT NEW." + column;
    }
    return when;
}

void addTallyTriggers(TallyGroup& group, const std::string& table, const std::vector<std::string>& watched,
                      const std::function<std::string(const std::string& row, const std::string& sign)>& body) {
    const std::string prefix = kTallyTriggerPrefix + table;
    const std::string quoted = sqlite::quoteIdentifier(table);
    group.triggers.push_back({prefix + "_insert", "CREATE TRIGGER " + prefix + "_insert AFTER INSERT ON " + quoted +
                                                      " FOR EACH ROW BEGIN " + body("NEW", "1") + " END"});
    group.triggers.push_back({prefix + "_update", "CREATE TRIGGER " + prefix + "_update AFTER UPDATE ON " + quoted +
                                                      " FOR EACH ROW" + tallyChanged(watched) + " BEGIN " +
                                                      body("OLD", "-1") + " " + body("NEW", "1") + " END"});
    group.triggers.push_back({prefix + "_delete", "CREATE TRIGGER " + prefix + "_delete AFTER DELETE ON " + quoted +
                                                      " FOR EACH ROW BEGIN " + body("OLD", "-1") + " END"});
}

// Copies: counted copies per material type, and live non-placeholder copies per creation hour.
TallyGroup copyTallies() {
    TallyGroup group;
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
    // One pass over the copies, each joined to its holding by key (CROSS JOIN keeps copies outside:
    // without statistics the engine would walk the holdings and search each one's library).
    group.driving = "copies";
    group.recount = {
        "INSERT INTO dashboard_copy_tally (tenant_id, library_id, material_key, copies) SELECT lc.tenant_id, "
        "lc.library_id, " + tallyTextKey("lc.material_type_key") + ", COUNT(*) FROM copies cp CROSS JOIN "
        "library_catalogs lc ON lc.id = cp.library_catalog_id AND lc.deleted_at IS NULL AND +lc.tenant_id = "
        "cp.tenant_id AND +lc.library_id = cp.library_id WHERE cp.rowid BETWEEN ?1 AND ?2 AND cp.deleted_at IS NULL "
        "AND NOT " + tallyNoArrival("cp") + " GROUP BY 1, 2, 3" + tallyUpsert(typeKeys, "copies"),
        "INSERT INTO dashboard_copy_hour_tally (tenant_id, library_id, hour, copies) SELECT cp.tenant_id, "
        "cp.library_id, SUBSTR(cp.created_at, 1, 13), COUNT(*) FROM copies cp WHERE cp.rowid BETWEEN ?1 AND ?2 AND "
        "cp.tenant_id IS NOT NULL AND cp.library_id IS NOT NULL AND typeof(cp.created_at) = 'text' AND "
        "cp.deleted_at IS NULL AND NOT " + tallyNoArrival("cp") + " GROUP BY 1, 2, 3" + tallyUpsert(hourKeys, "copies")};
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
    // A catalogue row moves the counted copies under it, found through the copies' holding index: the
    // organization and library terms are kept off every index (unary +), else without statistics the
    // engine reads every live copy of the library for each holding written.
    addTallyTriggers(group, "library_catalogs", group.sources[1].second,
                     [&](const std::string& row, const std::string& sign) {
                         return "INSERT INTO dashboard_copy_tally (tenant_id, library_id, material_key, copies) SELECT " +
                                row + ".tenant_id, " + row + ".library_id, " + tallyTextKey(row + ".material_type_key") +
                                ", " + sign + " * COUNT(*) FROM copies cp WHERE cp.library_catalog_id = " + row +
                                ".id AND cp.deleted_at IS NULL AND +cp.tenant_id = " + row + ".tenant_id AND "
                                "+cp.library_id = " + row + ".library_id AND " + row + ".deleted_at IS NULL AND NOT " +
                                tallyNoArrival("cp") + " GROUP BY cp.library_catalog_id" +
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
    // One pass over the links, each joined to its member by key.
    group.driving = "member_libraries";
    const std::string joined = " FROM member_libraries ml CROSS JOIN members m ON m.id = ml.member_id AND +m.tenant_id = "
                               "ml.tenant_id WHERE ml.rowid BETWEEN ?1 AND ?2 AND ml.library_id IS NOT NULL";
    group.recount = {
        insertMember + "ml.tenant_id, ml.library_id, " + memberAttributes("m") + ", COUNT(*)" + joined +
            " GROUP BY 1, 2, 3, 4, 5, 6" + tallyUpsert(memberKeys, "members"),
        insertHour + "ml.tenant_id, ml.library_id, " + memberHour("m") + ", COUNT(*)" + joined +
            " AND m.created_at IS NOT NULL GROUP BY 1, 2, 3" + tallyUpsert(hourKeys, "members")};
    addTallyTriggers(group, "members", group.sources[0].second, [&](const std::string& row, const std::string& sign) {
        // The member's own links (by the member index): the organization term off every index, which
        // would otherwise read every link of the organization.
        const std::string links = " FROM member_libraries ml WHERE ml.member_id = " + row + ".id AND +ml.tenant_id = " +
                                  row + ".tenant_id AND ml.library_id IS NOT NULL";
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
    group.sources = {{"circulation_events", {"tenant_id", "library_id", "occurred_at", "event_type"}}};
    group.tables = {
        "CREATE TABLE IF NOT EXISTS dashboard_event_hour_tally (tenant_id TEXT NOT NULL, library_id TEXT NOT NULL, "
        "hour TEXT NOT NULL, event_type TEXT NOT NULL, events INTEGER NOT NULL, PRIMARY KEY (tenant_id, library_id, "
        "hour, event_type)) WITHOUT ROWID"};
    group.tallies = {"dashboard_event_hour_tally"};
    const std::string keys = "tenant_id, library_id, hour, event_type";
    const std::string insert = "INSERT INTO dashboard_event_hour_tally (tenant_id, library_id, hour, event_type, events) ";
    group.driving = "circulation_events";
    group.recount = {insert +
                     "SELECT tenant_id, library_id, SUBSTR(occurred_at, 1, 13), LOWER(event_type), COUNT(*) FROM "
                     "circulation_events WHERE rowid BETWEEN ?1 AND ?2 AND tenant_id IS NOT NULL AND library_id IS NOT NULL AND typeof(occurred_at) "
                     "= 'text' AND event_type IS NOT NULL GROUP BY 1, 2, 3, 4" + tallyUpsert(keys, "events")};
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

TallyGroup tallyGroup(DashboardTallyGroup group) {
    switch (group) {
        case DashboardTallyGroup::copies: return copyTallies();
        case DashboardTallyGroup::members: return memberTallies();
        case DashboardTallyGroup::events: break;
    }
    return eventTallies();
}

void addCounts(sqlite::Connection& db, const TallyGroup& group, const sqlite::RowidRange& range) {
    for (const auto& statement : group.recount) db.execute(statement, {range.first, range.last});
}

}  // namespace

std::string dashboardTallyDrivingTable(DashboardTallyGroup group) { return tallyGroup(group).driving; }

void addDashboardTallyCounts(sqlite::Connection& db, DashboardTallyGroup group, const sqlite::RowidRange& range) {
    addCounts(db, tallyGroup(group), range);
}

std::vector<std::string> dashboardTallyRecountStatements(DashboardTallyGroup group) { return tallyGroup(group).recount; }

void ensureDashboardTallies(sqlite::Connection& db) {
    std::set<std::string> present;
    for (const auto& row : db.query("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ? ESCAPE '\\'",
                                    {std::string("dashboard\\_tally\\_%")})) {
        if (!row["name"].is_string()) continue;
        const std::string name = row["name"].get<std::string>();
        // Triggers of another version of these tallies go before any count is taken again.
        if (name.rfind(kTallyTriggerPrefix, 0) != 0) {
            db.execute("DROP TRIGGER IF EXISTS " + sqlite::quoteIdentifier(name));
            continue;
        }
        present.insert(name);
    }
    for (const auto group : {DashboardTallyGroup::copies, DashboardTallyGroup::members, DashboardTallyGroup::events}) {
        const TallyGroup tallies = tallyGroup(group);
        if (!tallySourcesPresent(db, tallies)) continue;
        bool complete = true;
        for (const auto& trigger : tallies.triggers) complete = complete && present.count(trigger.name) > 0;
        bool tablesPresent = true;
        for (const auto& tally : tallies.tallies) tablesPresent = tablesPresent && db.tableExists(tally);
        if (complete && tablesPresent) continue;
        // Counted again from the rows, then kept by the triggers from here on.
        for (const auto& trigger : tallies.triggers) db.execute("DROP TRIGGER IF EXISTS " + trigger.name);
        for (const auto& table : tallies.tables) db.execute(table);
        for (const auto& tally : tallies.tallies) db.execute("DELETE FROM " + tally);
        addCounts(db, tallies, {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()});
        for (const auto& trigger : tallies.triggers) db.execute(trigger.sql);
    }
}

bool memberTallyKept(sqlite::Connection& db) {
    if (!db.tableExists("dashboard_member_tally")) return false;
    const TallyGroup group = memberTallies();
    std::string names;
    sqlite::Params params;
    for (const auto& trigger : group.triggers) {
        names += names.empty() ? "?" : ", ?";
        params.emplace_back(trigger.name);
    }
    const auto present =
        db.queryValue("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (" + names + ")", params);
    return present && present->toJson() == static_cast<long long>(group.triggers.size());
}

}  // namespace shelvora::dashboard
