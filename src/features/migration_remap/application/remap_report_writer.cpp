#include "features/migration_remap/application/remap_report_writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/reports/report_export_builder.h"
#include "core/services/security_service.h"

namespace shelvora {

namespace {

[[noreturn]] void failReport(const char* code) { throw MigrationRemapException(code); }

[[noreturn]] void fileError(const char* what) {
    throw std::runtime_error(std::string("The remap report could not be written: ") + what + ".");
}

bool startsLikeFormula(const std::string& cell) {
    for (const char c : cell) {
        if (c == '\t' || c == '\r' || c == '\n' || c == ' ') continue;
        return c == '=' || c == '+' || c == '-' || c == '@';
    }
    return false;
}

bool pathExists(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

RemapReportWriter::RemapReportWriter(std::filesystem::path destination, std::string format,
                                     std::vector<std::string> headers, std::string title)
    : _destination(std::move(destination)),
      _format(std::move(format)),
      _headers(std::move(headers)),
      _title(std::move(title)) {}

RemapReportWriter::~RemapReportWriter() {
    if (_fd >= 0) ::close(_fd);
    if (!_partial.empty() && !_finished) ::unlink(_partial.c_str());
}

std::string RemapReportWriter::csvRow(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += ',';
        line += '"';
        if (startsLikeFormula(cells[i])) line += '\'';
        for (const char c : cells[i]) {
            if (c == '"') line += '"';
            line += c;
        }
        line += '"';
    }
    return line;
}

RemapReportWriter::Json RemapReportWriter::payload(const std::string& title, const std::vector<std::string>& headers,
                                                   Json rows) {
    Json columns = Json::array();
    for (std::size_t i = 0; i < headers.size(); ++i) {
        columns.push_back(Json{{"key", "column_" + std::to_string(i)}, {"label", headers[i]}});
    }
    Json document = Json::object();
    document["title"] = title;
    document["description"] = "";
    document["organization_name"] = "";
    document["library_name"] = "";
    document["columns"] = std::move(columns);
    document["row_count"] = rows.size();
    document["rows"] = std::move(rows);
    document["kpis"] = Json::array();
    document["groups"] = Json::array();
    document["chart"] = nullptr;
    document["applied"] = Json::object();
    document["localized_labels"] = Json::object();
    document["text"] = Json::object();
    document["options"] = Json{{"include_table", true}};
    return document;
}

void RemapReportWriter::requireWritable(bool hasRun) {
    if (!hasRun || _headers.empty() || (_format != "csv" && _format != "xlsx" && _format != "pdf") ||
        pathExists(_destination)) {
        failReport("destination_exists");
    }
    _partial = _destination;
    _partial += ".partial-" + SecurityService::generateCorrelationId();
    _fd = ::open(_partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (_fd < 0) {
        _partial.clear();
        fileError("the partial file could not be created");
    }
    if (_format == "csv") {
        _pending = "\xEF\xBB\xBF" + csvRow(_headers) + "\n";
        flush();
    }
}

void RemapReportWriter::addRow(const std::vector<std::string>& cells) {
    if (cells.size() != _headers.size()) failReport("analysis_incomplete");
    if (_format == "csv") {
        _pending += csvRow(cells);
        _pending += '\n';
        return;
    }
    Json row = Json::object();
    for (std::size_t i = 0; i < cells.size(); ++i) row["column_" + std::to_string(i)] = cells[i];
    _rows.push_back(std::move(row));
}

void RemapReportWriter::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            fileError("writing failed");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void RemapReportWriter::flush() {
    if (_pending.empty()) return;
    write(_pending);
    _pending.clear();
}

void RemapReportWriter::finish() {
    flush();
    if (_format != "csv") {
        const std::string bytes = ReportExportBuilder::generate(payload(_title, _headers, std::move(_rows)), _format);
        _rows = Json::array();
        write(bytes);
    }
    if (::fsync(_fd) != 0) fileError("the file could not be saved to disk");
    ::close(_fd);
    _fd = -1;
    if (pathExists(_destination)) failReport("destination_exists");
    if (::renameat2(AT_FDCWD, _partial.c_str(), AT_FDCWD, _destination.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) failReport("destination_exists");
        fileError("the file could not take its name");
    }
    _finished = true;
}

}  // namespace shelvora
