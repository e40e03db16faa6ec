#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Report exports to a file (ReportingService::exportReportToFile): in local mode the runner hands
// the result without its rows to a ReportExportStream (core/reports), then the rows in pages of
// 2,000 in report order (ReportRunner::RowPages). A run read in table order is read once (on two
// read-only connections of its own at once, where the store has a file), its rows' own cells kept
// packed as values (PackedValueRows) and its shared records' once each, then sorted and handed
// on; any other run finds its page ids narrow first, then reads each page's cells. CSV is written
// to its temporary file as pages come; XLSX, DOCX and PDF keep the shown cells in an unnamed
// temporary spool (ReportExportRowSpool) that the writers read through ReportExportRows. The file
// is renamed into place only when whole.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/reports/report_export_builder.h"
#include "core/reports/report_export_rows.h"
#include "core/reports/report_export_values.h"
#include "core/utils/atomic_file.h"

// The file of a local export written while the report's rows are read page by page: the run's
// summary, chart and columns first, then each page as it comes, so the export never holds every
// row of the result. A CSV file takes each page as it comes; the other formats keep the shown
// cells in a spool on disk and are written from it once the last page is in. The file appears
// under the chosen name only when it is whole: a failure or a stop leaves nothing there.
namespace shelvora {

class ReportExportStream {
public:
    // `request` is the export request (its options and texts), `format` "csv", "excel", "pdf" or
    // "word".
    ReportExportStream(nlohmann::ordered_json request, std::string format, std::filesystem::path target);
    ~ReportExportStream();
    ReportExportStream(const ReportExportStream&) = delete;
    ReportExportStream& operator=(const ReportExportStream&) = delete;

    // The run's result without its rows (its "pagination.total" counts them).
    void begin(const nlohmann::ordered_json& result);
    // The next rows of the run, in report order.
    void page(nlohmann::ordered_json&& rows);
    // The last page is in: the file is written and put under its name.
    void finish();

private:
    void add(const nlohmann::ordered_json& row);
    void flushCsv(bool always);

    nlohmann::ordered_json _request;
    std::string _format;
    std::filesystem::path _target;
    nlohmann::ordered_json _payload;
    nlohmann::ordered_json _trailing;  // rows the file shows after the run's own (a total row)
    std::vector<ReportExportColumn> _columns;
    std::unique_ptr<report_export::CellDisplay> _display;
    std::vector<report_export::CellDisplay::Column> _shown;  // by position in `_columns`
    std::vector<std::string> _cells;
    bool _table = true;
    bool _begun = false;
    long long _written = 0;
    std::unique_ptr<AtomicFileWriter> _csv;
    std::string _csvBuffer;
    std::unique_ptr<ReportExportRowSpool> _spool;
};

}  // namespace shelvora
