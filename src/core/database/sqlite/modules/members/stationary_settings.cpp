#include "core/database/sqlite/modules/members/stationary_settings.h"

#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::members {

std::string resolveMemberTenantId(sqlite::Connection& db, std::string_view tenantId) {
    const std::string given = trim(tenantId);
    if (!given.empty() && db.queryOne("SELECT 1 FROM tenants WHERE id = ? LIMIT 1", {given})) return given;
    if (db.queryOne("SELECT 1 FROM tenants WHERE id = ? LIMIT 1", {std::string(kLocalOrganizationId)})) {
        return std::string(kLocalOrganizationId);
    }
    if (const auto oldest = db.queryValue("SELECT id FROM tenants ORDER BY created_at ASC LIMIT 1");
        oldest && !oldest->isNull()) {
        const Json id = oldest->toJson();
        return id.is_string() ? id.get<std::string>() : id.dump();
    }
    return given;
}

std::string memberOrganization(const SqliteDatabase& database, sqlite::Connection& db, std::string_view requested) {
    if (const auto session = database.currentActorTenantId()) {
        const std::string named = trim(requested);
        if (!named.empty() && named != *session) throw refusalError(RefusalCode::role_forbidden);
        return *session;
    }
    return resolveMemberTenantId(db, requested);
}

Json readStationarySettings(sqlite::Connection& db, std::string_view organization) {
    const auto row = db.queryOne("SELECT stationary_settings FROM tenants WHERE id = ? LIMIT 1",
                                 {std::string(organization)});
    if (!row) return Json::object();
    return jsonObject((*row)["stationary_settings"]);
}

void writeStationarySettings(sqlite::Connection& db, std::string_view organization, const Json& settings) {
    db.execute("UPDATE tenants SET stationary_settings = ? WHERE id = ?", {settings.dump(), std::string(organization)});
}

}  // namespace shelvora::members
