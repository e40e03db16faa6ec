#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// Where a local report run hands its result to the export files: the export model of a request
// and its ReportResult, and the bytes of one format. The reporting service calls only these two.
namespace shelvora::ReportExportHandoff {

// The export payload of the run (ReportExportBuilder::previewModel): its summary, chart and
// detail, with every row of the result unless previewOnly.
nlohmann::ordered_json previewModel(const nlohmann::ordered_json& request, const nlohmann::ordered_json& result,
                                    bool previewOnly);
// The same, moving the rows out of a result that is no longer needed (an export's 100,000 rows
// are not copied); its other members stay as they were.
nlohmann::ordered_json previewModel(const nlohmann::ordered_json& request, nlohmann::ordered_json&& result,
                                    bool previewOnly);

// The file's bytes for "csv", "excel", "pdf" or "word". A format without a writer yet is refused
// with a StateError.
std::string generate(const nlohmann::ordered_json& model, std::string_view format);

}  // namespace shelvora::ReportExportHandoff
