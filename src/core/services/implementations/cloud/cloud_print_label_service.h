#pragma once

#include <memory>
#include <string>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/print_label_service.h"

namespace shelvora {

class SecureApiClient;

// The print labels page's data through the cloud's "/print-labels" resources. Failures are
// CloudServiceError with the server's message or the operation's "Unable to ..." sentence.
class CloudPrintLabelService final : public PrintLabelService {
public:
    // A list detail is fetched with this page size first; later pages use the size the server reports.
    static constexpr int kFirstPageSize = 100;
    // No list has more pages than this; a server that reports more is not followed further.
    static constexpr long long kMaxPages = 1000;

    explicit CloudPrintLabelService(std::shared_ptr<SecureApiClient> cloudApi);

    Json archiveTemplate(const std::string& templateId) override;
    Json createGenerationJob(const std::string& tenantId, const std::string& templateId, const std::string& listId,
                             const std::string& outputType, const std::string& sourceMode) override;
    Json createLabelList(const std::string& tenantId, const std::string& name, const std::string& description,
                         const std::string& sourceType, const std::vector<std::string>& copyIds) override;
    void deleteLabelList(const std::string& listId) override;
    long long deleteLabelLists(const std::vector<std::string>& listIds, const std::string& tenantId) override;
    void deletePrinterCalibrationProfile(const std::string& profileId) override;
    Json duplicateTemplate(const std::string& templateId) override;
    Json generateLabelList(const std::string& listId, const std::string& templateId,
                           const std::string& outputType) override;
    Json getLabelListDetail(const std::string& listId) override;
    std::vector<Json> getPrinterCalibrationProfiles(const std::string& tenantId, const std::string& userId) override;
    Json getWorkspace(const std::string& tenantId) override;
    Json processGenerationJob(const std::string& jobId, int limit) override;
    Json refreshPreviewSampleData(const std::string& tenantId) override;
    Json restoreTemplate(const std::string& templateId) override;
    Json savePrinterCalibrationProfile(const Json& profile, const std::string& tenantId,
                                       const std::string& userId) override;
    Json saveSettings(const Json& settings, const std::string& tenantId) override;
    Json saveTemplate(const Json& labelTemplate, const std::optional<std::string>& templateId,
                      const std::string& tenantId) override;
    Json setDefaultTemplate(const std::string& templateId, const std::string& tenantId) override;
    Json updateLabelList(const std::string& listId, const std::string& name,
                         const std::optional<std::string>& description) override;

    // Helpers of the paging rule and the support log, shared with the library card lists.
    static Json labelListMetaFromDetail(const Json& answer);
    static std::vector<Json> labelListItemsFromDetail(const Json& answer);
    // An id for the support log: trimmed, longer than 6 characters shortened to "abc...xyz", then
    // "(len=N)"; absent or empty gives "missing".
    static std::string diagnosticId(const Json& value);
    // The cleaned ids of a bulk delete: trimmed, empty ones and repeats dropped, order kept.

private:
    Json getLabelListDetailPage(const std::string& listId, long long page, long long perPage);

    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
