#include <string>

#include "core/database/sqlite/migrations/default_member_password.h"
#include "core/database/sqlite/migrations/migration_steps.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/services/security_service.h"

namespace shelvora::migrations {

std::string generateDefaultMemberPassword() {
    constexpr std::size_t kDigits = 8;
    std::string digits;
    while (digits.size() < kDigits) {
        for (unsigned char byte : SecurityService::randomBytes(kDigits)) {
            // 250 = 25 * 10: dropping the bytes above it keeps every digit equally likely.
            if (byte >= 250 || digits.size() == kDigits) continue;
            digits += static_cast<char>('0' + byte % 10);
        }
    }
    return digits;
}

namespace {

constexpr const char* kMissingHash = "default_password_hash IS NULL OR TRIM(default_password_hash) = ?";

// Member imports take the member type's default password; a member type without one gets the
// hash of a random value of this installation (the same hash for every such type).
class MemberTypeDefaultPasswordRequiredMigration final : public SqliteMigration {
public:
    MemberTypeDefaultPasswordRequiredMigration()
        : SqliteMigration("2026_05_21_000001_member_type_default_password_required",
                          "Backfill default passwords for existing member types so member imports use the member "
                          "type default") {}

protected:
    void runUp(sqlite::Connection& executor) const override {
        if (!executor.tableExists("member_types") || !columnExists(executor, "member_types", "default_password_hash")) {
            return;
        }
        // Hashing is slow on purpose: only when some member type needs it.
        if (!executor.queryValue(std::string("SELECT 1 FROM member_types WHERE ") + kMissingHash + " LIMIT 1", {""})) {
            return;
        }
        const std::string hash = SecurityService::hashPassword(generateDefaultMemberPassword());
        executor.execute(std::string("UPDATE member_types SET default_password_hash = ? WHERE ") + kMissingHash,
                         {hash, ""});
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberTypeDefaultPasswordRequiredMigration)

}  // namespace shelvora::migrations
