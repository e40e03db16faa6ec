#include "core/database/sqlite/modules/library_cards/card_scope.h"

#include <algorithm>

#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/modules/library_cards/card_values.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::library_cards {

bool CardScope::ownsKey(std::string_view key) const {
    return !key.empty() && std::find(ownerKeys.begin(), ownerKeys.end(), key) != ownerKeys.end();
}

std::string cardOrganization(const SqliteDatabase& database, sqlite::Connection& db, std::string_view requested,
                             const std::vector<std::string_view>& tables) {
    const std::string named = trim(requested);
    if (const auto session = database.currentActorTenantId()) {
        if (!named.empty() && named != *session) throw refusalError(RefusalCode::role_forbidden);
        return *session;
    }
    return resolveLocalTenantId(db, named.empty() ? std::nullopt : std::optional<std::string>(named), tables);
}

CardScope openCardScope(SqliteDatabase& database, sqlite::Connection& db, std::string_view requestedTenant,
                        const std::vector<std::string_view>& tables) {
    CardScope scope{database, db, cardOrganization(database, db, requestedTenant, tables),
                    trim(database.currentActorId().value_or("")), {}, database.currentActorHasFullAccess(),
                    formatUtcIsoTime(database.clock().now())};
    scope.ownerKeys = ownerKeys(db, scope.actor);
    return scope;
}

std::vector<std::string> ownerKeys(sqlite::Connection& db, std::string_view userKey) {
    const std::string key = trim(userKey);
    std::vector<std::string> keys;
    if (key.empty()) return keys;
    const auto add = [&keys](const std::string& value) {
        const std::string trimmed = trim(value);
        for (const auto& form : {trimmed, toLowerAscii(trimmed)}) {
            if (!form.empty() && std::find(keys.begin(), keys.end(), form) == keys.end()) keys.push_back(form);
        }
    };
    add(key);
    if (db.tableExists("users")) {
        const auto user = db.queryOne(
            "SELECT CAST(id AS TEXT) AS id, uuid, email FROM users WHERE CAST(id AS TEXT) = ?1 "
            "OR LOWER(uuid) = LOWER(?1) OR LOWER(email) = LOWER(?1) ORDER BY id LIMIT 1",
            {key});
        if (user) {
            for (const char* column : {"id", "uuid", "email"}) add(memberText(*user, column).value_or(""));
        }
    }
    return keys;
}

std::set<std::string> accessibleMemberIds(const SqliteDatabase& database, sqlite::Connection& db,
                                          const std::vector<std::string>& memberIds) {
    const auto ids = distinctTrimmed(memberIds);
    std::set<std::string> reachable;
    if (ids.empty()) return reachable;
    const auto libraries = database.currentActorLibraryIds();
    if (!libraries) return {ids.begin(), ids.end()};
    if (libraries->empty()) return reachable;
    for (const auto& row : db.query("SELECT DISTINCT member_id FROM member_libraries "
                                    "WHERE member_id IN (SELECT value FROM json_each(?1)) "
                                    "AND library_id IN (SELECT value FROM json_each(?2))",
                                    {boundTexts(ids), boundTexts(*libraries)})) {
        if (auto id = memberText(row, "member_id")) reachable.insert(*id);
    }
    return reachable;
}

void requireMemberAccess(const SqliteDatabase& database, sqlite::Connection& db,
                         const std::vector<std::string>& memberIds) {
    const auto ids = distinctTrimmed(memberIds);
    if (ids.empty() || !database.currentActorLibraryIds()) return;
    if (accessibleMemberIds(database, db, ids).size() != ids.size()) {
        throw refusalError(RefusalCode::card_members_outside_scope);
    }
}

}  // namespace shelvora::library_cards
