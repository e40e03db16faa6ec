#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/utils/spreadsheet_writers.h"

// Report exports. A report's result becomes one plain map, the payload, from which every export
// file and the export dialog's preview are drawn; features that export a table of their own (the
// accession register and others) build a payload themselves. The writers treat every payload key
// as optional.
namespace shelvora {

class ReportExportRows;

// {"title", "description", "organization_name", "library_name", "generated_at", "generated_by",
// "logo_data_uri", "applied", "columns": [{"key", "label", "value_format"}], "kpis", "chart", "groups", "rows",
// "row_count", "preview_truncated", "locale", "localized_labels", "text", "options"}.
using ReportExportPayload = nlohmann::ordered_json;

// The payload's "columns" in order: the key and the label as text (empty when absent).
struct ReportExportColumn {
    std::string key;
    std::string label;
};
std::vector<ReportExportColumn> reportExportColumns(const nlohmann::ordered_json& payload);

// The text of one value: strings as they are, numbers and booleans as written in JSON, null or
// absent as empty, lists and maps as compact JSON.
std::string reportExportCellText(const nlohmann::ordered_json& row, const std::string& key);

// Row 0 the column labels, then one row per entry of "rows" in order, each cell as the display
// rules show it.
SpreadsheetTable reportExportTable(const nlohmann::ordered_json& payload);

// The page of the document formats from options "paper" ("A3", "Letter", anything else A4) and
// "orientation" ("landscape" puts the long side across; anything else portrait).
struct ReportExportPage {
    int widthTwips = 11906;  // twentieths of a point, as word processors count
    int heightTwips = 16838;
    double widthPt = 595.275590551181;
    double heightPt = 841.8897637795275;
    double marginPt = 56.69291338582677;  // all four sides of the PDF page
    bool landscape = false;
};
ReportExportPage reportExportPage(const nlohmann::ordered_json& payload);

// Writes the PDF form of a report export. PDF pages are drawn by the printing layer, which
// registers its writer with the builder at start-up.
class ReportExportPdfWriter {
public:
    virtual ~ReportExportPdfWriter() = default;
    // The payload's own rows.
    std::string write(const nlohmann::ordered_json& payload) const;
    // The rows given instead of the payload's (a long export's spool).
    virtual std::string write(const nlohmann::ordered_json& payload, ReportExportRows& rows) const = 0;
};

class ReportExportBuilder {
public:
    ReportExportBuilder() = delete;

    // The payload of an export request (the export dialog's options and texts; it becomes the
    // payload's "options") and the result map of the local report runner: "definition",
    // "applied", "column_formats", "rows", "kpis", "chart", "groups", "pagination", "generated",
    // "context". A preview keeps the first 50 rows. Pure; runs on the calling thread.
    static ReportExportPayload previewModel(const nlohmann::ordered_json& request, const nlohmann::ordered_json& result,
                                            bool previewOnly = true);
    // The same, moving the rows out of a result that is no longer needed instead of copying them.
    static ReportExportPayload previewModel(const nlohmann::ordered_json& request, nlohmann::ordered_json&& result,
                                            bool previewOnly = true);

    // The report-details line of the applied request: date range, filters, search, grouping and
    // sort joined with " | ", or the "no_filters" text. `datePattern` none: "d/m/Y".
    static std::string describeApplied(const nlohmann::ordered_json& applied,
                                       std::optional<std::string_view> datePattern,
                                       const nlohmann::ordered_json& localizedLabels,
                                       const nlohmann::ordered_json& text);
    // The same; `filterValues` maps a filter key to the display text of its chosen value and
    // `filterLabels` a filter key to its label (else the column labels name it).
    static std::string describeApplied(const nlohmann::ordered_json& applied,
                                       std::optional<std::string_view> datePattern,
                                       const nlohmann::ordered_json& localizedLabels,
                                       const nlohmann::ordered_json& text, const nlohmann::ordered_json& filterValues,
                                       const nlohmann::ordered_json& filterLabels = nlohmann::ordered_json::object());

    // The image bytes of a "data:image/...;base64," text; none for any other text, a damaged
    // encoding or an image over 2 MiB.
    static std::optional<std::string> dataUriImageBytes(std::string_view text);

    // The bytes of one export file: "csv" a CSV file, "word" a DOCX document, "pdf" a PDF
    // document, any other format an XLSX workbook. Synchronous: callers run it on a worker. "pdf"
    // fails (std::runtime_error) while no PDF writer is registered.
    static std::string generate(const ReportExportPayload& payload, std::string_view format);
    // The same with the detail rows given apart from the payload (whose "rows" are then not read).
    static std::string generate(const ReportExportPayload& payload, std::string_view format, ReportExportRows& rows);

    // The writer "pdf" is handed to; none removes it. Safe to call while exports run.
    static void setPdfWriter(std::shared_ptr<const ReportExportPdfWriter> writer);
    static std::shared_ptr<const ReportExportPdfWriter> pdfWriter();

    // The display rules every writer and the preview share.
    // "due_date" → "Due Date".
    static std::string _label(std::string_view key);
    // The payload's text of the key, else its English default, else the key itself.
    static std::string _text(const ReportExportPayload& payload, std::string_view key);
    // One table cell: money columns (declared by the payload's columns, or by name) in two
    // decimals, date and timestamp columns in the options' patterns and zone, an empty department
    // or subject as the "unassigned" text.
    static std::string _displayValue(const ReportExportPayload& payload, std::string_view key,
                                     const nlohmann::ordered_json& value);
    static std::string _kpiValue(const nlohmann::ordered_json& kpi);
    // The same, a money figure that names its currency ("currency_code") in that currency as the
    // locale writes it ("BDT 5,400.00", "$5,400.00"); without a code, or one ICU does not format,
    // as the figure without a locale reads.
    static std::string _kpiValue(const nlohmann::ordered_json& kpi, std::string_view locale);
    // The report-details line of the payload.
    static std::string _details(const ReportExportPayload& payload);

    // The file writers.
    static std::string _csv(const ReportExportPayload& payload, ReportExportRows& rows);
    static std::string _xlsx(const ReportExportPayload& payload, ReportExportRows& rows);
    static std::string _docx(const ReportExportPayload& payload, ReportExportRows& rows);
    // The CSV file's start (its byte-order mark and the column labels), and one line of cells
    // appended without its line break.
    static std::string _csvStart(const ReportExportPayload& payload);
    static void _appendCsvLine(std::string& out, const std::vector<std::string>& cells);
    // A name a workbook accepts for sheet `index` (from 1).
    static std::string _sheetName(std::string_view name, std::size_t index);
    // The chart part over the first `pointCount` rows below the header of the named sheet; a
    // doughnut for "pie" and "donut", clustered columns for every other type.
    static std::string _excelChartXml(std::size_t pointCount, std::string_view sheetName, std::string_view title,
                                      std::string_view type);
};

// The chosen path with "." and the extension appended unless it already ends with them in any
// letter case ("register.CSV" stays as it is).
std::string reportExportPathWithExtension(std::string_view path, std::string_view extension);

}  // namespace shelvora
