#pragma once

#include <QByteArray>

#include <vector>

#include "core/printing/circulation_receipt/circulation_receipt_data.h"
#include "core/printing/document_printer.h"
#include "core/printing/pdf/pdf_surface.h"

class QPagedPaintDevice;

namespace shelvora {

// The three memo layouts; settings spell them "thermal_80", "thermal_60" and "a4".
enum class CirculationReceiptTemplate { Thermal80, Thermal60, A4 };

// "a4" and "thermal_80" give their layouts, any other value the 60 mm roll.
CirculationReceiptTemplate circulationReceiptTemplateFrom(std::string_view preference);

// The page the memo is laid out on: a roll as wide as the template and as tall as its content
// (circulationReceiptThermalHeightMm), or A4.
pdf::PageFormat circulationReceiptPage(const CirculationReceiptData& data, CirculationReceiptTemplate layout);
// The page format handed to the printing facility: A4 with 20 mm margins, or the roll page.
pdf::PageFormat circulationReceiptPrintFormat(const CirculationReceiptData& data, CirculationReceiptTemplate layout);

struct CirculationReceiptPdf {
    QByteArray bytes;
    std::vector<pdf::PageFormat> pages;
    std::vector<pdf::DrawnText> texts;
};

// Renders the memo. Content taller than the roll page continues on a further page of the same
// size, so no line is lost. Throws when the bundled fonts cannot be loaded.
CirculationReceiptPdf buildCirculationReceiptPdf(const CirculationReceiptData& data, CirculationReceiptTemplate layout);

// The memo as a print job named "<type>-<receipt number>.pdf" in the print format.
PrintJob circulationReceiptPrintJob(const CirculationReceiptData& data, CirculationReceiptTemplate layout);

}  // namespace shelvora
