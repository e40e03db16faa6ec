#include "core/database/sqlite/modules/acquisitions/acquisition_scope.h"

#include <map>

#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/iso_time.h"
#include "core/utils/clock.h"

namespace shelvora::acquisitions {

AcqScope acqScope(SqliteDatabase& database, sqlite::Connection& db, const Json& map) {
    const auto actor = database.currentActorId();
    if (!actor || actor->empty()) acqFail("forbidden");
    const Json& sentActor = acqMember(map, "actor_id");
    if (!sentActor.is_null() && !(sentActor.is_string() && sentActor.get<std::string>() == *actor)) acqFail("forbidden");
    acqPermit(database, "acquisitions.view");
    const Json& tenant = acqMember(map, "tenant_id");
    const Json& library = acqMember(map, "library_id");
    acqText(tenant, 200, true);
    const std::string libraryId = acqText(library, 200, true);
    database.requireCurrentActorLibraryAccess({libraryId});
    AcqScope scope{acqRawText(tenant), acqRawText(library), *actor, formatUtcIsoTime(database.clock().now())};
    if (!db.queryOne("SELECT 1 FROM libraries WHERE id = ? AND tenant_id = ? LIMIT 1", {scope.libraryId, scope.tenantId})) {
        acqFail("forbidden");
    }
    return scope;
}

void acqPermit(const SqliteDatabase& database, std::string_view key) {
    if (!database.currentActorHolds(key)) acqFail("forbidden");
}

namespace {

struct ResourceInfo {
    const char* table;
    const char* kind;
    const char* entity;
};

const std::map<std::string, ResourceInfo, std::less<>>& resources() {
    static const std::map<std::string, ResourceInfo, std::less<>> kResources = {
        {"vendors", {"acquisition_vendors", nullptr, "vendor"}},
        {"budgets", {"acquisition_budgets", nullptr, "budget"}},
        {"requests", {"acquisition_documents", "request", "request"}},
        {"orders", {"acquisition_documents", "order", "order"}},
        {"bills", {"acquisition_documents", "bill", "bill"}},
        {"receipts", {"acquisition_receipts", nullptr, "receipt"}},
        {"events", {"acquisition_events", nullptr, nullptr}},
    };
    return kResources;
}

}  // namespace

std::string acqTable(const std::string& resource) {
    const auto it = resources().find(resource);
    if (it == resources().end()) acqFail("invalid_payload");
    return it->second.table;
}

std::optional<std::string> acqKind(const std::string& resource) {
    const auto it = resources().find(resource);
    if (it == resources().end() || it->second.kind == nullptr) return std::nullopt;
    return std::string(it->second.kind);
}

bool acqIsDocument(const std::string& resource) { return acqKind(resource).has_value(); }

std::string acqEntityType(const std::string& resource) {
    const auto it = resources().find(resource);
    if (it == resources().end() || it->second.entity == nullptr) return resource;
    return it->second.entity;
}

Json acqSettings(sqlite::Connection& db, const AcqScope& scope) {
    auto row = db.queryOne("SELECT * FROM acquisition_settings WHERE tenant_id = ? AND library_id = ? LIMIT 1",
                           {scope.tenantId, scope.libraryId});
    if (!row) return Json{{"allow_self_approval", false}, {"budget_policy", "hard"}, {"version", 0}};
    Json settings = *row;
    settings["allow_self_approval"] = settings["allow_self_approval"] == 1;
    return settings;
}

Json acqSaveSettings(sqlite::Connection& db, const AcqScope& scope, const Json& payload) {
    const Json current = acqSettings(db, scope);
    acqVersion(current, payload);
    const Json& policy = acqMember(payload, "budget_policy");
    if (!(policy == "hard" || policy == "advisory")) acqFail("invalid_payload");
    const Json& createdAt = acqMember(current, "created_at");
    db.execute(
        "INSERT OR REPLACE INTO acquisition_settings (tenant_id, library_id, allow_self_approval, budget_policy, "
        "version, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {scope.tenantId, scope.libraryId, acqBool(acqMember(payload, "allow_self_approval"), false) ? 1 : 0,
         policy.get<std::string>(), current["version"].get<long long>() + 1,
         createdAt.is_string() ? createdAt.get<std::string>() : scope.now, scope.now});
    return Json{{"item", acqSettings(db, scope)}};
}

}  // namespace shelvora::acquisitions
