#include <chrono>
#include <stdexcept>

#include "core/api/secure_api_client.h"
#include "core/config/paths.h"
#include "core/services/security_service.h"
#include "core/utils/text.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/digital_resource_storage.h"

namespace shelvora {

namespace {

constexpr const char* kDigitalUploadPath = "/collection/items/digital-resources";
constexpr const char* kDigitalUploadRefused = "Unable to upload digital resource.";
constexpr std::chrono::milliseconds kDigitalUploadTimeout{600000};

}  // namespace

CollectionItemRepository::Json CollectionItemRepository::storeDigitalResources(const CollectionMaterialTypePreset& materialType,
                                                                               const std::string& defaultLibraryId,
                                                                               const Json& payload,
                                                                               const std::string& failureMessage) {
    DigitalResourceContext context;
    context.cloudMode = isCloud();
    if (context.cloudMode) {
        // Without an organization the storing step refuses with its own sentence.
        try {
            context.organizationId = organizationId();
        } catch (const std::exception&) {
            context.organizationId.clear();
        }
    } else {
        context.localDataDirectory =
            _backend.localDataDirectory ? _backend.localDataDirectory() : PathHelper::getLocalDataDirectory();
    }
    context.defaultLibraryId = trim(defaultLibraryId);
    context.storeFiles = true;
    context.failureMessage = failureMessage;
    context.newResourceKey = [] { return SecurityService::generateUuidV7(); };
    context.upload = [this](const DigitalUploadRequest& request) {
        SecureApiClient::FormFields fields(request.fields.begin(), request.fields.end());
        ApiMultipartOptions options;
        options.timeout = kDigitalUploadTimeout;
        auto result = cloud().postMultipart<Json>(kDigitalUploadPath, fields, {{"file", request.sourcePath}},
                                                  [](const Json& answer) { return answer; }, options);
        if (!result.success) {
            const std::string message = result.message ? trim(*result.message) : std::string();
            throw std::runtime_error(message.empty() ? kDigitalUploadRefused : message);
        }
    };
    return normalizeDigitalResourceStorage(context, materialType, payload);
}

}  // namespace shelvora
