#pragma once

#include <string>

#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::bench {

// The member tables and one organization for member-scale fixtures: "org-1" with the libraries
// lib-1 (Main) and lib-2 (Branch), the member type "type-1" (Student) and the plan "plan-1".
inline void seedMemberBenchOrganization(sqlite::Connection& db) {
    members::ensureMemberTables(db);
    db.execute(
        "INSERT INTO tenants (id, name, dialing_code, created_at) VALUES ('org-1', 'Org', '+880', '2025-01-01');"
        "INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('lib-1', 'org-1', 'Main', '2025-01-01'), "
        "('lib-2', 'org-1', 'Branch', '2025-01-02');"
        "INSERT INTO member_types (id, tenant_id, name, code, default_password_hash, status) VALUES "
        "('type-1', 'org-1', 'Student', 'STU', 'bv_pwd_v1:bench', 'active');"
        "INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES ('plan-1', 'org-1', 'Std', 'STD', "
        "'active');");
}

// "WITH RECURSIVE n(i)" over 1..count, to start a set-based insert.
inline std::string benchSeries(int count) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) + ") ";
}

// `count` active members of org-1 in lib-1: member "m0000001" has the card "LIB000001", the user
// row 1 and a name ending in Rahman, Smith, Akter or Hossain.
inline void seedBenchMembers(sqlite::Connection& db, int count) {
    db.execute(benchSeries(count) +
               "INSERT INTO users (uuid, name, email, role) SELECT 'u' || i, 'Member ' || i || ' ' || (CASE i % 4 "
               "WHEN 0 THEN 'Rahman' WHEN 1 THEN 'Smith' WHEN 2 THEN 'Akter' ELSE 'Hossain' END), 'member' || i || "
               "'@example.org', 'member' FROM n");
    db.execute("INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
               "full_name, email, phone, status, created_at) SELECT printf('m%07d', id), 'org-1', CAST(id AS TEXT), "
               "printf('LIB%06d', id), 'type-1', 'plan-1', name, email, '88017' || id, 'active', '2024-01-01' "
               "FROM users WHERE role = 'member'");
    db.execute("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT 'ml' || id, 'org-1', id, "
               "'lib-1' FROM members");
}

}  // namespace shelvora::bench
