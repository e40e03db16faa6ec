#include "core/database/sqlite/modules/acquisitions/acquisition_commands.h"

#include "core/database/sqlite/modules/acquisitions/acquisition_saves.h"
#include "core/database/sqlite/modules/acquisitions/acquisition_scope.h"
#include "core/database/sqlite/modules/acquisitions/acquisition_workflow.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/security_service.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/text.h"
#include "core/domain/acquisitions/acquisition_models.h"

namespace shelvora::acquisitions {

std::string acqCommandPermission(const std::string& resource, const std::string& action) {
    if (action == "approve" || action == "reject") return "acquisitions.requests.approve";
    if (action == "order") return "acquisitions.orders.manage";
    if (action == "receive") return "acquisitions.receipts.manage";
    if (action == "handoff") return "acquisitions.handoff.manage";
    return "acquisitions." + resource + ".manage";
}

std::string acqEventAction(const std::string& resource, const std::string& action) {
    if (resource == "settings") return "updated";
    if (action == "create" || action == "update") return "saved";
    if (action == "delete") return "deleted";
    if (action == "order") return "ordered";
    if (action == "receive") return "received";
    return action;
}

std::string acqCommandHash(const std::string& resource, const std::string& action,
                           const std::optional<std::string>& id, const Json& payload) {
    Json canonical = payload;
    canonical.erase("permissions");
    if (canonical.contains("currency_code") && canonical["currency_code"].is_string()) {
        canonical["currency_code"] =
            toUpperUnicode(trimUnicodeSpace(canonical["currency_code"].get_ref<const std::string&>()));
    }
    const Json command = {{"resource", resource}, {"action", action}, {"id", id ? Json(*id) : Json()},
                          {"payload", std::move(canonical)}};
    Sha256Stream hash;
    hash.update(acquisitionFingerprint(command));
    return hash.hexDigest();
}

namespace {

Json dispatch(AcqCommand& command, const std::string& resource, const std::string& action,
              const std::optional<std::string>& id, const Json& payload) {
    if (resource == "settings") return acqSaveSettings(command.db, command.scope, payload);
    if (action == "create" || action == "update") {
        return acqSave(command.db, command.scope, resource, id, payload, command.viewAccounts);
    }
    if (resource == "vendors" && action == "delete") {
        return acqDeleteVendor(command.db, command.scope, id.value_or(""), payload);
    }
    return acqAction(command, resource, action, id.value_or(""), payload);
}

void writeEvent(sqlite::Connection& db, const AcqScope& scope, const std::string& resource, const std::string& action,
                const Json& item, const Json& payload) {
    const Json& itemId = acqMember(item, "id");
    const Json snapshot = {{"status", acqMember(item, "status")},
                           {"version", acqMember(item, "version")},
                           {"total_minor", acqMember(item, "total_minor")}};
    const Json& reason = acqMember(payload, "reason");
    db.execute(
        "INSERT INTO acquisition_events (tenant_id, library_id, entity_type, entity_id, action, actor_id, reason, "
        "snapshot_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {scope.tenantId, scope.libraryId, acqEntityType(resource),
         itemId.is_null() ? scope.libraryId : acqRawText(itemId), acqEventAction(resource, action), scope.actorId,
         reason.is_null() ? sqlite::Value() : sqlite::Value(acqRawText(reason)), snapshot.dump(), scope.now});
}

}  // namespace

Json acqMutate(SqliteDatabase& database, const std::string& resource, const std::string& action,
               const std::optional<std::string>& id, const Json& payload) {
    database.withConnection([&](sqlite::Connection& db) { acqScope(database, db, payload); });
    acqPermit(database, acqCommandPermission(resource, action));
    const std::string key = acqText(acqMember(payload, "idempotency_key"), 100, true);
    const std::string hash = acqCommandHash(resource, action, id, payload);
    const bool viewAccounts = database.currentActorHolds("accounts.view");

    Json result;
    database.executeTransaction([&](sqlite::Connection& db) {
        const AcqScope scope = acqScope(database, db, payload);
        if (auto known = db.queryOne(
                "SELECT payload_hash, response_json FROM acquisition_operations WHERE tenant_id = ? AND "
                "library_id = ? AND actor_id = ? AND idempotency_key = ? LIMIT 1",
                {scope.tenantId, scope.libraryId, scope.actorId, key})) {
            if ((*known)["payload_hash"] != hash) acqFail("idempotency_conflict");
            result = Json::parse((*known)["response_json"].get<std::string>());
            return;
        }
        AcqCommand command{database, db, scope, viewAccounts};
        result = dispatch(command, resource, action, id, payload);
        const Json item = acqMember(result, "item").is_object() ? result["item"] : Json::object();
        writeEvent(db, scope, resource, action, item, payload);
        db.execute(
            "INSERT INTO acquisition_operations (id, tenant_id, library_id, actor_id, idempotency_key, payload_hash, "
            "response_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {SecurityService::generateUuidV7(), scope.tenantId, scope.libraryId, scope.actorId, key, hash,
             result.dump(-1, ' ', false, Json::error_handler_t::replace), scope.now});
    });
    database.markAsDirty();
    return result;
}

}  // namespace shelvora::acquisitions
