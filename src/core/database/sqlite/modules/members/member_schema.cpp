#include "core/database/sqlite/modules/members/member_schema.h"

#include <algorithm>

#include "core/database/sqlite/migrations/member_membership_periods_table.h"
#include "core/database/sqlite/migrations/members_table.h"
#include "core/database/sqlite/modules/members/member_search_merge_pause.h"
#include "core/database/sqlite/modules/members/member_search_renames.h"
#include "core/database/sqlite/modules/members/member_search_upkeep.h"
#include "core/database/sqlite/sqlite_schema.h"

namespace shelvora::members {

namespace {

constexpr std::string_view kValueKeysHeldByMemberColumns[] = {"full_name", "email", "phone", "library_card_number"};

std::string notHeldByMemberColumn(const std::string& column) {
    return fieldKeyNotIn(column, kValueKeysHeldByMemberColumns);
}

// Indexes of the member tables beyond the ones the members migration made with them.
constexpr std::string_view kMemberIndexes[] = {
    "CREATE INDEX IF NOT EXISTS idx_member_membership_periods_member_status "
    "ON member_membership_periods (tenant_id, member_id, status)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_filters ON members (tenant_id, status, member_type_id, membership_plan_id)",
    "CREATE INDEX IF NOT EXISTS idx_members_search_index ON members (tenant_id, search_index)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_member_id_sort ON members (tenant_id, library_card_number, created_at, id)",
    // The creation order: a common needle's page walks it testing search texts from this index
    // alone, and every other read of that order takes it too.
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_created_search ON members (tenant_id, created_at, id, search_index)",
    // The visitor register's search reads both texts it matches from this index alone.
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_name_card ON members (tenant_id, full_name, library_card_number, id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_email_sort ON members (tenant_id, email, created_at, id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_status_sort ON members (tenant_id, status, created_at, id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_expiry_sort "
    "ON members (tenant_id, membership_expiry_date, created_at, id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_type_sort ON members (tenant_id, member_type_id, created_at, id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_plan_sort ON members (tenant_id, membership_plan_id, created_at, id)",
    // The count of a staff member's libraries' members (see the migration that adds them).
    "CREATE INDEX IF NOT EXISTS idx_member_libraries_tenant_library_member "
    "ON member_libraries (tenant_id, library_id, member_id)",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_id ON members (tenant_id, id)",
    // The import's match of its rows to stored members by Member ID and e-mail in any letter case
    // (the Member ID one also comes from a migration, which finds no members table in a new store).
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_member_id_lower ON members (tenant_id, LOWER(library_card_number))",
    "CREATE INDEX IF NOT EXISTS idx_members_tenant_email_lower ON members (tenant_id, LOWER(email))",
    // The automatic membership pass: members without period dates, and expired renewing members.
    "CREATE INDEX IF NOT EXISTS idx_members_period_backfill ON members (tenant_id, id) "
    "WHERE membership_start_date IS NULL OR membership_expiry_date IS NULL",
    "CREATE INDEX IF NOT EXISTS idx_members_auto_renewal "
    "ON members (tenant_id, membership_auto_renewal, status, membership_expiry_date)",
};

}  // namespace

const std::vector<std::string>& memberCaselessSortIndexSql() {
    // The list orders these columns without regard to letter case, so their indexes hold them in
    // that order and a page reads only as far as it reaches.
    static const std::vector<std::string> statements = {
        "CREATE INDEX IF NOT EXISTS idx_members_tenant_full_name_sort ON members (tenant_id, full_name COLLATE NOCASE, "
        "created_at, id)",
        "CREATE INDEX IF NOT EXISTS idx_members_tenant_phone_sort ON members (tenant_id, phone COLLATE NOCASE, "
        "created_at, id)",
    };
    return statements;
}

std::string fieldKeyNotIn(const std::string& column, std::span<const std::string_view> keys) {
    std::string list;
    for (const auto key : keys) list += (list.empty() ? "'" : ", '") + std::string(key) + "'";
    return column + " NOT IN (" + list + ")";
}

std::string fieldKeyNoneOf(const std::string& column, std::span<const std::string_view> keys) {
    std::string tests;
    for (const auto key : keys) tests += (tests.empty() ? "(" : " AND ") + column + " <> '" + std::string(key) + "'";
    return tests.empty() ? "1" : tests + ")";
}

std::string fieldKeyOneOf(const std::string& column, std::span<const std::string_view> keys) {
    if (keys.empty()) return "0";
    std::string cases = "CASE " + column;
    for (const auto key : keys) cases += " WHEN '" + std::string(key) + "' THEN 1";
    return cases + " ELSE 0 END = 1";
}

std::string memberValueIndexSql() {
    return "CREATE INDEX IF NOT EXISTS " + std::string(kMemberValueIndexName) +
           " ON member_field_values (tenant_id, field_key, display_value, member_id) WHERE " +
           notHeldByMemberColumn("field_key");
}

std::string memberValueIndexTerm(std::string_view alias) { return notHeldByMemberColumn(std::string(alias) + ".field_key"); }

bool memberValueHeldByMemberColumn(std::string_view fieldKey) {
    return std::find(std::begin(kValueKeysHeldByMemberColumns), std::end(kValueKeysHeldByMemberColumns), fieldKey) !=
           std::end(kValueKeysHeldByMemberColumns);
}

bool hasColumn(sqlite::Connection& db, std::string_view table, std::string_view column) {
    const auto columns = db.columnNames(table);
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

void ensureMemberIdKeyIndex(sqlite::Connection& db) {
    if (!db.tableExists("members") || !hasColumn(db, "members", "library_card_number")) return;
    db.execute("CREATE INDEX IF NOT EXISTS " + std::string(kMemberIdKeyIndexName) +
               " ON members (tenant_id, LOWER(TRIM(library_card_number)))");
}

void ensureMemberTables(sqlite::Connection& db) {
    // About fifty statements that find everything in place once the store is set up: run again
    // only when the schema has moved since they last made nothing.
    db.runSchemaUpkeepOncePerVersion("member_tables", [&] {
        SqliteSchema::ensureTableColumns(db, "tenants", {{"stationary_settings", "TEXT"}});
        SqliteSchema::ensureTableColumns(db, "users",
                                         {{"phone_identity", "TEXT"}, {"email_is_virtual", "INTEGER DEFAULT 0"}});
        migrations::createMembersTable(db);
        SqliteSchema::ensureTableColumns(db, "members",
                                         {{"library_card_number", "TEXT"},
                                          {"email", "TEXT"},
                                          {"phone", "TEXT"},
                                          {"profile_image", "TEXT"},
                                          {"membership_start_date", "TEXT"},
                                          {"membership_expiry_date", "TEXT"},
                                          {"search_index", "TEXT"},
                                          {"membership_auto_renewal", "INTEGER DEFAULT 0"}});
        migrations::createMemberDetailTables(db);
        migrations::createMemberMembershipPeriodsTable(db);
        for (const auto statement : kMemberIndexes) db.execute(statement);
        for (const auto& statement : memberCaselessSortIndexSql()) db.execute(statement);
        db.execute(memberValueIndexSql());
        createMemberSearchFts(db);
        ensureMemberSearchFtsKeys(db);
        ensureMemberSearchRenameNotes(db);
    });
    // A pause left by a stopped rewrite is a row, not schema: looked at every time.
    endStoppedMemberSearchMergePause(db);
}

}  // namespace shelvora::members
