#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <stop_token>

#include "core/printing/document_printer.h"

namespace shelvora {

// The labels or sides of one print run as they are painted, and whether it must stop. Used on the
// painting thread only.
class PrintSteps {
public:
    PrintSteps(PrinterSession& session, std::stop_token stop, int total, std::function<void(int, int)> report);

    // Whether the run must stop now. The first time it does, the job is aborted while the painter
    // is still open, so nothing half painted goes to the printer.
    bool stopped();
    // One more label or side painted.
    void advance();
    int done() const { return _done; }
    int total() const { return _total; }
    bool aborted() const { return _aborted; }

private:
    PrinterSession& _session;
    std::stop_token _stop;
    int _total = 0;
    int _done = 0;
    int _reported = 0;
    bool _aborted = false;
    std::function<void(int, int)> _report;
};

// A document painted once, straight onto the printer: `paint` draws `total` labels or sides,
// calling steps.advance() after each and stopping when steps.stopped(); it answers false when
// stopped.
struct BackgroundPrintJob {
    int total = 0;
    std::function<bool(QPagedPaintDevice&, const pdf::PageFormat&, PrintSteps&)> paint;
};

enum class PrintOutcome { Printed, Cancelled };

struct BackgroundPrintCallbacks {
    std::function<void(int done, int total)> progress;  // may be empty
    std::function<void(PrintOutcome)> ended;
    std::function<void(std::exception_ptr)> failed;
};

// Paints the job onto the session on a worker, so the window stays usable. Progress and the end
// come back on the UI thread while `owner` exists; a stop asked for through `stop` aborts the job
// between two labels or sides. The session is finished or aborted whatever happens to `owner`.
void printInBackground(QObject* owner, std::unique_ptr<PrinterSession> session, BackgroundPrintJob job,
                       std::stop_token stop, BackgroundPrintCallbacks callbacks);

}  // namespace shelvora
