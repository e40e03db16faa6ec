#include "core/widgets/typed_date_notice.h"

#include <string>

#include "core/localization/app_language.h"
#include "core/localization/refusal_catalogue.h"
#include "core/utils/checked_time.h"
#include "core/utils/typed_date.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

QString typedDateWindowText(const QString& label) {
    const AppLanguage language = appLanguageFromCode(LocalizationScope::currentLanguage());
    const RefusalValues values{{"label", label.toStdString()},
                               {"first", std::to_string(checked_time::kTypedDates.firstYear)},
                               {"last", std::to_string(checked_time::kTypedDates.lastYear)}};
    return LocalizationScope::text(refusalText(language, RefusalCode::date_outside_window, values));
}

bool typedDateOutsideWindow(std::string_view text, std::string_view pattern) {
    return typed_date::windowRefusal({}, text, pattern).has_value();
}

QString typedDateProblemText(const QString& label, std::string_view text, std::string_view pattern,
                             const QString& notADay) {
    return typedDateOutsideWindow(text, pattern) ? typedDateWindowText(label) : notADay;
}

}  // namespace shelvora
