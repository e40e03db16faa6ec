#include "core/database/sqlite/modules/members/member_search_upkeep.h"

#include <algorithm>
#include <variant>

#include "core/database/sqlite/modules/members/member_text_indexes.h"
#include "core/database/sqlite/modules/members/member_values.h"
#include "core/database/sqlite/sqlite_text_index.h"

namespace shelvora::members {

void createMemberSearchFts(sqlite::Connection& db) {
    try {
        db.execute("CREATE VIRTUAL TABLE IF NOT EXISTS " + std::string(kMemberSearchFtsDefinition));
    } catch (const sqlite::TransactionAbortedError&) {
        throw;
    } catch (const sqlite::SqliteError& error) {
        // Without FTS5 ("no such module") the store searches members.search_index instead.
        if (error.code() != 1 /* SQLITE_ERROR */) throw;
    }
}

void rebuildWordMemberSearchFts(sqlite::Connection& db) {
    if (!db.tableExists("member_search_fts")) return;
    const auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE name = 'member_search_fts'");
    if (sql && std::holds_alternative<std::string>(sql->storage()) &&
        std::get<std::string>(sql->storage()).find("trigram") != std::string::npos) {
        return;
    }
    db.execute("DROP TABLE member_search_fts");
    db.execute("DROP TABLE IF EXISTS member_search_fts_keys");
    createMemberSearchFts(db);
    if (!db.tableExists("member_search_fts")) return;
    // Filled by the first member search, in short batches that leave the store to the desk between
    // them (see fillMemberSearchFtsBatch).
    ensureMemberSearchFtsKeys(db);
}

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

namespace {

constexpr const char* kKeysTable = "member_search_fts_keys";

// Keyed by the member id, so nothing here depends on a rowid that VACUUM may renumber; the
// full-text table keeps its own rowids. The rows live in the key's own tree (no rowid): a rowid
// table would keep them a second time in the key's index, one more page for each member written.
void createMemberSearchFtsKeys(sqlite::Connection& db, const std::string& name) {
    db.execute("CREATE TABLE " + name + " (member_id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, "
               "fts_rowid INTEGER NOT NULL) WITHOUT ROWID");
}

void createMemberSearchFtsKeysTenantIndex(sqlite::Connection& db) {
    db.execute(std::string("CREATE INDEX idx_member_search_fts_keys_tenant ON ") + kKeysTable + " (tenant_id)");
}

}  // namespace

void ensureMemberSearchFtsKeys(sqlite::Connection& db) {
    if (db.tableExists("member_search_fts_keys") || !db.tableExists("member_search_fts")) return;
    createMemberSearchFtsKeys(db, kKeysTable);
    createMemberSearchFtsKeysTenantIndex(db);
    db.execute(
        "INSERT OR REPLACE INTO member_search_fts_keys (member_id, tenant_id, fts_rowid) "
        "SELECT member_id, COALESCE(tenant_id, ''), rowid FROM member_search_fts WHERE member_id IS NOT NULL "
        "ORDER BY rowid");
    db.execute("DELETE FROM member_search_fts WHERE rowid NOT IN (SELECT fts_rowid FROM member_search_fts_keys)");
}

void keepMemberSearchFtsKeysInOneTree(sqlite::Connection& db) {
    const auto sql = db.queryValue("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(kKeysTable)});
    if (!sql || !std::holds_alternative<std::string>(sql->storage())) return;
    if (std::get<std::string>(sql->storage()).find("WITHOUT ROWID") != std::string::npos) return;
    const std::string reshaped = std::string(kKeysTable) + "_reshaped";
    db.execute("DROP TABLE IF EXISTS " + reshaped);
    createMemberSearchFtsKeys(db, reshaped);
    db.execute("INSERT INTO " + reshaped + " (member_id, tenant_id, fts_rowid) SELECT member_id, tenant_id, fts_rowid FROM " +
               kKeysTable + " ORDER BY member_id");
    db.execute(std::string("DROP TABLE ") + kKeysTable);
    db.execute("ALTER TABLE " + reshaped + " RENAME TO " + kKeysTable);
    createMemberSearchFtsKeysTenantIndex(db);
}

bool memberSearchFtsComplete(sqlite::Connection& db, std::string_view organization) {
    ensureMemberSearchFtsKeys(db);
    const std::string tenant(organization);
    const auto keyed = db.queryOne("SELECT COUNT(*) AS n FROM member_search_fts_keys WHERE tenant_id = ?", {tenant});
    const auto members = db.queryOne("SELECT COUNT(*) AS n FROM members WHERE tenant_id = ?", {tenant});
    if (keyed && members && keyed->at("n") == members->at("n")) return true;
    const std::string gone =
        "SELECT k.fts_rowid FROM member_search_fts_keys k WHERE k.tenant_id = ? AND NOT EXISTS (SELECT 1 FROM members m "
        "WHERE m.id = k.member_id)";
    db.execute("DELETE FROM member_search_fts WHERE rowid IN (" + gone + ")", {tenant});
    db.execute("DELETE FROM member_search_fts_keys WHERE tenant_id = ? AND NOT EXISTS (SELECT 1 FROM members m WHERE "
               "m.id = member_search_fts_keys.member_id)",
               {tenant});
    return false;
}

MemberSearchFillStep fillMemberSearchFtsBatch(sqlite::Connection& db, std::string_view organization, long long after,
                                              int batch) {
    const std::string tenant(organization);
    // The slice is a range of the members' own rowids, so each batch reads only its own rows.
    const auto last = db.queryValue("SELECT max(r) FROM (SELECT rowid AS r FROM members WHERE rowid > ? ORDER BY rowid "
                                    "LIMIT ?)",
                                    {after, static_cast<std::int64_t>(batch)});
    if (!last || !std::holds_alternative<std::int64_t>(last->storage())) return {};
    const long long through = std::get<std::int64_t>(last->storage());
    // New rows get rowids above every existing one; the keys are read back from that range.
    const auto newest = db.queryOne("SELECT rowid FROM member_search_fts ORDER BY rowid DESC LIMIT 1");
    const long long before = newest ? newest->at("rowid").get<long long>() : 0;
    db.execute(
        "INSERT INTO member_search_fts (member_id, tenant_id, content) SELECT m.id, m.tenant_id, "
        "COALESCE(m.search_index, '') FROM members m WHERE m.rowid > ? AND m.rowid <= ? AND m.tenant_id = ? AND "
        "NOT EXISTS (SELECT 1 FROM member_search_fts_keys k WHERE k.member_id = m.id) ORDER BY m.rowid",
        {after, through, tenant});
    const long long added = db.changes();
    if (added > 0) {
        db.execute(
            "INSERT OR REPLACE INTO member_search_fts_keys (member_id, tenant_id, fts_rowid) SELECT member_id, "
            "tenant_id, rowid FROM member_search_fts WHERE rowid > ?",
            {before});
    }
    return {.next = through, .added = added};
}

void deleteMemberSearchFts(sqlite::Connection& db, const std::vector<std::string>& memberIds) {
    if (memberIds.empty() || !db.tableExists("member_search_fts")) return;
    Json ids = Json::array();
    for (const auto& id : memberIds) ids.push_back(id);
    db.execute(
        "DELETE FROM member_search_fts WHERE rowid IN (SELECT fts_rowid FROM member_search_fts_keys WHERE member_id IN "
        "(SELECT value FROM json_each(?)))",
        {ids.dump()});
    db.execute("DELETE FROM member_search_fts_keys WHERE member_id IN (SELECT value FROM json_each(?))", {ids.dump()});
}

}  // namespace shelvora::members
