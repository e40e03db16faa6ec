#pragma once

#include <string>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The review's texts in the interface language; an unknown key or status gives "Review".
std::string qualityCategoryText(AppLanguage language, std::string_view category);
std::string qualityRuleText(AppLanguage language, std::string_view rule);
std::string qualityGuidanceText(AppLanguage language, std::string_view category);
std::string qualityStatusText(AppLanguage language, std::string_view status);

}  // namespace shelvora
