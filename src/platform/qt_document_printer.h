#pragma once

#include <QPointer>
#include <QWidget>

#include "core/printing/document_printer.h"

namespace shelvora {

// Printing and sharing through Qt's print support: the system print dialog, the system's
// printers, and a save-file dialog as the share facility on Linux.
class QtDocumentPrinter final : public DocumentPrinter {
public:
    // Dialogs open over `parent`'s window.
    explicit QtDocumentPrinter(QWidget* parent = nullptr) : _parent(parent) {}

    std::unique_ptr<PrinterSession> openWithDialog(const QString& name, const pdf::PageFormat& format) override;
    std::unique_ptr<PrinterSession> openDirect(const PrinterTarget& printer, const QString& name,
                                               const pdf::PageFormat& format) override;
    std::vector<PrinterTarget> printers() override;
    void share(const QByteArray& pdf, const QString& fileName) override;

private:
    QPointer<QWidget> _parent;
};

}  // namespace shelvora
