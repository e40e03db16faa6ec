#pragma once

#include <QByteArray>

#include <string>

#include "core/reports/report_export_builder.h"

// The PDF form of a report export payload: the title block, key figures, the chart (a bar per point
// with its label and value) and the detail table, its rows in groups of 500 that each start a page of their own, with the library
// and "page / pages" in every footer; right to left for Arabic, Urdu, Persian and Hebrew.
namespace shelvora {

QByteArray reportExportPdf(const ReportExportPayload& payload);
// The same with the detail rows given apart from the payload.
QByteArray reportExportPdf(const ReportExportPayload& payload, ReportExportRows& rows);

// The builder's "pdf" writer. Usable from worker threads.
class QtReportExportPdfWriter final : public ReportExportPdfWriter {
public:
    using ReportExportPdfWriter::write;
    std::string write(const ReportExportPayload& payload, ReportExportRows& rows) const override;
};

// Hands the writer to ReportExportBuilder (once at start-up; tests that write PDFs too).
void installReportExportPdfWriter();

}  // namespace shelvora
