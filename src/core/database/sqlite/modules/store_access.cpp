#include "core/database/sqlite/modules/store_access.h"

#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/modules/module_row_values.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/field_bounds.h"
#include "core/utils/text.h"

namespace shelvora::StoreAccess {
namespace {

constexpr const char* kRefused = "The current staff role cannot perform this action.";

}  // namespace

std::string sessionOrganization(const SqliteDatabase& database, sqlite::Connection& db,
                                const std::vector<std::string_view>& tables) {
    if (auto tenant = database.currentActorTenantId()) return *tenant;
    return resolveLocalTenantId(db, std::nullopt, tables);
}

std::string requireSessionOrganization(const SqliteDatabase& database, sqlite::Connection& db,
                                       const std::optional<std::string>& requested,
                                       const std::vector<std::string_view>& tables) {
    std::string organization = sessionOrganization(database, db, tables);
    if (requested && !isBlank(*requested) && trim(*requested) != organization) throw StateError(kRefused);
    return organization;
}

void requireAnyPermission(const SqliteDatabase& database, std::initializer_list<std::string_view> keys) {
    for (const auto key : keys) {
        if (database.currentActorHolds(key)) return;
    }
    throw StateError(kRefused);
}

void requireHoldsAll(const SqliteDatabase& database, const std::vector<std::string>& keys) {
    if (database.currentActorHasFullAccess()) return;
    for (const auto& key : keys) {
        if (!database.currentActorHolds(key)) throw StateError(kRefused);
    }
}

void requireTextCaps(const nlohmann::ordered_json& payload, std::initializer_list<TextCap> caps) {
    if (!payload.is_object()) return;
    for (const auto& cap : caps) {
        const auto found = payload.find(cap.key);
        if (found == payload.end() || !found->is_string()) continue;
        field_bounds::requireText(cap.label, cap.maxCharacters, found->get_ref<const std::string&>());
    }
}

bool isActorUser(const SqliteDatabase& database, const sqlite::Row& user) {
    const auto actor = database.currentActorId();
    if (!actor || actor->empty()) return false;
    for (const char* column : {"id", "uuid"}) {
        const auto value = ModuleRowValues::text(user, column);
        if (value && !value->empty() && *value == *actor) return true;
    }
    const auto email = ModuleRowValues::text(user, "email");
    return email && !isBlank(*email) && toLowerAscii(trim(*email)) == toLowerAscii(*actor);
}

}  // namespace shelvora::StoreAccess
