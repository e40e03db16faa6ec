#include <QListView>
#include <QListWidget>
#include <QTest>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/printing/report_export_pdf/report_export_pdf.h"
#include "core/utils/atomic_file.h"
#include "core/utils/csv_records.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/app_select_menu.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/circulation_manager/modal_answer.h"
#include "features/reports/presentation/module_reports_page.h"
#include "features/reports/presentation/report_export_dialog.h"
#include "features/reports/presentation/report_workspace.h"
#include "features/reports/presentation/report_workspace_fixture.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

// The treasurer's road through the accounts reports in Arabic over the real local store: Daily
// Collection for one day, narrowed to posted records by picking the status from its list, saved
// as CSV and PDF; then an export of a day of 100,000 records is started and cancelled, and no file
// is left.
class DailyCollectionRoad : public testing::ReportWorkspaceFixture {
protected:
    void SetUp() override {
        installReportExportPdfWriter();
        const auto post = [&](const std::string& id, long long minor, const std::string& method, const std::string& status,
                              const std::string& reference) {
            exec("INSERT INTO account_payments (id, tenant_id, library_id, invoice_id, payment_date, amount_minor, "
                 "currency_code, method, received_by, created_at, updated_at) VALUES (?, 't1', 'lib-main', 'inv-none', "
                 "'2026-02-01', ?, 'BDT', ?, 'u', 'x', 'x')",
                 {"pay-" + id, minor, method});
            exec("INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, "
                 "amount_minor, currency_code, transaction_date, source_type, source_id, reference, description, "
                 "status, responsible_by, occurred_at, created_at, updated_at) VALUES (?, 't1', 'lib-main', "
                 "'membership', 'income', ?, 'BDT', '2026-02-01', 'payment', ?, ?, 'Fee', ?, 'u', "
                 "'2026-02-01T04:00:00.000Z', 'x', 'x')",
                 {"tx-" + id, minor, "pay-" + id, reference, status});
        };
        post("1", 1250, "cash", "posted", "REF-0001");
        post("2", 4000, "card", "posted", "REF-0002");
        post("3", 900, "cash", "cancelled", "REF-0003");
        // A busy day: as many records as one export may hold.
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
             "INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, "
             "currency_code, transaction_date, source_type, source_id, reference, description, status, "
             "responsible_by, occurred_at, created_at, updated_at) SELECT 'bulk-' || i, 't1', 'lib-main', "
             "'membership', 'income', 100 + i % 900, 'BDT', '2026-01-15', 'manual', 'm-' || i, 'BULK-' || i, "
             "'Fee', 'posted', 'u', '2026-01-15T05:00:00.000Z', 'x', 'x' FROM n");
    }

    // Exports the shown run in the format to `name` in the folder; the dialog is answered.
    void startExport(ReportWorkspace* workspace, const char* format, const QString& name) {
        savePath = folder.filePath(name).toStdString();
        testing::answerModalDialog<ReportExportDialog>([format](ReportExportDialog* dialog) {
            dialog->setFormat(format);
            ASSERT_TRUE(processEventsUntil([&] { return !dialog->previewLoading(); }, 30000));
            dialog->saveButton()->click();
        });
        workspace->exportButton()->click();
    }

    void runDay(ReportWorkspace* workspace, const QString& day) {
        workspace->setPeriodPreset("custom");
        workspace->setCustomDates(day, day);
        ASSERT_TRUE(workspace->runButton()->isEnabled());
        workspace->runButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return !workspace->running(); }, 60000));
        ASSERT_FALSE(workspace->result().empty()) << workspace->message().toStdString();
    }

    QTemporaryDir folder;
};

TEST_F(DailyCollectionRoad, PostedPaymentsOfADayExportAsCsvAndPdfAndABigExportIsCancelled) {
    LocalizationScope::setLanguage("ar");
    auto page = std::make_unique<ModuleReportsPage>(*config, "accounts", ModuleReportsPageOptions{.services = services()});
    page->resize(1360, 900);
    page->show();
    ReportWorkspace* workspace = page->workspace();
    ASSERT_TRUE(processEventsUntil([&] { return workspace->definitionsLoaded(); }));

    QListWidgetItem* daily = nullptr;
    for (int row = 0; row < workspace->reportList()->count(); ++row) {
        if (workspace->reportList()->item(row)->text() == QStringLiteral("التحصيل اليومي")) {
            daily = workspace->reportList()->item(row);
        }
    }
    ASSERT_NE(daily, nullptr);
    emit workspace->reportList()->itemClicked(daily);
    ASSERT_TRUE(workspace->selected().has_value());
    EXPECT_EQ((*workspace->selected())["key"], "accounts.daily_collection");

    // The status is picked from its list, whose entries read in Arabic.
    auto* status = dynamic_cast<AppSelectField<std::string>*>(workspace->filterField("record_status"));
    ASSERT_NE(status, nullptr);
    const auto& items = status->items();
    const auto posted = std::find_if(items.begin(), items.end(), [](const auto& item) { return item.value == "posted"; });
    ASSERT_NE(posted, items.end());
    const QString postedLabel = posted->label;
    EXPECT_FALSE(postedLabel.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << postedLabel.toStdString();
    QTest::mouseClick(status->box(), Qt::LeftButton);
    ASSERT_TRUE(status->isMenuOpen());
    QListView* list = status->menu()->list();
    const QRect row = list->visualRect(list->model()->index(static_cast<int>(posted - items.begin()), 0));
    ASSERT_TRUE(row.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(processEventsUntil([&] { return !status->isMenuOpen(); }));
    EXPECT_EQ(status->shownText(), postedLabel);
    EXPECT_EQ(workspace->filters().value("record_status", ""), "posted");

    runDay(workspace, QStringLiteral("01/02/2026"));
    EXPECT_EQ(workspace->result()["pagination"]["total"], 2);
    ASSERT_EQ(workspace->tableModel()->rowCount(), 2);

    startExport(workspace, "csv", QStringLiteral("daily.csv"));
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->exporting(); }, 30000));
    const auto csv = readWholeFile(savePath);
    ASSERT_TRUE(csv.has_value()) << savePath;
    const auto records = readCsvRecords(std::string_view(*csv).substr(3), ",");
    // The detail rows follow their heading; both posted payments, the cancelled one left out, and
    // every status cell is the picked status's Arabic label.
    std::set<std::string> references;
    std::size_t statusColumn = std::string::npos;
    for (const auto& record : records) {
        const auto found = std::find(record.begin(), record.end(), postedLabel.toStdString());
        if (found != record.end()) statusColumn = static_cast<std::size_t>(found - record.begin());
        for (const auto& cell : record) {
            if (cell.starts_with("REF-")) references.insert(cell);
        }
    }
    EXPECT_EQ(references, (std::set<std::string>{"REF-0001", "REF-0002"}));
    EXPECT_NE(statusColumn, std::string::npos) << "no cell reads " << postedLabel.toStdString();

    startExport(workspace, "pdf", QStringLiteral("daily.pdf"));
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->exporting(); }, 60000));
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(savePath)));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QString::fromStdString(savePath), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString extracted = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(extracted.contains(QStringLiteral("REF-0001"))) << extracted.toStdString();
    EXPECT_TRUE(extracted.contains(QStringLiteral("REF-0002")));
    EXPECT_FALSE(extracted.contains(QStringLiteral("REF-0003")));
    EXPECT_TRUE(extracted.contains(postedLabel.normalized(QString::NormalizationForm_KC))) << extracted.toStdString();

    // The busy day: 100,000 records, all posted. Its export is cancelled while it runs.
    runDay(workspace, QStringLiteral("15/01/2026"));
    ASSERT_EQ(workspace->result()["pagination"]["total"], 100000);
    startExport(workspace, "csv", QStringLiteral("busy-day.csv"));
    ASSERT_TRUE(processEventsUntil([&] { return workspace->exporting(); }, 30000));
    ASSERT_TRUE(workspace->cancelExportButton()->isVisible());
    EXPECT_FALSE(workspace->exportProgressLabel()->text().isEmpty());
    workspace->cancelExportButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->exporting(); }, 60000));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(savePath)));
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("busy-day*")}, QDir::Files | QDir::Hidden).isEmpty())
        << "no part of the file is left";
    const SnackBar* bar = SnackBar::current(page.get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("أُلغي التصدير. لم يُكتب أي ملف."));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM report_runs WHERE outcome = 'cancelled'"), 1);
    EXPECT_TRUE(workspace->exportButton()->isEnabled());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
