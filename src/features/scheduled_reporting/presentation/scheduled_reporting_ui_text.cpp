#include "features/scheduled_reporting/presentation/scheduled_reporting_ui_text.h"

#include "core/localization/scheduled_reporting_texts.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

AppLanguage scheduledReportingUiLanguage() { return appLanguageFromCode(LocalizationScope::currentLanguage()); }

QString scheduledReportingUiText(std::string_view key) {
    const std::string_view text = scheduledReportingText(scheduledReportingUiLanguage(), key);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace shelvora
