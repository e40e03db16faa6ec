#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/print_labels/print_label_store_fixture.h"
#include "core/printing/labels/label_sheet_pdf.h"
#include "core/printing/pdf_page_images.h"
#include "core/printing/recording_document_printer.h"
#include "core/services/barcode_decoder.h"
#include "core/services/barcode_encoder.h"
#include "core/services/implementations/sqlite/sqlite_print_label_service.h"
#include "core/theme/app_assets.h"
#include "core/domain/print_labels/label_sheet_grid.h"
#include "core/domain/print_labels/label_template.h"
#include "core/domain/print_labels/page_layout_presets.h"
#include "features/collection_manager/presentation/print_labels/label_manager_table.h"
#include "features/collection_manager/presentation/print_labels/label_templates_tab.h"
#include "features/collection_manager/presentation/print_labels/page_layout_tab.h"
#include "features/collection_manager/presentation/print_labels/print_labels_generate_tab.h"
#include "features/collection_manager/presentation/print_labels/print_labels_page.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

constexpr const char* kSheetPreset = "A4 3 x 7 (63.5 x 38.1 mm)";

// A librarian's own QR label in local mode: the starter barcode template copied and given a QR of
// the accession number, a stock 3 x 7 sheet made the default, and 21 copies printed to one PDF
// page whose every label sits in its slot and whose QR codes scan.
class PrintLabelsManagerRoad : public testing::PrintLabelStoreTest {
protected:
    ~PrintLabelsManagerRoad() override { QThreadPool::globalInstance()->waitForDone(); }

    PrintLabelsPageServices services() {
        PrintLabelsPageServices result;
        result.labels = [labels = labelService] { return std::static_pointer_cast<PrintLabelService>(labels); };
        result.printer = std::make_shared<testing::RecordingDocumentPrinter>();
        result.tenantId = [] { return std::string(kTenant); };
        result.loadLayoutPresets = [] {
            return print_labels::loadPrintLabelLayoutPresets(
                AppAssets::path(QStringLiteral("printing/print_label_print_presets.json")).toStdString());
        };
        // The designer: the librarian narrows the starter's three elements to the left half and
        // adds a QR bound to the accession number on the right.
        result.editTemplate = [](QWidget*, const Json& draft) -> std::optional<Json> {
            Json edited = draft;
            Json& elements = edited["design"]["elements"];
            for (Json& element : elements) {
                element["x"] = 2;
                element["w"] = 27;
            }
            Json qr = print_labels::createLabelElement("qr", static_cast<int>(elements.size()), SystemTime{});
            qr["binding"] = "accession_number";
            qr["x"] = 31;
            qr["y"] = 3;
            qr["w"] = 17;
            qr["h"] = 17;
            elements.push_back(qr);
            return edited;
        };
        result.dialogs.generate = [](QWidget*, const PrintLabelGenerateRequest&) { return std::optional<std::string>("pdf"); };
        result.dialogs.savePath = [this](QWidget*, const QString&, const QString& fileName) {
            savedName = fileName;
            return std::optional<std::filesystem::path>(folder.filePath(fileName).toStdString());
        };
        return result;
    }

    void settle(PrintLabelsPage& page) {
        ASSERT_TRUE(processEventsUntil([&] {
            return page.hasLoaded() && !page.isLoading() && !page.isBusy() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        }, 20000));
        testing::processEventsFor(10);
    }

    std::shared_ptr<SqlitePrintLabelService> labelService = std::make_shared<SqlitePrintLabelService>(store());
    QTemporaryDir folder;
    QString savedName;
};

TEST_F(PrintLabelsManagerRoad, AQrTemplateOnAStockSheetPrintsTwentyOneScannableLabelsOnOnePage) {
    std::vector<std::string> accessions;
    for (int i = 1; i <= 21; ++i) accessions.push_back("ACC-" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    const std::string listId = makeList(catalogue("Dune", accessions, "813.54 HER"), "Week 51");

    PrintLabelsPage page(services(), listId);
    page.resize(1400, 900);
    page.show();
    settle(page);

    // Copy the starter barcode template and add the QR.
    page.setActiveTab(1);
    auto* templates = page.templatesTab();
    ASSERT_TRUE(templates && templates->table());
    int starterRow = -1;
    for (int r = 0; r < static_cast<int>(templates->visibleRows().size()); ++r) {
        if (templates->visibleRows()[r].value("id", "") == "starter-barcode-label") starterRow = r;
    }
    ASSERT_GE(starterRow, 0);
    ASSERT_TRUE(templates->table()->triggerRowAction(starterRow, "Copy & Modify"));
    settle(page);
    EXPECT_EQ(page.notice(), std::optional<QString>("Template saved."));
    const Json saved = page.state().templates.back();
    EXPECT_EQ(saved["name"], "Barcode Label Copy");
    EXPECT_EQ(page.state().selectedTemplateId, saved["id"].get<std::string>());
    EXPECT_EQ(page.templatesTab()->previewed()["id"], saved["id"]);

    // Choose the stock 3 x 7 sheet as the default layout.
    page.setActiveTab(2);
    auto* layouts = page.layoutTab();
    int sheetRow = -1;
    for (int r = 0; r < static_cast<int>(layouts->rows().size()); ++r) {
        if (layouts->rows()[r].name == kSheetPreset) sheetRow = r;
    }
    ASSERT_GE(sheetRow, 0);
    ASSERT_TRUE(layouts->table()->triggerRowAction(sheetRow, "Set Default"));
    settle(page);
    EXPECT_EQ(page.notice(), std::optional<QString>("Default page layout updated."));
    EXPECT_TRUE(page.layoutTab()->rows()[sheetRow].isDefault);
    const Json layout = print_labels::currentPageLayout(page.state());
    EXPECT_EQ(layout["columns"], 3);
    EXPECT_EQ(layout["rows"], 7);
    // The choice is stored: a new page opens on it.
    {
        PrintLabelsPage again(services());
        again.show();
        settle(again);
        EXPECT_EQ(print_labels::currentPageLayout(again.state()), layout);
    }

    // Generate the list to PDF.
    page.setActiveTab(0);
    ASSERT_TRUE(processEventsUntil([&] { return page.state().listItems.size() == 21; }, 20000));
    bool ended = false;
    QObject::connect(&page, &PrintLabelsPage::generationEnded, [&](bool ok) { ended = ok; });
    page.generateTab()->generateButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return ended; }, 30000));
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_FALSE(savedName.isEmpty());
    QFile file(folder.filePath(savedName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();

    const Json labelTemplate = print_labels::selectedLabelTemplate(page.state());
    EXPECT_EQ(labelTemplate["id"], saved["id"]);
    const auto sheet = labels::buildLabelSheetPdf(labelTemplate, layout, nullptr, page.state().listItems, *makeZintBarcodeEncoder());
    ASSERT_EQ(sheet.labels.size(), 21u);
    ASSERT_EQ(sheet.pages.size(), 1u);
    // Every label in its slot of the 3 x 7 grid.
    const double mm = print_labels::kPointsPerMm;
    for (int i = 0; i < 21; ++i) {
        const QRectF slot(mm * (layout["margin_left"].get<double>() + (i % 3) * (63.5 + layout["column_gap"].get<double>())),
                          mm * (layout["margin_top"].get<double>() + (i / 3) * (38.1 + layout["row_gap"].get<double>())),
                          63.5 * mm, 38.1 * mm);
        EXPECT_EQ(sheet.labels[i].page, 0);
        EXPECT_NEAR(sheet.labels[i].rectPt.x(), slot.x(), 0.5) << i;
        EXPECT_NEAR(sheet.labels[i].rectPt.y(), slot.y(), 0.5) << i;
        EXPECT_NEAR(sheet.labels[i].rectPt.width(), slot.width(), 0.5) << i;
    }
    const auto pages = testing::rendered(pdf, 300);
    if (!pages) GTEST_SKIP() << "poppler's pdftoppm is not installed";
    ASSERT_EQ(pages->size(), 1u);
    const auto decoder = makeZxingBarcodeDecoder();
    const auto canvas = print_labels::labelCanvasSizeMm(labelTemplate);
    std::vector<std::string> scanned;
    for (const auto& label : sheet.labels) {
        const double sx = label.rectPt.width() / canvas.width;
        const double sy = label.rectPt.height() / canvas.height;
        // The QR's box with a millimetre of quiet room around it.
        const QRectF box(label.rectPt.x() + 30 * sx, label.rectPt.y() + 2 * sy, 19 * sx, 19 * sy);
        scanned.push_back(decoder->decode(testing::crop((*pages)[label.page], box, 300)).value_or("(none)"));
    }
    std::vector<std::string> expected;
    for (const Json& row : page.state().listItems) expected.push_back(row.value("accession_number", ""));
    EXPECT_EQ(scanned, expected);
    EXPECT_EQ(expected.front(), "ACC-01");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
