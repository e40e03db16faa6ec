#pragma once

#include <cstdio>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// The detail rows of a report export as its files show them: each row's cell texts in the order of
// the payload's columns. A writer goes over the rows from the first, once or more (measured, then
// written), so the rows may come from the payload itself or from a spool that a long export fills
// as the report's pages are read.
namespace shelvora {

class ReportExportRows {
public:
    virtual ~ReportExportRows() = default;
    virtual std::size_t size() const = 0;
    // The cells of row `index` (below size()), valid until the next call. Rows are asked for in
    // order; asking for an earlier row starts another pass from there.
    virtual const std::vector<std::string>& row(std::size_t index) = 0;
};

// The payload's "rows", each cell as the display rules show it.
class ReportExportPayloadRows final : public ReportExportRows {
public:
    explicit ReportExportPayloadRows(const nlohmann::ordered_json& payload);
    ~ReportExportPayloadRows() override;
    std::size_t size() const override;
    const std::vector<std::string>& row(std::size_t index) override;

private:
    struct State;
    std::unique_ptr<State> _state;
};

// Rows kept in an unnamed temporary file (owner-only, gone once closed, whatever ends the export)
// as they are added, so an export of 100,000 rows holds one row in memory rather than all of them.
class ReportExportRowSpool final : public ReportExportRows {
public:
    // Throws std::system_error when no temporary file can be made (a full disk among others).
    ReportExportRowSpool();
    ~ReportExportRowSpool() override;
    ReportExportRowSpool(const ReportExportRowSpool&) = delete;
    ReportExportRowSpool& operator=(const ReportExportRowSpool&) = delete;

    // Adds a row after the last one; throws std::system_error when the file cannot take it.
    void append(const std::vector<std::string>& cells);
    std::size_t size() const override { return _count; }
    const std::vector<std::string>& row(std::size_t index) override;

private:
    void rewind();
    void readNext();

    std::FILE* _file = nullptr;
    std::vector<char> _buffer;
    std::size_t _count = 0;
    bool _writing = true;
    std::size_t _next = 0;  // the row the next read gives
    std::vector<std::string> _row;
};

}  // namespace shelvora
