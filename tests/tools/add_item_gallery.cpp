// The add-item dialog with the built-in material types and two libraries, for looking at it and
// for screenshots. Not a test.
//   add_item_gallery [--theme light|dark] [--lang en|bn|ar] [--width 1180] [--type book] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/presentation/add_item/collection_add_item_dialog.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "window width", "width", "1180"},
                       {"type", "material type key", "type", "book"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    CollectionAddItemDialog::Options options;
    options.materialTypes = builtInCollectionMaterialTypes();
    options.initialMaterialTypeKey = parser.value("type").toStdString();
    options.libraries = {{"main", "Main Library"}, {"branch", "Riverside Branch"}};
    options.activeLibraryId = "main";
    options.globalAccessionMode = "auto";
    options.previewNumbers = [](const AddItemCopyRows::PreviewRequest& request) {
        std::vector<std::string> numbers;
        const auto count = request.values.value("copyRows", Json::array()).size();
        for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); ++i) numbers.push_back("ACC-0000" + std::to_string(i + 7));
        return numbers;
    };
    options.save = [](const Json& payload) { return Json{{"id", "gallery"}, {"title", payload["dataFields"]}}; };
    CollectionAddItemDialog dialog(std::move(options));
    dialog.resize(parser.value("width").toInt(), 760);
    dialog.show();
    if (!parser.isSet("grab")) return app.exec();
    const QString out = parser.value("grab");
    QTimer::singleShot(600, [&] {
        QApplication::processEvents();
        QPixmap shot(dialog.size());
        shot.fill(dialog.palette().color(QPalette::Window));
        QPainter painter(&shot);
        dialog.render(&painter, {}, {}, QWidget::DrawChildren);
        painter.end();
        shot.save(out);
        app.quit();
    });
    return app.exec();
}
