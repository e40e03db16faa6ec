#include <string>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"

namespace shelvora::migrations {
namespace {

// The expression with "+", " ", "-", "(" and ")" removed; NULL reads as empty. Only for
// expressions of this file.
std::string withoutPhonePunctuation(const std::string& expression) {
    return "REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(IFNULL(" + expression +
           ", ''), '+', ''), ' ', ''), '-', ''), '(', ''), ')', '')";
}

// Members brought in by the legacy database migration (their users have negative ids) carry a
// phone number without its country: they take the organization's, and their users follow.
class LegacyMemberPhoneCountryMigration final : public SqliteMigration {
public:
    LegacyMemberPhoneCountryMigration()
        : SqliteMigration("2026_11_21_000001_legacy_member_phone_country",
                          "Align migrated member phone country metadata with the organization") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("members") || !executor.tableExists("tenants")) return;

        auto fromTenant = [](const char* column) {
            return std::string("(SELECT t.") + column + " FROM tenants t WHERE t.id = members.tenant_id)";
        };
        executor.execute(
            "UPDATE members SET dialing_code = " + fromTenant("dialing_code") +
            ", country = " + fromTenant("country") + ", country_iso = " + fromTenant("country_iso") +
            ", phone_identity = " + withoutPhonePunctuation(fromTenant("dialing_code")) + " || " +
            withoutPhonePunctuation("members.phone") +
            " WHERE CAST(user_id AS INTEGER) < 0"
            " AND phone IS NOT NULL AND phone <> ''"
            " AND (dialing_code IS NULL OR dialing_code = '')"
            " AND EXISTS (SELECT 1 FROM tenants t WHERE t.id = members.tenant_id"
            " AND t.dialing_code IS NOT NULL AND t.dialing_code <> '')");

        if (!executor.tableExists("users")) return;
        // The first matching member row of the user, by row order, gives all four values.
        const std::string memberOfUser =
            " FROM members m WHERE m.user_id = CAST(users.id AS TEXT)"
            " AND m.dialing_code IS NOT NULL AND m.dialing_code <> ''";
        auto fromMember = [&](const char* column) {
            return std::string("(SELECT m.") + column + memberOfUser + " ORDER BY m.rowid LIMIT 1)";
        };
        executor.execute("UPDATE users SET dialing_code = " + fromMember("dialing_code") +
                         ", country_name = " + fromMember("country") + ", country_iso = " + fromMember("country_iso") +
                         ", phone_identity = " + fromMember("phone_identity") +
                         " WHERE id < 0 AND EXISTS (SELECT 1" + memberOfUser + ")");
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(LegacyMemberPhoneCountryMigration)

}  // namespace shelvora::migrations
