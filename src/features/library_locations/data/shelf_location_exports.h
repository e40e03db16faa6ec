#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/utils/clock.h"
#include "features/library_locations/domain/shelf_item_values.h"

namespace shelvora {

// The files carry their making time from `clock`.

// The summary of selected shelf locations. Labels map "organization", "library", "generatedAt",
// "selectedLocations", "totalItems", "location", "items" and "description" to their texts; each
// row holds "location" (text), "items" (a whole number) and "description" (text).
class ShelfLocationsExport {
public:
    using Json = nlohmann::ordered_json;

    // The CSV file: title and summary lines, an empty line, then the table, every cell quoted and
    // guarded against formulas. A row whose "items" is not a number is refused.
    static std::string csv(const Json& labels, const std::string& libraryName, const std::string& organizationName,
                           const std::vector<Json>& rows, const std::string& title,
                           const Clock& clock = systemClockInstance());
    // The report export builder's file for `format` (landscape A4, the two figures as a summary).
    // Synchronous: callers run it on a worker. Needs the three column labels and the two figure
    // labels.
    static std::string build(std::string_view format, const Json& labels, const std::string& libraryName,
                             const std::string& locale, const std::string& organizationName,
                             const std::vector<Json>& rows, const std::string& title,
                             const Clock& clock = systemClockInstance());
    static Json payload(const Json& labels, const std::string& libraryName, const std::string& locale,
                        const std::string& organizationName, const std::vector<Json>& rows, const std::string& title,
                        const Clock& clock = systemClockInstance());
};

// The list of copies on one shelf through the report export builder ("csv" or "pdf").
class ShelfItemsExport {
public:
    using Json = nlohmann::ordered_json;

    // Synchronous: callers run it on a worker.
    static std::string build(const std::vector<shelf_items::ShelfItemsColumn>& columns, std::string_view format,
                             const std::string& locale, const std::vector<Json>& rows, const std::string& title,
                             const Clock& clock = systemClockInstance());
    static Json payload(const std::vector<shelf_items::ShelfItemsColumn>& columns, const std::string& locale,
                        const std::vector<Json>& rows, const std::string& title,
                        const Clock& clock = systemClockInstance());
};

}  // namespace shelvora
