#include "core/database/sqlite/modules/legacy_migration/legacy_target_state.h"

#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_store_values.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora::legacy_store {

namespace {

// Rows of the table counted for the organization and library, by whichever of the two columns
// the table has.
long long scopedCount(sqlite::Connection& db, const std::string& table, const std::string& tenantId,
                      const std::string& libraryId) {
    if (!db.tableExists(table)) return 0;
    const auto columns = tableColumns(db, table);
    std::string where;
    sqlite::Params params;
    if (columns.count("tenant_id")) {
        where = " WHERE tenant_id = ?";
        params.push_back(tenantId);
    }
    if (columns.count("library_id")) {
        where += where.empty() ? " WHERE " : " AND ";
        where += "library_id = ?";
        params.push_back(libraryId);
    }
    return countOf(db, "SELECT COUNT(*) AS total FROM " + sqlite::quoteIdentifier(table) + where, params);
}

Json organizationRows(sqlite::Connection& db, const std::string& table, const std::string& tenantId) {
    Json rows = Json::array();
    if (!db.tableExists(table)) return rows;
    const bool scoped = tableColumns(db, table).count("tenant_id") > 0;
    const std::string sql = "SELECT * FROM " + sqlite::quoteIdentifier(table) +
                            (scoped ? " WHERE tenant_id = ? ORDER BY rowid" : " ORDER BY rowid");
    for (auto& row : db.query(sql, scoped ? sqlite::Params{tenantId} : sqlite::Params{})) rows.push_back(std::move(row));
    return rows;
}

class StoreTargetLookup final : public legacy_migration::LegacyTargetLookup {
public:
    StoreTargetLookup(SqliteDatabase& database, std::string tenantId, std::string libraryId, const Json& state)
        : _database(database), _tenantId(std::move(tenantId)), _libraryId(std::move(libraryId)),
          _types(state.value("member_types", Json::array())), _fields(state.value("member_type_fields", Json::array())),
          _plans(state.value("membership_plans", Json::array())) {}

    Json memberTypes() const override { return _types; }
    Json memberTypeFields() const override { return _fields; }
    Json membershipPlans() const override { return _plans; }

    bool memberTypeCodeTaken(const std::string& code) const override {
        return probe("member_types", "SELECT 1 FROM member_types WHERE tenant_id = ? AND code = ? LIMIT 1",
                     {_tenantId, code});
    }
    bool membershipPlanCodeTaken(const std::string& code) const override {
        return probe("membership_plans", "SELECT 1 FROM membership_plans WHERE tenant_id = ? AND code = ? LIMIT 1",
                     {_tenantId, code});
    }
    std::optional<std::string> memberIdHolder(const std::string& uniqueValue) const override {
        return text("member_field_values",
                    "SELECT member_id FROM member_field_values WHERE tenant_id = ? AND field_key = 'library_card_number' "
                    "AND unique_value = ? LIMIT 1",
                    {_tenantId, uniqueValue});
    }
    std::optional<std::string> userIdHolder(std::int64_t userId) const override {
        return text("users", "SELECT COALESCE(uuid, '') FROM users WHERE id = ?", {static_cast<long long>(userId)});
    }
    bool invoiceNumberTaken(const std::string& invoiceNumber) const override {
        return probe("account_invoices",
                     "SELECT 1 FROM account_invoices WHERE tenant_id = ? AND library_id = ? AND invoice_number = ? LIMIT 1",
                     {_tenantId, _libraryId, invoiceNumber});
    }

private:
    bool probe(const char* table, const char* sql, const sqlite::Params& params) const {
        return _database.withConnection([&](sqlite::Connection& db) {
            return db.tableExists(table) && db.queryValue(sql, params).has_value();
        });
    }
    std::optional<std::string> text(const char* table, const char* sql, const sqlite::Params& params) const {
        return _database.withConnection([&](sqlite::Connection& db) -> std::optional<std::string> {
            if (!db.tableExists(table)) return std::nullopt;
            const auto value = db.queryValue(sql, params);
            if (!value || value->isNull()) return std::nullopt;
            return trimmedText(value->toJson());
        });
    }

    SqliteDatabase& _database;
    std::string _tenantId;
    std::string _libraryId;
    Json _types;
    Json _fields;
    Json _plans;
};

}  // namespace

Json readTargetState(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId) {
    Json counts = Json::object();
    counts["copies"] = scopedCount(db, "copies", tenantId, libraryId);
    counts["circulation_transactions"] = scopedCount(db, "circulation_transactions", tenantId, libraryId);
    counts["members"] = db.tableExists("member_libraries")
                            ? countOf(db,
                                      "SELECT COUNT(DISTINCT member_id) AS total FROM member_libraries "
                                      "WHERE tenant_id = ? AND library_id = ?",
                                      {tenantId, libraryId})
                            : 0;
    bool fresh = true;
    for (const auto& count : counts) fresh = fresh && count.get<long long>() == 0;

    Json tenant = Json::object();
    if (db.tableExists("tenants")) {
        if (auto row = db.queryOne("SELECT * FROM tenants WHERE id = ?", {tenantId})) tenant = std::move(*row);
    }
    Json state = Json::object();
    state["is_fresh"] = fresh;
    state["counts"] = std::move(counts);
    state["member_types"] = organizationRows(db, "member_types", tenantId);
    state["member_type_fields"] = organizationRows(db, "member_type_fields", tenantId);
    state["membership_plans"] = organizationRows(db, "membership_plans", tenantId);
    state["material_types"] = organizationRows(db, "collection_material_types", tenantId);
    state["tenant"] = std::move(tenant);
    // The organization's zone gives the day undated legacy rows fall on.
    state["timezone"] = collection::organizationTimeZoneId(db);
    return state;
}

std::unique_ptr<legacy_migration::LegacyTargetLookup> makeStoreTargetLookup(SqliteDatabase& database,
                                                                           std::string tenantId,
                                                                           std::string libraryId,
                                                                           const Json& targetState) {
    return std::make_unique<StoreTargetLookup>(database, std::move(tenantId), std::move(libraryId), targetState);
}

}  // namespace shelvora::legacy_store
