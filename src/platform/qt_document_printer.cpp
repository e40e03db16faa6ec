#include "platform/qt_document_printer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace shelvora {
namespace {

// The printer's page as a format: its paper and the margins chosen in the dialog.
pdf::PageFormat printerPageFormat(const QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    const QSizeF size = layout.fullRectPoints().size();
    const QMarginsF margins = layout.marginsPoints();
    return {size.width() / pdf::kPointsPerMm, size.height() / pdf::kPointsPerMm, margins.left() / pdf::kPointsPerMm,
            margins.top() / pdf::kPointsPerMm, margins.right() / pdf::kPointsPerMm, margins.bottom() / pdf::kPointsPerMm};
}

void paintOnPrinter(QPrinter& printer, const PrintJob& job, const pdf::PageFormat& format) {
    // The document keeps its own margins; the device starts at the paper's corner.
    printer.setFullPage(true);
    pdf::applyPageFormat(printer, format);
    if (!job.paint) throw std::runtime_error("The document cannot be printed.");
    job.paint(printer, format);
}

}  // namespace

void QtDocumentPrinter::printWithDialog(const PrintJob& job) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(job.name);
    pdf::applyPageFormat(printer, job.format);
    QPrintDialog dialog(&printer, _parent);
    dialog.setWindowTitle(job.name);
    if (dialog.exec() != QDialog::Accepted) return;
    paintOnPrinter(printer, job, printerPageFormat(printer));
}

std::vector<PrinterTarget> QtDocumentPrinter::printers() {
    std::vector<PrinterTarget> targets;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        PrinterTarget target;
        target.name = info.printerName();
        target.id = info.printerName();
        target.displayName = info.description().trimmed();
        target.isDefault = info.isDefault();
        target.available = !info.isNull() && info.state() != QPrinter::Error;
        targets.push_back(std::move(target));
    }
    return targets;
}

void QtDocumentPrinter::printDirect(const PrinterTarget& target, const PrintJob& job) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(target.address());
    if (info.isNull()) throw std::runtime_error("The printer " + target.address().toStdString() + " is not available.");
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(job.name);
    paintOnPrinter(printer, job, job.format);
}

void QtDocumentPrinter::share(const QByteArray& pdf, const QString& fileName) {
    const QString safeName = safeDocumentFileName(fileName);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    const QString chosen = QFileDialog::getSaveFileName(_parent, QString(), QDir(folder).filePath(safeName),
                                                        QStringLiteral("PDF (*.pdf)"));
    if (chosen.isEmpty()) return;
    const QFileInfo target(chosen);
    savePdfInFolder(target.absolutePath().toStdU16String(), target.fileName(), pdf);
}

}  // namespace shelvora
