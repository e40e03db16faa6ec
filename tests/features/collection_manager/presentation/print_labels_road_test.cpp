#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/print_labels/print_label_store_fixture.h"
#include "core/printing/labels/label_sheet_pdf.h"
#include "core/printing/pdf_page_images.h"
#include "core/printing/pdf_test_support.h"
#include "core/printing/recording_document_printer.h"
#include "core/widgets/print_progress_dialog.h"
#include "core/services/barcode_decoder.h"
#include "core/services/barcode_encoder.h"
#include "core/services/implementations/sqlite/sqlite_print_label_service.h"
#include "core/theme/app_assets.h"
#include "core/utils/background_executor.h"
#include "features/collection_manager/data/collection_accession_settings_repository.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "core/domain/print_labels/label_sheet_grid.h"
#include "core/domain/print_labels/page_layout_presets.h"
#include "features/collection_manager/presentation/collections/collections_batch_bar.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "collections_label_road_fixture.h"
#include "features/collection_manager/presentation/print_labels/print_labels_generate_tab.h"
#include "features/collection_manager/presentation/print_labels/print_labels_page.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

// The road of a week's new copies becoming barcode labels in local mode: a record ticked on the
// collections page, its label list made, the Print Labels page opened on it, and the sheet saved
// as a PDF whose barcodes scan.
class PrintLabelsRoad : public testing::CollectionsLabelRoadTest {
protected:
    PrintLabelsPageServices labelServices() {
        PrintLabelsPageServices result;
        result.labels = [labels = this->labelService] { return std::static_pointer_cast<PrintLabelService>(labels); };
        result.printer = std::make_shared<testing::RecordingDocumentPrinter>();
        result.tenantId = [] { return std::string(kTenant); };
        result.loadLayoutPresets = [] {
            return print_labels::loadPrintLabelLayoutPresets(
                AppAssets::path(QStringLiteral("printing/print_label_print_presets.json")).toStdString());
        };
        // The librarian presses "Save PDF" in the generate dialog and keeps the suggested name.
        result.dialogs.generate = [](QWidget*, const PrintLabelGenerateRequest&) { return std::optional<std::string>("pdf"); };
        result.dialogs.savePath = [this](QWidget*, const QString&, const QString& fileName) {
            savedName = fileName;
            return std::optional<std::filesystem::path>(folder.filePath(fileName).toStdString());
        };
        return result;
    }

    QTemporaryDir folder;
    QString savedName;
};

TEST_F(PrintLabelsRoad, ARecordWithThreeCopiesBecomesThreeLabelsWhoseBarcodesScan) {
    catalogue("Dune", {"D-1", "D-2", "D-3"}, "813.54 HER");
    catalogue("Emma", {"E-1"}, "823.7 AUS");
    auto services = this->services();
    std::vector<Json> savedRows;
    Json templateUsed;
    Json layoutUsed;
    services.openLabelPrinting = [&](QWidget*, const std::string& listId) {
        // The collections page waits here until the librarian leaves the label workspace.
        PrintLabelsPage labels(labelServices(), listId);
        labels.resize(1400, 900);
        labels.show();
        ASSERT_TRUE(processEventsUntil([&] { return labels.hasLoaded() && !labels.isLoading(); }));
        ASSERT_TRUE(processEventsUntil([&] { return labels.state().listItems.size() == 3; }));
        EXPECT_EQ(labels.state().activeListId, listId);
        EXPECT_EQ(labels.state().selectedListIds, std::vector<std::string>{listId});
        bool ended = false;
        bool succeeded = false;
        QObject::connect(&labels, &PrintLabelsPage::generationEnded, [&](bool ok) {
            ended = true;
            succeeded = ok;
        });
        labels.generateTab()->generateButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return ended; }, 20000));
        EXPECT_TRUE(succeeded);
        EXPECT_EQ(labels.notice(), std::optional<QString>("Labels generated."));
        savedRows = labels.state().listItems;
        templateUsed = print_labels::selectedLabelTemplate(labels.state());
        layoutUsed = print_labels::currentPageLayout(labels.state());
        QThreadPool::globalInstance()->waitForDone();
    };
    auto page = std::make_unique<CollectionsPage>(services);
    page->resize(1400, 900);
    page->show();
    settle(*page);
    for (const auto& row : page->items().rows()) {
        if (row.title == "Dune") page->setRowSelected(row.id, true);
    }
    page->batchBar()->labelsButton()->click();
    settle(*page);

    ASSERT_FALSE(savedName.isEmpty());
    EXPECT_TRUE(savedName.startsWith("Collection-labels-")) << savedName.toStdString();
    QFile file(folder.filePath(savedName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    ASSERT_EQ(savedRows.size(), 3u);
    // Where the three labels stand on the sheet, and so their barcodes.
    const auto sheet = labels::buildLabelSheetPdf(templateUsed, layoutUsed, nullptr, savedRows, *makeZintBarcodeEncoder());
    ASSERT_EQ(sheet.labels.size(), 3u);
    const auto pages = testing::rendered(pdf, 300);
    if (!pages) GTEST_SKIP() << "poppler's pdftoppm is not installed";
    ASSERT_EQ(pages->size(), 1u);
    const auto decoder = makeZxingBarcodeDecoder();
    const auto canvas = print_labels::labelCanvasSizeMm(templateUsed);
    std::vector<std::string> scanned;
    for (const auto& label : sheet.labels) {
        // The starter template's barcode: 5, 10, 40 x 8 mm on a 50 x 25 mm label.
        const double sx = label.rectPt.width() / canvas.width;
        const double sy = label.rectPt.height() / canvas.height;
        const QRectF bars(label.rectPt.x() + 5 * sx, label.rectPt.y() + 10 * sy, 40 * sx, 8 * sy);
        scanned.push_back(decoder->decode(testing::crop((*pages)[label.page], bars, 300)).value_or("(none)"));
    }
    EXPECT_EQ(scanned, (std::vector<std::string>{"D-1", "D-2", "D-3"}));
    const Json lists = labelService->getWorkspace(kTenant)["label_lists"];
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_FALSE(lists[0].value("last_generated_at", Json()).is_null());
}

// A print can be stopped: the list ticked, Print, Cancel while the labels go to the printer (the
// window answers meanwhile), nothing printed; then the same list saved as a PDF of every label.
TEST_F(PrintLabelsRoad, APrintCancelledHalfWayPrintsNothingAndTheListStillSavesAsAPdf) {
    std::vector<std::string> accessions;
    for (int i = 0; i < 120; ++i) accessions.push_back("S-" + std::to_string(1000 + i));
    const std::string listId = makeList(catalogue("Dune", accessions, "813.54 HER"), "Shelf S");
    auto printer = std::make_shared<testing::RecordingDocumentPrinter>();
    printer->holdAfter = 10;
    std::string output = "print";
    PrintLabelsPageServices services = labelServices();
    services.printer = printer;
    services.dialogs.generate = [&](QWidget*, const PrintLabelGenerateRequest&) { return std::optional<std::string>(output); };
    PrintLabelsPage labels(services);
    labels.resize(1400, 900);
    labels.show();
    ASSERT_TRUE(processEventsUntil([&] { return labels.hasLoaded() && !labels.isLoading(); }));
    labels.tickList(listId, true);
    ASSERT_TRUE(processEventsUntil([&] { return labels.state().listItems.size() == accessions.size(); }));
    std::optional<bool> ended;
    QObject::connect(&labels, &PrintLabelsPage::generationEnded, [&](bool ok) { ended = ok; });

    labels.generateTab()->generateButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return printer->holding.load(); }));
    ASSERT_NE(labels.printProgress(), nullptr);
    QTest::mouseClick(labels.printProgress()->cancelButton(), Qt::LeftButton);
    printer->release();
    ASSERT_TRUE(processEventsUntil([&] { return ended.has_value(); }, 60000));
    EXPECT_FALSE(*ended);
    ASSERT_EQ(printer->abortedJobs.size(), 1u);
    EXPECT_EQ(printer->abortedJobs[0].painted, 10);
    EXPECT_TRUE(printer->dialogJobs.empty());
    EXPECT_EQ(labels.notice(), std::optional<QString>("Printing was cancelled."));

    ended.reset();
    output = "pdf";
    labels.generateTab()->generateButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return ended.has_value(); }, 60000));
    EXPECT_TRUE(*ended);
    ASSERT_FALSE(savedName.isEmpty());
    QFile file(folder.filePath(savedName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    if (const auto text = testing::popplerOutput(QStringLiteral("pdftotext"), pdf)) {
        EXPECT_TRUE(text->contains("S-1000"));
        EXPECT_TRUE(text->contains("S-1119"));
    }
    QThreadPool::globalInstance()->waitForDone();
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
