// The card template designer on a starter template, on its Settings or Design tab, with a barcode
// made too small selected so that its warning and guides show, in the light or dark theme and any
// interface language (screenshots).
#include <QApplication>
#include <QCommandLineParser>
#include <QKeyEvent>

#include "core/localization/app_language.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/library_cards/domain/card_starters.h"
#include "features/library_cards/presentation/designer/card_designer_canvas.h"
#include "features/library_cards/presentation/designer/card_designer_inspector.h"
#include "features/library_cards/presentation/designer/card_designer_workspace.h"
#include "features/library_cards/presentation/designer/card_template_designer_dialog.h"
#include "gallery_grab.h"

using namespace shelvora;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"tab", "settings or design", "tab", "design"},
                       {"width", "window width", "width", "1440"},
                       {"grab", "Write a PNG and quit.", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);
    AppFonts::ensureRegistered();

    library_cards::CardTemplate starter = library_cards::starterCardTemplates().front();
    // A barcode holding more than its width can carry: the warning shows on the canvas and in the
    // inspector.
    std::vector<library_cards::CardElement> front = *starter.elements;
    for (auto& element : front) {
        if (element.type == "barcode") {
            element = element.copyWith({.width = 240.0, .value = std::string("LIB-2026-0042-CENTRAL-LIBRARY-RENEWAL-A")});
        }
    }
    starter = starter.copyWith({.elements = library_cards::makeCardElements(std::move(front))});
    QWidget window;
    window.resize(parser.value("width").toInt(), 900);
    window.show();
    auto* dialog = new CardTemplateDesignerDialog(starter, LocalizationScope::current().language(), {}, {}, &window);
    dialog->show();
    if (parser.value("tab") == QLatin1String("design")) {
        dialog->showTab(1);
        for (const auto& element : dialog->state().sideElements()) {
            if (element.type != "barcode") continue;
            dialog->workspace()->inspector()->chooseTile(element.id, true);
            // One nudge: the guides of that edit stay until the selection changes.
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(dialog->workspace()->canvas(), &right);
            break;
        }
    }
    if (parser.isSet("grab")) gallery::grabAndQuit(app, dialog, parser.value("grab"), 600);
    return app.exec();
}
