#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the recovery copies on the Database page. One constant table per language.
struct RecoveryCopyTexts {
    std::string_view title;
    std::string_view intro;
    std::string_view previousData;        // ".local-recovery-": the data before a restore
    std::string_view interruptedRestore;  // ".local-failed-"
    std::string_view setAsideRestore;     // ".local-abandoned-"
    std::string_view kept;
    std::string_view keptHint;
    std::string_view openFolder;
    std::string_view remove;
    std::string_view removeTitle;
    std::string_view removeQuestion;
    std::string_view cancel;
    std::string_view removed;
    std::string_view removeFailed;
};

const RecoveryCopyTexts& recoveryCopyTexts(AppLanguage language);

}  // namespace shelvora
