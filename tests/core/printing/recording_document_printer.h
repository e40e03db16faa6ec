#pragma once

#include <QPdfWriter>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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

    struct AbortedJob {
        QString name;
        int painted = 0;  // labels or sides painted before the stop
    };

    std::vector<PrinterTarget> systemPrinters;
    std::optional<pdf::PageFormat> dialogAsksFor;
    bool failNextPrint = false;
    bool dialogDeclines = false;  // the print dialog is closed without printing
    // A painting run waits after this many labels or sides until release() (or the printer's end).
    std::optional<int> holdAfter;

    std::vector<DialogJob> dialogJobs;
    std::vector<DirectJob> directJobs;
    std::vector<Shared> shared;
    std::vector<AbortedJob> abortedJobs;
    // Labels or sides painted so far by the running session, and the total it was given.
    std::atomic<int> paintedSteps{0};
    std::atomic<int> paintTotal{0};
    std::atomic<bool> holding{false};
    // Sessions opened: painted onto a PDF instead of paper and recorded like the other jobs.
    int sessionsOpened = 0;

    // A session still painting (a test that failed while holding it) is let go and waited for, as
    // it records into this printer.
    ~RecordingDocumentPrinter() override {
        release();
        std::unique_lock lock(_gate->mutex);
        _gate->changed.wait_for(lock, std::chrono::seconds(60), [&] { return _gate->sessions == 0; });
    }

    void release() {
        std::lock_guard lock(_gate->mutex);
        _gate->released = true;
        _gate->changed.notify_all();
    }

    std::unique_ptr<PrinterSession> openWithDialog(const QString& name, const pdf::PageFormat& format) override {
        failIfAsked();
        if (dialogDeclines) return nullptr;
        return openSession(name, dialogAsksFor.value_or(format), std::nullopt);
    }
    std::unique_ptr<PrinterSession> openDirect(const PrinterTarget& printer, const QString& name,
                                               const pdf::PageFormat& format) override {
        failIfAsked();
        return openSession(name, format, printer.name);
    }

    std::vector<PrinterTarget> printers() override { return systemPrinters; }
    void share(const QByteArray& pdf, const QString& fileName) override {
        failIfAsked();
        shared.push_back({pdf, fileName});
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        int sessions = 0;
    };

    // Paints onto a PDF; the bytes are recorded as a dialog or direct job once finished, an aborted
    // job with the steps painted before it. Both happen on the painting thread before the run's end
    // is posted, so a test reads them once the run has ended.
    class Session final : public PrinterSession {
    public:
        Session(RecordingDocumentPrinter& owner, QString name, const pdf::PageFormat& format,
                std::optional<QString> printer)
            : _owner(owner), _gate(owner._gate), _name(std::move(name)), _format(format), _printer(std::move(printer)),
              _buffer(format, _name), _holdAfter(owner.holdAfter) {
            std::lock_guard lock(_gate->mutex);
            ++_gate->sessions;
        }
        ~Session() override {
            std::lock_guard lock(_gate->mutex);
            --_gate->sessions;
            _gate->changed.notify_all();
        }
        QPagedPaintDevice& device() override { return _buffer.device(); }
        pdf::PageFormat format() const override { return _format; }
        void abort() override {
            if (_ended) return;
            _ended = true;
            _owner.abortedJobs.push_back({_name, _done});
        }
        void painted(int done, int total) override {
            _done = done;
            _owner.paintedSteps = done;
            _owner.paintTotal = total;
            if (_holdAfter && done == *_holdAfter) {
                _owner.holding = true;
                std::unique_lock lock(_gate->mutex);
                _gate->changed.wait(lock, [&] { return _gate->released; });
                _owner.holding = false;
            }
        }
        void finish() override {
            if (_ended) return;
            _ended = true;
            const QByteArray pdf = _buffer.finish({});
            if (_printer) {
                _owner.directJobs.push_back({*_printer, _name, _format, pdf});
            } else {
                _owner.dialogJobs.push_back({_name, _format, pdf});
            }
        }

    private:
        RecordingDocumentPrinter& _owner;
        std::shared_ptr<Gate> _gate;
        QString _name;
        pdf::PageFormat _format;
        std::optional<QString> _printer;
        pdf::PdfBuffer _buffer;
        std::optional<int> _holdAfter;
        int _done = 0;
        bool _ended = false;
    };

    std::unique_ptr<PrinterSession> openSession(const QString& name, const pdf::PageFormat& format,
                                                std::optional<QString> printer) {
        ++sessionsOpened;
        paintedSteps = 0;
        paintTotal = 0;
        {
            std::lock_guard lock(_gate->mutex);
            _gate->released = false;
        }
        return std::make_unique<Session>(*this, name, format, std::move(printer));
    }

    std::shared_ptr<Gate> _gate = std::make_shared<Gate>();

    void failIfAsked() {
        if (!failNextPrint) return;
        failNextPrint = false;
        throw std::runtime_error("printer offline");
    }
};

}  // namespace shelvora::testing
