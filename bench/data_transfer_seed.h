#pragma once

#include <map>
#include <string>
#include <utility>

#include "core/database/sqlite/sqlite_connection.h"

// About 100,000 transferable records of members and collection for one organization with two
// libraries: 25,000 accounts and members, 1,000 catalogue records with their organization and
// library rows and 48,000 copies, inserted with set-based statements.
namespace shelvora::bench::transfer {

inline constexpr int kAccounts = 25000;
inline constexpr int kCatalogs = 1000;
inline constexpr int kCopies = 48000;

// The organization's id and name and its two libraries (id, name).
struct Organization {
    std::string id;
    std::string name;
    std::pair<std::string, std::string> first;
    std::pair<std::string, std::string> second;
};

// Inserts `count` rows into the table in one statement: the given expressions (over the row
// number n) for their columns, the organization and the two libraries, and a made-up value for
// every other column that must have one.
inline void fill(sqlite::Connection& db, const Organization& organization, const std::string& table, int count,
                 std::map<std::string, std::string> given) {
    std::string names;
    std::string values;
    for (const auto& column : db.query("PRAGMA table_info(" + sqlite::quoteIdentifier(table) + ")")) {
        const std::string name = column["name"];
        const std::string type = column["type"];
        std::string value;
        if (given.contains(name)) {
            value = given[name];
        } else if (name == "id" && type != "INTEGER") {
            value = "'" + table + "-' || n";
        } else if (name == "tenant_id") {
            value = "'" + organization.id + "'";
        } else if (name == "library_id") {
            value = "CASE n % 2 WHEN 0 THEN '" + organization.second.first + "' ELSE '" + organization.first.first + "' END";
        } else if (column["notnull"] == 1 && column["dflt_value"].is_null() && column["pk"] == 0) {
            value = type == "INTEGER" || type == "REAL" ? "n" : "'" + table + " " + name + " ' || n";
        }
        if (value.empty()) continue;
        names += (names.empty() ? "" : ", ") + sqlite::quoteIdentifier(name);
        values += (values.empty() ? "" : ", ") + value;
    }
    db.execute("INSERT INTO " + sqlite::quoteIdentifier(table) + " (" + names + ") SELECT " + values +
               " FROM (WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " +
               std::to_string(count) + ") SELECT n FROM seq)");
}

inline void seedOrganization(sqlite::Connection& db, const Organization& organization) {
    sqlite::Transaction transaction(db);
    db.execute("INSERT OR IGNORE INTO tenants (id, name) VALUES (?, ?)", {organization.id, organization.name});
    db.execute("INSERT OR IGNORE INTO libraries (id, tenant_id, name) VALUES (?, ?, ?), (?, ?, ?)",
               {organization.first.first, organization.id, organization.first.second, organization.second.first,
                organization.id, organization.second.second});
    const long long firstAccount = db.queryValue("SELECT COALESCE(MAX(id), 0) + 1 FROM users")->toJson().get<long long>();
    fill(db, organization, "users", kAccounts,
         {{"uuid", "'bench-u-' || n"}, {"name", "'Reader ' || n"}, {"email", "'reader' || n || '@bench.example'"},
          {"password", "'x'"}, {"role", "'member'"}, {"is_system_admin", "0"}});
    fill(db, organization, "member_types", 10, {{"name", "'Type ' || n"}});
    fill(db, organization, "membership_plans", 10, {{"name", "'Plan ' || n"}});
    fill(db, organization, "members", kAccounts,
         {{"user_id", "CAST(" + std::to_string(firstAccount) + " + n - 1 AS TEXT)"},
          {"member_type_id", "'member_types-' || (n % 10 + 1)"},
          {"membership_plan_id", "'membership_plans-' || (n % 10 + 1)"},
          {"full_name", "'Reader ' || n"},
          {"status", "'active'"}});
    const std::string catalogs = std::to_string(kCatalogs);
    fill(db, organization, "catalogs", kCatalogs, {{"title", "'Title ' || n"}});
    fill(db, organization, "tenant_catalogs", kCatalogs, {{"catalog_id", "'catalogs-' || n"}});
    fill(db, organization, "library_catalogs", kCatalogs,
         {{"catalog_id", "'catalogs-' || n"}, {"tenant_catalog_id", "'tenant_catalogs-' || n"}});
    fill(db, organization, "copies", kCopies,
         {{"catalog_id", "'catalogs-' || (n % " + catalogs + " + 1)"},
          {"library_catalog_id", "'library_catalogs-' || (n % " + catalogs + " + 1)"},
          {"tenant_catalog_id", "'tenant_catalogs-' || (n % " + catalogs + " + 1)"},
          {"library_id", "CASE (n % " + catalogs + " + 1) % 2 WHEN 0 THEN '" + organization.second.first + "' ELSE '" +
                             organization.first.first + "' END"}});
    transaction.commit();
}

}  // namespace shelvora::bench::transfer
