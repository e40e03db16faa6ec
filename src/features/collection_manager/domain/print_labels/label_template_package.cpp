#include "features/collection_manager/domain/print_labels/label_template_package.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "core/utils/base64.h"
#include "core/utils/text.h"
#include "core/domain/print_labels/label_format_error.h"
#include "core/domain/print_labels/label_image_source.h"
#include "core/domain/print_labels/label_portable_file.h"
#include "core/domain/print_labels/label_template.h"

namespace shelvora::print_labels {

namespace {

constexpr std::string_view kLabelPackageSchema = "shelvora.print_label_package";

std::string imageMimeForPath(const std::string& path) {
    const auto dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : toLowerAscii(path.substr(dot + 1));
    if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
    if (extension == "webp") return "image/webp";
    return "image/png";
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

Json portableLabelResourceForElement(const Json& element) {
    const std::string source = trim(labelTextAt(element, "value"));
    Json resource = Json::object();
    resource["element_id"] = element.is_object() ? element.value("id", Json()) : Json();
    resource["name"] = labelHasValue(element, "asset_name") ? element["asset_name"] : resource["element_id"];
    resource["source"] = source;
    if (isAllowedLabelDataImage(source)) {
        resource["data_url"] = source;
        return resource;
    }
    std::error_code error;
    if (source.empty() || !std::filesystem::is_regular_file(source, error)) return resource;
    const auto size = std::filesystem::file_size(source, error);
    if (error) return resource;
    if (size > kLabelImageFileLimit) throw LabelFormatError("Template image resource too large");
    const auto bytes = readWholeFile(source);
    if (!bytes || bytes->size() > kLabelImageFileLimit) {
        if (bytes) throw LabelFormatError("Template image resource too large");
        return resource;
    }
    // A path that names anything but a picture (a key file, a document) is never carried out.
    if (!looksLikeLabelPicture(*bytes)) return resource;
    resource["data_url"] = "data:" + imageMimeForPath(source) + ";base64," + base64Encode(*bytes);
    return resource;
}

Json portableLabelTemplatePackage(const Json& labelTemplate, SystemTime now) {
    const Json normalized = normalizeLabelTemplate(labelTemplate);
    Json resources = Json::array();
    for (const Json& element : normalized["design"]["elements"]) {
        if (labelTextAt(element, "type") != "static_image") continue;
        if (trim(labelTextAt(element, "value")).empty()) continue;
        resources.push_back(portableLabelResourceForElement(element));
    }
    Json body = Json::object();
    body["name"] = normalized.value("name", Json());
    body["label_type"] = labelHasValue(normalized, "label_type") ? normalized["label_type"] : Json("barcode");
    body["canvas"] = normalized["canvas"];
    body["design"] = normalized["design"];
    body["page_layout"] = normalized["page_layout"];
    Json package = portableLabelFile(kLabelPackageSchema, now, "template", std::move(body));
    package["resources"] = std::move(resources);
    return package;
}

std::string templateExportFileName(const Json& labelTemplate) {
    const std::string name = labelHasValue(labelTemplate, "name") ? labelTextAt(labelTemplate, "name") : "label-template";
    return portableLabelFileStem(name, "label-template") + ".shvlabel";
}

Json templateFromPortableLabelPackage(const Json& package, const std::string& fallbackName) {
    if (!package.is_object() || package.value("schema", Json()) != kLabelPackageSchema) {
        throw LabelFormatError("Invalid label template package");
    }
    const auto templateEntry = package.find("template");
    if (templateEntry == package.end() || !templateEntry->is_object()) {
        throw LabelFormatError("Invalid label template package");
    }
    Json copy = *templateEntry;
    Json design = copy.value("design", Json());
    if (design.is_null()) design = Json::object();
    if (!design.is_object()) throw LabelShapeError("design is not an object");
    if (design.contains("elements") && !design["elements"].is_null() && !design["elements"].is_array()) {
        throw LabelFormatError("Invalid label template package");
    }

    std::map<std::string, std::string> images;
    const Json resources = package.value("resources", Json());
    if (!resources.is_null() && !resources.is_array()) throw LabelShapeError("resources is not a list");
    if (resources.is_array()) {
        for (const Json& resource : resources) {
            if (!resource.is_object()) continue;
            const std::string elementId = labelTextAt(resource, "element_id");
            const char* imageKey = labelHasValue(resource, "data_url") ? "data_url" : "source";
            if (elementId.empty() || !labelHasValue(resource, imageKey)) continue;
            const std::string image = labelTextAt(resource, imageKey);
            if (!isAllowedLabelDataImage(image)) continue;
            images[elementId] = image;
        }
    }

    const std::string storedName = labelHasValue(copy, "name") ? labelTextAt(copy, "name") : fallbackName;
    copy["id"] = nullptr;
    copy["name"] = (trim(storedName).empty() ? std::string("Imported Label Template") : storedName) + " Copy";
    copy["protected"] = false;
    copy["is_default"] = false;
    copy["status"] = "active";

    Json rebuilt = Json::object();
    rebuilt["schema"] = "shelvora.print_label_template";
    rebuilt["single_side"] = true;
    for (const auto& [key, value] : design.items()) rebuilt[key] = value;
    Json elements = Json::array();
    if (design.contains("elements") && design["elements"].is_array()) {
        for (const Json& element : design["elements"]) {
            if (!element.is_object()) continue;
            Json kept = element;
            const auto image = images.find(labelTextAt(element, "id"));
            if (image != images.end()) {
                kept["value"] = image->second;
                kept.erase("asset_id");
                kept.erase("asset_name");
            } else if (labelTextAt(kept, "type") == "static_image" &&
                       !isAllowedLabelDataImage(labelTextAt(kept, "value"))) {
                // A sender's file path must not name a file of this machine for a later export.
                kept["value"] = "";
            }
            elements.push_back(std::move(kept));
        }
    }
    rebuilt["elements"] = std::move(elements);
    copy["design"] = std::move(rebuilt);
    return normalizeLabelTemplate(copy);
}

}  // namespace shelvora::print_labels
