#include "core/widgets/document_print_note.h"

#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>
#include <string>

#include "core/printing/pdf/pdf_fonts.h"
#include "core/printing/pdf/pdf_surface.h"
#include "core/printing/recording_document_printer.h"
#include "core/widgets/print_progress_dialog.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

// A document of `pages` pages, each with one line, as the receipts, account documents and
// stock-check reports lay theirs out.
PrintJob pagedJob(int pages) {
    PrintJob job;
    job.name = QStringLiteral("report.pdf");
    job.format = {210, 297, 20, 20, 20, 20};
    job.pages = pages;
    job.paint = [pages](QPagedPaintDevice& device, const pdf::PageFormat& format) {
        pdf::Surface surface(device, format, pdf::documentFonts(false, false), false, true);
        for (int page = 0; page < pages; ++page) {
            if (page > 0) surface.newPage();
            surface.text(QRectF(60, 60, 300, 40), QStringLiteral("Page %1").arg(page + 1), pdf::textStyle(12, false),
                         pdf::TextAlign::Left);
        }
    };
    return job;
}

class DocumentPrintNoteTest : public ::testing::Test {
protected:
    void TearDown() override {
        printer.release();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
    }
    DocumentPrintEnded recordEnd() {
        return [this](DocumentPrintEnd end, const std::string& failure) {
            ended = end;
            failureText = failure;
        };
    }

    QWidget owner;
    testing::RecordingDocumentPrinter printer;
    std::optional<DocumentPrintEnd> ended;
    std::string failureText;
};

TEST_F(DocumentPrintNoteTest, PaintsOnAWorkerCountingPagesWhileTheWindowAnswers) {
    owner.show();
    printer.holdAfter = 3;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    PrintProgressDialog* note = printDocumentWithNote(&owner, printer, pagedJob(8), std::nullopt, recordEnd());
    ASSERT_NE(note, nullptr);
    QPointer<PrintProgressDialog> shown(note);
    ASSERT_TRUE(processEventsUntil([&] { return printer.holding.load(); }));
    const int before = ticks;
    testing::processEventsFor(60);
    EXPECT_GT(ticks, before);  // the event loop runs while the printer is painted
    EXPECT_FALSE(ended);
    ASSERT_TRUE(processEventsUntil([&] { return shown && shown->statusText().contains(QStringLiteral("3 of 8")); }))
        << (shown ? shown->statusText().toStdString() : std::string("note gone"));
    printer.release();
    ASSERT_TRUE(processEventsUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(*ended, DocumentPrintEnd::Printed);
    EXPECT_EQ(printer.paintedSteps.load(), 8);
    ASSERT_EQ(printer.dialogJobs.size(), 1u);
    EXPECT_EQ(printer.dialogJobs[0].name, QStringLiteral("report.pdf"));
    EXPECT_TRUE(printer.abortedJobs.empty());
    EXPECT_TRUE(processEventsUntil([&] { return shown.isNull() || !shown->isVisible(); }));
}

TEST_F(DocumentPrintNoteTest, CancelStopsBeforeTheNextPageAndAbortsTheJob) {
    owner.show();
    printer.holdAfter = 2;
    QPointer<PrintProgressDialog> note = printDocumentWithNote(&owner, printer, pagedJob(50), std::nullopt, recordEnd());
    ASSERT_TRUE(processEventsUntil([&] { return printer.holding.load(); }));
    ASSERT_TRUE(note);
    note->cancelButton()->click();
    printer.release();
    ASSERT_TRUE(processEventsUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(*ended, DocumentPrintEnd::Cancelled);
    ASSERT_EQ(printer.abortedJobs.size(), 1u);
    EXPECT_EQ(printer.abortedJobs[0].painted, 2);
    EXPECT_TRUE(printer.dialogJobs.empty());
}

TEST_F(DocumentPrintNoteTest, DirectPrinterDialogClosedAndFailures) {
    // A printer chosen beforehand gets the job without a dialog.
    printer.systemPrinters = {{QStringLiteral("Office"), false}, {QStringLiteral("Roll"), true}};
    const auto target = defaultPrinterTarget(printer);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->name, QStringLiteral("Roll"));
    printDocumentWithNote(&owner, printer, pagedJob(1), target, recordEnd());
    ASSERT_TRUE(processEventsUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(*ended, DocumentPrintEnd::Printed);
    ASSERT_EQ(printer.directJobs.size(), 1u);
    EXPECT_EQ(printer.directJobs[0].printer, QStringLiteral("Roll"));

    printer.systemPrinters = {{QStringLiteral("Office"), false}};
    EXPECT_FALSE(defaultPrinterTarget(printer));

    // The dialog closed without printing: nothing painted, no note.
    ended.reset();
    printer.dialogDeclines = true;
    EXPECT_EQ(printDocumentWithNote(&owner, printer, pagedJob(1), std::nullopt, recordEnd()), nullptr);
    EXPECT_EQ(ended, DocumentPrintEnd::NotPrinted);
    printer.dialogDeclines = false;

    // A printer that cannot be opened fails where Print was asked; one that fails while painting
    // reaches the end with its failure.
    printer.failNextPrint = true;
    EXPECT_THROW(printDocumentWithNote(&owner, printer, pagedJob(1), std::nullopt, recordEnd()), std::runtime_error);
    ended.reset();
    PrintJob broken = pagedJob(1);
    broken.paint = [](QPagedPaintDevice&, const pdf::PageFormat&) { throw std::runtime_error("toner out"); };
    printDocumentWithNote(&owner, printer, std::move(broken), std::nullopt, recordEnd());
    ASSERT_TRUE(processEventsUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(*ended, DocumentPrintEnd::Failed);
    EXPECT_EQ(failureText, "toner out");
    EXPECT_EQ(printer.abortedJobs.size(), 1u);
}

// A receipt or account document is laid out on a worker before the printer is chosen: the window
// answers meanwhile, a layout that fails opens no printer and ends as failed, and a download hands
// the built PDF over under the job's name.
TEST_F(DocumentPrintNoteTest, TheDocumentIsBuiltOnAWorkerBeforeThePrinterIsChosen) {
    owner.show();
    std::atomic<bool> building{false};
    std::atomic<bool> letGo{false};
    std::atomic<bool> builtOnUiThread{true};
    QThread* const uiThread = QThread::currentThread();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    buildAndPrintDocument(&owner, printer,
                          [&] {
                              builtOnUiThread = QThread::currentThread() == uiThread;
                              building = true;
                              while (!letGo) QThread::msleep(2);
                              return pagedJob(2);
                          },
                          std::nullopt, recordEnd());
    ASSERT_TRUE(processEventsUntil([&] { return building.load(); }));
    const int before = ticks;
    testing::processEventsFor(60);
    EXPECT_GT(ticks, before);
    EXPECT_EQ(printer.sessionsOpened, 0);  // the dialog comes once the document is ready
    letGo = true;
    ASSERT_TRUE(processEventsUntil([&] { return ended.has_value(); }));
    EXPECT_FALSE(builtOnUiThread.load());
    EXPECT_EQ(*ended, DocumentPrintEnd::Printed);
    ASSERT_EQ(printer.dialogJobs.size(), 1u);
    EXPECT_EQ(printer.paintedSteps.load(), 2);

    struct Case {
        const char* name;
        std::function<PrintJob()> build;
        bool printerFails;
        DocumentHandOver handOver;
        DocumentPrintEnd end;
        const char* failure;
        int sessions;
        std::size_t shared;
    };
    const std::vector<Case> cases = {
        {"layout fails", [] () -> PrintJob { throw std::runtime_error("fonts missing"); }, false,
         DocumentHandOver::Print, DocumentPrintEnd::Failed, "fonts missing", 0, 0},
        {"printer fails to open", [] { return pagedJob(1); }, true, DocumentHandOver::Print, DocumentPrintEnd::Failed,
         "printer offline", 0, 0},
        {"download", [] {
             PrintJob job = pagedJob(1);
             job.pdf = QByteArrayLiteral("%PDF-1.4 built");
             return job;
         }, false, DocumentHandOver::Share, DocumentPrintEnd::Printed, "", 0, 1},
        {"download refused", [] { return pagedJob(1); }, true, DocumentHandOver::Share, DocumentPrintEnd::Failed,
         "printer offline", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::RecordingDocumentPrinter own;
        own.failNextPrint = c.printerFails;
        ended.reset();
        failureText.clear();
        buildAndPrintDocument(&owner, own, c.build, std::nullopt, recordEnd(), c.handOver);
        ASSERT_TRUE(processEventsUntil([&] { return ended.has_value(); }));
        EXPECT_EQ(*ended, c.end);
        EXPECT_EQ(failureText, c.failure);
        EXPECT_EQ(own.sessionsOpened, c.sessions);
        ASSERT_EQ(own.shared.size(), c.shared);
        if (c.shared > 0) {
            EXPECT_EQ(own.shared[0].pdf, QByteArrayLiteral("%PDF-1.4 built"));
            EXPECT_EQ(own.shared[0].fileName, QStringLiteral("report.pdf"));
        }
    }

    // A page closed while its document is laid out hears nothing back.
    auto closing = std::make_unique<QWidget>();
    letGo = false;
    building = false;
    bool heard = false;
    buildAndPrintDocument(closing.get(), printer,
                          [&] {
                              building = true;
                              while (!letGo) QThread::msleep(2);
                              return pagedJob(1);
                          },
                          std::nullopt, [&](DocumentPrintEnd, const std::string&) { heard = true; });
    ASSERT_TRUE(processEventsUntil([&] { return building.load(); }));
    closing.reset();
    letGo = true;
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(50);
    EXPECT_FALSE(heard);
    EXPECT_EQ(printer.dialogJobs.size(), 1u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
