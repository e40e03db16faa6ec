#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "core/printing/document_printer.h"

namespace shelvora {

class PrintProgressDialog;

// How a document's print run ended: painted and sent; stopped with Cancel (the notice is shown);
// the print dialog closed without printing; or failed (the failure's text for the log).
enum class DocumentPrintEnd { Printed, Cancelled, NotPrinted, Failed };
using DocumentPrintEnded = std::function<void(DocumentPrintEnd, const std::string& failure)>;

// Prints a prepared document as labels and cards print: here the print dialog (or `target`, a
// printer chosen beforehand) only picks the printer; a worker paints the document once, while a
// note over `owner` counts its pages and offers Cancel, which stops before the next page and
// aborts the job. Opening the printer throws its failure here; everything later reaches `ended`
// on this thread while `owner` exists. Answers the note while it is shown (null when nothing is
// printed).
PrintProgressDialog* printDocumentWithNote(QWidget* owner, DocumentPrinter& printer, PrintJob job,
                                           const std::optional<PrinterTarget>& target, DocumentPrintEnded ended = {});

// The system's default printer among `printer`'s, if one is marked.
std::optional<PrinterTarget> defaultPrinterTarget(DocumentPrinter& printer);

}  // namespace shelvora
