#include "core/reports/report_export_handoff.h"

#include <nlohmann/json.hpp>

#include "core/errors/errors.h"
#include "core/reports/report_export_builder.h"
#include "core/services/backend/unavailable_accounts_reporting_services.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::ReportExportHandoff {

nlohmann::ordered_json previewModel(const nlohmann::ordered_json& request, const nlohmann::ordered_json& result,
                                    bool previewOnly) {
    return ReportExportBuilder::previewModel(request, result, previewOnly);
}

nlohmann::ordered_json previewModel(const nlohmann::ordered_json& request, nlohmann::ordered_json&& result,
                                    bool previewOnly) {
    return ReportExportBuilder::previewModel(request, std::move(result), previewOnly);
}

std::string generate(const nlohmann::ordered_json& model, std::string_view format) {
    if (format == "csv") return ReportExportBuilder::generate(model, "csv");
    if (format == "excel") return ReportExportBuilder::generate(model, "xlsx");
    if (format == "word" || format == "pdf") return ReportExportBuilder::generate(model, format);
    throw refusalError(RefusalCode::local_mode_unavailable);
}

}  // namespace shelvora::ReportExportHandoff
