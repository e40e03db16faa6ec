#include "core/database/sqlite/modules/legacy_migration/legacy_target_clearing.h"

#include <stdexcept>
#include <vector>

#include "core/database/sqlite/modules/legacy_migration/legacy_store_values.h"
#include "core/database/sqlite/modules/members/member_search_upkeep.h"

namespace shelvora::legacy_store {

namespace {

constexpr int kSteps = 5;

class Clearing {
public:
    Clearing(sqlite::Connection& db, std::string tenantId, std::string libraryId)
        : _db(db), _tenantId(std::move(tenantId)), _libraryId(std::move(libraryId)) {}

    nlohmann::ordered_json deleted = nlohmann::ordered_json::object();

    // Runs the delete when the table exists and adds its changes to the table's count.
    void remove(const std::string& table, const std::string& sql, const sqlite::Params& params) {
        if (!_db.tableExists(table)) return;
        _db.execute(sql, params);
        const long long before = deleted.value(table, 0LL);
        deleted[table] = before + _db.changes();
    }
    void removeScoped(const std::string& table) {
        remove(table, "DELETE FROM " + sqlite::quoteIdentifier(table) + " WHERE tenant_id = ? AND library_id = ?",
               {_tenantId, _libraryId});
    }

    void circulation() {
        removeScoped("circulation_events");
        removeScoped("circulation_transactions");
    }

    // The organization and catalogue records go only when a cleared library catalogue referred to
    // them and nothing refers to them any more: records the library never held are left alone.
    void collection() {
        removeScoped("copy_events");
        removeScoped("copy_identifiers");
        removeScoped("copies");
        if (!_db.tableExists("library_catalogs")) return;
        _db.execute("DROP TABLE IF EXISTS temp.legacy_cleared_records");
        _db.execute("CREATE TEMP TABLE legacy_cleared_records (kind TEXT NOT NULL, id TEXT NOT NULL, PRIMARY KEY (kind, id))");
        _db.execute(
            "INSERT OR IGNORE INTO temp.legacy_cleared_records (kind, id) SELECT 'tenant', tenant_catalog_id "
            "FROM library_catalogs WHERE tenant_id = ? AND library_id = ? AND tenant_catalog_id IS NOT NULL",
            {_tenantId, _libraryId});
        _db.execute(
            "INSERT OR IGNORE INTO temp.legacy_cleared_records (kind, id) SELECT 'catalog', catalog_id "
            "FROM library_catalogs WHERE tenant_id = ? AND library_id = ? AND catalog_id IS NOT NULL",
            {_tenantId, _libraryId});
        removeScoped("library_catalogs");
        if (_db.tableExists("tenant_catalogs")) {
            _db.execute(
                "INSERT OR IGNORE INTO temp.legacy_cleared_records (kind, id) SELECT 'catalog', catalog_id "
                "FROM tenant_catalogs WHERE tenant_id = ? AND catalog_id IS NOT NULL "
                "AND id IN (SELECT id FROM temp.legacy_cleared_records WHERE kind = 'tenant')",
                {_tenantId});
            remove("tenant_catalogs",
                   "DELETE FROM tenant_catalogs WHERE tenant_id = ? "
                   "AND id IN (SELECT id FROM temp.legacy_cleared_records WHERE kind = 'tenant') "
                   "AND NOT EXISTS (SELECT 1 FROM library_catalogs lc WHERE lc.tenant_catalog_id = tenant_catalogs.id)",
                   {_tenantId});
        }
        const std::string unreferenced =
            "IN (SELECT r.id FROM temp.legacy_cleared_records r WHERE r.kind = 'catalog' "
            "AND NOT EXISTS (SELECT 1 FROM tenant_catalogs tc WHERE tc.catalog_id = r.id) "
            "AND NOT EXISTS (SELECT 1 FROM library_catalogs lc WHERE lc.catalog_id = r.id))";
        if (_db.tableExists("tenant_catalogs")) {
            for (const char* child : {"catalog_publications", "catalog_contributors", "catalog_classifications"}) {
                remove(child, "DELETE FROM " + sqlite::quoteIdentifier(child) + " WHERE catalog_id " + unreferenced, {});
            }
            remove("catalogs", "DELETE FROM catalogs WHERE id " + unreferenced, {});
        }
        _db.execute("DROP TABLE temp.legacy_cleared_records");
    }

    // Members of this library only; a member of another library keeps everything but this
    // library's membership.
    void members() {
        if (!_db.tableExists("member_libraries")) return;
        std::vector<std::string> only;
        for (const auto& row : _db.query(
                 "SELECT DISTINCT ml.member_id AS member_id FROM member_libraries ml WHERE ml.tenant_id = ? "
                 "AND ml.library_id = ? AND NOT EXISTS (SELECT 1 FROM member_libraries o "
                 "WHERE o.member_id = ml.member_id AND o.library_id <> ml.library_id)",
                 {_tenantId, _libraryId})) {
            only.push_back(trimmedText(row.at("member_id")));
        }
        removeScoped("member_libraries");
        if (only.empty() || !_db.tableExists("members")) return;
        if (_db.tableExists("member_search_fts")) {
            members::ensureMemberSearchFtsKeys(_db);
            members::deleteMemberSearchFts(_db, only);
        }
        const sqlite::StatementCacheScope statements(_db);
        const bool users = _db.tableExists("users");
        for (const auto& memberId : only) {
            for (const char* table : {"member_field_values", "member_membership_periods"}) {
                remove(table, "DELETE FROM " + sqlite::quoteIdentifier(table) + " WHERE tenant_id = ? AND member_id = ?",
                       {_tenantId, memberId});
            }
            const auto userId = _db.queryValue("SELECT user_id FROM members WHERE id = ?", {memberId});
            remove("members", "DELETE FROM members WHERE id = ? AND tenant_id = ?", {memberId, _tenantId});
            if (!users || !userId || userId->isNull()) continue;
            // Only a member's own account, and only once no member names it.
            remove("users",
                   "DELETE FROM users WHERE id = ? AND LOWER(COALESCE(role, '')) = 'member' "
                   "AND NOT EXISTS (SELECT 1 FROM members m WHERE m.user_id = ?)",
                   {*userId, *userId});
        }
    }

    void requireNothingLeft() {
        long long left = 0;
        for (const char* table : {"copies", "circulation_transactions", "member_libraries"}) {
            if (!_db.tableExists(table)) continue;
            left += countOf(_db,
                            "SELECT COUNT(*) FROM (SELECT 1 FROM " + sqlite::quoteIdentifier(table) +
                                " WHERE tenant_id = ? AND library_id = ? LIMIT 1)",
                            {_tenantId, _libraryId});
        }
        if (left > 0) throw std::runtime_error("The existing library data could not be cleared completely.");
    }

private:
    sqlite::Connection& _db;
    std::string _tenantId;
    std::string _libraryId;
};

}  // namespace

nlohmann::ordered_json clearLegacyTarget(sqlite::Connection& db, const std::string& tenantId,
                                         const std::string& libraryId, const ClearProgress& onProgress,
                                         const std::function<void(std::string_view)>& crashPoint) {
    const auto progress = [&](int done, const char* stage) {
        if (onProgress) onProgress(done, kSteps, stage);
        if (crashPoint) crashPoint(std::string("cleared:") + stage);
    };
    Clearing clearing(db, tenantId, libraryId);
    progress(0, "circulation");
    clearing.circulation();
    // Invoices and payments are the library's financial history and stay.
    progress(1, "accounts");
    progress(2, "collection");
    clearing.collection();
    progress(3, "members");
    clearing.members();
    progress(4, "validation");
    clearing.requireNothingLeft();
    progress(5, "complete");
    return clearing.deleted;
}

}  // namespace shelvora::legacy_store
