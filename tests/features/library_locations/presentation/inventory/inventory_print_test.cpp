#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/printing/pdf_test_support.h"
#include "core/widgets/localization_scope.h"
#include "features/library_locations/presentation/inventory/inventory_report_pdf.h"
#include "features/library_locations/presentation/inventory/inventory_workspace_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// The report and checklist as the print dialog receives them, read back with poppler.
class InventoryPrintTest : public testing::InventoryWorkspaceTest {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    }
    QByteArray printed(InventoryWorkspace& workspace, bool checklist) {
        const std::size_t before = printer->dialogJobs.size();
        (checklist ? workspace.checklistButton() : workspace.reportButton())->click();
        settle(workspace);
        // The printer is painted on a worker after the report was built.
        EXPECT_TRUE(testing::processEventsUntil([&] { return printer->dialogJobs.size() == before + 1; }));
        if (printer->dialogJobs.size() != before + 1) return {};
        EXPECT_EQ(printer->dialogJobs.back().name, "inventory-discrepancies.pdf");
        return printer->dialogJobs.back().pdf;
    }
    // The extracted text with runs of blanks made one (the blanks inside "[ ]" come back as several).
    static QString text(const QByteArray& pdf) {
        QString page =
            testing::popplerOutput(QStringLiteral("pdftotext"), pdf, {QStringLiteral("-layout")}).value_or(QString());
        page.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
        return page;
    }
};

}  // namespace

TEST_F(InventoryPrintTest, AnEmptyCheckPrintsItsHeadingAndTheHeaderRowOnly) {
    createLocation("C-3");
    const Json session = startSession(Json::array({"C-3"}), "Empty shelf");
    auto workspace = open(session);
    const QString page = text(printed(*workspace, false));
    EXPECT_TRUE(page.contains("Empty shelf")) << page.toStdString();
    EXPECT_TRUE(page.contains("Generate report"));
    EXPECT_TRUE(page.contains("· 19/12/2026"));
    EXPECT_TRUE(page.contains("Expected: 0 · Scanned: 0 · In circulation: 0"));
    EXPECT_TRUE(page.contains("Resolution"));
    EXPECT_FALSE(page.contains("Not found"));
    EXPECT_FALSE(page.contains("Tick Found"));
    const auto format = printer->dialogJobs.back().format;
    EXPECT_EQ(format.widthMm, 297);
    EXPECT_EQ(format.heightMm, 210);
}

TEST_F(InventoryPrintTest, TwoHundredFiftyItemsTakeThreeRequestsAndAreAllListed) {
    for (int i = 0; i < 248; ++i) shelvedCopy("m" + std::to_string(i), "A-1");
    const Json session = startSession(Json::array({"A-1"}));
    auto workspace = open(session);
    const int before = storeCalls.load();
    const QString pages = text(printed(*workspace, false));
    EXPECT_EQ(storeCalls.load() - before, 3);
    for (const char* accession : {"ACC-a1", "ACC-a2", "ACC-m0", "ACC-m123", "ACC-m247"}) {
        EXPECT_TRUE(pages.contains(QString::fromLatin1(accession))) << accession;
    }
    EXPECT_EQ(pages.count(QStringLiteral("ACC-")), 250);
}

TEST_F(InventoryPrintTest, TheChecklistCountsTheWholeCheckAndTicksOnlyWhatShouldBeOnTheShelf) {
    const Json session = startSession(Json::array({"A-1", "B-2"}));
    auto workspace = open(session);
    EXPECT_EQ(workspace->countLabel("expectedCount")->text(), "2");  // shelf A-1 only
    const QString page = text(printed(*workspace, true));
    EXPECT_TRUE(page.contains("Print checklist")) << page.toStdString();
    EXPECT_TRUE(page.contains("A-1 · 19/12/2026"));
    EXPECT_TRUE(page.contains("Expected: 3 · Scanned: 0 · In circulation: 1"));
    EXPECT_TRUE(page.contains("Tick Found or Not found during a shelf check."));
    EXPECT_FALSE(page.contains("ACC-b1"));
    const auto lineOf = [&](const QString& accession) {
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            if (line.contains(accession)) return line;
        }
        return QString();
    };
    // The copy on loan: dashes in both tick columns; the one on the shelf: two boxes; never
    // scanned and unresolved: "-".
    EXPECT_EQ(lineOf("ACC-a2").count(QStringLiteral("—")), 2) << lineOf("ACC-a2").toStdString();
    EXPECT_EQ(lineOf("ACC-a1").count(QRegularExpression(QStringLiteral("\\[\\s*\\]"))), 2) << lineOf("ACC-a1").toStdString();
    EXPECT_EQ(lineOf("ACC-a1").count(QStringLiteral(" - ")), 3) << lineOf("ACC-a1").toStdString();
}

TEST_F(InventoryPrintTest, BengaliAndArabicTitlesPrintFromTheirOwnFontsInAnEnglishSession) {
    exec("UPDATE catalogs SET primary_title = 'গীতাঞ্জলি' WHERE id = 'r-a1'");
    exec("UPDATE catalogs SET primary_title = 'ألف ليلة وليلة' WHERE id = 'r-b1'");
    const Json session = startSession(Json::array({"A-1", "B-2"}));
    auto workspace = open(session);
    const QByteArray pdf = printed(*workspace, false);
    const QString fonts = testing::popplerOutput(QStringLiteral("pdffonts"), pdf).value_or(QString());
    EXPECT_TRUE(fonts.contains(QStringLiteral("NotoSansBengali"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("NotoSansArabic"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("InterPrint-Bold")))
        << fonts.toStdString();
    for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2)) {
        if (line.trimmed().isEmpty()) continue;
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"))))
            << line.toStdString();
    }
    EXPECT_TRUE(text(pdf).contains(QStringLiteral("ACC-b1")));

    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) return;
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("report.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                              QStringLiteral("-singlefile"), file.fileName(), folder.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(20000));
    const QImage image(folder.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), image.height());  // landscape
}

TEST_F(InventoryPrintTest, AFailingPrintDialogIsReportedAndTheViewStaysUsable) {
    const Json session = startSession(Json::array({"A-1"}));
    auto workspace = open(session);
    printer->failNextPrint = true;
    workspace->reportButton()->click();
    settle(*workspace);
    EXPECT_EQ(notice(*workspace), "The document could not be printed. Check the printer and try again.");
    EXPECT_TRUE(workspace->reportButton()->isEnabled());
}

TEST(InventoryReportPdfTest, ArabicReportsRunRightToLeft) {
    inventory::PrintedReport report;
    report.heading = "جرد — تقرير";
    report.header = {"المادة", "المجموعات"};
    report.rows = {{"ACC-1", "كتاب"}};
    const InventoryReportPdf built = buildInventoryReportPdf(report, true, inventoryReportFormat(), true);
    const pdf::DrawnText* heading = testing::findDrawn(built.texts, QStringLiteral("جرد — تقرير"));
    const pdf::DrawnText* first = testing::findDrawn(built.texts, QStringLiteral("المادة"));
    const pdf::DrawnText* second = testing::findDrawn(built.texts, QStringLiteral("المجموعات"));
    ASSERT_TRUE(heading && first && second);
    EXPECT_GT(first->rect.left(), second->rect.left());  // the first column at the right
    EXPECT_EQ(built.pages.size(), 1u);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
