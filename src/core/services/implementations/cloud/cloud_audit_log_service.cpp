#include "core/services/implementations/cloud/cloud_audit_log_service.h"

#include "core/api/secure_api_client.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// The answer's "logs": a list or absent; elements that are not objects are skipped.
std::vector<AuditLogEntry> readLogs(const Json& answer) {
    std::vector<AuditLogEntry> entries;
    const auto logs = answer.find("logs");
    if (logs == answer.end() || logs->is_null()) return entries;
    if (!logs->is_array()) throw FormatError("The audit answer's \"logs\" must be a list.");
    for (const auto& element : *logs) {
        if (element.is_object()) entries.push_back(AuditLogEntry::fromJson(element));
    }
    return entries;
}

}  // namespace

CloudAuditLogService::CloudAuditLogService(std::shared_ptr<SecureApiClient> cloudApi)
    : _cloudApi(std::move(cloudApi)) {
    if (!_cloudApi) throw std::invalid_argument("CloudAuditLogService needs the client");
}

std::vector<AuditLogEntry> CloudAuditLogService::getAuditLogs(const std::string& recordId,
                                                              const std::string& entityType,
                                                              const std::optional<std::string>& tenantId) {
    std::vector<std::string> query;
    if (tenantId && !isBlank(*tenantId)) query.push_back("tenant_id=" + HttpClient::encodeQueryValue(*tenantId));
    query.push_back("auditable_type=" + HttpClient::encodeQueryValue(entityType));
    query.push_back("auditable_id=" + HttpClient::encodeQueryValue(recordId));
    const auto result =
        _cloudApi->get<std::vector<AuditLogEntry>>("/audit-logs?" + join(query, "&"), readLogs);
    if (!result.success || !result.data) {
        throw CloudAuditLogException(result.message.value_or("Unable to load audit history."));
    }
    return *result.data;
}

void CloudAuditLogService::deleteAuditLog(const std::string& entryId) {
    // The id is one path segment: whatever it holds cannot reach another resource.
    const auto result = _cloudApi->del<Json>("/audit-logs/" + HttpClient::encodePathSegment(entryId), {},
                                             [](const Json& answer) { return answer; });
    if (!result.success || !result.data) {
        throw CloudAuditLogException(result.message.value_or("Unable to delete audit history."));
    }
}

}  // namespace shelvora
