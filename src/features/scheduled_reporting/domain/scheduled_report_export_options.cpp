#include "features/scheduled_reporting/domain/scheduled_report_export_options.h"

#include <stdexcept>
#include <string>

#include "core/localization/scheduled_report_editor_texts.h"
#include "core/services/reporting_definition_catalog.h"
#include "features/reports/domain/localized_report_name.h"
#include "features/scheduled_reporting/domain/scheduled_report_kpi_labels.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

// The value at the key in text form; "" when absent or null.
std::string exportOptionText(const Json& map, const char* key) {
    if (!map.is_object()) return "";
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) return "";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

Json exportDefinitionOf(const Json& report) {
    if (!report.is_object()) return Json::object();
    const auto carried = report.find("reportDefinition");
    if (carried != report.end() && carried->is_object() && !carried->empty()) return *carried;
    const std::string key = exportOptionText(report, "reportKey");
    for (const ReportDefinition& definition : ReportingDefinitionCatalog::forModule(exportOptionText(report, "module"))) {
        if (definition.key == key) return definition.toJson();
    }
    return Json::object();
}

constexpr const char* kExportFixedCaptions[] = {"other",   "report_details", "generated_on", "generated_by", "organization",
                                          "library", "libraries",      "summary",      "chart_data",   "label",
                                          "value",   "detailed_data",  "date",         "any",          "search",
                                          "sort",    "group_by",       "no_filters"};

}  // namespace

Json scheduledReportExportOptions(const Json& report, const Json& values) {
    const std::string language = exportOptionText(values, "locale");
    if (language != "en" && language != "bn" && language != "ar") {
        throw std::invalid_argument("unsupported schedule language: " + language);
    }
    const AppLanguage captions = appLanguageFromCode(language);
    const Json definition = exportDefinitionOf(report);

    Json result = Json::object();
    if (values.is_object() && values.contains("exportOptions") && values["exportOptions"].is_object()) {
        result = values["exportOptions"];
    }
    std::string name = exportOptionText(definition, "name");
    if (name.empty()) name = exportOptionText(report, "name");
    result["localized_title"] = localizedReportName(language, name);
    std::string description = exportOptionText(definition, "description");
    if (description.empty()) description = exportOptionText(report, "description");
    if (!description.empty()) result["localized_description"] = localizedReportDescription(language, description);

    Json labels = Json::object();
    if (const auto columns = definition.find("columns"); columns != definition.end() && columns->is_array()) {
        for (const Json& column : *columns) {
            const std::string key = exportOptionText(column, "key");
            std::string label = exportOptionText(column, "label");
            if (label.empty()) label = key;
            labels[key] = localizedReportName(language, label);
        }
    }
    // Figures have a map of their own: the record count is keyed "total", like a column.
    Json kpiLabels = Json::object();
    const Json figures = scheduledReportKpiLabels(definition);
    for (const auto& [key, label] : figures.items()) {
        kpiLabels[key] = localizedReportName(language, label.get<std::string>());
    }
    result["localized_labels"] = std::move(labels);
    result["localized_kpi_labels"] = std::move(kpiLabels);

    Json text = Json::object();
    text["total"] = localizedReportName(language, "Total");
    text["unassigned"] = localizedReportName(language, "Unassigned");
    for (const char* key : kExportFixedCaptions) text[key] = std::string(scheduledReportExportCaption(captions, key));
    result["export_text"] = std::move(text);
    return result;
}

}  // namespace shelvora
