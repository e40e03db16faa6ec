#pragma once

#include <QString>

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The language of the scheduled reporting screens: the UI's.
AppLanguage scheduledReportingUiLanguage();
// The scheduled reporting text of the key in the UI language.
QString scheduledReportingUiText(std::string_view key);

}  // namespace shelvora
