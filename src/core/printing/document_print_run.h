#pragma once

#include <QObject>

#include <memory>
#include <stop_token>

#include "core/printing/background_print.h"
#include "core/printing/document_printer.h"

namespace shelvora {

// A prepared document (a receipt, an account document, a stock-check report) painted once onto an
// opened printer on a worker, as labels and cards are: each page painted counts on the run's
// progress (up to job.pages), and a stop asked for through `stop` ends it before the next page,
// with the job aborted. Progress and the end come back on the UI thread while `owner` exists.
void printDocumentInBackground(QObject* owner, std::unique_ptr<PrinterSession> session, PrintJob job,
                               std::stop_token stop, BackgroundPrintCallbacks callbacks);

}  // namespace shelvora
