#pragma once

#include <string>

namespace shelvora::sqlite {
class Connection;
}

// Values a report over a library's copies reads from each copy instead of its metadata, stored on
// the copy and kept in step by triggers on every insert and write of what they are read from; a
// one-time fill covers older copies. With them come the indexes that let the collection figures,
// groups by holding and pages of a library read no copy or holding row.
//
// copies.acquisition_cost_minor: the recorded acquisition cost in whole minor units, NULL when none
// is recorded. It is the first of pricePerCopy, price, purchasePrice and cost that holds a
// non-blank text, each taken from the copy's own metadata before its holding's acquisition defaults
// for copies ("copyFields"), read as a number with its thousands commas dropped and rounded to
// minor units. Metadata that is no JSON records nothing. A change of the holding's defaults
// reaches every copy of it.
//
// copies.no_arrival: 1 for a copy that only stands for a periodical issue that never arrived, as
// kIsNoArrivalCopySql answers on the copy row, else 0.
namespace shelvora::collection {

// The trigger that gives a new copy its cost from its metadata and its holding's defaults.
inline constexpr const char* kCopyAcquisitionCostInsertTrigger = "copies_acquisition_cost_insert";

// The report tally index: every live copy that is not a no-arrival placeholder, in holding order
// within its library, with the columns the figures read.
inline constexpr const char* kCopyReportTallyIndex = "idx_copies_report_tally";
inline constexpr const char* kCopyReportTallyIndexOn =
    "copies(tenant_id, library_id, library_catalog_id, status, acquisition_cost_minor, deleted_at, no_arrival) WHERE "
    "deleted_at IS NULL AND no_arrival = 0";

// The cost as an SQL expression over the copy's metadata text and its holding's defaults text
// (columns or NEW.columns).
std::string copyAcquisitionCostValue(const std::string& copyMetadata, const std::string& defaults);

// The no-arrival mark as an SQL expression (1 or 0) over the copy row named `row` ("NEW", a table
// or an alias).
std::string noArrivalValue(const std::string& row);

// Adds the columns, their triggers and the report indexes when missing and fills the columns once.
// Does nothing while the copies or library_catalogs table or a column the values read does not
// exist; may run any number of times.
void ensureCopyReportValues(sqlite::Connection& db);

}  // namespace shelvora::collection
