#pragma once

#include "core/services/interfaces/print_label_service.h"

namespace shelvora {

class SqliteDatabase;

// Local mode's label service over the label store (db.printLabels()): each call is one store
// operation, the workspace adds the six starter templates, and the list, profile and workspace
// calls write their action, success and error lines to the support log with ids masked. The
// store checks the session's permission and organization; its errors reach the caller unchanged.
class SqlitePrintLabelService final : public PrintLabelService {
public:
    static constexpr const char* kLogSource = "SqlitePrintLabelService";

    explicit SqlitePrintLabelService(SqliteDatabase& database);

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

    // The organization's active lists, newest first (the workspace's label_lists).
    std::vector<Json> getLabelLists(const std::string& tenantId);

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora
