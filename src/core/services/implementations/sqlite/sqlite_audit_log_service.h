#pragma once

#include "core/services/interfaces/audit_log_service.h"

namespace shelvora {

class SqliteDatabase;

// The audit history of local mode, read from and deleted in the local store's audit trail.
// Store errors (a refused deletion among them) pass to the caller unchanged.
class SqliteAuditLogService final : public AuditLogService {
public:
    explicit SqliteAuditLogService(SqliteDatabase& database);

    // At most the 100 newest entries of the record.
    std::vector<AuditLogEntry> getAuditLogs(const std::string& recordId, const std::string& entityType,
                                            const std::optional<std::string>& tenantId) override;
    // Needs full access or the audit-delete permission of the signed-in staff member.
    void deleteAuditLog(const std::string& entryId) override;

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora
