#pragma once

#include <string>
#include <vector>

#include "core/database/sqlite/modules/reporting/report_datasets.h"

// The registry's datasets of the money, desk and purchasing modules, built apart from the
// collection and member datasets they join in the registry.
namespace shelvora::ReportDatasets::groups {

// Ledger transactions, invoices, donations and expenses.
std::vector<Dataset> ledgerDatasets();
// Visits and reading-room reservations.
std::vector<Dataset> deskDatasets();
// Acquisition documents, receiving and budgets; interlibrary requests and their records.
std::vector<Dataset> purchasingDatasets();

// The sum of a row column over the rows in the organization's currency only: amounts of another
// currency cannot be added to them. The rows carry their currency as "currency_code".
std::string sumInCurrency(const std::string& column, const std::string& condition = {});

}  // namespace shelvora::ReportDatasets::groups
