#include "platform/qt_document_printer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <memory>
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

// A QPrinter handed to whoever paints the document; Qt paints on a QPrinter from a worker thread.
class QtPrinterSession final : public PrinterSession {
public:
    QtPrinterSession(std::unique_ptr<QPrinter> printer, const pdf::PageFormat& format)
        : _printer(std::move(printer)), _format(format) {
        // The document keeps its own margins; the device starts at the paper's corner.
        _printer->setFullPage(true);
        pdf::applyPageFormat(*_printer, _format);
    }
    QPagedPaintDevice& device() override { return *_printer; }
    pdf::PageFormat format() const override { return _format; }
    // An engine that can drop a started job does so; one that cannot gets nothing more painted.
    void abort() override { _printer->abort(); }
    void finish() override {
        if (_printer->printerState() == QPrinter::Error) throw std::runtime_error("The printer reported an error.");
    }

private:
    std::unique_ptr<QPrinter> _printer;
    pdf::PageFormat _format;
};

}  // namespace

std::unique_ptr<PrinterSession> QtDocumentPrinter::openWithDialog(const QString& name, const pdf::PageFormat& format) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(name);
    pdf::applyPageFormat(*printer, format);
    QPrintDialog dialog(printer.get(), _parent);
    dialog.setWindowTitle(name);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    const pdf::PageFormat chosen = printerPageFormat(*printer);
    return std::make_unique<QtPrinterSession>(std::move(printer), chosen);
}

std::unique_ptr<PrinterSession> QtDocumentPrinter::openDirect(const PrinterTarget& target, const QString& name,
                                                              const pdf::PageFormat& format) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(target.address());
    if (info.isNull()) throw std::runtime_error("The printer " + target.address().toStdString() + " is not available.");
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(name);
    return std::make_unique<QtPrinterSession>(std::move(printer), format);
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
