#pragma once

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/localization/app_language.h"
#include "core/services/interfaces/library_card_service.h"
#include "core/services/service_result.h"
#include "core/domain/library_cards/card_template.h"

namespace shelvora::library_cards {

inline constexpr const char* kLibraryCardsLogSource = "LibraryCardsPage";
inline constexpr const char* kLocalOrganization = "local-organization";

// "Fetch Member Data": asks the service to sample the organization's members for every binding
// key the templates use. Success carries the new sample data map (the service also keeps it in
// the card settings) and the success notice; a failure is logged and carries the failure notice,
// so the caller keeps its old sample data. Blocking: run it off the UI thread.
ServiceResult<nlohmann::ordered_json> refreshPreviewSampleData(LibraryCardService& service,
                                                               const std::vector<CardTemplate>& templates,
                                                               std::string_view tenantId, AppLanguage language);

}  // namespace shelvora::library_cards
