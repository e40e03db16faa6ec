#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/printing/recording_document_printer.h"
#include "core/widgets/print_progress_dialog.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"
#include "features/collection_manager/presentation/print_labels/print_labels_page.h"
#include "print_labels_page_fixture.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;
using testing::processEventsUntil;

// Printing a long sheet: the labels are painted once, on a worker, straight onto the printer,
// with the page answering events meanwhile and a Cancel that drops the job.
class PrintLabelsPrintTest : public testing::PrintLabelsPageFixture {
protected:
    static constexpr int kLabels = 2000;

    void SetUp() override {
        testing::PrintLabelsPageFixture::SetUp();
        std::vector<Json> rows;
        for (int i = 0; i < kLabels; ++i) {
            const std::string accession = "ACC-" + std::to_string(100000 + i);
            rows.push_back(Json{{"title", "Title " + std::to_string(i)}, {"accession_number", accession},
                                {"barcode_value", accession}});
        }
        labels->workspace = Json{{"label_lists", Json::array({Json{{"id", "L1"}, {"name", "Shelf"},
                                                                   {"items_count", kLabels},
                                                                   {"source_type", "collections"}}})}};
        labels->details["L1"] = rows;
        PrintLabelsPageServices services = baseServices();
        services.dialogs.generate = [](QWidget*, const PrintLabelGenerateRequest&) {
            return std::optional<std::string>("print");
        };
        page = std::make_unique<PrintLabelsPage>(services, std::string("L1"));
        page->resize(1400, 900);
        page->show();
        settle();
        QObject::connect(page.get(), &PrintLabelsPage::generationEnded, [this](bool ok) {
            ended = true;
            succeeded = ok;
        });
    }

    // Starts Print and waits until the worker holds after `holdAfter` labels; meanwhile a 10 ms
    // timer must keep firing on the UI thread.
    void startHeldPrint(int holdAfter) {
        printer->holdAfter = holdAfter;
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        page->openGenerateLabelsDialog();
        ASSERT_TRUE(processEventsUntil([&] { return printer->holding.load(); }));
        const int before = ticks;
        testing::processEventsFor(60);
        // The event loop runs while the printer is being painted.
        EXPECT_GT(ticks, before);
        EXPECT_FALSE(ended);
        ASSERT_NE(page->printProgress(), nullptr);
        EXPECT_TRUE(page->printProgress()->isVisible());
        EXPECT_TRUE(page->printProgress()->cancelButton()->isEnabled());
    }

    bool ended = false;
    bool succeeded = false;
};

TEST_F(PrintLabelsPrintTest, PrintPaintsOnAWorkerOnceAndProgressReachesTheTotal) {
    startHeldPrint(kLabels / 2);
    ASSERT_TRUE(processEventsUntil([&] { return page->printProgress()->bar()->value() >= kLabels / 2; }));
    EXPECT_EQ(page->printProgress()->bar()->maximum(), kLabels);
    printer->release();
    ASSERT_TRUE(processEventsUntil([&] { return ended; }, 60000));
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(printer->paintedSteps.load(), kLabels);
    EXPECT_EQ(printer->paintTotal.load(), kLabels);
    // One job, painted once: no PDF was composed for the print beside it.
    EXPECT_EQ(printer->sessionsOpened, 1);
    ASSERT_EQ(printer->dialogJobs.size(), 1u);
    EXPECT_TRUE(printer->dialogJobs[0].pdf.startsWith("%PDF"));
    EXPECT_TRUE(printer->abortedJobs.empty());
    EXPECT_EQ(page->notice(), std::optional<QString>("Labels generated."));
    EXPECT_TRUE(processEventsUntil([&] { return page->printProgress() == nullptr; }));
}

TEST_F(PrintLabelsPrintTest, CancelStopsBetweenLabelsAndLeavesAnAbortedJob) {
    startHeldPrint(300);
    page->printProgress()->cancelButton()->click();
    EXPECT_FALSE(page->printProgress()->cancelButton()->isEnabled());
    printer->release();
    ASSERT_TRUE(processEventsUntil([&] { return ended; }, 60000));
    EXPECT_FALSE(succeeded);
    ASSERT_EQ(printer->abortedJobs.size(), 1u);
    EXPECT_EQ(printer->abortedJobs[0].painted, 300);
    EXPECT_TRUE(printer->dialogJobs.empty());
    EXPECT_TRUE(printer->directJobs.empty());
    EXPECT_EQ(page->notice(), std::optional<QString>("Printing was cancelled."));
    EXPECT_FALSE(page->isBusy());
}

TEST_F(PrintLabelsPrintTest, APrinterThatCannotBeOpenedFailsTheRunWithoutANote) {
    printer->failNextPrint = true;
    page->openGenerateLabelsDialog();
    ASSERT_TRUE(processEventsUntil([&] { return ended; }));
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(page->noticeType(), AppNotificationType::error);
    EXPECT_EQ(page->printProgress(), nullptr);
    EXPECT_EQ(printer->sessionsOpened, 0);
    EXPECT_FALSE(page->isBusy());
}

TEST_F(PrintLabelsPrintTest, APrintDialogClosedWithoutPrintingPaintsNothing) {
    printer->dialogDeclines = true;
    page->openGenerateLabelsDialog();
    ASSERT_TRUE(processEventsUntil([&] { return ended; }));
    EXPECT_EQ(printer->paintedSteps.load(), 0);
    EXPECT_TRUE(printer->dialogJobs.empty());
    EXPECT_TRUE(printer->abortedJobs.empty());
    EXPECT_EQ(page->printProgress(), nullptr);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
