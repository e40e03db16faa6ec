#include "core/database/sqlite/modules/members/member_search_upkeep.h"

#include "core/database/sqlite/modules/members/member_values.h"

namespace shelvora::members {

void backfillMissingMemberSearchIndex(sqlite::Connection& db, std::string_view organization) {
    const std::string tenant(organization);
    if (!db.queryOne("SELECT 1 FROM members WHERE tenant_id = ? AND (search_index IS NULL OR search_index = ?) LIMIT 1",
                     {tenant, std::string()})) {
        return;
    }
    db.execute(
        "UPDATE members SET search_index = LOWER(TRIM("
        "COALESCE(full_name, '') || ' ' || COALESCE(email, '') || ' ' || COALESCE(phone, '') || ' ' || "
        "COALESCE(phone_identity, '') || ' ' || COALESCE(status, '') || ' ' || "
        "COALESCE((SELECT mt.name FROM member_types mt WHERE mt.id = members.member_type_id), '') || ' ' || "
        "COALESCE((SELECT mt.code FROM member_types mt WHERE mt.id = members.member_type_id), '') || ' ' || "
        "COALESCE((SELECT mp.name FROM membership_plans mp WHERE mp.id = members.membership_plan_id), '') || ' ' || "
        "COALESCE((SELECT mp.code FROM membership_plans mp WHERE mp.id = members.membership_plan_id), '') || ' ' || "
        "COALESCE((SELECT GROUP_CONCAT(v.display_value, ' ') FROM member_field_values v WHERE v.member_id = "
        "members.id), ''))) WHERE tenant_id = ? AND (search_index IS NULL OR search_index = ?)",
        {tenant, std::string()});
}

bool fillMemberSearchFtsIfEmpty(sqlite::Connection& db, std::string_view organization) {
    if (!db.tableExists("member_search_fts")) return false;
    const std::string tenant(organization);
    if (db.queryOne("SELECT member_id FROM member_search_fts WHERE tenant_id = ? LIMIT 1", {tenant})) return true;
    db.execute(
        "INSERT INTO member_search_fts (member_id, tenant_id, content) SELECT id, tenant_id, search_index FROM members "
        "WHERE tenant_id = ? AND search_index IS NOT NULL AND search_index <> ''",
        {tenant});
    return true;
}

void deleteMemberSearchFts(sqlite::Connection& db, const std::vector<std::string>& memberIds) {
    if (memberIds.empty() || !db.tableExists("member_search_fts")) return;
    // member_id is not indexed in the full-text table, so every statement reads the table once:
    // all ids go in one statement, as a JSON list.
    Json ids = Json::array();
    for (const auto& id : memberIds) ids.push_back(id);
    db.execute("DELETE FROM member_search_fts WHERE member_id IN (SELECT value FROM json_each(?))", {ids.dump()});
}

}  // namespace shelvora::members
