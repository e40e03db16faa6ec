#pragma once

#include <nlohmann/json.hpp>

namespace shelvora {

// The English labels of a report's key figures, by figure key in the order the export shows
// them, from the definition's dataset (else its module), scope and key; empty when the report has
// none. The editor translates them into the schedule's language for the generated files.
nlohmann::ordered_json scheduledReportKpiLabels(const nlohmann::ordered_json& definition);

}  // namespace shelvora
