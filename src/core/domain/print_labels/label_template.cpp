#include "core/domain/print_labels/label_template.h"

#include <chrono>

#include "core/utils/id_micros.h"
#include "core/utils/text.h"
#include "core/domain/print_labels/label_format_error.h"
#include "core/domain/print_labels/page_layout.h"

namespace shelvora::print_labels {

namespace {

const Json& templatePart(const Json& owner, std::string_view key, bool list) {
    static const Json kMissing;
    const auto it = owner.find(key);
    if (it == owner.end() || it->is_null()) return kMissing;
    if (list ? !it->is_array() : !it->is_object()) throw LabelShapeError(std::string(key) + " has the wrong kind");
    return *it;
}

}  // namespace

Json normalizeLabelTemplate(const Json& labelTemplate) {
    const Json source = labelTemplate.is_object() ? labelTemplate : Json::object();
    const Json& storedCanvas = templatePart(source, "canvas", false);
    const Json& storedDesign = templatePart(source, "design", false);
    const Json& storedElements =
        storedDesign.is_object() ? templatePart(storedDesign, "elements", true) : storedDesign;
    const Json& storedLayout = templatePart(source, "page_layout", false);

    Json canvas = Json::object();
    canvas["width_mm"] = lenientNumberAt(storedCanvas, "width_mm", 50);
    canvas["height_mm"] = lenientNumberAt(storedCanvas, "height_mm", 25);
    canvas["unit"] = labelHasValue(storedCanvas, "unit") ? storedCanvas["unit"] : Json("mm");
    canvas["safe_margin_mm"] = lenientNumberAt(storedCanvas, "safe_margin_mm", 2);
    canvas["show_output_border"] = lenientFlagAt(storedCanvas, "show_output_border");
    canvas["show_cutting_guides"] = lenientFlagAt(storedCanvas, "show_cutting_guides");

    Json design = Json::object();
    design["schema"] = "shelvora.print_label_template";
    design["single_side"] = true;
    if (storedDesign.is_object()) {
        for (const auto& [key, value] : storedDesign.items()) design[key] = value;
    }
    Json elements = Json::array();
    if (storedElements.is_array()) {
        for (const Json& element : storedElements) {
            if (element.is_object()) elements.push_back(element);
        }
    }
    design["elements"] = std::move(elements);

    Json result = source;
    result["canvas"] = std::move(canvas);
    result["design"] = std::move(design);
    result["page_layout"] = normalizedPageLayout(storedLayout);
    return result;
}

Json createLabelElement(const std::string& type, int index, SystemTime now) {
    const auto micros = shelvora::nextIdMicros(now);
    Json element = Json::object();
    element["id"] = "label-element-" + std::to_string(micros) + "-" + std::to_string(index);
    element["type"] = type;
    element["binding"] = type == "static_text" ? "" : (type == "barcode" || type == "qr") ? "barcode_value" : "title";
    if (type == "static_text") element["value"] = "Text";
    element["x"] = 4;
    element["y"] = 4 + 7 * index;
    element["w"] = type == "barcode" ? 38 : type == "static_image" ? 14 : 34;
    element["h"] = (type == "barcode" || type == "qr" || type == "static_image") ? 10 : 6;
    element["font_size"] = 7;
    element["font_style"] = "normal";
    element["text_align"] = "left";
    element["color"] = "#0f172a";
    element["background_color"] = "";
    element["border_width"] = 0;
    element["border_color"] = "#0f172a";
    element["opacity"] = 1;
    if (type == "static_image") {
        element["value"] = "";
        element["object_fit"] = "contain";
    }
    return element;
}

bool isProtectedLabelTemplate(const Json& labelTemplate) {
    if (!labelTemplate.is_object()) return false;
    if (labelTemplate.value("protected", Json()) == true) return true;
    return labelHasValue(labelTemplate, "id") && startsWith(labelTextAt(labelTemplate, "id"), "starter-");
}

Json labelTemplateDraft(const Json& labelTemplate, bool copy) {
    Json draft = normalizeLabelTemplate(labelTemplate);
    if (!copy && !isProtectedLabelTemplate(draft)) return draft;
    const std::string name = labelHasValue(draft, "name") ? labelTextAt(draft, "name") : "Label Template";
    draft["id"] = nullptr;
    draft["name"] = name + " Copy";
    draft["protected"] = false;
    draft["is_default"] = false;
    draft["status"] = "active";
    return draft;
}

std::optional<std::string> editableLabelTemplateId(const Json& labelTemplate) {
    if (isProtectedLabelTemplate(labelTemplate)) return std::nullopt;
    const std::string id = trim(labelTextAt(labelTemplate, "id"));
    if (id.empty()) return std::nullopt;
    return id;
}

std::string labelElementTypeLabel(const LabelTemplateTexts& texts, const Json& element) {
    const std::string type = labelHasValue(element, "type") ? labelTextAt(element, "type") : "data_text";
    if (type == "static_text") return std::string(texts.text);
    if (type == "barcode") return std::string(texts.barcode);
    if (type == "qr") return std::string(texts.qr);
    if (type == "shape") return std::string(texts.shape);
    if (type == "static_image") return std::string(texts.image);
    return std::string(texts.dataField);
}

std::string labelBindingLabel(const LabelTemplateTexts& texts, const std::string& binding) {
    const std::pair<std::string_view, std::string_view> kLabels[] = {
        {"title", texts.bindingTitle},
        {"subtitle", texts.bindingSubtitle},
        {"author", texts.bindingAuthor},
        {"material_type", texts.bindingMaterialType},
        {"accession_number", texts.bindingAccession},
        {"barcode_value", texts.bindingBarcode},
        {"barcode", texts.bindingBarcode},
        {"rfid_uid", texts.bindingRfidUid},
        {"shelf_location", texts.bindingShelf},
        {"call_number", texts.bindingCallNumber},
        {"isbn", texts.bindingIsbn},
        {"issn", texts.bindingIssn},
        {"library_name", texts.bindingLibrary},
        {"copy_status", texts.bindingStatus},
        {"organization_name", texts.bindingOrganization},
    };
    for (const auto& [key, label] : kLabels) {
        if (binding == key) return std::string(label);
    }
    return binding;
}

std::string labelElementObjectLabel(const LabelTemplateTexts& texts, const Json& element) {
    const std::string type = labelHasValue(element, "type") ? labelTextAt(element, "type") : "data_text";
    const std::string value = trim(labelTextAt(element, "value"));
    const std::string binding = trim(labelTextAt(element, "binding"));
    const std::string assetName = trim(labelTextAt(element, "asset_name"));
    if (type == "static_text" && !value.empty()) return value;
    if (type == "static_image" && !assetName.empty()) return assetName;
    const std::string typeLabel = labelElementTypeLabel(texts, element);
    if ((type == "data_text" || type == "barcode" || type == "qr") && !binding.empty()) {
        return typeLabel + ": " + labelBindingLabel(texts, binding);
    }
    return typeLabel;
}

}  // namespace shelvora::print_labels
