#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the note shown while a document is painted onto the printer.
struct PrintProgressTexts {
    std::string_view title;       // "Printing"
    std::string_view progress;    // "{done}" and "{total}" stand for the counts
    std::string_view preparing;   // before the first label or side
    std::string_view cancelling;  // after Cancel, until the printer has dropped the job
    std::string_view cancel;
    std::string_view cancelled;   // the notice once the job was dropped
    std::string_view failed;      // a document that could not be printed
};

const PrintProgressTexts& printProgressTexts(AppLanguage language);

}  // namespace shelvora
