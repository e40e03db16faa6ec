#pragma once

#include <string>
#include <string_view>

namespace shelvora {

// A report name, category, column, filter or figure label of the report catalogue in the
// language with the code: for "bn" and "ar" the built-in translation of the whole text, else of
// its parts joined by " vs " or " by " (each part translated on its own); any other code, a text
// the table does not know, or a text with an unknown part comes back unchanged. Never throws.
std::string localizedReportName(std::string_view languageCode, std::string_view text);

// A report's description in the language with the code: the catalogue's translation of the whole
// sentence, else the sentence unchanged. Never throws.
std::string localizedReportDescription(std::string_view languageCode, std::string_view text);

}  // namespace shelvora
