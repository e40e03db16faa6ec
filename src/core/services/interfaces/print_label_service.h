#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// Label lists, templates, generation jobs and printer calibration. Objects are passed through as
// the label store defines them; failures are thrown with the store's or server's message.
class PrintLabelService {
public:
    using Json = nlohmann::ordered_json;
    virtual ~PrintLabelService() = default;

    virtual Json archiveTemplate(const std::string& templateId) = 0;
    virtual Json createGenerationJob(const std::string& tenantId, const std::string& templateId,
                                     const std::string& listId, const std::string& outputType,
                                     const std::string& sourceMode) = 0;
    virtual Json createLabelList(const std::string& tenantId, const std::string& name, const std::string& description,
                                 const std::string& sourceType, const std::vector<std::string>& copyIds) = 0;
    virtual void deleteLabelList(const std::string& listId) = 0;
    // The number of lists deleted.
    virtual long long deleteLabelLists(const std::vector<std::string>& listIds, const std::string& tenantId) = 0;
    virtual void deletePrinterCalibrationProfile(const std::string& profileId) = 0;
    virtual Json duplicateTemplate(const std::string& templateId) = 0;
    virtual Json generateLabelList(const std::string& listId, const std::string& templateId,
                                   const std::string& outputType) = 0;
    // The list with every item, all pages joined.
    virtual Json getLabelListDetail(const std::string& listId) = 0;
    virtual std::vector<Json> getPrinterCalibrationProfiles(const std::string& tenantId,
                                                            const std::string& userId) = 0;
    virtual Json getWorkspace(const std::string& tenantId) = 0;
    // `limit`: how many labels to produce in this call.
    virtual Json processGenerationJob(const std::string& jobId, int limit) = 0;
    virtual Json refreshPreviewSampleData(const std::string& tenantId) = 0;
    virtual Json restoreTemplate(const std::string& templateId) = 0;
    virtual Json savePrinterCalibrationProfile(const Json& profile, const std::string& tenantId,
                                               const std::string& userId) = 0;
    virtual Json saveSettings(const Json& settings, const std::string& tenantId) = 0;
    // No id, or a "starter-" id, creates a new template.
    virtual Json saveTemplate(const Json& labelTemplate, const std::optional<std::string>& templateId,
                              const std::string& tenantId) = 0;
    virtual Json setDefaultTemplate(const std::string& templateId, const std::string& tenantId) = 0;
    virtual Json updateLabelList(const std::string& listId, const std::string& name,
                                 const std::optional<std::string>& description) = 0;
};

}  // namespace shelvora
