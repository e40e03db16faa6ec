#include "core/reports/report_export_progress.h"

#include <algorithm>

namespace shelvora {

namespace {

thread_local ReportExportProgress* currentReportExportProgress = nullptr;

// A row costs microseconds: looking in every row would cost more than it saves.
constexpr long long kRowsBetweenChecks = 256;

}  // namespace

void ReportExportProgress::startWriting(long long rows, int passes) noexcept {
    if (_writing.load()) {
        _passStart += _rowsPerPass;
    } else {
        _rowsPerPass = rows;
        _passStart = 0;
        _rowsTotal.store(rows * std::max(1, passes));
        _writing.store(true);
    }
    _rowsWritten.store(_passStart);
}

ReportExportProgressScope::ReportExportProgressScope(ReportExportProgress& progress)
    : _previous(currentReportExportProgress) {
    currentReportExportProgress = &progress;
}

ReportExportProgressScope::~ReportExportProgressScope() { currentReportExportProgress = _previous; }

namespace report_export_progress {

void checkpoint() {
    if (currentReportExportProgress && currentReportExportProgress->cancelRequested()) throw ReportExportCancelled();
}

ReportExportProgress* current() { return currentReportExportProgress; }

void startWriting(long long rows, int passes) {
    if (!currentReportExportProgress) return;
    checkpoint();
    currentReportExportProgress->startWriting(rows, passes);
}

void rowsWritten(long long rows) {
    if (!currentReportExportProgress) return;
    currentReportExportProgress->noteRowsWritten(rows);
    if (rows % kRowsBetweenChecks == 0) checkpoint();
}

}  // namespace report_export_progress
}  // namespace shelvora
