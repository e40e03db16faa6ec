// The label template editor on the starter barcode label, for looking at it and for screenshots.
// Not a test; nothing is stored. In the design scene a small barcode is selected, so its
// scan-safety warning shows.
//   label_designer_gallery [--scene settings|design] [--theme light|dark] [--lang en|bn|ar]
//                          [--width W] [--height H] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>

#include <nlohmann/json.hpp>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/domain/print_labels/label_template.h"
#include "features/collection_manager/domain/print_labels/print_labels_state.h"
#include "features/collection_manager/presentation/print_labels/label_designer_inspector.h"
#include "features/collection_manager/presentation/print_labels/label_designer_workspace.h"
#include "features/collection_manager/presentation/print_labels/label_template_editor_dialog.h"
#include "gallery_grab.h"

using namespace shelvora;
using print_labels::Json;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "settings or design", "scene", "settings"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "Window width.", "width", "1440"},
                       {"height", "Window height.", "height", "900"},
                       {"grab", "Write a PNG and quit.", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    Json draft = print_labels::labelTemplateDraft(print_labels::builtInBarcodeTemplate(), false);
    if (parser.value("scene") == QLatin1String("design")) {
        // A barcode below the scan-safe 30 x 8 mm.
        draft["design"]["elements"][1]["w"] = 24;
        draft["design"]["elements"][1]["h"] = 6;
    }
    QWidget window;
    window.resize(parser.value("width").toInt(), parser.value("height").toInt());
    window.show();
    auto* dialog = new LabelTemplateEditorDialog(draft, {}, &window);
    dialog->setModal(false);
    dialog->setGeometry(window.geometry());
    dialog->show();
    if (parser.value("scene") == QLatin1String("design")) {
        dialog->showTab(1);
        dialog->workspace()->inspector()->tiles()[1]->propertiesButton()->click();
    }
    if (!parser.isSet("grab")) return app.exec();
    gallery::grabAndQuit(app, dialog, parser.value("grab"), 700);
    return app.exec();
}
