#pragma once

#include <string_view>

namespace shelvora {

// Gives Qt's own widgets the interface language: the default locale (calendar month and weekday
// names, number forms) and Qt's translations of its file chooser, calendar and standard buttons.
// Where Qt ships no translation for the language, the application's own few texts stand in.
void applyQtDialogLanguage(std::string_view language);

}  // namespace shelvora
