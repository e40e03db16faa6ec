// The material type editor on each of its tabs, for looking at it and for screenshots. Not a
// test; nothing is stored.
//   material_types_gallery [--tab general|dataFields|classification|copyFields|category|cataloging|behaviors]
//                          [--mode add|edit|configure|copy] [--type <built-in key>] [--open-sections] [--scroll PX]
//                          [--theme light|dark] [--lang en|bn|ar] [--width W] [--height H] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/material_type_editor_state.h"
#include "features/collection_manager/presentation/material_types/material_field_config_section.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_dialog.h"
#include "features/collection_manager/presentation/material_types/material_type_field_tabs.h"
#include "gallery_grab.h"

using namespace shelvora;

namespace {

CollectionMaterialTypePreset galleryBuiltIn(const std::string& key) {
    for (const auto& type : builtInCollectionMaterialTypes()) {
        if (type.key == key) return type;
    }
    return builtInCollectionMaterialTypes().front();
}

// A custom type with a few fields of its own, so the custom sections and type settings show.
CollectionMaterialTypePreset galleryCustomType() {
    using Json = nlohmann::ordered_json;
    CollectionMaterialTypePreset type = galleryBuiltIn("book");
    type.id = "gallery-1";
    type.key = "custom_field_guides";
    type.name = "Field Guides";
    type.description = "Pocket guides used on field trips";
    type.userDefined = true;
    Json data = Json::object();
    data["custom"] = Json::array({Json{{"key", "habitat"}, {"label", "Habitat"}, {"type", "Dropdown"},
                                       {"options", Json::array({"Forest", "Wetland", "Coast"})}, {"defaultValue", "Forest"}},
                                  Json{{"key", "waterproof"}, {"label", "Waterproof"}, {"type", "Checkbox"}},
                                  Json{{"key", "notes"}, {"label", "Trip notes"}, {"type", "Long Text"}}});
    type.dataFields = std::make_shared<const Json>(data);
    Json copies = Json::object();
    copies["custom"] = Json::array({Json{{"key", "kit_bag"}, {"label", "Kit bag"}, {"type", "Text"}}});
    type.copyFields = std::make_shared<const Json>(copies);
    return type;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"tab", "The tab shown.", "tab", "general"},
                       {"mode", "add, edit, configure or copy.", "mode", "edit"},
                       {"type", "The built-in type configured or copied.", "type", "book"},
                       {"open-sections", "Open every field section of a field tab."},
                       {"scroll", "Scroll the body down by PX once shown.", "px", "0"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "Window width.", "width", "1080"},
                       {"height", "Window height.", "height", "720"},
                       {"grab", "Write a PNG and quit.", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    const QString mode = parser.value("mode");
    MaterialTypeEditorRequest request;
    if (mode == QLatin1String("edit")) {
        request.type = galleryCustomType();
    } else if (mode == QLatin1String("configure")) {
        request.type = galleryBuiltIn(parser.value("type").toStdString());
        request.configureOnly = true;
    } else if (mode == QLatin1String("copy")) {
        request.copyFrom = galleryBuiltIn(parser.value("type").toStdString());
    }
    QWidget window;
    window.resize(parser.value("width").toInt(), parser.value("height").toInt());
    MaterialTypeEditorDialog dialog(request, &window);
    dialog.setModal(false);
    dialog.selectTab(parser.value("tab").toStdString());
    if (parser.isSet("open-sections") && dialog.fieldsTab()) {
        for (auto* section : dialog.fieldsTab()->sections()) section->setExpanded(true);
    }
    dialog.show();
    if (const int scroll = parser.value("scroll").toInt(); scroll > 0) {
        QTimer::singleShot(200, &dialog, [&dialog, scroll] {
            if (auto* area = dialog.findChild<QScrollArea*>(); area) area->verticalScrollBar()->setValue(scroll);
        });
    }
    if (!parser.isSet("grab")) return app.exec();
    gallery::grabAndQuit(app, &dialog, parser.value("grab"), 700);
    return app.exec();
}
