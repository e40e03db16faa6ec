#include "core/reports/report_export_stream.h"

#include <stdexcept>
#include <utility>

#include "core/reports/report_export_progress.h"

namespace shelvora {

using Json = nlohmann::ordered_json;

namespace {

// The CSV text is handed to the file in parts of about this size.
constexpr std::size_t kCsvFlushBytes = 1 << 20;

// The export's passes over its rows: read (and, for CSV, written), then the writer's own.
int passesOf(const std::string& format) { return format == "csv" ? 1 : 3; }

std::string builderFormat(const std::string& format) {
    if (format == "csv" || format == "pdf" || format == "word") return format;
    return "xlsx";
}

}  // namespace

ReportExportStream::ReportExportStream(Json request, std::string format, std::filesystem::path target)
    : _request(std::move(request)), _format(std::move(format)), _target(std::move(target)) {}

ReportExportStream::~ReportExportStream() = default;

void ReportExportStream::begin(const Json& result) {
    if (_begun) throw std::logic_error("An export stream is begun once.");
    _begun = true;
    _payload = ReportExportBuilder::previewModel(_request, result, false);
    // A result without rows leaves the payload only the rows the file adds after them.
    _trailing = std::exchange(_payload["rows"], Json::array());
    _table = report_export::optionNotFalse(report_export::payloadOptions(_payload), "include_table");
    _columns = reportExportColumns(_payload);
    _display = std::make_unique<report_export::CellDisplay>(_payload);
    for (const auto& column : _columns) _shown.push_back(_display->column(column.key));
    const Json* total = report_export::given(_payload, "row_count");
    const long long rows = (total && total->is_number_integer() ? total->get<long long>() : 0) +
                           static_cast<long long>(_trailing.is_array() ? _trailing.size() : 0);
    report_export_progress::startWriting(_table ? rows : 0, passesOf(_format));
    if (_format == "csv") {
        _csv = std::make_unique<AtomicFileWriter>(_target);
        _csvBuffer = ReportExportBuilder::_csvStart(_payload);
    } else {
        _spool = std::make_unique<ReportExportRowSpool>();
    }
}

namespace {

// The row's cell of the column: the runner hands each row's cells in the columns' order, so the
// cell at the column's place is tried before a search by key.
const Json* streamCellOfRow(const Json& row, std::size_t place, const std::string& key) {
    if (!row.is_object()) return nullptr;
    const auto& cells = row.get_ref<const Json::object_t&>();
    if (place < cells.size()) {
        const auto& [name, value] = *(cells.begin() + static_cast<std::ptrdiff_t>(place));
        if (name == key) return value.is_null() ? nullptr : &value;
    }
    return report_export::given(row, key);
}

}  // namespace

void ReportExportStream::add(const Json& row) {
    static const Json none;
    _cells.resize(_columns.size());
    for (std::size_t i = 0; i < _columns.size(); ++i) {
        const Json* value = streamCellOfRow(row, i, _columns[i].key);
        _cells[i] = _display->text(_shown[i], value ? *value : none);
    }
    if (_csv) {
        _csvBuffer += "\r\n";
        ReportExportBuilder::_appendCsvLine(_csvBuffer, _cells);
        flushCsv(false);
    } else {
        _spool->append(_cells);
    }
    report_export_progress::rowsWritten(++_written);
}

void ReportExportStream::flushCsv(bool always) {
    if (!always && _csvBuffer.size() < kCsvFlushBytes) return;
    _csv->append(_csvBuffer);
    _csvBuffer.clear();
}

void ReportExportStream::page(Json&& rows) {
    if (!_begun) throw std::logic_error("An export stream takes rows once begun.");
    if (!_table || !rows.is_array()) return;
    for (const auto& row : rows) add(row);
    rows = Json();
}

void ReportExportStream::finish() {
    if (!_begun) throw std::logic_error("An export stream is finished once begun.");
    if (_table && _trailing.is_array()) {
        for (const auto& row : _trailing) add(row);
    }
    // A stop asked for while the last rows came in still leaves no file.
    report_export_progress::checkpoint();
    if (_csv) {
        flushCsv(true);
        _csv->commit();
        _csv.reset();
        return;
    }
    const std::string bytes = ReportExportBuilder::generate(_payload, builderFormat(_format), *_spool);
    report_export_progress::checkpoint();
    writeFileAtomically(_target, bytes);
}

}  // namespace shelvora
