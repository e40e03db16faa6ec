#include "core/reports/report_export_rows.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/reports/report_export_builder.h"
#include "core/reports/report_export_values.h"

namespace shelvora {

using Json = nlohmann::ordered_json;

struct ReportExportPayloadRows::State {
    explicit State(const Json& payload) : columns(reportExportColumns(payload)), display(payload) {
        const Json* given = report_export::given(payload, "rows");
        rows = given && given->is_array() ? given : nullptr;
    }
    std::vector<ReportExportColumn> columns;
    report_export::CellDisplay display;
    const Json* rows = nullptr;
    std::vector<std::string> cells;
};

ReportExportPayloadRows::ReportExportPayloadRows(const Json& payload) : _state(std::make_unique<State>(payload)) {}

ReportExportPayloadRows::~ReportExportPayloadRows() = default;

std::size_t ReportExportPayloadRows::size() const { return _state->rows ? _state->rows->size() : 0; }

const std::vector<std::string>& ReportExportPayloadRows::row(std::size_t index) {
    State& s = *_state;
    const Json& row = (*s.rows)[index];
    const Json none;
    s.cells.clear();
    s.cells.reserve(s.columns.size());
    for (const auto& column : s.columns) {
        const Json* value = report_export::given(row, column.key);
        s.cells.push_back(s.display.text(column.key, value ? *value : none));
    }
    return s.cells;
}

namespace {

// Large enough that a page of rows goes to the file in a few writes.
constexpr std::size_t kSpoolBuffer = 1 << 20;

[[noreturn]] void spoolFailed(const char* what) {
    throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(), what);
}

}  // namespace

ReportExportRowSpool::ReportExportRowSpool() : _buffer(kSpoolBuffer) {
    // tmpfile() makes the file owner-only and unlinks it at once.
    _file = std::tmpfile();
    if (!_file) spoolFailed("cannot create the export's temporary file");
    std::setvbuf(_file, _buffer.data(), _IOFBF, _buffer.size());
}

ReportExportRowSpool::~ReportExportRowSpool() {
    if (_file) std::fclose(_file);
}

void ReportExportRowSpool::append(const std::vector<std::string>& cells) {
    if (!_writing) throw std::logic_error("Rows are added to an export's spool before it is read.");
    const auto count = static_cast<std::uint32_t>(cells.size());
    bool ok = std::fwrite(&count, sizeof count, 1, _file) == 1;
    for (const auto& cell : cells) {
        const auto length = static_cast<std::uint32_t>(cell.size());
        ok = ok && std::fwrite(&length, sizeof length, 1, _file) == 1;
        ok = ok && (cell.empty() || std::fwrite(cell.data(), 1, cell.size(), _file) == cell.size());
    }
    if (!ok) spoolFailed("cannot write the export's temporary file");
    ++_count;
}

void ReportExportRowSpool::rewind() {
    if (std::fflush(_file) != 0 || std::fseek(_file, 0, SEEK_SET) != 0) spoolFailed("cannot read the export's temporary file");
    _writing = false;
    _next = 0;
}

void ReportExportRowSpool::readNext() {
    std::uint32_t count = 0;
    bool ok = std::fread(&count, sizeof count, 1, _file) == 1;
    _row.resize(ok ? count : 0);
    for (auto& cell : _row) {
        std::uint32_t length = 0;
        ok = ok && std::fread(&length, sizeof length, 1, _file) == 1;
        if (!ok) break;
        cell.resize(length);
        ok = length == 0 || std::fread(cell.data(), 1, length, _file) == length;
    }
    if (!ok) spoolFailed("cannot read the export's temporary file");
    ++_next;
}

const std::vector<std::string>& ReportExportRowSpool::row(std::size_t index) {
    if (index >= _count) throw std::out_of_range("No such row in the export's spool.");
    if (_writing || index + 1 < _next) rewind();
    while (_next <= index) readNext();
    return _row;
}

}  // namespace shelvora
