#include "features/reports/presentation/report_workspace_parts.h"

#include "core/services/reporting_definition_catalog.h"
#include "core/widgets/localization_scope.h"

namespace shelvora::report_workspace_detail {

QString text(std::string_view utf8) { return LocalizationScope::text(utf8); }
QString qtext(const std::string& value) { return QString::fromStdString(value); }

std::string field(const nlohmann::ordered_json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string columnLabelOf(const nlohmann::ordered_json& definition, const std::string& key) {
    if (definition.is_object() && definition.contains("columns") && definition["columns"].is_array()) {
        for (const auto& column : definition["columns"]) {
            if (field(column, "key") == key && !field(column, "label").empty()) return field(column, "label");
        }
    }
    return ReportingDefinitionCatalog::columnLabel(key);
}

}  // namespace shelvora::report_workspace_detail
