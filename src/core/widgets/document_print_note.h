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

// How a document built on a worker leaves: painted onto a printer under the note, or its PDF handed
// to the share facility under the job's name (which ends as printed once handed over).
enum class DocumentHandOver { Print, Share };

// As printDocumentWithNote, with the document laid out first on a worker by `build` (its PDF and
// page count), so the window stays responsive while a long receipt or account document is made.
// A build or printer failure reaches `ended` as Failed; nothing reaches it once `owner` is gone.
// `printer` must outlive the run.
void buildAndPrintDocument(QWidget* owner, DocumentPrinter& printer, std::function<PrintJob()> build,
                           std::optional<PrinterTarget> target, DocumentPrintEnded ended,
                           DocumentHandOver handOver = DocumentHandOver::Print);

// The system's default printer among `printer`'s, if one is marked.
std::optional<PrinterTarget> defaultPrinterTarget(DocumentPrinter& printer);

}  // namespace shelvora
