#pragma once

#include <span>
#include <string_view>

// The rows the report catalogue is built from (reporting_definition_table.cpp). List cells are
// comma-separated keys; an empty text is an absent value or an empty list.
namespace shelvora::reporting_table {

// A chart as a row gives it: no type means the definition has no chart field, "{}" an empty
// record.
struct ChartCell {
    std::string_view type;
    std::string_view groupBy;
    std::string_view metric;
    bool hasDateBucket = false;
};

// A definition given in full: the overviews (every derived definition copies one of them) and the
// literal definitions. The module is the key's part before the point.
struct FixedRow {
    std::string_view key, dataset, category, name, description;
    bool hasNameKey, popular;
    std::string_view datePreset, filters, columns, sortFields, groupFields;
    ChartCell chart;
};

struct AcquisitionRow {
    std::string_view namePart, name, description, dataset, scope, extraFilters, columns;
};

struct IllRow {
    std::string_view namePart, name, description, extraFilters, columns;
};

struct AccountsOperationalRow {
    std::string_view key, dataset, category, name, description, scope, extraFilters, columns;
};

// A derived definition: its base overview and what it changes.
struct VariantRow {
    std::string_view key, base, category, name, description, scope, groupFields, chartType;
    bool popular;
};

std::span<const FixedRow> overviews();
std::span<const AcquisitionRow> acquisitions();
std::span<const IllRow> interlibraryLoans();
std::span<const AccountsOperationalRow> accountsOperational();
std::span<const FixedRow> literals();
std::span<const VariantRow> variants();

}  // namespace shelvora::reporting_table
