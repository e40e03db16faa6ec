#include "core/services/implementations/sqlite/sqlite_audit_log_service.h"

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora {

SqliteAuditLogService::SqliteAuditLogService(SqliteDatabase& database) : _database(database) {}

std::vector<AuditLogEntry> SqliteAuditLogService::getAuditLogs(const std::string& recordId,
                                                               const std::string& entityType,
                                                               const std::optional<std::string>& tenantId) {
    std::vector<AuditLogEntry> entries;
    for (const auto& row : _database.audit().getAuditLogRows(recordId, entityType, tenantId)) {
        entries.push_back(AuditLogEntry::fromJson(row));
    }
    return entries;
}

void SqliteAuditLogService::deleteAuditLog(const std::string& entryId) {
    _database.audit().deleteAuditLogRow(entryId);
}

}  // namespace shelvora
