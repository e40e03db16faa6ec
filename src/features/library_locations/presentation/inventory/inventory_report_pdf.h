#pragma once

#include <QByteArray>

#include <vector>

#include "core/printing/document_printer.h"
#include "features/library_locations/domain/inventory_rules.h"

class QPagedPaintDevice;

namespace shelvora {

// The stock check report and shelf checklist on paper: heading, shelves and counts lines, the
// checklist note and the item table, whose header row repeats on every page it runs on to. The
// bundled document fonts with their fallbacks, so a Bengali or Arabic title prints in an English
// session; right to left for an Arabic interface.
struct InventoryReportPdf {
    QByteArray bytes;
    std::vector<pdf::PageFormat> pages;
    std::vector<pdf::DrawnText> texts;  // kept only when asked
};

inline constexpr const char* kInventoryReportFileName = "inventory-discrepancies.pdf";

// A4 landscape with 20-millimetre margins.
pdf::PageFormat inventoryReportFormat();

InventoryReportPdf buildInventoryReportPdf(const inventory::PrintedReport& report, bool rightToLeft,
                                           const pdf::PageFormat& format = inventoryReportFormat(),
                                           bool keepTexts = false);
void paintInventoryReport(QPagedPaintDevice& device, const inventory::PrintedReport& report, bool rightToLeft,
                          const pdf::PageFormat& format);

// The job handed to the print dialog under "inventory-discrepancies.pdf"; another page format
// chosen there lays the document out again.
PrintJob inventoryReportPrintJob(const inventory::PrintedReport& report, bool rightToLeft);

}  // namespace shelvora
