#include "core/database/sqlite/modules/audit_module.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <functional>

#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/debug_print.h"
#include "core/utils/log_redactor.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kCreateAuditLogs = R"(CREATE TABLE IF NOT EXISTS audit_logs (
    id TEXT PRIMARY KEY,
    tenant_id TEXT,
    user_id TEXT,
    event TEXT,
    auditable_type TEXT,
    auditable_id TEXT,
    old_values TEXT,
    new_values TEXT,
    correlation_id TEXT,
    timestamp TEXT
))";

// Bookkeeping that says nothing about the change itself.
constexpr std::array<std::string_view, 4> kIgnoredKeys = {"created_at", "updated_at", "deleted_at", "search_index"};

// The text form used to compare values: "1" and 1 are the same; null is no text at all.
std::optional<std::string> textOf(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

std::optional<std::string> memberText(const Json& object, std::string_view key) {
    const auto found = object.find(std::string(key));
    if (found == object.end()) return std::nullopt;
    return textOf(*found);
}

bool removeSecrets(Json& value);

// A text that holds a JSON object or array (a stored settings column) is cleaned as well.
bool removeSecretsFromText(Json& value) {
    const auto& text = value.get_ref<const std::string&>();
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || (text[start] != '{' && text[start] != '[')) {
        // Credentials written into an address ("https://gw.example/send?pass=...").
        if (text.find('=') == std::string::npos) return false;
        std::string redacted = redactSecretParameters(text);
        if (redacted == text) return false;
        value = std::move(redacted);
        return true;
    }
    // Stored documents carry large snapshots: most hold nothing to remove and are not parsed.
    if (!mayHoldSecret(text)) return false;
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !removeSecrets(parsed)) return false;
    value = parsed.dump();
    return true;
}

bool isPasswordHash(const Json& value) {
    return value.is_string() && isPasswordHashValue(value.get_ref<const std::string&>());
}

// Drops every member whose name marks a secret and every password hash, at any depth. True when
// something changed.
bool removeSecrets(Json& value) {
    bool changed = false;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            if (isSecretMemberName(it.key()) || isPasswordHash(*it)) {
                it = value.erase(it);
                changed = true;
            } else {
                changed = removeSecrets(*it) || changed;
                ++it;
            }
        }
    } else if (value.is_array()) {
        for (auto it = value.begin(); it != value.end();) {
            if (isPasswordHash(*it)) {
                it = value.erase(it);
                changed = true;
            } else {
                changed = removeSecrets(*it) || changed;
                ++it;
            }
        }
    } else if (value.is_string()) {
        changed = removeSecretsFromText(value);
    }
    return changed;
}

// A custom-field list becomes one "field:<key>" entry per field with its label and value.
void flattenFieldValues(Json& cleaned) {
    const auto found = cleaned.find("field_values");
    if (found == cleaned.end() || !found->is_array()) return;
    const Json fields = std::move(*found);
    cleaned.erase("field_values");
    for (const auto& field : fields) {
        if (!field.is_object()) continue;
        const std::string key = trim(memberText(field, "field_key").value_or(""));
        if (key.empty()) continue;
        std::string label = trim(memberText(field, "label").value_or(""));
        if (label.empty()) label = key;
        Json fieldValue = nullptr;
        for (const char* name : {"display_value", "value", "value_json"}) {
            const auto candidate = field.find(name);
            if (candidate != field.end() && !candidate->is_null()) {
                fieldValue = *candidate;
                break;
            }
        }
        Json entry = Json::object();
        entry["label"] = label;
        entry["value"] = fieldValue;
        cleaned["field:" + key] = std::move(entry);
    }
}

}  // namespace

namespace AuditLog {

std::optional<Json> cleanValues(const std::optional<Json>& values) {
    if (!values || !values->is_object() || values->empty()) return std::nullopt;
    Json cleaned = Json::object();
    for (auto it = values->begin(); it != values->end(); ++it) {
        if (it->is_null()) continue;
        if (std::find(kIgnoredKeys.begin(), kIgnoredKeys.end(), it.key()) != kIgnoredKeys.end()) continue;
        cleaned[it.key()] = *it;
    }
    flattenFieldValues(cleaned);
    removeSecrets(cleaned);
    if (cleaned.empty()) return std::nullopt;
    return cleaned;
}

EncodedValues encodeValues(std::string_view event, const std::optional<Json>& oldValues,
                           const std::optional<Json>& newValues) {
    auto oldSide = cleanValues(oldValues);
    auto newSide = cleanValues(newValues);

    if (toUpperAscii(trim(event)) == "UPDATE" && oldSide && newSide) {
        std::vector<std::string> keys;
        for (auto it = oldSide->begin(); it != oldSide->end(); ++it) keys.push_back(it.key());
        for (auto it = newSide->begin(); it != newSide->end(); ++it) {
            if (!oldSide->contains(it.key())) keys.push_back(it.key());
        }
        Json changedOld = Json::object();
        Json changedNew = Json::object();
        for (const auto& key : keys) {
            if (memberText(*oldSide, key) == memberText(*newSide, key)) continue;
            if (oldSide->contains(key)) changedOld[key] = (*oldSide)[key];
            if (newSide->contains(key)) changedNew[key] = (*newSide)[key];
        }
        oldSide = changedOld.empty() ? std::nullopt : std::optional<Json>(std::move(changedOld));
        newSide = changedNew.empty() ? std::nullopt : std::optional<Json>(std::move(changedNew));
    }

    EncodedValues encoded;
    // dump throws for a value that is not valid JSON text (for example broken UTF-8).
    if (oldSide) encoded.oldValues = oldSide->dump();
    if (newSide) encoded.newValues = newSide->dump();
    return encoded;
}

void ensureAuditColumns(sqlite::Connection& connection) {
    // Asked before every entry: the schema the engine holds answers without a statement once both
    // columns are there (a missing or older table takes the full check).
    if (connection.columnInLoadedSchema("audit_logs", "tenant_id") &&
        connection.columnInLoadedSchema("audit_logs", "user_id")) {
        return;
    }
    connection.execute(kCreateAuditLogs);
    const auto columns = connection.columnNames("audit_logs");
    for (const char* column : {"tenant_id", "user_id"}) {
        if (std::find(columns.begin(), columns.end(), column) != columns.end()) continue;
        connection.execute(std::string("ALTER TABLE audit_logs ADD COLUMN ") + column + " TEXT");
    }
}

void ensureUserActorColumns(sqlite::Connection& connection) {
    try {
        const auto columns = connection.columnNames("users");
        if (std::find(columns.begin(), columns.end(), "role") == columns.end()) {
            connection.execute("ALTER TABLE users ADD COLUMN role TEXT DEFAULT 'admin'");
        }
        if (std::find(columns.begin(), columns.end(), "is_system_admin") == columns.end()) {
            connection.execute("ALTER TABLE users ADD COLUMN is_system_admin INTEGER DEFAULT 1");
        }
    } catch (const sqlite::TransactionAbortedError&) {
        throw;
    } catch (...) {
        // Without these columns the actor's role simply reads as none.
    }
}

std::optional<std::string> fallbackActor(sqlite::Connection& connection) {
    try {
        const auto row = connection.queryOne("SELECT uuid, id FROM users LIMIT 1");
        if (!row) return std::nullopt;
        for (const char* column : {"uuid", "id"}) {
            const auto& value = (*row)[column];
            if (value.is_null()) continue;
            return value.is_string() ? value.get<std::string>() : value.dump();
        }
    } catch (const sqlite::TransactionAbortedError&) {
        throw;
    } catch (...) {
    }
    return std::nullopt;
}

EntryWriter::EntryWriter(sqlite::Connection& connection, std::optional<std::string> sessionActorId)
    : _connection(connection), _sessionActorId(std::move(sessionActorId)) {
    ensureAuditColumns(connection);
}

void EntryWriter::write(const AuditRecord& record, SystemTime now) {
    const std::string id = SecurityService::generateUuidV7();
    const std::string timestamp = formatUtcIsoTime(now);

    // The signed-in actor outranks the first user row, which only stands in when nobody is
    // signed in (start-up, migrations).
    std::optional<std::string> userId = record.userId;
    if (!userId && _sessionActorId && !isBlank(*_sessionActorId)) userId = _sessionActorId;
    if (!userId) {
        if (!_fallbackActor) _fallbackActor = fallbackActor(_connection);
        userId = *_fallbackActor;
    }

    auto values = encodeValues(record.event, record.oldValues, record.newValues);
    if (!_insert) {
        // The connection's kept statement while a cache scope is open: a one-entry write (most
        // writes audit one row) then prepares nothing.
        _insert.emplace(_connection.prepare(
            "INSERT INTO audit_logs (id, tenant_id, user_id, event, auditable_type, auditable_id, "
            "old_values, new_values, correlation_id, timestamp) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    }
    _params = {id, record.tenantId, userId, record.event, record.auditableType, record.auditableId,
               std::move(values.oldValues), std::move(values.newValues), record.correlationId, timestamp};
    _insert->bindInPlace(_params);
    while (_insert->step()) {
    }
    _insert->reset();
}

void writeEntry(sqlite::Connection& connection, const AuditRecord& record,
                const std::optional<std::string>& sessionActorId, SystemTime now) {
    EntryWriter(connection, sessionActorId).write(record, now);
}

std::vector<sqlite::Row> readEntries(sqlite::Connection& connection, const std::string& auditableId,
                                     const std::string& auditableType, const std::optional<std::string>& tenantId) {
    ensureAuditColumns(connection);
    ensureUserActorColumns(connection);

    std::string where = "audit_logs.auditable_type = ? AND audit_logs.auditable_id = ?";
    sqlite::Params params = {auditableType, auditableId};
    if (tenantId && !isBlank(*tenantId)) {
        where += " AND audit_logs.tenant_id = ?";
        params.emplace_back(*tenantId);
    }
    // The acting user is matched on uuid, then on the integer id as text, then on the e-mail.
    const std::string sql =
        "SELECT audit_logs.*, "
        "COALESCE(actor.uuid, CAST(actor.id AS TEXT), audit_logs.user_id) AS actor_user_id, "
        "actor.name AS actor_name, actor.email AS actor_email, actor.designation AS actor_designation, "
        "actor.profile_image AS actor_profile_image_url, "
        "COALESCE(actor.role, CASE WHEN actor.is_system_admin = 1 THEN 'admin' ELSE NULL END) AS actor_role "
        "FROM audit_logs LEFT JOIN users actor ON actor.id = COALESCE("
        "(SELECT by_uuid.id FROM users by_uuid WHERE by_uuid.uuid = audit_logs.user_id LIMIT 1), "
        "(SELECT by_id.id FROM users by_id WHERE CAST(by_id.id AS TEXT) = audit_logs.user_id LIMIT 1), "
        "CASE WHEN TRIM(COALESCE(audit_logs.user_id, '')) != '' THEN "
        "(SELECT by_email.id FROM users by_email "
        "WHERE LOWER(TRIM(by_email.email)) = LOWER(TRIM(audit_logs.user_id)) ORDER BY by_email.id LIMIT 1) END) "
        "WHERE " + where + " ORDER BY audit_logs.timestamp DESC LIMIT 100";
    return connection.query(sql, params);
}

}  // namespace AuditLog

AuditModule::AuditModule(SqliteDatabase& database) : _database(database) {}

namespace {
// The libraries an audited entity belongs to; none for an organization-wide entity (settings,
// roles, types) or one whose rows are gone.
std::vector<std::string> auditedEntityLibraries(sqlite::Connection& connection, const std::string& type,
                                                const std::string& id) {
    if (type == "library") return {id};
    struct Lookup {
        std::string_view type;
        std::string_view table;
        std::string_view sql;
    };
    static constexpr Lookup kLookups[] = {
        {"member", "member_libraries", "SELECT library_id FROM member_libraries WHERE member_id = ?"},
        {"collection_item", "library_catalogs", "SELECT library_id FROM library_catalogs WHERE id = ?"},
        {"staff_account", "library_access", "SELECT library_id FROM library_access WHERE staff_account_id = ?"},
        {"notification_rules", "libraries", "SELECT id AS library_id FROM libraries WHERE id = ?"},
    };
    for (const auto& lookup : kLookups) {
        if (lookup.type != type) continue;
        if (!connection.tableExists(std::string(lookup.table))) return {};
        std::vector<std::string> libraries;
        for (const auto& row : connection.query(std::string(lookup.sql), {id})) {
            const auto& value = row.at("library_id");
            if (value.is_string() && !isBlank(value.get<std::string>())) libraries.push_back(value.get<std::string>());
        }
        return libraries;
    }
    return {};
}

void reportAuditFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        debugPrint(std::string("SQLite: Failed to record audit: ") + error.what());
    } catch (...) {
        debugPrint("SQLite: Failed to record audit: unknown error");
    }
}

// Writes one entry, in a savepoint unless `single` (the write is then one statement, which leaves
// nothing behind when it fails); the savepoint keeps a half-written entry out of the caller's
// transaction. A failure is reported and absorbed, unless the engine ended the caller's
// transaction: its writes are gone then, and it must not commit what comes after as if they were
// not. True when the entry was written.
bool writeOrReport(sqlite::Connection& connection, const std::function<void()>& write, bool single = false) {
    const bool insideCallerTransaction = connection.inTransaction();
    try {
        if (single) {
            write();
            return true;
        }
        sqlite::Savepoint savepoint(connection, "audit_entry");
        write();
        savepoint.release();
        return true;
    } catch (...) {
        if (insideCallerTransaction && !connection.inTransaction()) throw;
        reportAuditFailure(std::current_exception());
        return false;
    }
}
}  // namespace

void AuditModule::recordOrReport(sqlite::Connection& connection, const AuditRecord& entry) {
    const bool written = writeOrReport(connection, [&] {
        AuditLog::writeEntry(connection, entry, _database.currentActorId(), _database.clock().now());
    });
    if (written) _database.markAsDirty();
}

void AuditModule::recordAudit(const AuditRecord& entry) {
    std::exception_ptr callerTransactionLost;
    try {
        _database.withConnection([&](sqlite::Connection& connection) {
            try {
                recordOrReport(connection, entry);
            } catch (...) {
                callerTransactionLost = std::current_exception();
            }
        });
    } catch (...) {
        reportAuditFailure(std::current_exception());
    }
    if (callerTransactionLost) std::rethrow_exception(callerTransactionLost);
}

void AuditModule::recordAudit(sqlite::Connection& executor, const AuditRecord& entry) {
    recordOrReport(executor, entry);
}

void AuditModule::recordAudits(sqlite::Connection& executor, std::size_t count,
                               const std::function<AuditRecord(std::size_t)>& entryAt) {
    std::optional<AuditLog::EntryWriter> writer;
    bool written = false;
    for (std::size_t index = 0; index < count; ++index) {
        const AuditRecord entry = entryAt(index);
        // Until an entry is in, the writer's check of the table may add columns, which a failed
        // entry's savepoint takes back with it.
        const bool entryWritten = writeOrReport(
            executor,
            [&] {
                if (!writer) writer.emplace(executor, _database.currentActorId());
                writer->write(entry, _database.clock().now());
            },
            written);
        if (!entryWritten && !written) writer.reset();
        written = written || entryWritten;
    }
    if (written) _database.markAsDirty();
}

std::vector<sqlite::Row> AuditModule::getAuditLogRows(const std::string& auditableId,
                                                      const std::string& auditableType,
                                                      const std::optional<std::string>& tenantId) {
    _database.requireCurrentActorPermission(kViewPermission);
    // The session's organization, never another one a request names.
    const auto organization = _database.currentActorTenantId();
    const std::optional<std::string> scope = organization && !isBlank(*organization) ? organization : tenantId;
    const auto reachable = _database.currentActorLibraryIds();
    return _database.withConnection([&](sqlite::Connection& connection) -> std::vector<sqlite::Row> {
        if (reachable) {
            // A library's entries need access to one of its libraries; organization-wide ones full access.
            const auto libraries = auditedEntityLibraries(connection, auditableType, auditableId);
            const bool visible = std::any_of(libraries.begin(), libraries.end(), [&](const std::string& library) {
                return std::binary_search(reachable->begin(), reachable->end(), library);
            });
            if (!visible) return {};
        }
        return AuditLog::readEntries(connection, auditableId, auditableType, scope);
    });
}

void AuditModule::deleteAuditLogRow(const std::string& id) {
    _database.requireCurrentActorPermission(kDeletePermission);
    const auto organization = _database.currentActorTenantId();
    const bool fullAccess = _database.currentActorHasFullAccess();
    _database.withConnection([&](sqlite::Connection& connection) {
        AuditLog::ensureAuditColumns(connection);
        const auto entry = connection.queryOne(
            "SELECT tenant_id, auditable_type, auditable_id FROM audit_logs WHERE id = ?", {id});
        if (!entry) return;
        const auto text = [&](const char* column) {
            const auto& value = entry->at(column);
            return value.is_string() ? value.get<std::string>() : std::string();
        };
        const std::string entryOrganization = text("tenant_id");
        if (organization && !isBlank(*organization) && !entryOrganization.empty() && entryOrganization != *organization) {
            throw refusalError(RefusalCode::staff_library_inaccessible);
        }
        if (!fullAccess) {
            const auto libraries = auditedEntityLibraries(connection, text("auditable_type"), text("auditable_id"));
            if (libraries.empty()) throw refusalError(RefusalCode::role_forbidden);
            _database.requireCurrentActorLibraryAccess(libraries);
        }
        connection.execute("DELETE FROM audit_logs WHERE id = ?", {id});
    });
    _database.markAsDirty();
}

}  // namespace shelvora
