#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Printed documents (core/printing): pdf/ holds the drawing surface in PDF points over a
// QPdfWriter or a printer (text through QTextLayout, so Bengali and Arabic are shaped; exact page
// sizes written after Qt's rounding), the page flow that breaks blocks over pages, and the bundled
// document fonts. account_document/ lays out financial documents (values, painter, metadata
// blocks) and prints them; circulation_receipt/ builds the transaction memo. Printing and sharing
// go through DocumentPrinter (platform/qt_document_printer in the app, a recording fake in tests);
// file names made from document numbers pass safeDocumentFileName. Long documents (label sheets,
// card runs) open a PrinterSession on the UI thread (the print dialog only chooses the printer)
// and printInBackground paints them once, straight onto it, on a worker: progress per label or
// side, and a stop between two of them that aborts the job while the painter is open. Tests read
// the drawn texts (Surface::drawnTexts) and, where installed, poppler's
// pdftotext/pdffonts/pdfinfo.

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/printing/pdf/pdf_surface.h"

class QPagedPaintDevice;

namespace shelvora {

// A printer the system offers: the name the system addresses it by, the name shown, whether it is
// the system's default and whether it can take jobs now.
struct PrinterTarget {
    QString name;
    bool isDefault = false;
    QString id;  // empty: the name
    bool available = true;
    QString displayName;  // empty: the name

    QString address() const { return id.isEmpty() ? name : id; }
    QString shownName() const { return displayName.isEmpty() ? name : displayName; }
};

// A document ready to print: its bytes in the prepared page format, and how to paint it onto a
// printer, in the format the print dialog or the printer asks for.
struct PrintJob {
    QString name;
    pdf::PageFormat format;
    QByteArray pdf;
    int pages = 1;  // of the prepared PDF: what a print run counts up to
    // Paints the document onto a printer set to the given format.
    std::function<void(QPagedPaintDevice&, const pdf::PageFormat&)> paint;
};

// One printer set up for one document. It is opened on the UI thread (the print dialog, if any, has
// closed by then) and painted from one worker thread; then exactly one of finish or abort.
class PrinterSession {
public:
    virtual ~PrinterSession() = default;
    // The device to paint on, set to format(), starting at the paper's corner.
    virtual QPagedPaintDevice& device() = 0;
    virtual pdf::PageFormat format() const = 0;
    // Called with the painter still open once a stop was asked for, so the job is dropped rather
    // than sent half painted.
    virtual void abort() = 0;
    // Called once the painter has ended: the job is complete.
    virtual void finish() = 0;
    // After each label or side painted, on the painting thread.
    virtual void painted(int /*done*/, int /*total*/) {}
};

// The system's printing and sharing of PDFs: Qt's print support in the application, a recording
// fake in tests. Failures are thrown.
class DocumentPrinter {
public:
    virtual ~DocumentPrinter() = default;

    // Opens the system print dialog for a document of the given format; null when it was closed
    // without printing. Only chooses the printer: painting happens on the session.
    virtual std::unique_ptr<PrinterSession> openWithDialog(const QString& name, const pdf::PageFormat& format) = 0;
    // Sets up the printer for a document in exactly the given format.
    virtual std::unique_ptr<PrinterSession> openDirect(const PrinterTarget& printer, const QString& name,
                                                       const pdf::PageFormat& format) = 0;

    virtual std::vector<PrinterTarget> printers() = 0;
    // Hands a finished PDF to the platform's share facility under a file name (on Linux: a save
    // dialog that suggests the name). Returns once it has finished.
    virtual void share(const QByteArray& pdf, const QString& fileName) = 0;
};

// A file name made from free text (document numbers come from settings prefixes and desk input):
// path separators and control characters removed, so the name can only name a file in the
// folder it is saved to. "." and ".." alone become "_".
QString safeDocumentFileName(const QString& name);

// Writes the PDF as `folder`/safeDocumentFileName(fileName), replacing the file at once; answers
// the path written.
std::filesystem::path savePdfInFolder(const std::filesystem::path& folder, const QString& fileName,
                                      const QByteArray& pdf);

}  // namespace shelvora
