#include "core/reports/report_export_handoff.h"

#include <nlohmann/json.hpp>

#include "core/errors/errors.h"
#include "core/reports/report_export_builder.h"
#include "core/services/backend/unavailable_accounts_reporting_services.h"
#include "core/services/reporting_definition_catalog.h"

namespace shelvora::ReportExportHandoff {

namespace report_export_handoff_detail {
namespace {

using Json = nlohmann::ordered_json;

// A preview shows the first rows only.
constexpr std::size_t kPreviewRows = 50;

// The label the definition gives a column, else the one made from its key.
std::string labelFor(const Json& definition, const std::string& key) {
    const auto columns = definition.find("columns");
    if (columns != definition.end() && columns->is_array()) {
        for (const auto& column : *columns) {
            if (column.is_object() && column.value("key", std::string()) == key && column.contains("label") &&
                column["label"].is_string()) {
                return column["label"].get<std::string>();
            }
        }
    }
    return ReportingDefinitionCatalog::columnLabel(key);
}

}  // namespace
}  // namespace report_export_handoff_detail

nlohmann::ordered_json previewModel(const nlohmann::ordered_json& request, const nlohmann::ordered_json& result,
                                    bool previewOnly) {
    using namespace report_export_handoff_detail;
    const Json definition = result.value("definition", Json::object());
    Json columns = Json::array();
    for (const auto& key : result.value("applied", Json::object()).value("columns", Json::array())) {
        if (!key.is_string()) continue;
        columns.push_back({{"key", key}, {"label", labelFor(definition, key.get<std::string>())}});
    }
    Json rows = result.value("rows", Json::array());
    if (previewOnly && rows.size() > kPreviewRows) rows.erase(rows.begin() + kPreviewRows, rows.end());
    Json model = Json::object();
    std::string title = definition.value("name", std::string());
    if (request.is_object() && request.contains("title") && request["title"].is_string()) title = request["title"];
    model["title"] = title;
    model["columns"] = columns;
    model["rows"] = rows;
    model["row_count"] = result.value("pagination", Json::object()).value("total", Json(rows.size()));
    model["text"] = definition.value("description", std::string());
    model["options"] = request.is_object() ? request.value("options", Json::object()) : Json::object();
    model["result"] = {{"kpis", result.value("kpis", Json::array())},
                       {"groups", result.value("groups", Json::array())},
                       {"chart", result.value("chart", Json(nullptr))},
                       {"applied", result.value("applied", Json::object())},
                       {"generated", result.value("generated", Json::object())},
                       {"context", result.value("context", Json::object())}};
    return model;
}

std::string generate(const nlohmann::ordered_json& model, std::string_view format) {
    if (format == "csv") return ReportExportBuilder::generate(model, "csv");
    if (format == "excel") return ReportExportBuilder::generate(model, "xlsx");
    throw StateError(kAccountsReportingLocalUnavailable);
}

}  // namespace shelvora::ReportExportHandoff
