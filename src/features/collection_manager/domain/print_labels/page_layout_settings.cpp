#include "features/collection_manager/domain/print_labels/page_layout_settings.h"

#include <chrono>

#include "core/utils/text.h"
#include "core/domain/print_labels/label_format_error.h"
#include "core/domain/print_labels/label_portable_file.h"
#include "core/domain/print_labels/page_layout.h"

namespace shelvora::print_labels {

namespace {

const Json& presentObjectOrNull(const Json& owner, std::string_view key) {
    static const Json kNull;
    const auto it = owner.find(key);
    if (it == owner.end() || it->is_null()) return kNull;
    if (!it->is_object()) throw LabelShapeError(std::string(key) + " is not an object");
    return *it;
}

}  // namespace

std::string newLayoutTemplateId(SystemTime now) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    return "layout-" + std::to_string(micros);
}

Json normalizedPageLayoutTemplate(const Json& layoutTemplate, SystemTime now) {
    const Json source = layoutTemplate.is_object() ? layoutTemplate : Json::object();
    Json result = Json::object();
    result["id"] = labelHasValue(source, "id") ? labelTextAt(source, "id") : newLayoutTemplateId(now);
    const std::string name = trim(labelTextAt(source, "name"));
    result["name"] = name.empty() ? "Custom Layout" : name;
    const std::string stamp = formatLocalIsoTime(now);
    result["created_at"] = labelHasValue(source, "created_at") ? labelTextAt(source, "created_at") : stamp;
    result["updated_at"] = labelHasValue(source, "updated_at") ? labelTextAt(source, "updated_at") : stamp;
    const Json& layout = presentObjectOrNull(source, "layout");
    const Json& pageLayout = layout.is_null() ? presentObjectOrNull(source, "page_layout") : layout;
    result["layout"] = normalizedPageLayout(pageLayout.is_null() ? source : pageLayout);
    return result;
}

Json normalizedPageLayoutTemplates(const Json& value, SystemTime now) {
    Json list = Json::array();
    if (!value.is_array()) return list;
    for (const Json& item : value) {
        if (item.is_object()) list.push_back(normalizedPageLayoutTemplate(item, now));
    }
    return list;
}

Json normalizedPrintLabelSettings(const Json& settings, SystemTime now) {
    Json result = Json::object();
    result["default_template_id"] = "starter-barcode-label";
    result["default_output"] = "pdf";
    result["page_layout"] = Json::object();
    result["page_layout_templates"] = Json::array();
    result["default_page_layout_template_id"] = std::string(kDefaultLayoutTemplateId);
    const Json source = settings.is_object() ? settings : Json::object();
    for (const auto& [key, value] : source.items()) result[key] = value;
    const Json& output = result["default_output"];
    if (!(output == "pdf" || output == "print")) result["default_output"] = "pdf";
    result["page_layout"] = normalizedPageLayout(presentObjectOrNull(result, "page_layout"));
    result["page_layout_templates"] = normalizedPageLayoutTemplates(result["page_layout_templates"], now);
    const std::string defaultId = trim(labelTextAt(result, "default_page_layout_template_id"));
    result["default_page_layout_template_id"] = defaultId.empty() ? std::string(kDefaultLayoutTemplateId) : defaultId;
    return result;
}

Json portablePageLayoutPackage(const Json& layoutTemplate, SystemTime now) {
    const Json normalized = normalizedPageLayoutTemplate(layoutTemplate, now);
    Json layout = Json::object();
    layout["name"] = normalized["name"];
    for (const auto& [key, value] : normalized["layout"].items()) layout[key] = value;
    return portableLabelFile("shelvora.print_label_page_layout", now, "layout", std::move(layout));
}

Json pageLayoutTemplateFromPortablePackage(const Json& package, const std::string& fallbackName, SystemTime now) {
    if (!package.is_object()) throw LabelFormatError("Invalid label page layout package");
    const bool isPackage = package.value("schema", Json()) == "shelvora.print_label_page_layout";
    const auto layoutEntry = package.find("layout");
    const Json taken = isPackage ? (layoutEntry == package.end() ? Json() : *layoutEntry)
                                 : (layoutEntry == package.end() ? package : *layoutEntry);
    if (!taken.is_object()) throw LabelFormatError("Invalid label page layout package");
    std::string name = trim(labelHasValue(taken, "name") ? labelTextAt(taken, "name") : fallbackName);
    if (name.empty()) name = "Custom Layout";
    Json built = Json::object();
    built["id"] = newLayoutTemplateId(now);
    built["name"] = name;
    built["created_at"] = formatUtcIsoTime(now);
    built["updated_at"] = built["created_at"];
    built["layout"] = taken;
    return normalizedPageLayoutTemplate(built, now);
}

std::string pageLayoutExportFileName(const Json& layoutTemplate) {
    const std::string name =
        labelHasValue(layoutTemplate, "name") ? labelTextAt(layoutTemplate, "name") : "label-page-layout";
    return portableLabelFileStem(name, "label-page-layout") + ".shvlayout";
}

}  // namespace shelvora::print_labels
