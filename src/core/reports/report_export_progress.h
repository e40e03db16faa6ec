#pragma once

#include <atomic>
#include <stdexcept>

// How far one export has come, and the person's wish to stop it. The worker that reads and writes
// the export holds a scope naming its progress; the runner's reads and the writers' rows look in
// at that scope, so a stop asked for on the screen ends the export within one read or one row.
namespace shelvora {

// Thrown from a checkpoint once the export was asked to stop; no file is written.
class ReportExportCancelled : public std::runtime_error {
public:
    ReportExportCancelled() : std::runtime_error("The export was cancelled.") {}
};

class ReportExportProgress {
public:
    enum class Stage { reading, writing };

    // Safe from any thread.
    void cancel() noexcept { _cancelled.store(true); }
    bool cancelRequested() const noexcept { return _cancelled.load(); }
    Stage stage() const noexcept { return _writing.load() ? Stage::writing : Stage::reading; }
    // Rows of the file written so far, and of how many (0 while reading).
    long long rowsWritten() const noexcept { return _rowsWritten.load(); }
    long long rowsTotal() const noexcept { return _rowsTotal.load(); }

    // A writer that goes over the rows `passes` times (measured, then written) calls this before
    // each pass; the rows of every pass count towards the whole.
    void startWriting(long long rows, int passes) noexcept;
    // Rows of the current pass written so far.
    void noteRowsWritten(long long rows) noexcept { _rowsWritten.store(_passStart + rows); }

private:
    std::atomic<bool> _cancelled{false};
    std::atomic<bool> _writing{false};
    std::atomic<long long> _rowsWritten{0};
    std::atomic<long long> _rowsTotal{0};
    long long _passStart = 0;  // the worker's own
    long long _rowsPerPass = 0;
};

// Names the progress of the export the calling thread runs until the scope ends; scopes nest.
class ReportExportProgressScope {
public:
    explicit ReportExportProgressScope(ReportExportProgress& progress);
    ~ReportExportProgressScope();
    ReportExportProgressScope(const ReportExportProgressScope&) = delete;
    ReportExportProgressScope& operator=(const ReportExportProgressScope&) = delete;

private:
    ReportExportProgress* _previous;
};

namespace report_export_progress {

// Throws ReportExportCancelled when the calling thread's export was asked to stop; nothing
// without a scope.
void checkpoint();
// The progress the calling thread's scope names, or null: a thread that does part of the
// export's work names it in a scope of its own.
ReportExportProgress* current();
// The writer starts a pass over the file's rows (see ReportExportProgress::startWriting).
void startWriting(long long rows, int passes = 1);
// `rows` rows of the file are written; checks for a stop every few hundred rows.
void rowsWritten(long long rows);

}  // namespace report_export_progress
}  // namespace shelvora
