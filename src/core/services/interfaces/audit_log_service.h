#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/models/audit_log_entry.h"

namespace shelvora {

// The audit history of one record, for the history dialog of the record pages. Failures are
// thrown: the local store's errors, or the cloud service's CloudAuditLogException.
class AuditLogService {
public:
    virtual ~AuditLogService() = default;

    // Newest first, as the back end delivers them.
    virtual std::vector<AuditLogEntry> getAuditLogs(const std::string& recordId, const std::string& entityType,
                                                    const std::optional<std::string>& tenantId) = 0;
    virtual void deleteAuditLog(const std::string& entryId) = 0;
};

}  // namespace shelvora
