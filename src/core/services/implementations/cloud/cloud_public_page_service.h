#pragma once

#include <memory>

#include "core/services/interfaces/public_page_service.h"

namespace shelvora {

class SecureApiClient;

// The public page through "/public-page"; failures are StateError with the server's message.
class CloudPublicPageService final : public PublicPageService {
public:
    explicit CloudPublicPageService(std::shared_ptr<SecureApiClient> cloudApi);

    nlohmann::ordered_json load(const std::string& tenantId) override;
    nlohmann::ordered_json saveDraft(const std::string& tenantId, const nlohmann::ordered_json& content) override;
    nlohmann::ordered_json publish(const std::string& tenantId, const nlohmann::ordered_json& content) override;

private:
    std::shared_ptr<SecureApiClient> _cloudApi;
};

}  // namespace shelvora
