#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// Writes the remap review report: all writing goes to an owner-only partial file beside the
// destination, which takes the destination's name only at the end and never in place of a file
// that exists. A writer that does not finish deletes its partial file.
class RemapReportWriter {
public:
    using Json = nlohmann::ordered_json;

    RemapReportWriter(std::filesystem::path destination, std::string format, std::vector<std::string> headers,
                      std::string title);
    ~RemapReportWriter();
    RemapReportWriter(const RemapReportWriter&) = delete;
    RemapReportWriter& operator=(const RemapReportWriter&) = delete;

    // Fails with "destination_exists" without a run, without headers, for a format other than
    // "csv", "xlsx" or "pdf", or when the destination exists; then creates the partial file.
    void requireWritable(bool hasRun);
    // Fails with "analysis_incomplete" when the row's cell count differs from the headers'.
    void addRow(const std::vector<std::string>& cells);
    // CSV rows reach the file page by page.
    void flush();
    // Builds the document (XLSX and PDF) and gives the partial file the destination's name.
    void finish();

    const std::filesystem::path& partialPath() const { return _partial; }

    // One CSV line without its line feed: a formula start (after tabs, returns, line feeds and
    // spaces) gets an apostrophe, quotes are doubled, every cell is quoted.
    static std::string csvRow(const std::vector<std::string>& cells);
    // The report export payload of the rows.
    static Json payload(const std::string& title, const std::vector<std::string>& headers, Json rows);

private:
    void write(std::string_view bytes);

    std::filesystem::path _destination;
    std::string _format;
    std::vector<std::string> _headers;
    std::string _title;
    std::filesystem::path _partial;
    int _fd = -1;
    bool _finished = false;
    std::string _pending;
    Json _rows = Json::array();
};

}  // namespace shelvora
