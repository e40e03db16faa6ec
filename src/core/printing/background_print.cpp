#include "core/printing/background_print.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/widgets/async_task.h"

namespace shelvora {

PrintSteps::PrintSteps(PrinterSession& session, std::stop_token stop, int total, std::function<void(int, int)> report)
    : _session(session), _stop(std::move(stop)), _total(std::max(total, 0)), _report(std::move(report)) {}

bool PrintSteps::stopped() {
    if (_aborted) return true;
    if (!_stop.stop_requested()) return false;
    _aborted = true;
    _session.abort();
    return true;
}

void PrintSteps::advance() {
    ++_done;
    // About two hundred updates for any size of run, and always the last one.
    const int every = std::max(1, _total / 200);
    if (_report && (_done - _reported >= every || _done >= _total)) {
        _reported = _done;
        _report(_done, _total);
    }
    _session.painted(_done, _total);
}

void printInBackground(QObject* owner, std::unique_ptr<PrinterSession> session, BackgroundPrintJob job,
                       std::stop_token stop, BackgroundPrintCallbacks callbacks) {
    if (!session) throw std::invalid_argument("printInBackground needs a printer");
    std::shared_ptr<PrinterSession> printer(std::move(session));
    QPointer<QObject> target(owner);
    auto progress = callbacks.progress;
    // Posted to the UI thread; dropped once the owner is gone.
    auto report = [target, progress](int done, int total) {
        if (!progress) return;
        QMetaObject::invokeMethod(
            target ? target.data() : QCoreApplication::instance(),
            [target, progress, done, total] {
                if (target) progress(done, total);
            },
            Qt::QueuedConnection);
    };
    runInBackground(
        owner,
        [printer, job = std::move(job), stop, report]() {
            PrintSteps steps(*printer, stop, job.total, report);
            bool painted = false;
            try {
                if (!job.paint) throw std::runtime_error("The document cannot be printed.");
                painted = job.paint(printer->device(), printer->format(), steps) && !steps.aborted();
            } catch (...) {
                if (!steps.aborted()) printer->abort();
                throw;
            }
            if (!painted) {
                if (!steps.aborted()) printer->abort();
                return PrintOutcome::Cancelled;
            }
            printer->finish();
            return PrintOutcome::Printed;
        },
        [ended = callbacks.ended](PrintOutcome outcome) {
            if (ended) ended(outcome);
        },
        callbacks.failed);
}

}  // namespace shelvora
