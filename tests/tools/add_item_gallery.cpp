// The add-item dialog with the built-in material types and two libraries, or the catalogue dialog
// of a sample record (editing or view only), for looking at them and for screenshots. Not a test.
//   add_item_gallery [--theme light|dark] [--lang en|bn|ar] [--width 1180] [--type book]
//                    [--scene add|edit|view] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/presentation/add_item/collection_add_item_dialog.h"
#include "features/collection_manager/presentation/catalog_edit/catalog_edit_dialog.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "window width", "width", "1180"},
                       {"type", "material type key", "type", "book"},
                       {"scene", "add, edit or view", "scene", "add"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    std::unique_ptr<QDialog> shown;
    const QString scene = parser.value("scene");
    if (scene == QLatin1String("edit") || scene == QLatin1String("view")) {
        CatalogEditDialog::Options edit;
        edit.materialTypes = builtInCollectionMaterialTypes();
        edit.readOnly = scene == QLatin1String("view");
        edit.row.id = "gallery";
        edit.row.title = "The Left Hand of Darkness";
        edit.row.typeKey = parser.value("type").toStdString();
        edit.row.dataFields = Json{{"basic", {{"title", "The Left Hand of Darkness"}, {"author", "Ursula K. Le Guin"},
                                              {"isbn", "9780441478125"}, {"edition", "Ace trade edition"}}},
                                   {"publication", {{"publisher", "Ace Books"}}},
                                   {"category", "Science fiction"}};
        edit.save = [](const SessionCollectionRow& row, const CollectionMaterialTypePreset&, const Json&) { return row; };
        edit.findCover = [](const std::string&) { return std::optional<std::string>(); };
        auto dialog = std::make_unique<CatalogEditDialog>(std::move(edit));
        dialog->updateField("basic", "title", "The Left Hand of Darkness (50th anniversary)");
        shown = std::move(dialog);
    }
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
    if (!shown) shown = std::make_unique<CollectionAddItemDialog>(std::move(options));
    QDialog& dialog = *shown;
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
