#include <chrono>
#include <string>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_migration.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"

namespace shelvora::migrations {
namespace {

constexpr const char* kMemberIdKey = "library_card_number";
constexpr const char* kMemberIdLabel = "Member ID";

// The library card number is shown as "Member ID", and every member type asks for it; the
// barcode and QR member fields are gone.
class MemberIdentityFieldCleanupMigration final : public SqliteMigration {
public:
    MemberIdentityFieldCleanupMigration()
        : SqliteMigration("2026_05_12_000001_member_identity_fields",
                          "Rename library card number to Member ID and remove barcode/QR member fields") {}

protected:
    void runUpAt(sqlite::Connection& executor, const Clock& clock) const override {
        const bool hasFields = executor.tableExists("member_type_fields");
        const bool hasValues = executor.tableExists("member_field_values");

        if (hasFields) {
            executor.execute("UPDATE member_type_fields SET label = ? WHERE field_key = ?", {kMemberIdLabel, kMemberIdKey});
            executor.execute("UPDATE member_type_fields SET required = 1, locked = 1, enabled = 1 WHERE field_key = ?",
                             {kMemberIdKey});
        }
        if (hasValues) {
            executor.execute("UPDATE member_field_values SET label = ? WHERE field_key = ?", {kMemberIdLabel, kMemberIdKey});
        }

        if (hasFields && executor.tableExists("member_types")) addMissingMemberIdFields(executor, clock);

        if (hasFields) {
            executor.execute("DELETE FROM member_type_fields WHERE field_key IN (?, ?)", {"barcode", "qr_code"});
        }
        if (hasValues) {
            executor.execute("DELETE FROM member_field_values WHERE field_key IN (?, ?)", {"barcode", "qr_code"});
        }
    }

private:
    // Member types are numbered in a stable order (their row order) from 0; the number only
    // makes the new field's id distinct.
    static void addMissingMemberIdFields(sqlite::Connection& executor, const Clock& clock) {
        const std::string now = formatUtcIsoTime(clock.now());
        const auto types = executor.query("SELECT id FROM member_types ORDER BY rowid");
        for (std::size_t index = 0; index < types.size(); ++index) {
            const auto& id = types[index]["id"];
            if (!id.is_string() || id.get<std::string>().empty()) continue;
            const std::string typeId = id.get<std::string>();
            if (executor.queryValue("SELECT 1 FROM member_type_fields WHERE member_type_id = ? AND field_key = ? LIMIT 1",
                                    {typeId, kMemberIdKey})) {
                continue;
            }
            executor.execute(
                "INSERT INTO member_type_fields (id, member_type_id, field_key, label, section, input_type, required, "
                "locked, enabled, options_json, validation_json, display_order, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, 1, 1, 1, NULL, ?, 8, ?, ?)",
                {"member-id-field-" + typeId + "-" + std::to_string(index), typeId, kMemberIdKey, kMemberIdLabel,
                 "common", "text", R"({"unique":true})", now, now});
        }
    }
};

}  // namespace

SHELVORA_SQLITE_MIGRATION_FACTORY(MemberIdentityFieldCleanupMigration)

}  // namespace shelvora::migrations
