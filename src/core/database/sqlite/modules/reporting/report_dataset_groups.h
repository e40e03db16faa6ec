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

// The closed lists of codes that report columns hold and filters offer.
namespace codes {
const std::vector<std::string>& paymentMethods();
const std::vector<std::string>& ledgerStatuses();   // transactions, donations and expenses
const std::vector<std::string>& invoiceStatuses();
const std::vector<std::string>& directions();
const std::vector<std::string>& donationKinds();
const std::vector<std::string>& visitorTypes();
const std::vector<std::string>& visitStatuses();
}  // namespace codes

// The sum of a row column over the rows in the organization's currency only: amounts of another
// currency cannot be added to them. The rows carry their currency as "currency_code".
std::string sumInCurrency(const std::string& column, const std::string& condition = {});

}  // namespace shelvora::ReportDatasets::groups
