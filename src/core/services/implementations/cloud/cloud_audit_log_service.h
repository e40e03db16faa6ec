#pragma once

#include <memory>
#include <stdexcept>

#include "core/services/interfaces/audit_log_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud audit request; its text is the message alone.
class CloudAuditLogException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The audit history through the cloud's "/audit-logs" resource.
class CloudAuditLogService final : public AuditLogService {
public:
    explicit CloudAuditLogService(std::shared_ptr<SecureApiClient> cloudApi);

    std::vector<AuditLogEntry> getAuditLogs(const std::string& recordId, const std::string& entityType,
                                            const std::optional<std::string>& tenantId) override;
    void deleteAuditLog(const std::string& entryId) override;

private:
    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
