#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "core/printing/pdf_test_support.h"
#include "core/printing/recording_document_printer.h"
#include "core/widgets/ui_timer.h"
#include "features/collection_manager/presentation/print_labels/label_preview.h"
#include "features/collection_manager/presentation/print_labels/label_preview_panel.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"
#include "features/collection_manager/presentation/print_labels/print_labels_generate_tab.h"
#include "features/collection_manager/presentation/print_labels/print_labels_page.h"
#include "print_labels_page_fixture.h"
#include "support/fake_print_label_service.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;
using testing::FakePrintLabelService;
using testing::processEventsUntil;

Json copyRow(const std::string& title, const std::string& accession) {
    return Json{{"title", title}, {"accession_number", accession}, {"barcode_value", accession}};
}

PrinterTarget target(const char* name, bool isDefault = false) {
    PrinterTarget printer;
    printer.name = QString::fromUtf8(name);
    printer.isDefault = isDefault;
    return printer;
}

Json listRow(const std::string& id, const std::string& name, int items) {
    return Json{{"id", id}, {"name", name}, {"items_count", items}, {"source_type", "collections"}};
}

class PrintLabelsPageTest : public testing::PrintLabelsPageFixture {
protected:
    PrintLabelsPageServices services() {
        PrintLabelsPageServices result = baseServices();
        result.dialogs.generate = [this](QWidget*, const PrintLabelGenerateRequest& request) {
            requests.push_back(request);
            return generateAnswer;
        };
        result.dialogs.savePath = [this](QWidget*, const QString& title, const QString& fileName) {
            savedNames.push_back(fileName);
            EXPECT_EQ(title, "Save PDF");
            return std::optional<std::filesystem::path>(std::filesystem::path(folder.path().toStdString()) /
                                                        fileName.toStdString());
        };
        result.dialogs.typedConfirm = [this](QWidget*, const TypedConfirmationTexts& texts) {
            codes.push_back(texts.confirmationText);
            return true;
        };
        if (!zone.empty()) result.timezone = [this] { return zone; };
        if (!datePattern.empty()) result.datePattern = [this] { return datePattern; };
        return result;
    }

    void open(std::optional<std::string> initialListId = std::nullopt) {
        page = std::make_unique<PrintLabelsPage>(services(), std::move(initialListId));
        page->resize(1400, 900);
        page->show();
        settle();
    }

    void runGeneration(const std::string& output = "pdf") {
        generateAnswer = output;
        bool ended = false;
        auto connection = QObject::connect(page.get(), &PrintLabelsPage::generationEnded, [&](bool) { ended = true; });
        page->openGenerateLabelsDialog();
        ASSERT_TRUE(processEventsUntil([&] {
            if (clock) clock->advance(120);
            return ended;
        }));
        QObject::disconnect(connection);
        settle();
    }

    QByteArray savedPdf(const QString& name) {
        QFile file(folder.filePath(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    std::vector<PrintLabelGenerateRequest> requests;
    std::optional<std::string> generateAnswer = std::string("pdf");
    std::vector<QString> savedNames;
    std::vector<QString> codes;
    std::string zone;
    std::string datePattern;
    QTemporaryDir folder;
    std::unique_ptr<ManualUiTimeSource> clock = std::make_unique<ManualUiTimeSource>();
};

TEST_F(PrintLabelsPageTest, OpensOnTheNewListWithScopedProfilesAndTheDefaultPrinter) {
    labels->workspace = Json{{"label_lists", Json::array({listRow("L1", "Week 3", 2)})},
                             {"printer_calibration_profiles", Json::array({Json{{"id", "W1"}}, Json{{"id", "W2"}}})}};
    labels->details["L1"] = {copyRow("Dune", "D-1"), copyRow("Emma", "E-1")};
    labels->failScopedProfiles = true;
    printer->systemPrinters = {target("beta"), target("Zeta", true), target("Alpha")};
    open(std::string("L1"));

    EXPECT_EQ(page->state().activeListId, "L1");
    EXPECT_EQ(page->state().listItems.size(), 2u);
    EXPECT_EQ(page->state().printerProfiles.size(), 2u);
    EXPECT_FALSE(page->notice());
    std::vector<std::string> names;
    for (const auto& listed : page->systemPrinters()) names.push_back(listed.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Zeta", "Alpha", "beta"}));
    EXPECT_EQ(page->selectedPrinter()->name, "Zeta");
    EXPECT_EQ(labels->callsOf("getPrinterCalibrationProfiles").at(0).arguments["user"], "librarian@example.org");

    auto* tab = page->generateTab();
    ASSERT_TRUE(tab->listTable());
    EXPECT_TRUE(tab->listTable()->rowTicked(0));
    EXPECT_EQ(tab->totalItemsFigure(), "2");
    EXPECT_EQ(tab->countLabel()->text(), "1 saved lists found");
    tab->searchField()->setText(QStringLiteral("nothing"));
    EXPECT_FALSE(tab->listTable());
    EXPECT_EQ(tab->emptyState()->text(), "No saved label lists match this search.");
}

TEST_F(PrintLabelsPageTest, LastGeneratedReadsAsTheOrganizationsDate) {
    Json made = listRow("L1", "Week 3", 2);
    made["last_generated_at"] = "2026-12-29T19:30:00.000Z";
    labels->workspace = Json{{"label_lists", Json::array({made, listRow("L2", "Never made", 1)})}};
    zone = "Asia/Dhaka";
    datePattern = "d/m/Y";
    open();
    auto* table = page->generateTab()->listTable();
    ASSERT_TRUE(table);
    QTableWidget* cells = table->table();
    const auto rowOf = [&](const QString& name) {
        for (int r = 0; r < cells->rowCount(); ++r) {
            if (cells->item(r, 1)->text() == name) return r;
        }
        return -1;
    };
    ASSERT_GE(rowOf("Week 3"), 0);
    ASSERT_GE(rowOf("Never made"), 0);
    // 19:30 UTC on the 29th is the 30th in Dhaka.
    EXPECT_EQ(cells->item(rowOf("Week 3"), 4)->text(), "30/12/2026");
    EXPECT_EQ(cells->item(rowOf("Never made"), 4)->text(), "-");
}

TEST_F(PrintLabelsPageTest, StoredPrintInCapitalsOpensTheDialogOnPdf) {
    labels->workspace = Json{{"settings", {{"default_output", "PRINT"}}}};
    open();
    page->openGenerateLabelsDialog();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].itemCount, 1);
    EXPECT_FALSE(requests[0].listName);
    PrintLabelGenerateCard card(requests[0]);
    EXPECT_EQ(card.outputType(), "pdf");
    EXPECT_EQ(card.confirmButton()->text(), "Save PDF");
    EXPECT_TRUE(card.printerButton()->isHidden());
    card.printButton()->click();
    EXPECT_EQ(card.confirmButton()->text(), "Print");
    EXPECT_FALSE(card.printerButton()->isHidden());
    EXPECT_TRUE(card.printerButton()->text().contains("Zeta") || card.printerButton()->text().contains("System print dialog"));
}

TEST_F(PrintLabelsPageTest, OneListRunsAJobInBatchesSavesThePdfAndRemembersTheOutputOnce) {
    labels->workspace = Json{{"label_lists", Json::array({listRow("L1", "Spine labels (2025)", 251)})}};
    labels->details["L1"] = {copyRow("Dune", "D-1"), copyRow("Emma", "E-1"), copyRow("Ulysses", "U-1")};
    printer->systemPrinters = {target("Zeta", true)};
    labels->createdJob = Json{{"id", "job-7"}, {"status", "queued"}, {"total", 251}, {"processed", 0}};
    labels->jobAnswers = {Json{{"id", "job-7"}, {"status", "processing"}, {"total", 251}, {"processed", 250}, {"progress", 99}},
                          Json{{"id", "job-7"}, {"status", "completed"}, {"total", 251}, {"processed", 251}, {"progress", 100}}};
    labels->generatedAt = "2026-04-02T08:15:00.000Z";
    open(std::string("L1"));
    EXPECT_EQ(page->generateTab()->listTable()->table()->item(0, 4)->text(), QStringLiteral("-"));
    runGeneration("pdf");

    ASSERT_EQ(page->notice(), std::optional<QString>("Labels generated."));
    const auto batches = labels->callsOf("processGenerationJob");
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].arguments["limit"], 250);
    EXPECT_EQ(labels->callsOf("createGenerationJob").at(0).arguments["source"], "list");
    EXPECT_EQ(labels->callsOf("generateLabelList").size(), 1u);
    // The row reads the store's stamp at once, as the organization's date, without the lists read again.
    EXPECT_EQ(page->generateTab()->listTable()->table()->item(0, 4)->text(), QStringLiteral("02/04/2026"));
    EXPECT_EQ(labels->callsOf("getWorkspace").size(), 1u);
    EXPECT_TRUE(page->generateTab()->listTable()->rowTicked(0));
    ASSERT_EQ(savedNames, std::vector<QString>{QStringLiteral("Spine-labels-2025.pdf")});
    const QByteArray pdf = savedPdf(savedNames[0]);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    if (const auto text = testing::popplerOutput(QStringLiteral("pdftotext"), pdf)) {
        EXPECT_LT(text->indexOf("Dune"), text->indexOf("Emma"));
        EXPECT_LT(text->indexOf("Emma"), text->indexOf("Ulysses"));
    }
    EXPECT_EQ(page->state().generationJob->value("status", ""), "completed");

    // "print" is stored once, then not again.
    runGeneration("print");
    runGeneration("print");
    EXPECT_EQ(labels->callsOf("saveSettings").size(), 1u);
    EXPECT_EQ(labels->callsOf("saveSettings").at(0).arguments["settings"]["default_output"], "print");
    ASSERT_EQ(printer->directJobs.size(), 2u);
    EXPECT_EQ(printer->directJobs[0].name, "Print Labels");
}

TEST_F(PrintLabelsPageTest, WithoutTheSettingsPermissionTheDefaultOutputIsNotStored) {
    denied = {"print_labels.settings"};
    open();
    runGeneration("print");
    EXPECT_EQ(page->notice(), std::optional<QString>("Labels generated."));
    EXPECT_TRUE(labels->callsOf("saveSettings").empty());
    // No printer is known: the system print dialog gets the sheet under the job's name.
    ASSERT_EQ(printer->dialogJobs.size(), 1u);
    EXPECT_EQ(printer->dialogJobs[0].name, "Print Labels");
    EXPECT_TRUE(printer->dialogJobs[0].pdf.startsWith("%PDF"));
}

TEST_F(PrintLabelsPageTest, ACancelledJobTurnsTheCardRedAndOutputsNothing) {
    labels->workspace = Json{{"label_lists", Json::array({listRow("L1", "Week 3", 1)})}};
    labels->details["L1"] = {copyRow("Dune", "D-1")};
    labels->jobAnswers = {Json{{"id", "job-1"}, {"status", "cancelled"}, {"total", 1}}};
    open(std::string("L1"));
    runGeneration();
    EXPECT_EQ(page->notice(), std::optional<QString>("Unable to generate labels."));
    EXPECT_TRUE(savedNames.empty());
    EXPECT_TRUE(labels->callsOf("generateLabelList").empty());
    ASSERT_TRUE(page->generateTab()->progressCard());
    EXPECT_TRUE(page->generateTab()->progressCard()->showsFailure());
    EXPECT_EQ(page->generateTab()->progressCard()->title(), "Generation failed");
}

TEST_F(PrintLabelsPageTest, AStalledJobEndsWithTheError) {
    labels->workspace = Json{{"label_lists", Json::array({listRow("L1", "Week 3", 1000)})}};
    labels->details["L1"] = {copyRow("Dune", "D-1")};
    labels->createdJob = Json{{"id", "job-1"}, {"status", "queued"}, {"total", 1000}};
    labels->jobAnswers = {Json{{"id", "job-1"}, {"status", "processing"}, {"total", 1000}, {"processed", 0}}};
    open(std::string("L1"));
    runGeneration();
    EXPECT_EQ(page->notice(), std::optional<QString>("Unable to generate labels."));
    EXPECT_EQ(labels->callsOf("processGenerationJob").size(), 3u);
    EXPECT_TRUE(savedNames.empty());
    EXPECT_EQ(page->state().generationJob->value("status", ""), "failed");
}

TEST_F(PrintLabelsPageTest, SeveralListsPrintInTickingOrderWithDuplicatesAndNoJob) {
    labels->workspace = Json{{"label_lists", Json::array({listRow("A", "Shelf A", 2), listRow("B", "Shelf B", 1)})}};
    labels->details["A"] = {copyRow("Alpha", "A-1"), copyRow("Gamma", "G-1")};
    labels->details["B"] = {copyRow("Gamma", "G-1")};
    open();
    page->tickList("B", true);
    page->tickList("A", true);
    settle();
    runGeneration();
    EXPECT_TRUE(labels->callsOf("createGenerationJob").empty());
    EXPECT_TRUE(labels->callsOf("generateLabelList").empty());
    ASSERT_EQ(savedNames, std::vector<QString>{QStringLiteral("Shelf-B-Shelf-A.pdf")});
    if (const auto text = testing::popplerOutput(QStringLiteral("pdftotext"), savedPdf(savedNames[0]))) {
        EXPECT_EQ(text->count("Gamma"), 2);
        EXPECT_LT(text->indexOf("Gamma"), text->indexOf("Alpha"));
    }
    EXPECT_EQ(page->state().generationJob, (Json{{"status", "completed"}, {"progress", 100}}));
}

TEST_F(PrintLabelsPageTest, WithoutTheGeneratePermissionGenerateIsHiddenAndListsWithoutTicksWarn) {
    denied = {"print_labels.generate", "print_labels.settings"};
    labels->workspace = Json{{"label_lists", Json::array({listRow("A", "Shelf A", 2)})}};
    open();
    EXPECT_TRUE(page->generateTab()->generateButton()->isHidden());
    page->openGenerateLabelsDialog();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(page->notice(), std::optional<QString>("This saved label list has no items."));
}

TEST_F(PrintLabelsPageTest, DeletingTickedListsThatOnlyPartlyWentShowsTheErrorAndReloads) {
    labels->workspace = Json{{"label_lists", Json::array({listRow("A", "A", 1), listRow("B", "B", 1), listRow("C", "C", 1)})}};
    labels->deleteAnswer = 2;
    open();
    page->tickLists({"A", "B", "C"}, true);
    settle();
    const auto loadsBefore = labels->callsOf("getWorkspace").size();
    page->deleteSelectedLabelLists();
    settle();
    EXPECT_EQ(page->notice(), std::optional<QString>("Unable to delete the selected label lists."));
    EXPECT_EQ(labels->callsOf("getWorkspace").size(), loadsBefore + 1);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_GE(codes[0].toInt(), 1000);
    EXPECT_LE(codes[0].toInt(), 9999);

    // One ticked list: the bar's delete does nothing.
    page->openList("A");
    settle();
    page->deleteSelectedLabelLists();
    EXPECT_EQ(codes.size(), 1u);
}

TEST_F(PrintLabelsPageTest, RenamingSendsTheTrimmedNameAndIgnoresABlankOne) {
    labels->workspace = Json{{"label_lists", Json::array({listRow("A", "Old", 1)})}};
    std::vector<std::string> answers{"   ", "  Week 52  "};
    std::size_t asked = 0;
    auto withPrompt = services();
    withPrompt.dialogs.promptName = [&](QWidget*, const QString& current, const QString& title) {
        EXPECT_EQ(current, "Old");
        EXPECT_EQ(title, "Rename Label List");
        return std::optional<std::string>(answers.at(asked++));
    };
    page = std::make_unique<PrintLabelsPage>(withPrompt);
    page->show();
    settle();
    page->renameLabelList(page->state().labelLists.at(0));
    EXPECT_TRUE(labels->callsOf("updateLabelList").empty());
    page->renameLabelList(page->state().labelLists.at(0));
    settle();
    ASSERT_EQ(labels->callsOf("updateLabelList").size(), 1u);
    EXPECT_EQ(labels->callsOf("updateLabelList")[0].arguments["name"], "Week 52");
    EXPECT_EQ(page->state().labelLists.at(0)["name"], "Week 52");
    EXPECT_EQ(page->notice(), std::optional<QString>("Label list renamed."));
}

TEST_F(PrintLabelsPageTest, PreviewShowsOneSampleLabelAndTheMagnifiedDialogAtScaleFive) {
    open();
    auto* preview = page->generateTab()->previewPanel();
    ASSERT_EQ(preview->labels().size(), 1u);
    EXPECT_EQ(preview->labels()[0]->size(), QSize(175, 88));
    page->setPreviewMode("min");
    EXPECT_EQ(page->state().listItems.at(0)["title"], "A1");
    LabelPreviewDialog dialog(std::vector<Json>(60, Json::object()), std::nullopt, print_labels::builtInBarcodeTemplate());
    EXPECT_EQ(dialog.labels().size(), 48u);
    EXPECT_EQ(dialog.labels()[0]->size(), QSize(250, 125));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
