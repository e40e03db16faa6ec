#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/database/sqlite/sqlite_connection.h"

// The column values of many rows kept in one buffer, each row's values one after another with a
// one-byte kind and their bytes (no object or allocation a value), so that a long read in table
// order holds its rows' cells in about the size of their text.
namespace shelvora::ReportRunner {

class PackedValueRows {
public:
    // Adds a row of `values` after the last one and answers its index.
    std::size_t append(const std::vector<sqlite::Value>& values);
    std::size_t size() const { return _starts.size(); }
    // The values of row `index` (below size()) as they were added, into `values` (resized).
    void read(std::size_t index, std::vector<sqlite::Value>& values) const;
    // The bytes held, for a caller weighing the rows.
    std::size_t bytes() const { return _bytes.size(); }

private:
    std::string _bytes;
    std::vector<std::size_t> _starts;
    std::vector<std::size_t> _counts;
};

}  // namespace shelvora::ReportRunner
