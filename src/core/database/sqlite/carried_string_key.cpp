#include "core/database/sqlite/carried_string_key.h"

#include "core/database/sqlite/backup_snapshot.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/services/security_service.h"
#include "core/utils/base64.h"

namespace shelvora::carried_string_key {
namespace {

constexpr const char* kCarriedKeyName = "string_encryption_key";

}  // namespace

void seal(sqlite::Connection& snapshot, std::string_view key) {
    snapshot.execute(std::string("CREATE TABLE IF NOT EXISTS ") + kTable + " (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
    snapshot.execute(std::string("INSERT OR REPLACE INTO ") + kTable + " (name, value) VALUES (?, ?)",
                     {kCarriedKeyName, base64Encode(key)});
}

int adopt(sqlite::Connection& restored, const std::optional<std::string>& currentKey) {
    if (!restored.tableExists(kTable)) return 0;
    std::optional<std::string> carried;
    if (const auto row = restored.queryOne(std::string("SELECT value FROM ") + kTable + " WHERE name = ?", {kCarriedKeyName})) {
        if (row->at("value").is_string()) carried = base64Decode(row->at("value").get<std::string>());
    }
    int moved = 0;
    restored.execute("BEGIN IMMEDIATE");
    try {
        if (carried && carried->size() == 32 && (!currentKey || *currentKey != *carried) &&
            restored.tableExists("local_notification_gateways")) {
            const auto rows = restored.query(
                "SELECT id, encrypted_secret FROM local_notification_gateways WHERE encrypted_secret IS NOT NULL AND encrypted_secret != ''");
            if (!rows.empty() && (!currentKey || currentKey->size() != 32)) {
                throw PortableBackupException("portable_string_key_unavailable");
            }
            for (const auto& row : rows) {
                const std::string secret =
                    SecurityService::decryptStringWith(*carried, row.at("encrypted_secret").get<std::string>());
                // A secret the carried key does not open was unreadable before the backup too.
                if (secret.empty()) continue;
                const auto& id = row.at("id");
                const sqlite::Value key = id.is_number_integer() ? sqlite::Value(id.get<std::int64_t>())
                                                                 : sqlite::Value(id.is_string() ? id.get<std::string>() : id.dump());
                restored.execute("UPDATE local_notification_gateways SET encrypted_secret = ? WHERE id = ?",
                                 {SecurityService::encryptStringWith(*currentKey, secret), key});
                ++moved;
            }
        }
        restored.execute(std::string("DROP TABLE ") + kTable);
        restored.execute("COMMIT");
    } catch (...) {
        restored.execute("ROLLBACK");
        throw;
    }
    return moved;
}

}  // namespace shelvora::carried_string_key
