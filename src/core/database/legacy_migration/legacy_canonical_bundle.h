#pragma once

#include <cstdint>
#include <string>

#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora::legacy_migration {

// Every row one transformation will write, grouped by target table, with the mapping of each legacy
// row to the record it became, preserved auxiliary rows, warnings, the report and the run row.
// The one format between the conversion and the store: nothing is written while it is built.
struct LegacyCanonicalBundle {
    Json run = Json::object();
    // Table name to list of rows; a table appears with its first row, so the order is first use.
    Json tables = Json::object();
    Json mappings = Json::array();
    Json sourceRecords = Json::array();
    Json messages = Json::array();
    Json report = Json::object();
    std::int64_t mediaDetected = 0;
    std::int64_t mediaExported = 0;
    std::int64_t mediaSkipped = 0;

    void addRow(const std::string& table, Json row);
    // The rows of a table so far (an empty list when it has none).
    const Json& rows(const std::string& table) const;

    // "run", "tables", "mappings", "source_records", "messages", "report", in this order.
    Json toDoorBundle() const;
};

}  // namespace shelvora::legacy_migration
