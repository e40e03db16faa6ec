#include "core/printing/document_print_run.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/printing/pdf/page_progress.h"

namespace shelvora {
namespace {

// Thrown from a page's end to leave the painting once a stop was asked for.
struct DocumentPrintStopped {};

}  // namespace

void printDocumentInBackground(QObject* owner, std::unique_ptr<PrinterSession> session, PrintJob job,
                               std::stop_token stop, BackgroundPrintCallbacks callbacks) {
    if (!job.paint) throw std::runtime_error("The document cannot be printed.");
    BackgroundPrintJob run;
    run.total = std::max(job.pages, 1);
    run.paint = [paint = std::move(job.paint)](QPagedPaintDevice& device, const pdf::PageFormat& format,
                                               PrintSteps& steps) {
        try {
            const pdf::PageProgressScope pages([&steps] {
                steps.advance();
                if (steps.stopped()) throw DocumentPrintStopped{};
            });
            paint(device, format);
        } catch (const DocumentPrintStopped&) {
            return false;
        }
        // The last page is complete once the painting has returned; a stop asked for now is too
        // late to spare any paper.
        steps.advance();
        return true;
    };
    printInBackground(owner, std::move(session), std::move(run), std::move(stop), std::move(callbacks));
}

}  // namespace shelvora
