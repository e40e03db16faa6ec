// A window showing the catalogue entry form of a book or a periodical, for looking at it and for
// screenshots. Not a test.
//   entry_form_gallery [--type book|periodical] [--theme light|dark] [--lang en|bn|ar]
//                      [--width 900] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/entry_form_schema.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "features/collection_manager/domain/isbn_value.h"
#include "features/collection_manager/presentation/entry_forms/entry_form_view.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

namespace {

// Two fake material types: a book whose title and call number are required, and a periodical.
CollectionMaterialTypePreset galleryType(const QString& which) {
    if (which == QLatin1String("periodical")) {
        return CollectionMaterialTypePreset::fromJson(Json::parse(R"({
            "key": "magazine", "name": "Magazine", "nature": "Serial",
            "dataFields": {"basic": [{"key": "title", "required": true}]}})"));
    }
    return CollectionMaterialTypePreset::fromJson(Json::parse(R"({
        "key": "book", "name": "Book", "nature": "Physical",
        "dataFields": {"basic": [{"key": "title", "required": true}, {"key": "author", "required": true}],
                       "classification": [{"key": "callNumber", "required": true}],
                       "custom": [{"key": "donorNote", "label": "Donor note", "type": "Long Text"},
                                  {"key": "signed", "label": "Signed copy", "type": "Checkbox"}]}})"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"type", "book or periodical", "type", "book"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "window width", "width", "900"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    const CollectionMaterialTypePreset type = galleryType(parser.value("type"));
    Json values = createBlankItemValues(type);
    auto& basic = values["dataFields"]["basic"];
    basic["title"] = type.key == "book" ? "The Art of Cataloguing" : "Science Monthly";
    if (basic.contains("isbn")) basic["isbn"] = parseIsbn("978-0-306-40615-7").toJson();
    if (basic.contains("publisher")) basic["publisher"] = "Northwind Press";

    EntryFieldContext context;
    context.materialKey = QString::fromStdString(type.key);
    context.materialName = QString::fromStdString(materialTypeNameLabel(LocalizationScope::current(), type));
    context.discoveryEnabled = materialTypeSupportsCatalogDiscovery(type);
    context.onIsbnSearch = [](const QString&) {};
    context.onTitleSearch = [](const Json&) {};
    context.onAuthorSearch = [](const QString&) {};
    context.onFetchCover = [] {};

    // The form's scroll area is transparent: the window behind it paints the theme's page colour.
    QWidget window;
    window.setAutoFillBackground(true);
    auto* windowLayout = new QVBoxLayout(&window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    EntryFormView view;
    windowLayout->addWidget(&view);
    view.setSchema(buildAddItemSections(type), values, context);
    view.setOnFieldChanged([&](const QString& section, const QString& key, const Json& value) {
        values["dataFields"][section.toStdString()][key.toStdString()] = value;
        view.setValues(values);
    });
    window.resize(parser.value("width").toInt(), 1400);
    window.show();
    if (!parser.isSet("grab")) return app.exec();
    const QString out = parser.value("grab");
    QTimer::singleShot(300, [&] {
        QApplication::processEvents();
        QWidget* content = view.widget();
        content->resize(view.viewport()->width(), content->heightForWidth(view.viewport()->width()) > 0
                                                      ? content->heightForWidth(view.viewport()->width())
                                                      : content->sizeHint().height());
        QPixmap shot(content->size());
        shot.fill(window.palette().color(QPalette::Window));
        QPainter painter(&shot);
        content->render(&painter, {}, {}, QWidget::DrawChildren);
        painter.end();
        shot.save(out);
        app.quit();
    });
    return app.exec();
}
