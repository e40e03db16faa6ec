#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/theme/app_theme.h"
#include "core/widgets/app_autocomplete_field.h"
#include "core/widgets/bidi_text.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/presentation/periodicals/periodical_archive_dialog.h"
#include "features/collection_manager/presentation/periodicals/periodical_batch_dialogs.h"
#include "features/collection_manager/presentation/periodicals/periodical_receive_dialog.h"
#include "features/collection_manager/presentation/periodicals/periodicals_batch_bar.h"
#include "features/collection_manager/domain/periodical_schedule.h"
#include "features/collection_manager/presentation/periodicals/periodicals_table_model.h"
#include "features/collection_manager/presentation/periodicals_page_fixture.h"
#include "support/right_to_left_layout.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// Receiving, archiving and the batch actions over the real local store of library L1.
class PeriodicalsReceivingTest : public testing::PeriodicalsPageTest {
protected:
    // A daily newspaper with `copies` issue copies of yesterday, so today's issue is due.
    std::string addDue(const std::string& title, int copies) {
        Json rows = copyRows(copies, title + "-");
        const std::string yesterday = collection::periodicalFormatDate(addDays(today(), -1));
        for (auto& row : rows) row["issueDate"] = yesterday;
        Json item = payload(title, {"L1"}, rows);
        item["materialTypeKey"] = "newspaper";
        item["materialTypeName"] = "Newspaper";
        item["dataFields"]["periodical"] = Json{{"frequency", "Daily"}};
        return repository->create(item)["id"].get<std::string>();
    }
    static CalendarDate addDays(CalendarDate day, int days) {
        using namespace std::chrono;
        const year_month_day shifted{sys_days{year{day.year} / month{static_cast<unsigned>(day.month)} /
                                              static_cast<unsigned>(day.day)} +
                                     std::chrono::days{days}};
        return {static_cast<int>(shifted.year()), static_cast<int>(static_cast<unsigned>(shifted.month())),
                static_cast<int>(static_cast<unsigned>(shifted.day()))};
    }
    SessionCollectionRow rowOf(PeriodicalsPage& page, const std::string& title) {
        for (const auto& row : page.items().rows()) {
            if (row.title == title) return row;
        }
        ADD_FAILURE() << "no row " << title;
        return {};
    }
    Json storedCopies(const std::string& id) { return repository->listCopies(id, 0).items; }

};

TEST_F(PeriodicalsReceivingTest, AnArrivalOfTwoCopiesChangesTheLatestIssueAndCopies) {
    addDue("Daily Record", 1);
    auto page = openPage();
    const auto row = rowOf(*page, "Daily Record");
    bool seen = false;
    whenDialogOpens<PeriodicalReceiveDialog>(
        [&](PeriodicalReceiveDialog& dialog) {
            // The dates start on the organization's day, and the shelf location is required.
            EXPECT_EQ(dialog.field("issueDate")->text().toStdString(), collection::periodicalFormatDate(today()));
            EXPECT_FALSE(dialog.submitButton()->isEnabled());
            dialog.field("shelfLocation")->setText("P-12");
            EXPECT_TRUE(dialog.submitButton()->isEnabled());
            dialog.field("copyCount")->clear();
            EXPECT_FALSE(dialog.submitButton()->isEnabled());
            dialog.field("copyCount")->setText("1");
            dialog.incrementCopyCount();
            EXPECT_EQ(dialog.field("copyCount")->text(), "2");
            dialog.field("volumeNumber")->setText(" 7 ");
            dialog.submit();
        },
        &seen);
    page->openReceive(row);
    EXPECT_TRUE(seen);
    settle(*page);
    EXPECT_EQ(page->statusBanner()->text(), "Item added successfully.");
    const Json copies = storedCopies(row.id);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[2]["volumeNumber"], "7");
    EXPECT_EQ(copies[2]["shelfLocation"], "P-12");
    const auto saved = rowOf(*page, "Daily Record");
    EXPECT_EQ(saved.copies, 3);
    EXPECT_EQ(periodicals::periodicalLatestIssueDateText(saved), collection::periodicalFormatDate(today()));
}

TEST_F(PeriodicalsReceivingTest, ARequiredIdentityFieldKeepsRecordArrivalOff) {
    SessionCollectionRow row;
    row.title = "Daily Record";
    row.copyFields = {{"standard", Json::array({Json{{"key", "barcode"}, {"visible", true}, {"required", true}},
                                                Json{{"key", "rfidUid"}, {"visible", false}}})}};
    Library main;
    main.id = "L1";
    main.name = "Main";
    PeriodicalReceiveDialog dialog(row, {main}, "L1", "2026-03-05", {});
    EXPECT_EQ(dialog.identityKeys(), std::vector<std::string>{"barcode"});
    EXPECT_EQ(dialog.field("rfidUid"), nullptr);
    dialog.field("shelfLocation")->setText("P-1");
    EXPECT_FALSE(dialog.submitButton()->isEnabled());
    dialog.field("barcode")->setText(" B-1 ");
    ASSERT_TRUE(dialog.submitButton()->isEnabled());
    dialog.submit();
    ASSERT_TRUE(dialog.request());
    const Json& request = *dialog.request();
    EXPECT_EQ(request["barcode"], "B-1");
    EXPECT_EQ(request["rfidUid"], "");
    EXPECT_EQ(request["libraryName"], "Main");
    // The keys of the request keep their fixed order.
    std::vector<std::string> keys;
    for (const auto& [key, value] : request.items()) keys.push_back(key);
    EXPECT_EQ(keys.front(), "libraryId");
    EXPECT_EQ(keys.back(), "receivedAt");
    EXPECT_EQ(keys.size(), 17u);
}

TEST_F(PeriodicalsReceivingTest, ManualNumberingIsSaidUnderTheFieldAndAskedBeforeUnnumberedCopies) {
    Library main;
    main.id = "L1";
    main.name = "Main";
    const Json shown = {{"standard", Json::array({Json{{"key", "accessionNumber"}, {"visible", true}}})}};
    const Json hidden = {{"standard", Json::array({Json{{"key", "accessionNumber"}, {"visible", false}}})}};
    struct Case {
        const char* name;
        Json copyFields;
        bool manual;
        const char* accession;
        bool noticeShown;
        bool asked;
    };
    const Case cases[] = {
        {"manual, left blank", shown, true, "", true, true},
        {"manual, numbered", shown, true, "P-100", true, false},
        {"automatic", shown, false, "", false, false},
        {"no accession field", hidden, true, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionCollectionRow row;
        row.title = "Daily Record";
        row.copyFields = c.copyFields;
        PeriodicalReceiveDialog dialog(row, {main}, "L1", "2026-03-05", {});
        dialog.setManualNumbering(c.manual);
        EXPECT_EQ(dialog.numberingNotice() && dialog.numberingNotice()->isVisibleTo(&dialog), c.noticeShown);
        std::vector<long long> asked;
        bool answer = false;
        dialog.confirmUnnumbered = [&](QWidget*, long long count) {
            asked.push_back(count);
            return answer;
        };
        dialog.field("shelfLocation")->setText("P-1");
        dialog.field("copyCount")->setText("2");
        if (QLineEdit* accession = dialog.field("accessionNumber")) accession->setText(c.accession);
        dialog.submit();
        if (c.asked) {
            EXPECT_EQ(asked, std::vector<long long>{2});
            EXPECT_FALSE(dialog.request()) << "declined: the dialog stays with the typing";
            EXPECT_EQ(dialog.field("copyCount")->text(), "2");
            answer = true;
            dialog.submit();
        } else {
            EXPECT_TRUE(asked.empty());
        }
        EXPECT_TRUE(dialog.request());
    }
}

// On an Arabic screen the arrival dialog's title and its subtitle (a Latin periodical's name) start
// at the right, beside the icon, not at the left under the close button.
TEST_F(PeriodicalsReceivingTest, TheArabicArrivalDialogStartsItsTitleAndSubtitleAtTheRight) {
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    LocalizationScope::setLanguage("ar");
    {
        Library main;
        main.id = "L1";
        main.name = "Main";
        SessionCollectionRow row;
        row.title = "Daily Record";
        PeriodicalReceiveDialog dialog(row, {main}, "L1", "2026-03-05", {});
        dialog.show();
        ASSERT_TRUE(testing::processEventsUntil([&] { return dialog.isVisible(); }));
        auto* subtitle = dialog.findChild<QLabel*>(QStringLiteral("PeriodicalDialogSubtitle"));
        ASSERT_NE(subtitle, nullptr);
        EXPECT_TRUE(subtitle->text().contains(QStringLiteral("Daily Record")));
        // Only the header's two lines are asked about here; the fields' captions have tests of their own.
        const QStringList off = testing::labelsOffTheRightToLeftStartEdge(dialog);
        EXPECT_FALSE(off.contains(subtitle->text())) << off.join(QStringLiteral(" | ")).toStdString();
        auto* title = dialog.findChild<QLabel*>(QStringLiteral("PeriodicalDialogTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_FALSE(off.contains(title->text()));
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    LocalizationScope::setLanguage("en");
}

TEST_F(PeriodicalsReceivingTest, ANewInstallationAsksBeforeUnnumberedArrivalsAndNumbersThemOnceAutomatic) {
    const std::string id = addDue("Daily Record", 1);
    // The title's copy settings show the accession number, as the built-in serial types do.
    exec("UPDATE library_catalogs SET acquisition_defaults_json = json_set(CASE WHEN json_valid(acquisition_defaults_json) "
         "THEN acquisition_defaults_json ELSE '{}' END, '$.copyFields', json(?)) WHERE id = ?",
         {Json{{"standard", Json::array({Json{{"key", "accessionNumber"}, {"visible", true}}})}}.dump(), id});
    auto page = openPage();
    ASSERT_EQ(page->accessionMode(), "manual") << "a new store numbers by hand";
    const auto receiveTwo = [&](std::vector<long long>& asked) {
        bool seen = false;
        whenDialogOpens<PeriodicalReceiveDialog>(
            [&](PeriodicalReceiveDialog& dialog) {
                if (!dialog.field("accessionNumber")) {
                    ADD_FAILURE() << "no accession number field";
                    return dialog.reject();
                }
                EXPECT_EQ(dialog.numberingNotice()->isVisibleTo(&dialog), page->accessionMode() == "manual");
                dialog.confirmUnnumbered = [&](QWidget*, long long count) {
                    asked.push_back(count);
                    return true;
                };
                dialog.field("shelfLocation")->setText("P-12");
                dialog.field("copyCount")->setText("2");
                dialog.submit();
            },
            &seen);
        page->openReceive(rowOf(*page, "Daily Record"));
        EXPECT_TRUE(seen);
        settle(*page);
    };
    std::vector<long long> asked;
    receiveTwo(asked);
    EXPECT_EQ(asked, std::vector<long long>{2});
    Json copies = storedCopies(id);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[1].value("accessionNumber", ""), "");
    EXPECT_EQ(copies[2].value("accessionNumber", ""), "");

    accession->saveState("auto", page->accessionRevision());
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->accessionMode() == "auto"; }, 5000));
    asked.clear();
    receiveTwo(asked);
    EXPECT_TRUE(asked.empty());
    copies = storedCopies(id);
    ASSERT_EQ(copies.size(), 5u);
    const std::string first = copies[3].value("accessionNumber", "");
    const std::string second = copies[4].value("accessionNumber", "");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // Copies received together share their creation time, so the list may give them in either order.
    const long long a = std::stoll(first), b = std::stoll(second);
    EXPECT_EQ(std::max(a, b), std::min(a, b) + 1) << first << " and " << second;
}

TEST_F(PeriodicalsReceivingTest, TwoNoArrivalsInOneDayLeaveTwoRecords) {
    addDue("Daily Record", 1);
    auto page = openPage();
    page->recordNoArrival(rowOf(*page, "Daily Record"));
    settle(*page);
    EXPECT_EQ(page->statusBanner()->text(), "No arrival recorded for today.");
    page->recordNoArrival(rowOf(*page, "Daily Record"));
    settle(*page);
    const Json copies = storedCopies(rowOf(*page, "Daily Record").id);
    int records = 0;
    for (const auto& copy : copies) records += copy.value("remarks", "") == "No arrival recorded" ? 1 : 0;
    EXPECT_EQ(records, 2);
    // The no-arrival records are no copies of the title.
    EXPECT_EQ(rowOf(*page, "Daily Record").copies, 1);
}

// The arrival cell: the two buttons over the latest issue's date while an issue is due, the date
// alone once it came, and a pill with the day once it was recorded as not arrived.
TEST_F(PeriodicalsReceivingTest, TheArrivalCellShowsButtonsTheDateOrTheNoArrivalPill) {
    addDue("Daily Record", 1);
    Json arrived = copyRows(1, "Arrived-");
    arrived[0]["issueDate"] = collection::periodicalFormatDate(today());
    Json item = payload("Arrived Daily", {"L1"}, arrived);
    item["materialTypeKey"] = "newspaper";
    item["dataFields"]["periodical"] = Json{{"frequency", "Daily"}};
    item["dataFields"]["basic"]["publisher"] = "Dhaka Press";
    repository->create(item);
    auto page = openPage();
    auto* model = qobject_cast<PeriodicalsTableModel*>(page->table()->model());
    ASSERT_NE(model, nullptr);
    const auto cellOf = [&](const std::string& title) -> QWidget* {
        const auto& rows = page->items().rows();
        const auto& columns = model->columns();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.title == title; });
        const auto column = std::find(columns.begin(), columns.end(), "recordArrival");
        if (row == rows.end() || column == columns.end()) return nullptr;
        return page->table()->indexWidget(model->index(static_cast<int>(row - rows.begin()),
                                                       static_cast<int>(column - columns.begin())));
    };
    const QString yesterday = QString::fromStdString(collection::periodicalFormatDate(addDays(today(), -1)));
    QWidget* due = cellOf("Daily Record");
    ASSERT_NE(due, nullptr);
    EXPECT_TRUE(due->findChild<QPushButton*>("PeriodicalRecordArrival"));
    EXPECT_TRUE(due->findChild<QPushButton*>("PeriodicalNoArrival"));
    ASSERT_TRUE(due->findChild<QLabel*>("periodical-last-arrival"));
    EXPECT_EQ(due->findChild<QLabel*>("periodical-last-arrival")->text(), yesterday);
    EXPECT_EQ(due->findChild<QLabel*>("periodical-last-arrival")->toolTip(), "Latest Issue Date");
    QWidget* came = cellOf("Arrived Daily");
    ASSERT_NE(came, nullptr);
    EXPECT_FALSE(came->findChild<QPushButton*>());
    EXPECT_EQ(came->findChild<QLabel*>("periodical-last-arrival")->text(),
              QString::fromStdString(collection::periodicalFormatDate(today())));
    // The table draws no text of its own under the cell.
    EXPECT_FALSE(model->data(page->table()->indexAt(came->geometry().center()), Qt::DisplayRole).isValid());

    page->recordNoArrival(rowOf(*page, "Daily Record"));
    settle(*page);
    QWidget* missed = cellOf("Daily Record");
    ASSERT_NE(missed, nullptr);
    EXPECT_FALSE(missed->findChild<QPushButton*>());
    auto* pill = missed->findChild<QLabel*>("periodical-no-arrival-pill");
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(),
              "No Arrival (" + leftToRightRun(QString::fromStdString(collection::periodicalFormatDate(today()))) + ")");

    // A grid card: the title, the publisher (else the type) and the count of current issues.
    page->saveViewMode("grid");
    settle(*page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList lines;
    for (auto* card : page->grid()->findChildren<QFrame*>("PeriodicalCard")) {
        for (const char* name : {"PeriodicalCardTitle", "PeriodicalCardPublisher", "PeriodicalCardCopies"}) {
            auto* label = card->findChild<QLabel*>(name);
            lines << (label ? label->text() : QStringLiteral("(none)"));
        }
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (QStringList{"0 copies", "1 copy", "Arrived Daily", "Daily Record", "Dhaka Press", "Newspaper"}));
}

TEST_F(PeriodicalsReceivingTest, ThousandCopiesLoadButTheArrivalIsRefusedAndMoreDoNotLoad) {
    addDue("Big Daily", 1000);
    auto page = openPage();
    auto row = rowOf(*page, "Big Daily");
    ASSERT_EQ(row.copies, 1000);
    page->recordNoArrival(row);
    settle(*page);
    EXPECT_EQ(page->statusBanner()->text().toStdString(),
              "Unable to record no arrival: Copy table saves are limited to 1000 rows per request.");
    EXPECT_EQ(storedCopies(row.id).size(), 500u);  // the first page; nothing was added
    row.copies = 1001;
    bool seen = false;
    whenDialogOpens<PeriodicalReceiveDialog>(
        [](PeriodicalReceiveDialog& dialog) {
            dialog.field("shelfLocation")->setText("P-1");
            dialog.submit();
        },
        &seen);
    page->openReceive(row);
    settle(*page);
    EXPECT_TRUE(seen);
    EXPECT_EQ(page->statusBanner()->text().toStdString(),
              "Unable to open receiving: This title has too many issue copies to open in one dialog. Use export or "
              "narrow the periodicals list first.");
}

TEST_F(PeriodicalsReceivingTest, ArchivingOneCopyMarksItAndSaysSo) {
    addDue("Daily Record", 2);
    auto page = openPage();
    const auto row = rowOf(*page, "Daily Record");
    page->setRowSelected(row.id, true);
    bool seen = false;
    whenDialogOpens<PeriodicalArchiveDialog>(
        [](PeriodicalArchiveDialog& dialog) {
            ASSERT_EQ(dialog.lines().size(), 2u);
            EXPECT_EQ(dialog.archiveButton()->text(), "Archive 2");
            dialog.lines()[0].second->setChecked(false);
            dialog.lines()[1].second->setChecked(false);
            EXPECT_FALSE(dialog.archiveButton()->isEnabled());
            dialog.lines()[1].second->setChecked(true);
            EXPECT_EQ(dialog.archiveButton()->text(), "Archive 1");
            dialog.locationField()->input()->setText(" Store room ");
            dialog.submit();
        },
        &seen);
    page->archiveSelection();
    settle(*page);
    EXPECT_TRUE(seen);
    EXPECT_EQ(page->statusBanner()->text(), "Archived 1 issue copies.");
    const Json copies = storedCopies(row.id);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0].value("status", ""), "archived");
    EXPECT_EQ(copies[1]["archiveLocation"], "Store room");
}

TEST_F(PeriodicalsReceivingTest, SelectingTwoTitlesRefusesTheArchive) {
    addDue("Daily Record", 1);
    addDue("Evening Post", 1);
    auto page = openPage();
    // The page's check box ticks both titles.
    page->pageSelectBox()->click();
    EXPECT_EQ(page->selectedIds().size(), 2u);
    EXPECT_TRUE(page->pageSelectBox()->isChecked());
    page->archiveSelection();
    EXPECT_EQ(page->statusBanner()->text(), "Select one periodical title at a time to archive issue copies.");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(PeriodicalsReceivingTest, ABatchUpdateReachesEveryCopyOfThreeTitlesAndSkipsLoans) {
    std::vector<std::string> ids;
    for (const char* title : {"Alpha", "Beta", "Gamma"}) ids.push_back(addDue(title, 800));
    // One copy of Beta is on loan.
    const Json loaned = repository->listCopies(ids[1], 0).items[0];
    exec("INSERT INTO circulation_transactions (id, circulation_transaction_uuid, tenant_id, library_id, copy_id, "
         "copy_uuid, transaction_type, status, created_at, updated_at) SELECT 'T1', 'T1', tenant_id, library_id, id, "
         "copy_uuid, 'issue', 'issued', '2026-01-05', '2026-01-05' FROM copies WHERE id = ?",
         {loaned.value("id", loaned.value("copyId", std::string()))});
    auto page = openPage();
    page->setPageSelected(true);
    bool seen = false;
    whenDialogOpens<PeriodicalBatchUpdateDialog>(
        [](PeriodicalBatchUpdateDialog& dialog) {
            EXPECT_FALSE(dialog.updateButton()->isEnabled());
            dialog.statusSelect()->setCurrentIndex(dialog.statusSelect()->findData("lost"));
            EXPECT_EQ(dialog.updates(), (Json{{"status", "lost"}}));
            dialog.updateButton()->click();
        },
        &seen);
    page->batchUpdateSelected();
    settle(*page);
    EXPECT_TRUE(seen);
    EXPECT_EQ(page->statusBanner()->text(),
              "Updated 3 selected periodical titles: 2399 copies changed. 1 copies skipped.");
    EXPECT_TRUE(page->selectedIds().empty());
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE LOWER(status) = 'lost'"), 2399);
}

TEST_F(PeriodicalsReceivingTest, DeletingFiveWithTwoUnavailableKeepsThoseSelected) {
    for (const char* title : {"A1", "A2", "A3", "A4", "A5"}) addDue(title, 1);
    auto page = openPage();
    page->setPageSelected(true);
    // Two of them went away meanwhile (another session removed them): they are unavailable.
    std::vector<std::string> others;
    for (const auto& row : page->items().rows()) {
        if (row.title == "A4" || row.title == "A5") others.push_back(row.id);
    }
    for (const auto& id : others) exec("UPDATE library_catalogs SET deleted_at = '2026-01-01T00:00:00Z' WHERE id = ?", {id});
    bool seen = false;
    whenDialogOpens<PeriodicalBatchDeleteDialog>(
        [](PeriodicalBatchDeleteDialog& dialog) {
            dialog.confirmationField()->setText("05");
            EXPECT_FALSE(dialog.deleteButton()->isEnabled());
            dialog.confirmationField()->setText(" 5 ");
            ASSERT_TRUE(dialog.deleteButton()->isEnabled());
            dialog.startDelete();
            // A running delete cannot be closed away.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            dialog.closeButton()->click();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_FALSE(dialog.cancelButton()->isEnabled());
        },
        &seen);
    page->deleteSelectedPeriodicals();
    EXPECT_TRUE(seen);
    EXPECT_EQ(page->statusBanner()->text(),
              "3 periodicals deleted. 2 skipped. 2 skipped because they are unavailable or outside your access.");
    EXPECT_FALSE(page->statusBanner()->property("error").toBool());
    EXPECT_EQ(page->selectedIds(), std::set<std::string>(others.begin(), others.end()));
}

TEST_F(PeriodicalsReceivingTest, ALabelListWithoutCopiesOpensNothing) {
    Json item = payload("Empty Title", {"L1"}, Json::array());
    item["materialTypeKey"] = "journal";
    repository->create(item);
    auto services = this->services();
    bool created = false;
    bool opened = false;
    services.createLabelList = [&](const std::string&, const std::string&, const std::string&, const std::string&,
                                   const std::vector<std::string>&) {
        created = true;
        return Json{{"id", "LL1"}};
    };
    services.openLabelPrinting = [&](QWidget*, const std::string&) { opened = true; };
    auto page = std::make_unique<PeriodicalsPage>(services, [] { return today(); }, "");
    page->show();
    settle(*page);
    page->setPageSelected(true);
    page->createLabelListForSelection();
    settle(*page);
    EXPECT_EQ(page->statusBanner()->text(), "Unable to prepare label list. No copies are available for the selected rows.");
    EXPECT_FALSE(created);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(page->batchBusy());
}

TEST_F(PeriodicalsReceivingTest, SelectAllCollectsEveryMatchingTitleAcrossPages) {
    // 12,345 newspapers of L1, set down in one go.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12345) "
         "INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) "
         "SELECT 'cat-' || i, 'cat-' || i, 'Paper ' || i, '2026-01-01', '2026-01-01' FROM n");
    exec("INSERT INTO tenant_catalogs (id, tenant_catalog_uuid, tenant_id, catalog_id, material_type_key, created_at, "
         "updated_at) SELECT 'tc-' || id, 'tc-' || id, 'local-organization', id, 'newspaper', '2026-01-01', "
         "'2026-01-01' FROM catalogs");
    exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, catalog_id, "
         "material_type_key, created_at, updated_at) SELECT 'lc-' || id, 'lc-' || id, 'local-organization', 'L1', "
         "'tc-' || id, id, 'newspaper', '2026-01-01', '2026-01-01' FROM catalogs");
    auto page = openPage();
    ASSERT_EQ(page->items().effectiveTotal(), 12345);
    page->setRowSelected(page->items().rows().front().id, true);
    EXPECT_TRUE(page->batchBar()->selectAllButton()->isVisible());
    EXPECT_EQ(page->batchBar()->selectAllButton()->text(), "Select all 12345 items");
    page->selectAllFiltered();
    EXPECT_TRUE(page->selectingAll());
    EXPECT_FALSE(page->batchBar()->exportButton()->isEnabled());
    settle(*page);
    EXPECT_FALSE(page->selectingAll());
    EXPECT_EQ(page->selectedIds().size(), 12345u);
    EXPECT_FALSE(page->batchBar()->selectAllButton()->isVisible());

    // A change of the query while it runs drops the run and keeps the selection as it was.
    page->clearSelection();
    page->selectAllFiltered();
    page->setStatusFilter("missing");
    settle(*page);
    EXPECT_TRUE(page->selectedIds().empty());
}

TEST_F(PeriodicalsReceivingTest, ExportQuotesAndGuardsCellsAndReportsAFailedWrite) {
    addDue("The \"Daily\", Record", 1);
    addDue("=cmd|' /c calc'!A0", 1);
    const auto folder = std::filesystem::temp_directory_path() / ("h117-export-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto services = this->services();
    std::string target = (folder / "periodicals-export.csv").string();
    services.chooseSavePath = [&](QWidget*, const std::string& title, const std::string& name, const std::string& ext) {
        EXPECT_EQ(title, "Export periodicals");
        EXPECT_EQ(name, "periodicals-export.csv");
        EXPECT_EQ(ext, "csv");
        return target;
    };
    auto page = std::make_unique<PeriodicalsPage>(services, [] { return today(); }, "");
    page->show();
    settle(*page);
    page->setPageSelected(true);
    page->exportSelected();
    EXPECT_EQ(page->statusBanner()->text(), "Exported 2 periodical titles.");
    std::ifstream in(target, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.substr(0, 3), "\"Pe");  // no byte-order mark
    EXPECT_NE(text.find("\"'=cmd|' /c calc'!A0\""), std::string::npos);
    EXPECT_NE(text.find("\"The \"\"Daily\"\", Record\""), std::string::npos);
    EXPECT_EQ(text.back(), '"');

    target = (folder / "missing" / "x.csv").string();
    page->exportRows({page->items().rows().front()});
    EXPECT_TRUE(page->statusBanner()->property("error").toBool());
    EXPECT_TRUE(page->statusBanner()->text().startsWith("Unable to write the export file: "));
    std::filesystem::remove_all(folder);
}

TEST_F(PeriodicalsReceivingTest, ArrivalButtonsShowTheirWholeTextInEveryLanguage) {
    addDue("Daily Record", 1);
    for (const char* language : {"en", "bn", "ar"}) {
        SCOPED_TRACE(language);
        AppTheme::apply(*qApp, ThemeMode::Light, language);  // the theme's padding is what crowds them
        LocalizationScope::setLanguage(language);
        auto page = openPage();
        QApplication::processEvents();
        int seen = 0;
        for (const char* name : {"PeriodicalRecordArrival", "PeriodicalNoArrival"}) {
            for (auto* button : page->findChildren<QPushButton*>(name)) {
                ++seen;
                EXPECT_GE(button->width(), button->sizeHint().width()) << name;
            }
        }
        EXPECT_EQ(seen, 2);
    }
    qApp->setStyleSheet({});
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
