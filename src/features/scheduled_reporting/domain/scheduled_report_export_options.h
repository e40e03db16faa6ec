#pragma once

#include <nlohmann/json.hpp>

namespace shelvora {

// The "exportOptions" a schedule save sends: the form's page-layout choices (with any other key
// the schedule already held) and, written in the schedule's language ("locale" of `values`), the
// report title, its column and key-figure labels and the twenty fixed captions of the generated
// files. `report` is the chosen saved report ("reportDefinition", else the catalogue definition of
// its "module" and "reportKey"; without either the labels stay empty).
// A language other than "en", "bn" or "ar" throws std::invalid_argument.
nlohmann::ordered_json scheduledReportExportOptions(const nlohmann::ordered_json& report,
                                                    const nlohmann::ordered_json& values);

}  // namespace shelvora
