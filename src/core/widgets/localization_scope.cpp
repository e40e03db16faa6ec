#include "core/widgets/localization_scope.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "core/config/app_settings.h"
#include "core/utils/date_names.h"
#include "core/widgets/qt_dialog_language.h"

namespace shelvora::LocalizationScope {
namespace {

// Only touched on the UI thread.
std::string& activeLanguage() {
    static std::string language = "en";
    return language;
}

}  // namespace

const AppLocalizations& current() { return lookupAppLocalizations(activeLanguage()); }

std::string currentLanguage() { return activeLanguage(); }

void setLanguage(std::string_view language) {
    const std::string code = normalizeLanguage(language);
    if (code == activeLanguage()) return;
    activeLanguage() = code;
    setDisplayDateLanguage(code);
    // Installing a translator sends LanguageChange itself; the loop below then reaches every window.
    applyQtDialogLanguage(code);
    // A widget passes the event on to its children, so the windows are enough.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(window, &event);
    }
}

}  // namespace shelvora::LocalizationScope
