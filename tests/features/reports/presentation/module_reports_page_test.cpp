#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>

#include "core/printing/report_export_pdf/report_export_pdf.h"
#include "core/services/reporting_definition_catalog.h"
#include "core/utils/atomic_file.h"
#include "core/utils/csv_records.h"
#include "core/config/paths.h"
#include "core/utils/support_logger.h"
#include "core/utils/xlsx_reader.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/app_select_menu.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/circulation_manager/modal_answer.h"
#include "features/reports/presentation/module_reports_page.h"
#include "features/reports/presentation/report_chart_view.h"
#include "features/reports/presentation/report_export_dialog.h"
#include "features/reports/presentation/report_workspace.h"
#include "features/reports/presentation/report_workspace_fixture.h"
#include "support/test_environment.h"
#include "support/worker_gate.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsUntil;

class ModuleReportsPageTest : public testing::ReportWorkspaceFixture {
protected:
    ModuleReportsPageTest() {
        addCopy("cp-1", "lc-a", "lib-main", "available");
        addCopy("cp-2", "lc-a", "lib-main", "lost");
        addCopy("cp-3", "lc-b", "lib-main", "available");
        addCopy("cp-4", "lc-c", "lib-branch", "issued");
        addCopy("cp-5", "lc-c", "lib-branch", "available", "2026-01-20T10:00:00.000Z");
    }

    std::unique_ptr<ModuleReportsPage> open(const std::string& module) {
        auto page = std::make_unique<ModuleReportsPage>(*config, module, ModuleReportsPageOptions{.services = services()});
        page->resize(1360, 900);
        page->show();
        EXPECT_TRUE(processEventsUntil([&] { return page->workspace()->definitionsLoaded(); }));
        return page;
    }

    // Runs the chosen report and waits for its answer.
    void runAndWait(ReportWorkspace* workspace) {
        ASSERT_TRUE(workspace->runButton()->isEnabled());
        workspace->runButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return !workspace->running(); }, 10000));
        ASSERT_FALSE(workspace->result().empty()) << workspace->message().toStdString();
    }
};

TEST_F(ModuleReportsPageTest, EachModuleOpensWithItsDefinitionsAndLogsTheOpening) {
    testing::IsolatedDataFolder folder;
    std::ofstream(PathHelper::getDataDirectory() / SupportLogger::kMarkerFileName);
    SupportLogger::init();
    for (const char* module : {"collection", "circulation", "members", "accounts", "acquisitions", "ill"}) {
        auto page = open(module);
        ReportWorkspace* workspace = page->workspace();
        EXPECT_EQ(workspace->definitions().size(), ReportingDefinitionCatalog::forModule(module).size()) << module;
        // Every report is listed once outside the popular section.
        int listed = 0;
        for (const auto& section : workspace->sections()) {
            if (!section.category.empty()) listed += static_cast<int>(section.reports.size());
        }
        EXPECT_EQ(listed, static_cast<int>(workspace->definitions().size())) << module;
        ASSERT_FALSE(workspace->sections().empty());
        EXPECT_TRUE(workspace->sections().front().category.empty()) << "the popular reports come first";
        EXPECT_EQ(workspace->message(), "Choose a report from the list to see its filters and run it.");
    }
    std::vector<std::string> opened;
    for (const std::string& line : testing::logMessages(*SupportLogger::logFilePath())) {
        if (line.starts_with("ModuleReportsPage: ACTION open:")) opened.push_back(line.substr(31));
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"collection", "circulation", "members", "accounts", "acquisitions", "ill"}));
    SupportLogger::resetForTesting();
}

TEST_F(ModuleReportsPageTest, TheUsersMostUsedReportsLeadTheList) {
    reporting->runReport(kTenant, "collection", {{"report_key", "collection.lost_copies"}});
    reporting->runReport(kTenant, "collection", {{"report_key", "collection.lost_copies"}});
    reporting->runReport(kTenant, "collection", {{"report_key", "collection.by_location"}});
    auto page = open("collection");
    const auto& popular = page->workspace()->sections().front();
    ASSERT_TRUE(popular.category.empty());
    ASSERT_EQ(popular.reports.size(), 2u);
    EXPECT_EQ(popular.reports[0]["key"], "collection.lost_copies");
    EXPECT_EQ(popular.reports[1]["key"], "collection.by_location");
}

TEST_F(ModuleReportsPageTest, ACustomPeriodRunsOnlyWithBothDatesInTheUsersPattern) {
    auto page = open("collection");
    ReportWorkspace* workspace = page->workspace();
    EXPECT_FALSE(workspace->runButton()->isEnabled()) << "no report chosen";
    workspace->chooseReport("collection.summary");
    EXPECT_TRUE(workspace->runButton()->isEnabled());
    workspace->setPeriodPreset("custom");
    EXPECT_TRUE(workspace->fromField()->isVisibleTo(page.get()));
    struct Case {
        const char* from;
        const char* to;
        bool runs;
        const char* hint = "Date as DD/MM/YYYY";
    };
    const Case cases[] = {{"", "", false},
                          {"01/01/2026", "", false},
                          {"2026-01-01", "31/01/2026", false},  // not the user's pattern
                          {"31/01/2026", "01/01/2026", false},  // the first after the last
                          {"31/02/2026", "28/02/2026", false},
                          {"31/12/1899", "31/01/2026", false, "From must fall from 1900 to 2199."},
                          {"01/01/2026", "01/01/2200", false, "To must fall from 1900 to 2199."},
                          {"01/01/2026", "31/01/2026", true}};
    auto* hint = workspace->findChild<QLabel*>(QStringLiteral("report-date-hint"));
    ASSERT_NE(hint, nullptr);
    for (const Case& c : cases) {
        workspace->fromField()->setText(QString::fromLatin1(c.from));
        workspace->toField()->setText(QString::fromLatin1(c.to));
        EXPECT_EQ(workspace->runButton()->isEnabled(), c.runs) << c.from << " - " << c.to;
        EXPECT_EQ(hint->text(), QString::fromLatin1(c.hint)) << c.from << " - " << c.to;
    }
    EXPECT_EQ(workspace->period().dateFrom, "2026-01-01");
    workspace->setPeriodPreset("this_year");
    EXPECT_TRUE(workspace->runButton()->isEnabled());
    EXPECT_FALSE(workspace->fromField()->isVisibleTo(page.get()));
}

TEST_F(ModuleReportsPageTest, ARunShowsTheRunnersFiguresChartAndRows) {
    auto page = open("collection");
    ReportWorkspace* workspace = page->workspace();
    workspace->chooseReport("collection.summary");
    EXPECT_EQ(workspace->period().preset, "all") << "a stock report covers every record";
    workspace->setFilter("library_id", "lib-main");
    runAndWait(workspace);

    const long long expected =
        scalar("SELECT COUNT(*) FROM copies WHERE tenant_id = 't1' AND library_id = 'lib-main' AND deleted_at IS NULL");
    EXPECT_EQ(expected, 3);
    EXPECT_EQ(workspace->tableModel()->rowCount(), expected);
    EXPECT_EQ(workspace->result()["pagination"]["total"], expected);
    auto* first = workspace->figures()->findChild<QLabel*>(QStringLiteral("report-figure-value"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text().toLongLong(), expected);
    // Every figure reads whole in its tile, the acquisition cost in the organization's currency.
    QApplication::processEvents();
    const auto values = workspace->figures()->findChildren<QLabel*>(QStringLiteral("report-figure-value"));
    ASSERT_GE(values.size(), 2);
    for (QLabel* value : values) {
        EXPECT_GE(value->contentsRect().width(), value->fontMetrics().horizontalAdvance(value->text()))
            << value->text().toStdString();
    }
    const QString cost = values.back()->text();
    EXPECT_TRUE(std::any_of(cost.begin(), cost.end(),
                            [](QChar c) { return c.isLetter() || c.category() == QChar::Symbol_Currency; }))
        << cost.toStdString();
    EXPECT_EQ(workspace->tableModel()->headerData(0, Qt::Horizontal).toString(), "Accession Number");
    EXPECT_EQ(workspace->chart()->shownKind(), "donut");
    EXPECT_EQ(workspace->chart()->shownLabels(), (std::vector<std::string>{"Book", "Journal"}));
    EXPECT_TRUE(workspace->appliedLine()->text().contains(QStringLiteral("Main Library"))) << workspace->appliedLine()->text().toStdString();

    // This month with the previous month beside it: only the copy added in January counts.
    workspace->setFilter("library_id", "");
    workspace->setPeriodPreset("custom");
    workspace->setCustomDates(QStringLiteral("01/01/2026"), QStringLiteral("31/01/2026"));
    workspace->setComparePrevious(true);
    runAndWait(workspace);
    EXPECT_EQ(workspace->tableModel()->rowCount(), 1);
    auto* previous = workspace->figures()->findChild<QLabel*>(QStringLiteral("report-figure-previous"));
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->text(), "Previous period: 0");
}

// Another page shows the runner's rows of that page and keeps the run's figures and chart, which
// are not read again; the page is no new run in the log.
TEST_F(ModuleReportsPageTest, AnotherPageShowsItsRowsAndKeepsTheRunsFigures) {
    for (int i = 0; i < 60; ++i) addCopy("more-" + std::to_string(100 + i), "lc-b", "lib-main", "available");
    auto page = open("collection");
    ReportWorkspace* workspace = page->workspace();
    workspace->chooseReport("collection.summary");
    runAndWait(workspace);
    ASSERT_EQ(workspace->result()["pagination"]["total"], 65);
    const Json run = workspace->result();
    const long long logged = scalar("SELECT COUNT(*) FROM report_runs");
    // The store changes after the run: the figures stay as the run read them.
    addCopy("zz-after-run", "lc-a", "lib-main", "lost");

    workspace->goToPage(1);
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->running(); }, 10000));
    const Json second = workspace->result();
    EXPECT_EQ(second["pagination"], Json({{"page", 2}, {"per_page", 50}, {"total", 65}, {"last_page", 2}}));
    for (const char* kept : {"kpis", "groups", "chart", "applied"}) EXPECT_EQ(second[kept], run[kept]) << kept;
    auto* first = workspace->figures()->findChild<QLabel*>(QStringLiteral("report-figure-value"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text().toLongLong(), 65);
    // The rows of page 2 as a whole run of page 2 reads them.
    Json request = {{"report_key", "collection.summary"}, {"date_preset", "all"}, {"page", 2}, {"per_page", 50}};
    const Json whole = reporting->runReport(kTenant, "collection", request);
    EXPECT_EQ(second["rows"], whole["rows"]);
    EXPECT_EQ(workspace->tableModel()->rowCount(), static_cast<int>(whole["rows"].size()));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM report_runs"), logged + 1) << "only the whole run above is logged";

    // Back on the first page, still from the run.
    workspace->goToPage(0);
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->running(); }, 10000));
    EXPECT_EQ(workspace->result()["rows"], run["rows"]);
    EXPECT_EQ(workspace->result()["kpis"], run["kpis"]);
}

// The local service, holding runs of lost copies at `gate` and exports at `exportGate`.
class GatedReporting final : public ReportingService {
public:
    explicit GatedReporting(SqliteDatabase& store) : _inner(store) {}
    std::vector<Map> getDefinitions(const std::string& o, const std::string& m) override { return _inner.getDefinitions(o, m); }
    std::vector<Map> getSavedViews(const std::string& o, const std::string& m) override { return _inner.getSavedViews(o, m); }
    Map runReport(const std::string& o, const std::string& m, const Map& request) override {
        if (request["filters"].value("copy_status", "") == "lost") gate.pass();
        return _inner.runReport(o, m, request);
    }
    Map previewExport(const std::string& o, const std::string& m, const Map& r) override { return _inner.previewExport(o, m, r); }
    std::string exportReport(const std::string& o, const std::string& m, const Map& r) override {
        exportGate.pass();
        return _inner.exportReport(o, m, r);
    }
    Map saveView(const std::string& o, const Map& v) override { return _inner.saveView(o, v); }
    void deleteView(const std::string& o, const std::string& m, const std::string& id) override {
        _inner.deleteView(o, m, id);
    }
    void updatePreference(const std::string& o, const std::string& m, const std::string& k, std::optional<bool> f,
                          const std::optional<Map>& c) override {
        _inner.updatePreference(o, m, k, f, c);
    }
    testing::Gate gate;
    testing::Gate exportGate;

private:
    SqliteReportingService _inner;
};

// A slow run answered after a newer one has been shown changes nothing on the page.
TEST_F(ModuleReportsPageTest, AnOlderRunAnsweringLastChangesNothing) {
    auto gated = std::make_shared<GatedReporting>(store());
    reporting = gated;
    auto page = open("collection");
    ReportWorkspace* workspace = page->workspace();
    workspace->chooseReport("collection.summary");
    gated->gate.close();
    workspace->setFilter("copy_status", "lost");
    workspace->run();
    ASSERT_TRUE(processEventsUntil([&] { return gated->gate.waiting() == 1; }));
    // The librarian changes the filter and runs again while the first run still works.
    workspace->setFilter("copy_status", "available");
    runAndWait(workspace);
    EXPECT_EQ(workspace->tableModel()->rowCount(), 3);
    gated->gate.open();
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(50);
    EXPECT_EQ(workspace->tableModel()->rowCount(), 3);
    EXPECT_EQ(workspace->result()["applied"]["filters"]["copy_status"], "available");
}

TEST_F(ModuleReportsPageTest, ExportsInEveryFormatReadBack) {
    installReportExportPdfWriter();
    QTemporaryDir folder;
    auto page = open("collection");
    ReportWorkspace* workspace = page->workspace();
    workspace->chooseReport("collection.summary");
    runAndWait(workspace);
    const long long copies = scalar("SELECT COUNT(*) FROM copies WHERE tenant_id = 't1'");
    for (const char* format : {"csv", "excel", "word", "pdf"}) {
        savePath = folder.filePath(QStringLiteral("summary-") + QString::fromLatin1(format)).toStdString();
        bool previewed = false;
        testing::answerModalDialog<ReportExportDialog>([&](ReportExportDialog* dialog) {
            dialog->setFormat(format);
            ASSERT_TRUE(processEventsUntil([&] { return !dialog->previewLoading(); }, 10000));
            previewed = dialog->previewModel()->rowCount() == copies;
            dialog->saveButton()->click();
        });
        workspace->exportButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return !workspace->exporting(); }, 20000));
        EXPECT_TRUE(previewed) << format;
        const std::string path = workspace->lastExportPath().toStdString();
        ASSERT_FALSE(path.empty()) << format;
        const auto bytes = readWholeFile(path);
        ASSERT_TRUE(bytes.has_value()) << path;
        const std::string_view name(format);
        if (name == "csv") {
            EXPECT_TRUE(path.ends_with(".csv"));
            const auto records = readCsvRecords(std::string_view(*bytes).substr(3), ",");
            ASSERT_FALSE(records.empty());
            // The details and summary lead the file; the detail rows follow their heading row.
            std::size_t detail = 0;
            while (detail < records.size() && (records[detail].empty() || records[detail][0] != "Accession Number")) ++detail;
            ASSERT_LT(detail, records.size());
            EXPECT_EQ(static_cast<long long>(records.size() - detail - 1), copies);
        } else if (name == "excel") {
            XlsxReader reader(*bytes);
            int last = 0;
            std::string sheet;
            for (const auto& entry : reader.fileEntryNames()) {
                int number = 0;
                if (std::sscanf(entry.c_str(), "xl/worksheets/sheet%d.xml", &number) == 1 && number > last) {
                    last = number;
                    sheet = entry;
                }
            }
            const auto rows = reader.sheetRows(sheet);
            ASSERT_EQ(static_cast<long long>(rows.size()), copies + 1);
            EXPECT_EQ(rows[0][0], "Accession Number");
        } else if (name == "word") {
            EXPECT_TRUE(path.ends_with(".docx"));
            EXPECT_TRUE(bytes->starts_with("PK"));
        } else {
            QProcess info;
            info.start(QStringLiteral("pdfinfo"), {QString::fromStdString(path)});
            ASSERT_TRUE(info.waitForFinished(20000));
            EXPECT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
            EXPECT_TRUE(info.readAllStandardOutput().contains("Pages:"));
        }
    }
    EXPECT_EQ(suggestedNames.front(), "summary-2026-02-01.csv");
}

// While an export runs the page says how far it has come and offers to cancel it; a cancelled
// export writes no file, says so in the screen's language and leaves Export ready again.
TEST_F(ModuleReportsPageTest, ARunningExportShowsItsProgressAndCancelledWritesNoFile) {
    auto gated = std::make_shared<GatedReporting>(store());
    reporting = gated;
    QTemporaryDir folder;
    auto page = open("collection");
    ReportWorkspace* workspace = page->workspace();
    workspace->chooseReport("collection.summary");
    runAndWait(workspace);
    EXPECT_TRUE(workspace->cancelExportButton()->isHidden());
    const auto notice = [&] {
        const SnackBar* bar = SnackBar::current(page.get());
        return bar ? bar->text().toStdString() : std::string();
    };
    const auto exportOnce = [&](const QString& name) {
        savePath = folder.filePath(name).toStdString();
        testing::answerModalDialog<ReportExportDialog>([&](ReportExportDialog* dialog) {
            dialog->setFormat("csv");
            ASSERT_TRUE(processEventsUntil([&] { return !dialog->previewLoading(); }, 10000));
            dialog->saveButton()->click();
        });
        workspace->exportButton()->click();
    };

    LocalizationScope::setLanguage("ar");
    gated->exportGate.close();
    exportOnce(QStringLiteral("cancelled.csv"));
    ASSERT_TRUE(processEventsUntil([&] { return gated->exportGate.waiting() == 1; }));
    EXPECT_TRUE(workspace->exporting());
    EXPECT_TRUE(workspace->cancelExportButton()->isVisible());
    EXPECT_EQ(workspace->cancelExportButton()->text(), QStringLiteral("إلغاء التصدير"));
    EXPECT_EQ(workspace->exportProgressLabel()->text(), QStringLiteral("جارٍ قراءة السجلات..."));
    EXPECT_FALSE(workspace->exportButton()->isEnabled());
    workspace->cancelExportButton()->click();
    EXPECT_FALSE(workspace->cancelExportButton()->isEnabled()) << "asked once";
    gated->exportGate.open();
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->exporting(); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(savePath)));
    EXPECT_TRUE(workspace->lastExportPath().isEmpty());
    EXPECT_EQ(notice(), "أُلغي التصدير. لم يُكتب أي ملف.");
    EXPECT_TRUE(workspace->cancelExportButton()->isHidden());
    EXPECT_TRUE(workspace->exportProgressLabel()->isHidden());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM report_runs WHERE outcome = 'cancelled'"), 1);

    // The next export runs to its file.
    LocalizationScope::setLanguage("en");
    exportOnce(QStringLiteral("written.csv"));
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->exporting(); }, 10000));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(savePath)));
    EXPECT_EQ(workspace->lastExportPath().toStdString(), savePath);
}

// In Arabic the chosen report's description, its tooltip in the list and the description its Word
// export carries are the Arabic sentence, not the catalogue's English one.
TEST_F(ModuleReportsPageTest, AReportChosenInArabicIsDescribedInArabicOnScreenAndInItsWordExport) {
    const std::string english = "Understand copy availability and collection composition.";
    const std::string arabic = "افهم توفر النسخ وتكوين المجموعة.";
    LocalizationScope::setLanguage("ar");
    QTemporaryDir folder;
    auto page = open("collection");
    ReportWorkspace* workspace = page->workspace();
    workspace->chooseReport("collection.summary");
    EXPECT_EQ(workspace->reportDescription()->text().toStdString(), arabic);
    bool listed = false;
    for (int row = 0; row < workspace->reportList()->count(); ++row) {
        const QListWidgetItem* item = workspace->reportList()->item(row);
        if (!item->isSelected()) continue;
        EXPECT_EQ(item->toolTip().toStdString(), arabic);
        listed = true;
    }
    EXPECT_TRUE(listed);
    runAndWait(workspace);
    savePath = folder.filePath(QStringLiteral("summary.docx")).toStdString();
    testing::answerModalDialog<ReportExportDialog>([&](ReportExportDialog* dialog) {
        dialog->setFormat("word");
        ASSERT_TRUE(processEventsUntil([&] { return !dialog->previewLoading(); }, 10000));
        dialog->saveButton()->click();
    });
    workspace->exportButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->exporting(); }, 20000));
    const auto bytes = readWholeFile(workspace->lastExportPath().toStdString());
    ASSERT_TRUE(bytes.has_value());
    const auto document = XlsxReader(*bytes).entryText("word/document.xml");
    ASSERT_TRUE(document.has_value());
    EXPECT_NE(document->find(arabic), std::string::npos);
    EXPECT_EQ(document->find(english), std::string::npos);
}

TEST_F(ModuleReportsPageTest, ExportIsOfferedOnlyWithTheModulesExportKey) {
    keys = {"collection_reports.view"};
    auto page = open("collection");
    page->workspace()->chooseReport("collection.summary");
    EXPECT_FALSE(page->workspace()->exportButton()->isVisibleTo(page.get()));
    keys.insert("collection_reports.export");
    auto allowed = open("collection");
    allowed->workspace()->chooseReport("collection.summary");
    EXPECT_TRUE(allowed->workspace()->exportButton()->isVisibleTo(allowed.get()));
}

TEST_F(ModuleReportsPageTest, AnAccountsReportRunsOnTheLocalLedger) {
    exec("INSERT INTO account_transactions (id, tenant_id, library_id, transaction_type, direction, amount_minor, "
         "currency_code, transaction_date, source_type, source_id, description, status, responsible_by, occurred_at, "
         "created_at, updated_at) VALUES ('tx-1', 't1', 'lib-main', 'membership', 'income', 123456, 'BDT', "
         "'2026-02-01', 'payment', 'pay-1', 'Fee', 'posted', 'u', 'x', 'x', 'x')");
    auto page = open("accounts");
    ReportWorkspace* workspace = page->workspace();
    workspace->chooseReport("accounts.financial_summary");
    workspace->setPeriodPreset("all");
    workspace->run();
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->running(); }, 10000));
    EXPECT_FALSE(workspace->showsNoDataSource()) << workspace->message().toStdString();
    EXPECT_EQ(workspace->result()["definition"]["dataset"], "accounts");
    // The table shows the amount as money, as the export does.
    const Json columns = workspace->result()["applied"]["columns"];
    const auto amount = std::find(columns.begin(), columns.end(), Json("amount"));
    ASSERT_NE(amount, columns.end());
    ASSERT_EQ(workspace->tableModel()->rowCount(), 1);
    EXPECT_EQ(workspace->tableModel()->item(0, static_cast<int>(amount - columns.begin()))->text(), "1234.56");
}

// A filter of a few names is a plain choice list; one of more than eight names opens with a search
// box, and a name typed there narrows the list to it.
TEST_F(ModuleReportsPageTest, AFilterOfManyNamesOpensWithASearch) {
    const auto expense = [&](int n, const char* category) {
        exec("INSERT INTO account_expenses (id, tenant_id, library_id, transaction_date, category_name_snapshot, "
             "party_name, description, amount_minor, currency_code, method, status, created_by, updated_by, "
             "created_at, updated_at) VALUES (?, 't1', 'lib-main', '2026-01-20', ?, 'Book House', 'Bill', 100, 'BDT', "
             "'cash', 'recorded', 'u', 'u', 'x', 'x')",
             {"exp-" + std::to_string(n), category});
    };
    int n = 0;
    for (const char* category : {"Utilities", "Books", "Repairs", "Furniture", "Printing", "Internet", "Cleaning",
                                 "Events", "Transport"}) {
        expense(++n, category);
    }
    const struct {
        const char* module;
        const char* report;
        const char* filter;
        bool searched;
    } cases[] = {{"accounts", "accounts.expense_ledger", "category", true},
                 {"accounts", "accounts.expense_ledger", "record_status", false},
                 {"collection", "collection.category_summary", "category", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.report) + " " + c.filter);
        auto page = open(c.module);
        ReportWorkspace* workspace = page->workspace();
        workspace->chooseReport(c.report);
        auto* select = dynamic_cast<AppSelectFieldBase*>(workspace->filterField(c.filter));
        ASSERT_NE(select, nullptr);
        ASSERT_TRUE(testing::readyToClick(select));
        select->toggle();
        ASSERT_TRUE(processEventsUntil([&] { return select->isMenuOpen(); }));
        QLineEdit* search = select->menu()->searchBox();
        EXPECT_EQ(search != nullptr, c.searched);
        if (search) {
            search->setText(QStringLiteral("furn"));
            QApplication::processEvents();
            EXPECT_EQ(select->menu()->visibleRows().size(), 1u);
        }
        select->closeMenu();
    }
}

// The material type filter is a choice list of the labels the table's cells show: the built-in
// keys read as words for a library that set up no types, a named type by its name.
TEST_F(ModuleReportsPageTest, MaterialTypesReadAsTheirLabelsInTheFilterAndTheCells) {
    const auto shown = [&](ReportWorkspace* workspace) {
        std::pair<std::set<QString>, std::set<QString>> labels;
        auto* select = dynamic_cast<AppSelectField<std::string>*>(workspace->filterField("material_type"));
        EXPECT_NE(select, nullptr) << "a choice list, not a text box";
        if (select) {
            for (const auto& item : select->items()) {
                if (!item.value.empty()) labels.first.insert(item.label);
            }
        }
        auto* model = workspace->tableModel();
        int column = -1;
        const Json columns = workspace->result()["applied"]["columns"];
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            if (columns[c] == "material_type") column = c;
        }
        EXPECT_GE(column, 0);
        for (int r = 0; column >= 0 && r < model->rowCount(); ++r) labels.second.insert(model->item(r, column)->text());
        return labels;
    };
    const QString arabicBook = QString::fromUtf8("\u0643\u062a\u0627\u0628");
    const struct {
        const char* language;
        const char* types;
        std::set<QString> offered;
        std::set<QString> cells;
    } cases[] = {
        {"en", "", {"Book", "Journal"}, {"Book", "Journal"}},
        {"ar", "", {arabicBook, QString::fromUtf8("\u0645\u062c\u0644\u0629 \u0639\u0644\u0645\u064a\u0629")},
         {arabicBook, QString::fromUtf8("\u0645\u062c\u0644\u0629 \u0639\u0644\u0645\u064a\u0629")}},
        // An organization's own name stays as it was given, in every language.
        {"ar", "('mt-j', 't1', 'journal', 'Scholarly journal', 1)", {"Scholarly journal", arabicBook},
         {arabicBook, "Scholarly journal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.types);
        LocalizationScope::setLanguage(c.language);
        if (*c.types) {
            exec("CREATE TABLE IF NOT EXISTS collection_material_types (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, "
                 "material_key TEXT NOT NULL, name TEXT NOT NULL, display_order INTEGER DEFAULT 0)");
            exec(std::string("INSERT INTO collection_material_types (id, tenant_id, material_key, name, display_order) "
                             "VALUES ") + c.types);
        }
        auto page = open("collection");
        ReportWorkspace* workspace = page->workspace();
        workspace->chooseReport("collection.summary");
        runAndWait(workspace);
        const auto [offered, cells] = shown(workspace);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(cells, c.cells);
    }
}

// Budget Utilization draws no chart: its one budget shows in the table with no "No records" note
// and no empty chart card above it; a period without budgets says that no records match.
TEST_F(ModuleReportsPageTest, ARunWithRecordsButNoChartLeavesNoEmptyChartCard) {
    exec("INSERT INTO acquisition_budgets (id, tenant_id, library_id, name, currency_code, period_start, period_end, "
         "allocated_minor, committed_minor, received_minor, created_by, created_at, updated_at) VALUES ('b-1', 't1', "
         "'lib-main', 'Books 2026', 'BDT', '2026-01-01', '2026-12-31', 5000000, 1250000, 800000, 'u', 'x', 'x')");
    auto page = open("acquisitions");
    ReportWorkspace* workspace = page->workspace();
    workspace->chooseReport("acquisitions.budget_utilization");
    workspace->setPeriodPreset("all");
    runAndWait(workspace);
    auto* chartCard = workspace->chart()->parentWidget();
    EXPECT_EQ(workspace->tableModel()->rowCount(), 1);
    EXPECT_TRUE(chartCard->isHidden());
    EXPECT_TRUE(workspace->messageLabel()->isHidden() || workspace->messageLabel()->text().isEmpty());

    workspace->setPeriodPreset("custom");
    workspace->setCustomDates(QStringLiteral("01/01/2020"), QStringLiteral("31/12/2020"));
    workspace->run();
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->running(); }, 10000));
    EXPECT_EQ(workspace->tableModel()->rowCount(), 0);
    EXPECT_FALSE(chartCard->isHidden());
    EXPECT_EQ(workspace->chart()->findChild<QLabel*>(QStringLiteral("report-chart-empty"))->text(),
              QStringLiteral("No records match this report."));
}

TEST_F(ModuleReportsPageTest, ASavedViewIsSavedAndRunsWhenChosen) {
    viewName = "Branch losses";
    auto page = open("collection");
    ReportWorkspace* workspace = page->workspace();
    workspace->chooseReport("collection.lost_copies");
    workspace->setFilter("library_id", "lib-branch");
    workspace->saveViewButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return workspace->savedViews().size() == 1; }, 10000));
    EXPECT_EQ(workspace->savedViews().front()["name"], "Branch losses");

    workspace->chooseReport("collection.summary");
    workspace->chooseView(report_workspace::cellText(workspace->savedViews().front()["id"]));
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->running() && !workspace->result().empty(); }, 10000));
    EXPECT_EQ((*workspace->selected())["key"], "collection.lost_copies");
    EXPECT_EQ(workspace->result()["applied"]["library_ids"], Json::array({"lib-branch"}));
    EXPECT_EQ(workspace->tableModel()->rowCount(), 0) << "the branch has no lost copy";
}

// The view last chosen can be deleted after a confirmation; the list is read again, also when the
// view was already gone.
TEST_F(ModuleReportsPageTest, AChosenSavedViewIsDeletedAfterConfirmation) {
    auto page = open("collection");
    ReportWorkspace* workspace = page->workspace();
    for (const char* name : {"Branch losses", "Main losses"}) {
        viewName = name;
        workspace->chooseReport("collection.lost_copies");
        workspace->saveViewButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return workspace->savedViews().size() == (viewName == "Main losses" ? 2u : 1u); }, 10000));
    }
    EXPECT_TRUE(workspace->deleteViewButton()->isHidden()) << "no view chosen yet";
    const auto idOf = [&](const std::string& name) {
        for (const auto& view : workspace->savedViews()) {
            if (view["name"] == name) return report_workspace::cellText(view["id"]);
        }
        return std::string();
    };
    const std::string branch = idOf("Branch losses");
    workspace->chooseView(branch);
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->running(); }, 10000));
    EXPECT_EQ(workspace->viewsField()->value(), std::optional<std::string>(branch));
    ASSERT_FALSE(workspace->deleteViewButton()->isHidden());

    // Declined: nothing changes.
    confirmDelete = false;
    workspace->deleteViewButton()->click();
    testing::processEventsFor(50);
    ASSERT_EQ(deleteQuestions.size(), 1u);
    EXPECT_NE(deleteQuestions[0].find("Branch losses"), std::string::npos);
    EXPECT_EQ(workspace->savedViews().size(), 2u);

    confirmDelete = true;
    workspace->deleteViewButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return workspace->savedViews().size() == 1; }, 10000));
    EXPECT_EQ(workspace->savedViews().front()["name"], "Main losses");
    EXPECT_FALSE(workspace->chosenViewId());
    EXPECT_TRUE(workspace->deleteViewButton()->isHidden());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM report_saved_views WHERE id = ?", {branch}), 0);
    const auto notice = [&] {
        const SnackBar* bar = SnackBar::current(page.get());
        return bar ? bar->text().toStdString() : std::string();
    };
    EXPECT_EQ(notice(), "View deleted.");

    // Choosing another report leaves the view; a view deleted elsewhere meanwhile leaves the list.
    const std::string main = idOf("Main losses");
    workspace->chooseView(main);
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->running(); }, 10000));
    workspace->chooseReport("collection.summary");
    EXPECT_TRUE(workspace->deleteViewButton()->isHidden());
    workspace->chooseView(main);
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->running(); }, 10000));
    exec("DELETE FROM report_saved_views WHERE id = ?", {main});
    workspace->deleteViewButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return workspace->savedViews().empty(); }, 10000));
    EXPECT_TRUE(workspace->deleteViewButton()->isHidden());
    EXPECT_EQ(notice(), "This saved view no longer exists. Refresh and try again.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
