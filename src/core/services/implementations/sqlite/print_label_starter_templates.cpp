#include "core/services/implementations/sqlite/print_label_starter_templates.h"

#include <string>

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

struct StarterElement {
    const char* type;
    const char* binding;
    double x;
    double y;
    double w;
    double h;
    // The text size of a data field; 0 for a barcode.
    double fontSize;
};

Json starter(const char* id, const char* name, const char* labelType, double width, double height, double safeMargin,
             std::initializer_list<StarterElement> elements) {
    Json canvas = Json::object();
    canvas["width_mm"] = width;
    canvas["height_mm"] = height;
    canvas["unit"] = "mm";
    canvas["safe_margin_mm"] = safeMargin;
    Json drawn = Json::array();
    int index = 0;
    for (const auto& element : elements) {
        Json entry = Json::object();
        entry["id"] = std::string(id) + "-element-" + std::to_string(++index);
        entry["type"] = element.type;
        entry["binding"] = element.binding;
        entry["x"] = element.x;
        entry["y"] = element.y;
        entry["w"] = element.w;
        entry["h"] = element.h;
        if (std::string(element.type) == "barcode") {
            entry["format"] = "code128";
        } else {
            entry["font_size"] = element.fontSize;
        }
        drawn.push_back(std::move(entry));
    }
    Json design = Json::object();
    design["schema"] = "shelvora.print_label_template";
    design["single_side"] = true;
    design["elements"] = std::move(drawn);
    Json labelTemplate = Json::object();
    labelTemplate["id"] = id;
    labelTemplate["name"] = name;
    labelTemplate["label_type"] = labelType;
    labelTemplate["status"] = "active";
    labelTemplate["protected"] = true;
    labelTemplate["canvas"] = std::move(canvas);
    labelTemplate["design"] = std::move(design);
    return labelTemplate;
}

std::vector<Json> makeStarters() {
    return {
        starter("starter-barcode-label", "Barcode Label", "barcode", 50, 25, 2,
                {{"data_text", "title", 2, 1.5, 46, 7, 6},
                 {"barcode", "barcodeValue", 5, 10, 40, 8, 0},
                 {"data_text", "accessionNumber", 2, 20.5, 46, 4, 6}}),
        starter("starter-barcode-label-66x27", "Barcode Label 66 x 27 mm", "barcode", 66, 27, 2,
                {{"data_text", "title", 3, 2, 60, 6, 6},
                 {"barcode", "barcodeValue", 6, 9, 54, 10.5, 0},
                 {"data_text", "accessionNumber", 3, 21.5, 60, 4, 6}}),
        starter("starter-spine-label", "Spine Label", "spine", 25, 50, 2,
                {{"data_text", "callNumber", 3, 5, 19, 18, 9},
                 {"data_text", "shelfLocation", 3, 28, 19, 7, 8},
                 {"data_text", "accessionNumber", 3, 39, 19, 5, 6}}),
        // The shelf: whose it is, where it stands and what it holds.
        starter("starter-shelf-label", "Shelf Label", "shelf", 80, 35, 3,
                {{"data_text", "libraryName", 3, 3, 74, 5, 7},
                 {"data_text", "shelfLocation", 3, 9, 74, 10, 14},
                 {"data_text", "callNumber", 3, 20, 74, 6, 9},
                 {"data_text", "title", 3, 27, 74, 5, 7}}),
        // The accession number large, with its barcode, for the register's stamp position.
        starter("starter-accession-label", "Accession Label", "accession", 50, 25, 2,
                {{"data_text", "libraryName", 2, 1.5, 46, 4, 5},
                 {"data_text", "accessionNumber", 2, 6, 46, 6, 10},
                 {"barcode", "accessionNumber", 5, 13, 40, 9, 0}}),
        // A 50 mm barcode part and a 25 mm spine part on one 75 x 25 mm label.
        starter("starter-barcode-spine-label", "Barcode + Spine Label", "barcode_spine", 75, 25, 2,
                {{"data_text", "title", 2, 1.5, 44, 5, 6},
                 {"barcode", "barcodeValue", 4, 8, 40, 9, 0},
                 {"data_text", "accessionNumber", 2, 19, 44, 4, 6},
                 {"data_text", "callNumber", 52, 2, 21, 13, 9},
                 {"data_text", "shelfLocation", 52, 16, 21, 7, 7}}),
    };
}

}  // namespace

const std::vector<Json>& printLabelStarterTemplates() {
    static const std::vector<Json> starters = makeStarters();
    return starters;
}

}  // namespace shelvora
