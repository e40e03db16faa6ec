#pragma once

#include <memory>

#include "core/services/implementations/cloud/cloud_request.h"
#include "core/services/interfaces/library_card_service.h"

namespace shelvora {

class SecureApiClient;

// The failure of a cloud library card request; its text is the message alone.
class CloudLibraryCardException : public cloud::CloudServiceError {
public:
    using cloud::CloudServiceError::CloudServiceError;
};

// Library cards through the cloud's "/library-cards" resources.
class CloudLibraryCardService final : public LibraryCardService {
public:
    // A card list is fetched at most this many pages deep.
    static constexpr int kMaxListPages = 1000;

    explicit CloudLibraryCardService(std::shared_ptr<SecureApiClient> cloudApi);

    Json archiveTemplate(const std::string& templateId) override;
    Json createCardList(const std::string& tenantId, const std::string& name, const std::string& description,
                        const std::vector<std::string>& memberIds, const std::string& createdBy) override;
    void deleteCardList(const std::string& listId, bool canManageAll, const std::string& userId) override;
    void deletePrinterCalibrationProfile(const std::string& profileId) override;
    Json getCardListDetail(const std::string& listId, bool canManageAll, const std::string& userId) override;
    std::vector<Json> getCardLists(const std::string& tenantId, bool canManageAll, const std::string& userId) override;
    std::vector<Json> getPrinterCalibrationProfiles(const std::string& tenantId, const std::string& userId) override;
    Json getSettings(const std::string& tenantId) override;
    std::vector<Json> getTemplates(const std::string& tenantId) override;
    Json refreshPreviewSampleData(const std::vector<std::string>& fields, const std::string& tenantId) override;
    Json savePrinterCalibrationProfile(const Json& profile, const std::string& tenantId,
                                       const std::string& userId) override;
    Json saveSettings(const Json& settings, const std::string& tenantId) override;
    Json saveTemplate(const Json& cardTemplate, const std::optional<std::string>& templateId,
                      const std::string& tenantId) override;
    Json setDefaultTemplate(const std::string& templateId, const std::string& tenantId) override;

    // A shortened id for the support log: "abc...xyz(len=10)", or "missing".
    static std::string diagnosticId(const std::string& value);

private:
    Json _getCardListDetailPage(const std::string& listId, long long page, long long perPage);

    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
