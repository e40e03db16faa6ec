#include "core/database/sqlite/password_hash_salt.h"

#include <chrono>
#include <optional>

#include "core/database/sqlite/sqlite_database.h"
#include "core/services/security_service.h"
#include "core/utils/base64.h"
#include "core/utils/iso_time.h"

namespace shelvora {
namespace {
constexpr const char* kSaltKey = "password_hash_salt";

std::optional<std::string> storedSalt(sqlite::Connection& db) {
    if (auto existing = db.queryValue("SELECT value FROM sys_metadata WHERE key = ?", {kSaltKey})) {
        const auto value = existing->toJson();
        if (value.is_string() && !value.get<std::string>().empty()) return value.get<std::string>();
    }
    return std::nullopt;
}

}  // namespace

std::string getOrCreatePasswordHashSalt(SqliteDatabase& store) {
    // Every sign-in asks for the salt: a plain read serves it; only the first call ever writes.
    if (auto salt = store.withConnection([](sqlite::Connection& db) { return storedSalt(db); })) return *salt;
    std::string salt;
    store.executeTransaction([&](sqlite::Connection& db) {
        if (auto existing = storedSalt(db)) {
            salt = *existing;
            return;
        }
        salt = base64Encode(SecurityService::randomBytes(32));
        db.execute("INSERT OR REPLACE INTO sys_metadata (key, value, updated_at) VALUES (?, ?, ?)",
                   {kSaltKey, salt, store.nowMilliseconds()});
    });
    return salt;
}

}  // namespace shelvora
