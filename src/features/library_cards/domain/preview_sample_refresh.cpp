#include "features/library_cards/domain/preview_sample_refresh.h"

#include <exception>

#include "core/localization/library_card_texts.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/domain/library_cards/card_binding.h"

namespace shelvora::library_cards {

ServiceResult<nlohmann::ordered_json> refreshPreviewSampleData(LibraryCardService& service,
                                                               const std::vector<CardTemplate>& templates,
                                                               std::string_view tenantId, AppLanguage language) {
    const LibraryCardTexts& texts = libraryCardTexts(language);
    const std::string organization = isBlank(tenantId) ? std::string(kLocalOrganization) : std::string(tenantId);
    try {
        nlohmann::ordered_json sampleData = service.refreshPreviewSampleData(libraryCardPreviewFields(templates), organization);
        return {.success = true, .message = std::string(texts.previewSampleRefreshed), .data = std::move(sampleData)};
    } catch (const std::exception& error) {
        SupportLogger::error(kLibraryCardsLogSource, "refresh preview sample data", error.what());
    } catch (...) {
        SupportLogger::error(kLibraryCardsLogSource, "refresh preview sample data", "unknown error");
    }
    return {.success = false, .message = std::string(texts.previewSampleRefreshFailed)};
}

}  // namespace shelvora::library_cards
