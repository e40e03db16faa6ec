#include "core/database/sqlite/modules/interlibrary_loans_module.h"

#include "core/database/sqlite/migrations/interlibrary_loans_step.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/interlibrary_loans/ill_store.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/security_service.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"

namespace shelvora {
namespace ill {
namespace {

struct ResourceEntry {
    const char* name;
    const char* table;
    const char* manageKey;
};

constexpr ResourceEntry kResources[] = {
    {"borrowing", "ill_requests", "ill.requests.manage"}, {"lending", "ill_requests", "ill.requests.manage"},
    {"shipments", "ill_shipments", "ill.shipments.manage"}, {"renewals", "ill_renewals", "ill.renewals.manage"},
    {"fees", "ill_fees", "ill.fees.manage"},               {"partners", "ill_partners", "ill.partners.manage"},
    {"history", "ill_events", "ill.view"},                 {"settings", "ill_settings", "ill.settings.manage"},
};

const ResourceEntry* entryOf(const std::string& resource) {
    for (const auto& entry : kResources) {
        if (resource == entry.name) return &entry;
    }
    return nullptr;
}

sqlite::Value boundValue(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number_float()) return value.get<double>();
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

}  // namespace

const char* tableOf(const std::string& resource) {
    const auto* entry = entryOf(resource);
    if (!entry) fail("invalid_resource");
    return entry->table;
}

bool isRequestResource(const std::string& resource) { return resource == "borrowing" || resource == "lending"; }

const char* manageKeyOf(const std::string& resource) {
    const auto* entry = entryOf(resource);
    return entry ? entry->manageKey : "ill.view";
}

}  // namespace ill

namespace {

using ill::Json;

// Inserts or updates the change set; the column names come from the store's own change sets.
void writeChanges(sqlite::Connection& db, const ill::Scope& scope, const std::string& table, const Json& changes,
                  const std::optional<std::string>& id, const Json& previous, const std::string& nowText) {
    sqlite::Params args;
    if (!id) {
        std::string columns = "tenant_id, library_id";
        std::string marks = "?, ?";
        args = {scope.tenant, scope.library};
        for (const auto& [column, value] : changes.items()) {
            columns += ", " + column;
            marks += ", ?";
            args.push_back(ill::boundValue(value));
        }
        db.execute("INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")", args);
        return;
    }
    std::string assignments;
    for (const auto& [column, value] : changes.items()) {
        assignments += column + " = ?, ";
        args.push_back(ill::boundValue(value));
    }
    const bool settings = table == "ill_settings";
    assignments += settings ? "version = version + 1, updated_at = ?" : "version = version + 1, updated_by = ?, updated_at = ?";
    if (!settings) args.emplace_back(scope.actor);
    args.emplace_back(nowText);
    args.insert(args.end(), {scope.tenant, scope.library});
    std::string where = " WHERE tenant_id = ? AND library_id = ?";
    if (!settings) {
        where += " AND id = ?";
        args.emplace_back(*id);
    }
    where += " AND version = ?";
    args.push_back(ill::boundValue(ill::member(previous, "version")));
    db.execute("UPDATE " + table + " SET " + assignments + where, args);
    if (db.changes() != 1) ill::fail("version_conflict");
}

}  // namespace

InterlibraryLoansModule::InterlibraryLoansModule(SqliteDatabase& database) : _database(database) {}

void InterlibraryLoansModule::ensureTables() {
    // Under the store's lock: calls that arrive together on a newly opened store run it once.
    _database.withConnection([&](sqlite::Connection& db) {
        const std::uint64_t opening = _database.openings();
        if (_preparedOpening.load() == opening) return;
        migrations::ensureInterlibraryLoanTables(db);
        _preparedOpening.store(opening);
        ++_tableStepRuns;
    });
}

namespace {

ill::Scope checkedScope(SqliteDatabase& database, const Json& payload) {
    const auto actor = database.currentActorId();
    const Json& given = ill::member(payload, "actor_id");
    if (!actor || actor->empty() || !given.is_string() || given.get<std::string>() != *actor) ill::fail("forbidden");
    ill::Scope scope{ill::text(ill::member(payload, "tenant_id")), ill::text(ill::member(payload, "library_id")), *actor};
    database.requireCurrentActorLibraryAccess({scope.library});
    if (!database.currentActorHolds("ill.view")) ill::fail("forbidden");
    return scope;
}

void requireKey(SqliteDatabase& database, const char* key) {
    if (!database.currentActorHolds(key)) ill::fail("forbidden");
}

}  // namespace

Json InterlibraryLoansModule::queryInterlibraryLoans(const std::string& resource, const Json& payload) {
    const ill::Scope scope = checkedScope(_database, payload);
    ensureTables();
    const auto now = _database.clock().now();
    return _database.withConnection([&](sqlite::Connection& db) {
        if (resource == "renewals") return ill::dueWorklist(db, scope, payload, now);
        ill::tableOf(resource);
        if (resource == "settings") return ill::settingsItem(db, scope, payload);
        return ill::listPage(db, scope, resource, payload, now);
    });
}

Json InterlibraryLoansModule::getInterlibraryLoan(const std::string& resource, const std::string& id,
                                                  const Json& payload) {
    const ill::Scope scope = checkedScope(_database, payload);
    ensureTables();
    return _database.withConnection([&](sqlite::Connection& db) { return ill::detailItem(db, scope, resource, id); });
}

Json InterlibraryLoansModule::mutateInterlibraryLoan(const std::string& resource, const std::string& action,
                                                     const std::optional<std::string>& id, const Json& payload,
                                                     const CommandStep& beforeChange) {
    const ill::Scope scope = checkedScope(_database, payload);
    ensureTables();
    requireKey(_database, ill::manageKeyOf(resource));
    // Decisions on requests and renewals, and a payment that moves money, need keys of their own.
    const bool decision = action == "approve" || action == "reject";
    if (decision && (ill::isRequestResource(resource) || (resource == "renewals" && id))) {
        requireKey(_database, "ill.requests.approve");
    }
    if (resource == "fees" && id && action == "pay") requireKey(_database, "accounts.payment.record");

    const std::string key = ill::text(ill::member(payload, "idempotency_key"), 100, true);
    const std::string hash = ill::sha256Hex(Json::array({resource, id ? Json(*id) : Json(), action, payload}).dump());
    const auto applied = _database.withConnection([&](sqlite::Connection& db) {
        return db.queryOne(
            "SELECT payload_hash, response_json FROM ill_operations WHERE tenant_id = ? AND library_id = ? AND "
            "actor_id = ? AND idempotency_key = ?",
            {scope.tenant, scope.library, scope.actor, key});
    });
    if (applied) {
        if ((*applied)["payload_hash"] != hash) ill::fail("idempotency_conflict");
        return Json::parse((*applied)["response_json"].get<std::string>());
    }

    Json answer;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const std::string table = ill::tableOf(resource);
        const bool settings = resource == "settings";
        if (!settings && resource != "partners") {
            const auto row = ill::settingsRow(db, scope);
            if (row && (*row)["enabled"] != 1) ill::fail("disabled");
        }
        Json previous;
        if (settings) {
            if (const auto row = ill::settingsRow(db, scope)) previous = *row;
            const long long stored = previous.is_null() ? 0 : previous["version"].get<long long>();
            if (ill::integer(ill::member(payload, "version")) != stored) ill::fail("version_conflict");
        } else if (id) {
            const auto row = ill::recordOf(db, scope, table.c_str(), *id);
            // A request is found only under its own direction.
            if (!row || (ill::isRequestResource(resource) && (*row)["direction"] != resource)) ill::fail("not_found");
            previous = *row;
            if (ill::integer(ill::member(payload, "version")) != previous["version"].get<long long>()) {
                ill::fail("version_conflict");
            }
        }
        if (resource == "history") ill::fail("invalid_action");

        Json work = payload;
        if (beforeChange) beforeChange(work, previous);
        const auto now = _database.clock().now();
        const std::string nowText = formatUtcIsoTimeMillis(now);
        const ill::Command command{_database, db, scope, resource, action, id, work, previous, now, nowText};
        Json changes;
        if (settings) {
            changes = ill::settingsChanges(command);
        } else if (resource == "partners") {
            changes = ill::partnerChanges(command);
        } else if (ill::isRequestResource(resource)) {
            changes = ill::requestChanges(command);
        } else if (resource == "shipments") {
            changes = ill::shipmentChanges(command);
        } else if (resource == "renewals") {
            changes = ill::renewalChanges(command);
        } else {
            changes = ill::feeChanges(command);
        }

        std::string recordId = settings ? scope.library : id.value_or("");
        if (settings && previous.is_null()) {
            changes["version"] = 1;
            changes["created_at"] = nowText;
            changes["updated_at"] = nowText;
            writeChanges(db, scope, table, changes, std::nullopt, previous, nowText);
        } else if (settings) {
            writeChanges(db, scope, table, changes, scope.library, previous, nowText);
        } else if (!id) {
            recordId = SecurityService::generateUuidV7();
            changes["id"] = recordId;
            changes["version"] = 1;
            changes["created_by"] = scope.actor;
            changes["updated_by"] = scope.actor;
            changes["created_at"] = nowText;
            changes["updated_at"] = nowText;
            writeChanges(db, scope, table, changes, std::nullopt, previous, nowText);
        } else {
            writeChanges(db, scope, table, changes, id, previous, nowText);
        }

        const auto stored = settings ? ill::settingsRow(db, scope) : ill::recordOf(db, scope, table.c_str(), recordId);
        const Json current = ill::decodedRow(*stored);
        Json requestId;
        if (ill::isRequestResource(resource)) {
            requestId = recordId;
        } else if (current.contains("request_id")) {
            requestId = current["request_id"];
        }
        const Json& notes = ill::member(work, "notes");
        const Json& eventNotes = notes.is_null() ? ill::member(work, "reason") : notes;
        db.execute(
            "INSERT INTO ill_events (tenant_id, library_id, request_id, entity_type, entity_id, action, actor_id, "
            "previous_json, current_json, notes, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {scope.tenant, scope.library, ill::boundValue(requestId), resource, recordId, action, scope.actor,
             previous.is_null() ? sqlite::Value() : sqlite::Value(previous.dump()), current.dump(),
             ill::boundValue(eventNotes), nowText});

        AuditRecord audit;
        audit.auditableId = recordId;
        audit.auditableType = "interlibrary_loan";
        audit.event = "ill." + resource + "." + action;
        audit.tenantId = scope.tenant;
        audit.userId = scope.actor;
        if (!previous.is_null()) audit.oldValues = ill::decodedRow(previous);
        audit.newValues = current;
        audit.correlationId = key;
        _database.audit().recordAudit(db, audit);

        answer = Json{{"item", current}};
        db.execute(
            "INSERT INTO ill_operations (id, tenant_id, library_id, actor_id, idempotency_key, payload_hash, "
            "response_json, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {SecurityService::generateUuidV7(), scope.tenant, scope.library, scope.actor, key, hash, answer.dump(),
             nowText});
    });
    // The change notice goes out once the command is committed.
    _database.afterCommit([this] { _database.markAsDirty(); });
    return answer;
}

}  // namespace shelvora
