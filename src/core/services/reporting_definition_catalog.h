#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Report catalogue (core/services/reporting_definition_catalog): the 143 report definitions
// (ReportDefinition, core/models/report_definition) built once from the rows of
// reporting_definition_table.cpp (the overviews and literals in full, the acquisition,
// interlibrary-loan and accounts rows through their builders, the derived rows through the copy
// rule, its special cases and the chart rule); forModule hands out copies with the circulation
// filters and allowed statuses, the collection's extra filters and labelled columns;
// sanitizeFilters and filterOptions cut a request's filters and the offered options to a
// definition's. The reviewed golden file tests/fixtures/reporting/report_definitions.json holds
// every definition. Report access (reporting_module, db.reporting(), split under
// modules/reporting/): report_access (administrator test, module permission keys from the active
// staff roles, library scope, exact library lists) and report_run_log (report_runs rows). The
// checks take the person as an argument, since scheduled reports check owners and recipients.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/report_definition.h"

namespace shelvora {

// The fixed catalogue of every report the local reporting engine can run (143 definitions). The
// runner looks a report up here by key, the reports workspace lists a module's reports from
// here, and saved views and schedules name reports by the same keys. Pure data: built once, on
// first use, behind a thread-safe static, and never changed afterwards.
class ReportingDefinitionCatalog {
public:
    // The eight report modules, in order.
    static const std::vector<std::string>& modules();
    static bool isReportModule(std::string_view module);

    // Every definition in catalogue order (overviews, acquisitions, interlibrary loans, the
    // outstanding amounts, the accounts operational ones, the literals, then the derived ones).
    static const std::vector<ReportDefinition>& definitions();
    // A freshly built list, the same as definitions() (which holds the one built on first use).
    static std::vector<ReportDefinition> build();

    // The definitions of one module in catalogue order, each prepared for the screens and the
    // runner: circulation filters and allowed statuses, the collection's extra filters and
    // "columns" with labels. Empty for any other module. Built once, on first use.
    static const std::vector<ReportDefinition>& forModule(std::string_view module);

    // Keeps only the filters the definition accepts; a filter with allowed values keeps a single
    // value only when it is allowed, and a list only its allowed entries (dropped when none is).
    static nlohmann::ordered_json sanitizeFilters(const ReportDefinition& definition,
                                                  const nlohmann::ordered_json& filters);

    // Keeps the option lists (filter key to a list of {"value", ...}) of the definition's filters
    // and, for a filter with allowed values, only the options whose "value" is allowed.
    static nlohmann::ordered_json filterOptions(const ReportDefinition& definition,
                                                const nlohmann::ordered_json& options);

    // "accession_number" -> "Accession Number": pieces split at "_", each piece's first character
    // upper-cased, the rest kept as it is.
    static std::string columnLabel(std::string_view columnKey);

    // Every filter key any definition may accept: the runner binds filters only from this list.
    static const std::vector<std::string>& knownFilterKeys();
};

}  // namespace shelvora
