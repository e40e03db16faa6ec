#pragma once

#include <QPdfWriter>

#include <optional>
#include <stdexcept>
#include <vector>

#include "core/printing/document_printer.h"

namespace shelvora::testing {

// Records what would have gone to the printer or the share facility. A print dialog may be made
// to ask for another page format, as a printer with other paper does.
class RecordingDocumentPrinter : public DocumentPrinter {
public:
    struct DialogJob {
        QString name;
        pdf::PageFormat format;
        QByteArray pdf;  // what the dialog got for the format it asked for
    };
    struct DirectJob {
        QString printer;
        QString name;
        pdf::PageFormat format;
        QByteArray pdf;
    };
    struct Shared {
        QByteArray pdf;
        QString fileName;
    };

    std::vector<PrinterTarget> systemPrinters;
    std::optional<pdf::PageFormat> dialogAsksFor;
    bool failNextPrint = false;

    std::vector<DialogJob> dialogJobs;
    std::vector<DirectJob> directJobs;
    std::vector<Shared> shared;

    void printWithDialog(const PrintJob& job) override {
        failIfAsked();
        dialogJobs.push_back({job.name, job.format, pdfForPageFormat(job, dialogAsksFor.value_or(job.format))});
    }
    std::vector<PrinterTarget> printers() override { return systemPrinters; }
    void printDirect(const PrinterTarget& printer, const PrintJob& job) override {
        failIfAsked();
        directJobs.push_back({printer.name, job.name, job.format, job.pdf});
    }
    void share(const QByteArray& pdf, const QString& fileName) override {
        failIfAsked();
        shared.push_back({pdf, fileName});
    }

private:
    void failIfAsked() {
        if (!failNextPrint) return;
        failNextPrint = false;
        throw std::runtime_error("printer offline");
    }
};

}  // namespace shelvora::testing
