#include "core/database/sqlite/modules/print_labels/print_label_access.h"

#include <algorithm>

#include "core/database/sqlite/modules/module_row_values.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace shelvora::print_labels {

namespace {

constexpr const char* kRefused = "The current staff role cannot perform this action.";

// The label tables whose rows tell which organization the store works for without a session one.
const std::vector<std::string_view> kOrganizationTables = {"print_label_lists", "print_label_templates",
                                                           "print_label_settings", "libraries"};

}  // namespace

void requirePermission(const SqliteDatabase& database, std::string_view key) {
    database.requireCurrentActorPermission(key);
}

std::string organization(const SqliteDatabase& database, sqlite::Connection& db,
                         const std::optional<std::string>& requested) {
    return StoreAccess::requireSessionOrganization(database, db, requested, kOrganizationTables);
}

std::vector<std::string> sessionUserKeys(const SqliteDatabase& database, sqlite::Connection& db) {
    std::vector<std::string> keys;
    const auto actor = database.currentActorId();
    if (!actor || isBlank(*actor)) return keys;
    keys.push_back(*actor);
    const auto add = [&](const std::optional<std::string>& key) {
        if (key && !isBlank(*key) && std::find(keys.begin(), keys.end(), *key) == keys.end()) keys.push_back(*key);
    };
    if (!db.tableExists("users")) return keys;
    const auto users = db.query(
        "SELECT id, uuid, email FROM users WHERE id = ? OR LOWER(uuid) = LOWER(?) OR LOWER(email) = LOWER(?) LIMIT 5",
        {*actor, *actor, *actor});
    for (const auto& user : users) {
        if (!StoreAccess::isActorUser(database, user)) continue;
        add(ModuleRowValues::text(user, "id"));
        add(ModuleRowValues::text(user, "uuid"));
        add(ModuleRowValues::text(user, "email"));
    }
    return keys;
}

void requireOwnUserKey(const SqliteDatabase& database, sqlite::Connection& db, const std::string& userKey) {
    const std::string wanted = toLowerAscii(trim(userKey));
    for (const auto& key : sessionUserKeys(database, db)) {
        if (toLowerAscii(key) == wanted) return;
    }
    throw StateError(kRefused);
}

}  // namespace shelvora::print_labels
