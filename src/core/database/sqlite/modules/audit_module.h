#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/iso_time.h"

namespace shelvora {

class SqliteDatabase;

// One event to record. Only the three first members are required.
struct AuditRecord {
    std::string auditableId;
    std::string auditableType;
    // Stored as given; compared in upper case ("update" counts as "UPDATE").
    std::string event;
    std::optional<std::string> tenantId;
    std::optional<std::string> userId;
    // JSON objects of the record's values before and after.
    std::optional<nlohmann::ordered_json> oldValues;
    std::optional<nlohmann::ordered_json> newValues;
    std::optional<std::string> correlationId;
};

// Connection-level operations on audit_logs. They throw on failure; AuditModule decides what a
// failure means for its callers.
namespace AuditLog {

// What is worth keeping of one side: no null values, no timestamps or search helpers, custom
// field lists flattened to "field:<key>" entries and no secrets (password hashes, tokens, keys).
// Nothing for a missing, non-object or empty result.
std::optional<nlohmann::ordered_json> cleanValues(const std::optional<nlohmann::ordered_json>& values);

struct EncodedValues {
    std::optional<std::string> oldValues;
    std::optional<std::string> newValues;
};
// The JSON texts of both sides; for an update only the fields whose text form changed. Throws
// when a value cannot be written as JSON.
EncodedValues encodeValues(std::string_view event, const std::optional<nlohmann::ordered_json>& oldValues,
                           const std::optional<nlohmann::ordered_json>& newValues);

// Creates audit_logs when missing and adds tenant_id and user_id to an older table.
void ensureAuditColumns(sqlite::Connection& connection);
// Adds users.role and users.is_system_admin when missing. Throws only TransactionAbortedError
// (the engine ended the open transaction); any other failure is ignored.
void ensureUserActorColumns(sqlite::Connection& connection);
// The first users row's uuid, else its id; nothing without a row or on any failure but
// TransactionAbortedError, which passes.
std::optional<std::string> fallbackActor(sqlite::Connection& connection);

// Writes rows one after another on one connection, each as writeEntry writes it: the table and
// its columns are checked once, when the writer is made, the first users row is read at most
// once, and the insert is prepared once. Only while nothing else changes audit_logs or users in
// between.
class EntryWriter {
public:
    EntryWriter(sqlite::Connection& connection, std::optional<std::string> sessionActorId);
    // One statement: a failed write leaves nothing of the entry behind.
    void write(const AuditRecord& record, SystemTime now);

private:
    sqlite::Connection& _connection;
    std::optional<std::string> _sessionActorId;
    std::optional<std::optional<std::string>> _fallbackActor;
    std::optional<sqlite::Statement> _insert;
    sqlite::Params _params;
};

// Writes one row. The acting user is record.userId, else sessionActorId, else fallbackActor.
void writeEntry(sqlite::Connection& connection, const AuditRecord& record,
                const std::optional<std::string>& sessionActorId, SystemTime now);

// The trail of one record, newest first, at most 100 rows, each with the acting user's
// actor_user_id, actor_name, actor_email, actor_designation, actor_profile_image_url and
// actor_role. A blank tenantId does not narrow the rows.
std::vector<sqlite::Row> readEntries(sqlite::Connection& connection, const std::string& auditableId,
                                     const std::string& auditableType, const std::optional<std::string>& tenantId);

}  // namespace AuditLog

// The store module that keeps the local audit trail.
class AuditModule {
public:
    // The permission key that deleting an audit entry requires (full access holds every key).
    static constexpr std::string_view kDeletePermission = "audit_logs.delete";
    static constexpr std::string_view kViewPermission = "audit_logs.view";

    explicit AuditModule(SqliteDatabase& database);

    // Records one event in its own transaction, then raises the change counter. A failure is
    // printed to the debug console and the entry is missing; the caller's work goes on. The one
    // exception: when the engine has ended the caller's open transaction (disk full, I/O error),
    // that error passes, because the caller's writes are gone with it.
    void recordAudit(const AuditRecord& record);
    // The same on the caller's transaction, so the entry commits or rolls back with the change it
    // describes. The caller already holds the store's lock through that transaction.
    void recordAudit(sqlite::Connection& executor, const AuditRecord& record);
    // Many entries on the caller's transaction, each as recordAudit(executor, record) records it
    // (a failed entry is reported and missing), with the table checked once for all of them and
    // one prepared insert. Once an entry is in, the table is whole and each later entry is its
    // single insert, which needs no savepoint of its own. entryAt(i) gives the i-th of `count`
    // entries; it is called once each, in order, so a long list need not be held whole.
    void recordAudits(sqlite::Connection& executor, std::size_t count,
                      const std::function<AuditRecord(std::size_t)>& entryAt);

    // The trail of one record (see AuditLog::readEntries). Throws StateError "The current staff
    // role cannot perform this action." unless the actor holds "audit_logs.view". Database errors
    // pass to the caller.
    std::vector<sqlite::Row> getAuditLogRows(const std::string& auditableId, const std::string& auditableType,
                                             const std::optional<std::string>& tenantId = std::nullopt);

    // Deletes one entry (no entry is no error) and raises the change counter. Throws StateError
    // "The current staff role cannot perform this action." unless the actor has full access or
    // holds "audit_logs.delete".
    void deleteAuditLogRow(const std::string& id);

private:
    // Writes one entry in a savepoint; failures reported and absorbed unless the caller's
    // transaction is gone.
    void recordOrReport(sqlite::Connection& connection, const AuditRecord& record);

    SqliteDatabase& _database;
};

}  // namespace shelvora
