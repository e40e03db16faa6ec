#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/printing/pdf_test_support.h"
#include "core/printing/report_export_pdf/report_export_pdf.h"
#include "core/reports/report_export_builder.h"
#include "core/utils/xlsx_reader.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_dialogs.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_page.h"
#include "features/collection_manager/presentation/periodical_register/periodical_register_table.h"
#include "support/ui_test_support.h"
#include "support/worker_gate.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsFor;
using testing::processEventsUntil;

using testing::Gate;

// One received issue of "Weekly Review" with the given accession numbers.
Json issueRow(int index, std::vector<std::string> accessions = {}, bool accessionEnabled = true) {
    Json numbers = Json::array();
    Json copies = Json::array();
    for (std::size_t i = 0; i < std::max<std::size_t>(accessions.size(), 1); ++i) {
        copies.push_back("copy-" + std::to_string(index) + "-" + std::to_string(i));
    }
    for (const auto& number : accessions) numbers.push_back(number);
    return Json{{"id", "item-" + std::to_string(index) + "::issue"},
                {"copyId", copies[0]},
                {"copyIds", copies},
                {"copyCount", copies.size()},
                {"accessionEnabled", accessionEnabled},
                {"accessionNumber", accessions.empty() ? Json() : Json(accessions.front())},
                {"accessionNumbers", numbers},
                {"libraryId", "L1"},
                {"libraryName", "Main"},
                {"libraryCatalogId", "item-" + std::to_string(index)},
                {"title", "Weekly Review"},
                {"volumeNumber", "12"},
                {"issueNumber", std::to_string(index)},
                {"issueDate", "2024-03-05"},
                {"publicationDate", ""},
                {"arrivalDate", "2024-03-06T09:00:00Z"},
                {"vendor", ""},
                {"pricePerCopy", ""},
                {"status", "received"}};
}

Json issueRows(int count) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) rows.push_back(issueRow(i, {"WR-" + std::to_string(i)}));
    return rows;
}

// The register: answers `rows` (paged), records every query, and may hold a call at a gate.
struct FakeRegister {
    std::mutex mutex;
    Json rows = Json::array();
    std::optional<long long> total;
    std::vector<PeriodicalRegisterQuery> queries;
    std::function<void(const PeriodicalRegisterQuery&)> before;
    bool fail = false;

    PeriodicalRegisterPageResult list(const PeriodicalRegisterQuery& query) {
        if (before) before(query);
        std::lock_guard lock(mutex);
        queries.push_back(query);
        if (fail) throw std::runtime_error("Periodical register access is not permitted.");
        PeriodicalRegisterPageResult page;
        for (int i = query.offset; i < std::min<int>(query.offset + query.limit, static_cast<int>(rows.size())); ++i) {
            page.items.push_back(rows[i]);
        }
        page.total = total.value_or(static_cast<long long>(rows.size()));
        return page;
    }
    PeriodicalRegisterQuery last() {
        std::lock_guard lock(mutex);
        return queries.empty() ? PeriodicalRegisterQuery{} : queries.back();
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return queries.size();
    }
};

// Runs `act` on the next modal dialog of the type once it is open.
template <typename Dialog>
void onNextDialog(std::function<void(Dialog*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

class PeriodicalRegisterPageTest : public ::testing::Test {
protected:
    ~PeriodicalRegisterPageTest() override {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalizationScope::setLanguage("en");
    }

    PeriodicalRegisterServices services() {
        PeriodicalRegisterServices result;
        result.listRegister = [this](const PeriodicalRegisterQuery& query) { return fake.list(query); };
        result.loadLibraries = [] {
            Library main;
            main.id = "L1";
            main.name = "Main";
            Library branch;
            branch.id = "L2";
            branch.name = "Branch";
            return std::vector<Library>{main, branch};
        };
        result.batchCopyAction = [this](const std::string& action, const std::vector<std::string>& ids,
                                        const CollectionCopyBatchOptions& options) -> Json {
            if (batchGate) batchGate->pass();
            std::lock_guard lock(batchMutex);
            batches.push_back(Json{{"action", action}, {"ids", ids}, {"updates", options.updates},
                                   {"reason", options.reason}, {"unusedOnly", options.unusedOnly}});
            if (batchRefusal) throw StateError(*batchRefusal);
            return batchAnswer;
        };
        result.loadTimeline = [](const std::string&) {
            return Json{{"items", Json::array({Json{{"eventType", "copy_created"}, {"occurredAt", "2024-03-06"}},
                                               Json{{"occurredAt", ""}}})}};
        };
        result.reportCondition = [this](const std::string& condition, const std::string& copyId) -> Json {
            reported.push_back(condition + ":" + copyId);
            throw std::runtime_error("This copy is on loan.");
        };
        result.activeLibraryId = [this] { return activeLibrary; };
        result.scopeKey = [this] { return "local|local-organization|" + activeLibrary; };
        result.hasPermission = [this](std::string_view key) { return permissions.contains(std::string(key)); };
        result.isAdmin = [this] { return admin; };
        result.datePattern = [] { return std::string("d/m/Y"); };
        // Late on the 18th in New York, already the 19th in UTC.
        result.today = [] { return CalendarDate{2026, 12, 18}; };
        result.confirm = [this](QWidget*, const QString&, const QString&, const QString& detail, const QString&,
                                const QString&) {
            confirmDetails.push_back(detail);
            return true;
        };
        result.chooseSavePath = [this](QWidget*, const QString&, const std::string& suggested,
                                       const std::string&) -> std::optional<std::string> {
            suggestedNames.push_back(suggested);
            return savePath;
        };
        result.openAuditHistory = [this](QWidget*, const std::string& record, const QString& title) {
            audits.push_back(record + "|" + title.toStdString());
        };
        return result;
    }

    std::unique_ptr<PeriodicalRegisterPage> openPage() {
        auto page = std::make_unique<PeriodicalRegisterPage>(services());
        page->resize(1280, 900);
        EXPECT_TRUE(processEventsUntil([&] { return fake.count() > 0 && !page->loading(); }));
        return page;
    }

    static void settle(PeriodicalRegisterPage& page) {
        EXPECT_TRUE(processEventsUntil([&] {
            QThreadPool::globalInstance()->waitForDone(5);
            return !page.loading() && !page.refreshing() && QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
    }

    std::vector<std::string> searchFields(PeriodicalRegisterPage& page) {
        std::vector<std::string> keys;
        for (const auto& item : page.searchFieldBox()->items()) keys.push_back(item.value);
        return keys;
    }

    std::filesystem::path folder() {
        const auto dir = std::filesystem::temp_directory_path() / ("periodical-register-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }

    FakeRegister fake;
    std::string activeLibrary = "L1";
    std::set<std::string> permissions{"audit_logs.view", "collections.update", "collections.delete", "circulation.return"};
    bool admin = true;
    std::mutex batchMutex;
    std::vector<Json> batches;
    Json batchAnswer = Json{{"affected", 1}, {"skippedCopyIds", Json::array()}};
    std::optional<std::string> batchRefusal;
    Gate* batchGate = nullptr;
    std::vector<std::string> reported;
    std::vector<QString> confirmDetails;
    std::vector<std::string> suggestedNames;
    std::vector<std::string> audits;
    std::optional<std::string> savePath;
};

}  // namespace

TEST_F(PeriodicalRegisterPageTest, FirstViewFiltersTheActiveLibraryNewestFirstAndShowsTheEmptyCard) {
    auto page = openPage();
    page->show();
    const auto query = fake.last();
    EXPECT_EQ(query.libraryId, "L1");
    EXPECT_EQ(query.sortKey, "arrivalDate");
    EXPECT_FALSE(query.sortAsc);
    EXPECT_EQ(query.limit, 25);
    EXPECT_TRUE(page->emptyCard()->isVisible());
    EXPECT_FALSE(page->table()->isVisible());
    EXPECT_EQ(page->filtersButton()->text(), QStringLiteral("Filters (1)"));
    // No rows: accessions count as shown, so the search field keeps "Accessions".
    EXPECT_EQ(searchFields(*page), (std::vector<std::string>{"all", "title", "issue", "accession", "library"}));
    EXPECT_EQ(page->pagination()->state().lastPage, 1);
    ASSERT_TRUE(processEventsUntil([&] { return page->libraries().size() == 2; }));

    // The filter panel's "Clear" goes back to every library.
    page->toggleFilters();
    EXPECT_TRUE(page->filtersShown());
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("periodical-register-clear-filter")), Qt::LeftButton);
    settle(*page);
    EXPECT_EQ(fake.last().libraryId, "");
    EXPECT_EQ(page->filtersButton()->text(), QStringLiteral("Filters"));
}

TEST_F(PeriodicalRegisterPageTest, RowsWithoutAccessionsDropTheColumnAndTheSearchField) {
    fake.rows = Json::array({issueRow(0, {}, false), issueRow(1, {}, false)});
    auto page = openPage();
    EXPECT_FALSE(page->showAccessions());
    EXPECT_EQ(searchFields(*page), (std::vector<std::string>{"all", "title", "issue", "library"}));
    auto* table = page->table();
    EXPECT_EQ(table->view()->columnCount(), 10);
    EXPECT_EQ(table->tableWidth(), 1540);
    page->sort("library");
    settle(*page);
    EXPECT_EQ(table->sortArrowColumn(), 7);
    EXPECT_EQ(table->view()->horizontalHeaderItem(7)->text(), QStringLiteral("Library"));

    // With accessions the table is 1,720 wide and the pills show the first number and "+2".
    fake.rows = Json::array({issueRow(0, {"WR-1"}), issueRow(1, {"WR-2", "WR-3", "WR-4"}), issueRow(2)});
    page->load();
    settle(*page);
    EXPECT_EQ(table->tableWidth(), 1720);
    EXPECT_EQ(table->view()->columnCount(), 11);
    auto* one = table->cell(0, 7)->findChild<PeriodicalRegisterAccessionsCell*>();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->firstText(), QStringLiteral("WR-1"));
    EXPECT_TRUE(one->moreText().isEmpty());
    auto* three = table->cell(1, 7)->findChild<PeriodicalRegisterAccessionsCell*>();
    EXPECT_EQ(three->moreText(), QStringLiteral("+2"));
    EXPECT_EQ(three->toolTip(), QStringLiteral("WR-2, WR-3, WR-4"));
    EXPECT_EQ(three->accessibleName(), QStringLiteral("Accessions: WR-2, WR-3, WR-4"));
    auto* none = table->cell(2, 7)->findChild<PeriodicalRegisterAccessionsCell*>();
    EXPECT_FALSE(none->isEnabled());

    // A tap on the pills opens the copy information with one fact per number.
    int facts = -1;
    onNextDialog<PeriodicalRegisterDialogFrame>([&](PeriodicalRegisterDialogFrame* dialog) {
        facts = static_cast<int>(dialog->findChildren<QLabel*>(QStringLiteral("periodical-register-fact-value")).size());
        dialog->reject();
    });
    three->click();
    EXPECT_EQ(facts, 3);
}

TEST_F(PeriodicalRegisterPageTest, PagingSortingAndTheAppliedSearch) {
    fake.rows = issueRows(26);
    auto page = openPage();
    EXPECT_EQ(page->pagination()->state().lastPage, 2);
    EXPECT_EQ(page->totalPill()->text(), QStringLiteral("26"));
    EXPECT_TRUE(page->loadTimePill()->text().contains(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\d$"))));
    page->goToPage(1);
    settle(*page);
    EXPECT_EQ(fake.last().offset, 25);
    EXPECT_EQ(page->rows().size(), 1u);

    // "Received Date" pressed on the first view sorts ascending; "Periodicals" then by title ascending.
    page->table()->view()->horizontalHeader()->sectionClicked(5);
    settle(*page);
    EXPECT_EQ(fake.last().sortKey, "arrivalDate");
    EXPECT_TRUE(fake.last().sortAsc);
    EXPECT_EQ(fake.last().offset, 0);
    page->table()->view()->horizontalHeader()->sectionClicked(1);
    settle(*page);
    EXPECT_EQ(fake.last().sortKey, "title");
    EXPECT_TRUE(fake.last().sortAsc);

    // Changing the match mode with unsent text reloads with the search applied before.
    page->searchBox()->setText("Weekly");
    QTest::keyClick(page->searchBox(), Qt::Key_Return);
    settle(*page);
    EXPECT_EQ(fake.last().search, "Weekly");
    page->searchBox()->setText("Monthly");
    page->setSearchMatch("exact");
    settle(*page);
    EXPECT_EQ(fake.last().searchMatch, "exact");
    EXPECT_EQ(fake.last().search, "Weekly");
}

TEST_F(PeriodicalRegisterPageTest, AnOlderAnswerIsDroppedAndAFailureKeepsTheRows) {
    fake.rows = issueRows(3);
    auto page = openPage();
    Gate gate;
    gate.close();
    fake.before = [&](const PeriodicalRegisterQuery& query) {
        if (query.search == "slow") gate.pass();
    };
    page->searchBox()->setText("slow");
    page->applySearch();
    page->searchBox()->setText("fast");
    page->applySearch();
    ASSERT_TRUE(processEventsUntil([&] { return !page->loading(); }));
    EXPECT_EQ(fake.last().search, "fast");
    fake.rows = issueRows(1);
    gate.open();
    QThreadPool::globalInstance()->waitForDone();
    processEventsFor(30);
    EXPECT_EQ(page->rows().size(), 3u);

    fake.before = {};
    fake.fail = true;
    page->refresh();
    settle(*page);
    EXPECT_EQ(page->error(), QStringLiteral("Unable to load periodical titles. Try again."));
    EXPECT_EQ(page->rows().size(), 3u);
    EXPECT_FALSE(page->lastFeedback().has_value());
    EXPECT_FALSE(page->errorCard()->isHidden());
    EXPECT_TRUE(page->table()->isHidden());
    fake.fail = false;
    page->refresh();
    settle(*page);
    EXPECT_EQ(page->lastFeedback(), QStringLiteral("Periodicals refreshed."));
    EXPECT_FALSE(page->error().has_value());
}

TEST_F(PeriodicalRegisterPageTest, StatusBadgesAndSelection) {
    fake.rows = issueRows(3);
    fake.rows[0]["status"] = "Missing ";
    fake.rows[1]["status"] = "no_arrival";
    auto page = openPage();
    auto* missing = page->findChild<PeriodicalRegisterStatusBadge*>(QStringLiteral("periodical-register-status-missing"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->text(), QStringLiteral("Missing"));
    EXPECT_EQ(missing->colour(), QColor(0xB91C1C));
    auto* other = page->findChild<PeriodicalRegisterStatusBadge*>(QStringLiteral("periodical-register-status-no_arrival"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->text(), QStringLiteral("Received"));
    EXPECT_EQ(other->colour(), QColor(0x64748B));

    page->table()->rowTick(1)->click();
    EXPECT_EQ(page->selection().size(), 1u);
    page->table()->headerTick()->click();
    EXPECT_EQ(page->selection().size(), 3u);
    EXPECT_TRUE(page->table()->headerTick()->isChecked());
    page->sort("copyCount");
    EXPECT_TRUE(page->selection().empty());
}

TEST_F(PeriodicalRegisterPageTest, RowsBelowTheBodyGetTheirCellsAsTheyScrollIntoView) {
    fake.rows = issueRows(25);
    auto page = openPage();
    auto* table = page->table();
    ASSERT_EQ(table->view()->rowCount(), 25);
    // Every row's texts are there; the widgets only for the rows the body shows.
    EXPECT_EQ(table->view()->item(24, 1)->text(), QString::fromStdString(fake.rows[24]["title"].get<std::string>()));
    EXPECT_NE(table->rowTick(0), nullptr);
    EXPECT_EQ(table->rowTick(24), nullptr);

    // Ticks given while a row had no widgets show once it has them, as do its accessions and menu.
    table->headerTick()->click();
    EXPECT_EQ(page->selection().size(), 25u);
    page->show();
    QScrollBar* scroll = table->view()->verticalScrollBar();
    ASSERT_TRUE(processEventsUntil([&] { return scroll->maximum() > 0; }));
    scroll->setValue(scroll->maximum());
    ASSERT_NE(table->rowTick(24), nullptr);
    EXPECT_TRUE(table->rowTick(24)->isChecked());
    auto* accessions = table->cell(24, 7)->findChild<PeriodicalRegisterAccessionsCell*>();
    ASSERT_NE(accessions, nullptr);
    EXPECT_EQ(accessions->firstText(), QStringLiteral("WR-24"));
    EXPECT_NE(TableActionMenu::fromWidget(table->cell(24, 10)), nullptr);
    table->rowTick(24)->click();
    EXPECT_EQ(page->selection().size(), 24u);
    EXPECT_FALSE(table->headerTick()->isChecked());
}

TEST_F(PeriodicalRegisterPageTest, ExportWritesTheSelectionWithTheSuggestedName) {
    fake.rows = issueRows(25);
    auto page = openPage();
    for (int i : {1, 4, 9}) page->tickRow(page->rows()[i], true);
    const auto dir = folder();
    savePath = (dir / "register").string();
    QTest::mouseClick(page->selectionButtons()[1], Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !page->exporting(); }));
    EXPECT_EQ(suggestedNames, std::vector<std::string>{"periodical-register.xlsx"});
    ASSERT_TRUE(std::filesystem::exists(dir / "register.xlsx"));
    EXPECT_EQ(page->lastFeedback(), QStringLiteral("Periodical Register export is ready."));
    std::ifstream xlsx(dir / "register.xlsx", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(xlsx)), std::istreambuf_iterator<char>());
    XlsxReader reader(bytes);
    // The register follows the summary sheet: its heading and the three selected rows.
    const auto workbook = reader.sheetRows("xl/worksheets/sheet2.xml");
    ASSERT_EQ(workbook.size(), 4u);
    EXPECT_EQ(workbook[0][6], "Accessions");
    EXPECT_EQ(workbook[2][6], "WR-4");

    // A path already ending in .XLSX keeps its name; CSV of the whole page when nothing is selected.
    savePath = (dir / "again.XLSX").string();
    page->exportRows("xlsx");
    ASSERT_TRUE(processEventsUntil([&] { return !page->exporting(); }));
    EXPECT_TRUE(std::filesystem::exists(dir / "again.XLSX"));
    page->clearSelection();
    savePath = (dir / "page.csv").string();
    page->exportRows("csv");
    ASSERT_TRUE(processEventsUntil([&] { return !page->exporting(); }));
    std::ifstream csv(dir / "page.csv", std::ios::binary);
    std::stringstream text;
    text << csv.rdbuf();
    EXPECT_NE(text.str().find("WR-24"), std::string::npos);
    EXPECT_NE(text.str().find("12 / 3"), std::string::npos);

    // A cancelled save dialog says nothing.
    savePath.reset();
    page->exportRows("csv");
    ASSERT_TRUE(processEventsUntil([&] { return !page->exporting(); }));
    EXPECT_EQ(page->lastFeedback(), QStringLiteral("Periodical Register export is ready."));
    std::filesystem::remove_all(dir);
}

TEST_F(PeriodicalRegisterPageTest, CopyAccessionsAndTheViews) {
    fake.rows = Json::array({issueRow(0, {"WR-1", "WR-2"}), issueRow(1)});
    auto page = openPage();
    page->copyAccessions(page->rows()[0]);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("WR-1\nWR-2"));
    EXPECT_EQ(page->lastFeedback(), QStringLiteral("Accession number copied."));
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    page->copyAccessions(page->rows()[1]);
    EXPECT_EQ(page->lastFeedback(), QStringLiteral("This copy has no accession number to copy."));
    EXPECT_TRUE(page->lastFeedbackIsError());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));

    // Details: no vendor or price shows "N/A"; the status is always "Received".
    QStringList values;
    onNextDialog<PeriodicalRegisterDialogFrame>([&](PeriodicalRegisterDialogFrame* dialog) {
        for (auto* label : dialog->findChildren<QLabel*>(QStringLiteral("periodical-register-fact-value"))) values << label->text();
        dialog->reject();
    });
    page->showDetails(page->rows()[0]);
    ASSERT_EQ(values.size(), 12);
    EXPECT_EQ(values[3], QStringLiteral("05/03/2024"));
    EXPECT_EQ(values[9], QStringLiteral("N/A"));
    EXPECT_EQ(values[10], QStringLiteral("N/A"));
    EXPECT_EQ(values[11], QStringLiteral("Received"));

    // History: the event type names a label-less event, "-" when that is missing too.
    QStringList labels;
    onNextDialog<PeriodicalRegisterDialogFrame>([&](PeriodicalRegisterDialogFrame* dialog) {
        for (auto* label : dialog->findChildren<QLabel*>(QStringLiteral("periodical-register-fact-label"))) labels << label->text();
        dialog->reject();
    });
    page->openTimeline(page->rows()[0]);
    ASSERT_TRUE(processEventsUntil([&] { return labels.size() == 2; }));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("copy_created"), QStringLiteral("-")}));

    page->openAuditLog(page->rows()[0]);
    EXPECT_EQ(audits, std::vector<std::string>{"item-0|Audit History: Weekly Review"});
    permissions.erase("audit_logs.view");
    page->openAuditLog(page->rows()[0]);
    EXPECT_EQ(audits.size(), 1u);
}

TEST_F(PeriodicalRegisterPageTest, EditSendsOnlyTheChangedValuesAndCannotBeLeftWhileSaving) {
    Json row = issueRow(0, {"WR-1"});
    row["copyIds"] = Json::array({"c1", "c2", "c3", "c4", "c5"});
    row["vendor"] = "Acme";
    row["issueDate"] = "2024-03-05T00:00:00Z";
    fake.rows = Json::array({row});
    batchAnswer = Json{{"affected", 3}, {"skippedCopyIds", Json::array({"c4", "c5"})}};
    auto page = openPage();
    Gate gate;
    gate.close();
    batchGate = &gate;
    bool stayedOpen = false;
    onNextDialog<PeriodicalRegisterEditDialog>([&](PeriodicalRegisterEditDialog* dialog) {
        EXPECT_EQ(dialog->dateField("issueDate")->value(), "2024-03-05");
        EXPECT_EQ(dialog->dateField("issueDate")->initialDate(), QDate(2024, 3, 5));
        EXPECT_EQ(dialog->dateField("publicationDate")->initialDate(), QDate(2026, 12, 18))
            << "a blank date starts at the organization's today";
        EXPECT_FALSE(dialog->updateButton()->isEnabled());
        dialog->field("vendor")->setText("Acme ");
        EXPECT_FALSE(dialog->updateButton()->isEnabled());
        dialog->dateField("issueDate")->pickDate = [](QWidget*, QDate, QDate, QDate) { return QDate(2024, 3, 5); };
        dialog->dateField("issueDate")->pick();
        EXPECT_FALSE(dialog->dirty());
        dialog->field("volumeNumber")->setText("13");
        ASSERT_TRUE(dialog->updateButton()->isEnabled());
        dialog->updateButton()->click();
        EXPECT_TRUE(dialog->saving());
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->closeButton()->click();
        stayedOpen = dialog->isVisible();
        gate.open();
    });
    page->editIssue(page->rows()[0]);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]["action"], "update");
    EXPECT_EQ(batches[0]["updates"], (Json{{"volumeNumber", "13"}}));
    EXPECT_EQ(batches[0]["ids"].size(), 5u);
    EXPECT_EQ(batches[0]["reason"], "periodical_register_issue_edit");
    EXPECT_EQ(page->lastFeedback(),
              QStringLiteral("Periodicals refreshed. 2 skipped because they are unavailable or outside your access."));
    EXPECT_FALSE(page->lastFeedbackIsError());
    settle(*page);

    // A refusal stays in the dialog with the user's values.
    batchGate = nullptr;
    batchRefusal = "A copy identifier is already used in this library. Please refresh and try again.";
    QString shown;
    onNextDialog<PeriodicalRegisterEditDialog>([&](PeriodicalRegisterEditDialog* dialog) {
        dialog->field("issueNumber")->setText("4");
        dialog->submit();
        ASSERT_TRUE(processEventsUntil([&] { return !dialog->saving(); }));
        shown = dialog->errorLabel()->text();
        EXPECT_EQ(dialog->field("issueNumber")->text(), QStringLiteral("4"));
        dialog->reject();
    });
    page->editIssue(page->rows()[0]);
    EXPECT_EQ(shown.toStdString(), *batchRefusal);
}

TEST_F(PeriodicalRegisterPageTest, DeleteNeedsTheExactWordsAndARefusalDeletesNothing) {
    Json row = issueRow(3, {"WR-1"});
    fake.rows = Json::array({row});
    batchRefusal = "Only unused copies with no circulation, reservation, or transaction history can be deleted.";
    auto page = openPage();
    QString error;
    onNextDialog<PeriodicalRegisterDeleteDialog>([&](PeriodicalRegisterDeleteDialog* dialog) {
        QTest::keyClicks(dialog->input(), "weekly review 12 3");
        EXPECT_FALSE(dialog->deleteButton()->isEnabled());
        dialog->input()->setText("  Weekly Review 12 3 ");
        ASSERT_TRUE(dialog->deleteButton()->isEnabled());
        QTest::keyClick(dialog->input(), Qt::Key_Return);
        ASSERT_TRUE(processEventsUntil([&] { return !dialog->deleting(); }));
        error = dialog->errorLabel()->text();
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    page->deleteIssue(page->rows()[0]);
    EXPECT_EQ(error.toStdString(), *batchRefusal);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_TRUE(batches[0]["unusedOnly"].get<bool>());
    EXPECT_FALSE(page->lastFeedback().has_value());

    // A delete that goes through reports the count and reloads.
    batchRefusal.reset();
    batchAnswer = Json{{"affected", 1}};
    const auto loads = fake.count();
    onNextDialog<PeriodicalRegisterDeleteDialog>([&](PeriodicalRegisterDeleteDialog* dialog) {
        dialog->input()->setText("Weekly Review 12 3");
        dialog->submit();
    });
    page->deleteIssue(page->rows()[0]);
    EXPECT_EQ(page->lastFeedback(), QStringLiteral("1 copies deleted."));
    settle(*page);
    EXPECT_GT(fake.count(), loads);
}

TEST_F(PeriodicalRegisterPageTest, ConditionReportsNeedTheReturnKeyAndARefusalKeepsTheRows) {
    fake.rows = Json::array({issueRow(0, {"WR-1"})});
    auto page = openPage();
    const auto loads = fake.count();
    page->reportIssueCondition(page->rows()[0], "lost");
    ASSERT_TRUE(processEventsUntil([&] { return page->lastFeedback().has_value(); }));
    EXPECT_EQ(reported, std::vector<std::string>{"lost:copy-0-0"});
    EXPECT_EQ(confirmDetails, std::vector<QString>{QStringLiteral("WR-1")});
    EXPECT_EQ(page->lastFeedback(),
              QStringLiteral("Unable to report this item. If it is on loan, report it from Circulation Desk."));
    EXPECT_TRUE(page->lastFeedbackIsError());
    EXPECT_EQ(fake.count(), loads);

    permissions.erase("circulation.return");
    page->reportIssueCondition(page->rows()[0], "damaged");
    processEventsFor(20);
    EXPECT_EQ(reported.size(), 1u);
    std::vector<QString> labels;
    for (const auto& item : page->rowActions(page->rows()[0])) labels.push_back(item->label);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), QStringLiteral("Report lost in library")), 0);
}

// The Arabic PDF of the register is laid out right to left: the first column stands rightmost.
TEST_F(PeriodicalRegisterPageTest, ArabicPdfReadsRightToLeft) {
    installReportExportPdfWriter();
    LocalizationScope::setLanguage("ar");
    fake.rows = issueRows(2);
    auto page = openPage();
    const auto dir = folder();
    savePath = (dir / "register").string();
    page->exportRows("pdf");
    ASSERT_TRUE(processEventsUntil([&] { return !page->exporting(); }));
    ASSERT_TRUE(std::filesystem::exists(dir / "register.pdf"));
    std::ifstream file(dir / "register.pdf", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const QByteArray pdf = QByteArray::fromStdString(bytes.str());
    const auto boxes = testing::popplerOutput(QStringLiteral("pdftotext"), pdf, {QStringLiteral("-bbox")});
    std::filesystem::remove_all(dir);
    if (!boxes) GTEST_SKIP() << "poppler-utils not installed";
    // The x of the first word whose text holds the given number.
    const auto wordX = [&](const QString& text) {
        const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        for (auto it = word.globalMatch(*boxes); it.hasNext();) {
            const auto match = it.next();
            if (match.captured(2).contains(text)) return match.captured(1).toDouble();
        }
        return -1.0;
    };
    const double volume = wordX(QStringLiteral("12"));
    const double accession = wordX(QStringLiteral("WR"));
    ASSERT_GE(volume, 0);
    ASSERT_GE(accession, 0);
    // "Volume / issue" is the second column, accessions the seventh: further left in Arabic.
    EXPECT_GT(volume, accession);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
