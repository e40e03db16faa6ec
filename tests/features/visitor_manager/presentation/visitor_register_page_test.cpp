#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/services/interfaces/visitor_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/elided_line_label.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "core/widgets/table_row_context_menu.h"
#include "core/widgets/ui_timer.h"
#include "features/visitor_manager/domain/visitor_register_rules.h"
#include "features/visitor_manager/presentation/visitor_manager_page.h"
#include "features/visitor_manager/presentation/visitor_register_dialogs.h"
#include "support/long_inputs.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// A register that answers one page and keeps every change it was asked for.
class RegisterVisitors final : public VisitorService {
public:
    Json correct(const std::string&, const std::string&, const VisitCorrection& correction) override {
        std::lock_guard lock(mutex);
        corrections.push_back(correction);
        if (failure) std::rethrow_exception(failure);
        return Json::object();
    }
    Json createGuest(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::optional<std::string>&, const std::optional<std::string>&) override {
        return Json::object();
    }
    void deleteVisit(const std::string&, const std::string&, const std::string& id, const std::string& reason) override {
        std::lock_guard lock(mutex);
        deletions.emplace_back(id, reason);
        if (failure) std::rethrow_exception(failure);
    }
    Json exit(const std::string&, const std::string&, const std::string& id) override {
        std::lock_guard lock(mutex);
        exits.push_back(id);
        if (failure) std::rethrow_exception(failure);
        return Json::object();
    }
    Json exitAll(const std::string&, const std::string&, const std::string& word) override {
        std::lock_guard lock(mutex);
        exitAllWords.push_back(word);
        if (failure) std::rethrow_exception(failure);
        return exitAllAnswer;
    }
    Json getDetails(const std::string&, const std::string&, const std::string&) override { return Json::object(); }
    Json getSummary(const std::string&, const std::string&) override {
        std::lock_guard lock(mutex);
        return summary;
    }
    Json getVisits(const std::string&, const std::string&, const VisitListQuery& query) override {
        std::lock_guard lock(mutex);
        queries.push_back(query);
        return Json{{"items", items}, {"pagination", {{"total", total}}}};
    }
    std::vector<Json> lookupMembers(const std::string&, const std::string&, const std::string&, int) override { return {}; }
    Json toggleMember(const std::string&, const std::string&, const std::string&, const std::string&) override {
        return Json::object();
    }

    std::mutex mutex;
    Json summary{{"currentlyInside", 2}};
    Json items = Json::array();
    long long total = 0;
    Json exitAllAnswer{{"exited", 3}, {"blocked", 1}, {"skipped", 0}};
    std::exception_ptr failure;
    std::vector<VisitListQuery> queries;
    std::vector<std::string> exits;
    std::vector<std::pair<std::string, std::string>> deletions;
    std::vector<std::string> exitAllWords;
    std::vector<VisitCorrection> corrections;
};

const Json kInsideVisit{{"id", "v-1"},
                        {"status", "inside"},
                        {"visitor_type", "member"},
                        {"member_id", "m-1"},
                        {"member_name", "Rahim Uddin"},
                        {"member_visible_id", "LIB-0042"},
                        {"purpose", "study"},
                        {"entry_method", "card_scan"},
                        {"entered_at", "2026-03-01T08:00:00.000Z"},
                        {"assigned_items", Json::array({Json{{"title", "Gitanjali"}, {"accession_number", "A-1"}}})}};
const Json kDoneVisit{{"id", "v-2"},        {"status", "completed"}, {"visitor_type", "guest"},
                      {"guest_name", "Nadia"}, {"guest_phone", "017"},  {"purpose", "unknown_key"},
                      {"entry_method", "walk_in_gate"},                {"entered_at", "2026-03-01T09:00:00.000Z"},
                      {"exited_at", "2026-03-01T10:30:00.000Z"}};

class VisitorRegisterPageTest : public UiStateFixture {
protected:
    void open(const std::string& tab, int width = 1400) {
        VisitorManagerPageServices services;
        services.visitors = [this] { return visitors; };
        services.organizationId = [] { return std::string("org-1"); };
        services.libraryId = [] { return std::string("L1"); };
        services.hasPermission = [this](std::string_view key) { return permissions.count(std::string(key)) > 0; };
        services.display = [this] { return VisitorDetailsDialog::Display{"Y-m-d", timePattern, zone}; };
        services.askDeleteReason = [this](QWidget*) { return deleteAnswer; };
        services.confirmExitAll = [this](QWidget*, long long open, const std::string& code) {
            askedOpen = open;
            askedCode = code;
            return confirmAnswer;
        };
        // The dialog's part: saves through the page and closes only once saved.
        services.askCorrection = [this](QWidget*, const Json& visit, VisitorDetailsDialog::Display,
                                        VisitorCorrectionDialog::Save save) -> std::optional<VisitorCorrectionDialog::Result> {
            corrected = visit;
            correctionRefusal.reset();
            if (!correctionAnswer) return std::nullopt;
            auto answered = std::make_shared<std::optional<std::optional<std::string>>>();
            save(*correctionAnswer, [answered](std::optional<std::string> answer) { *answered = std::move(answer); });
            EXPECT_TRUE(processEventsUntil([&] { return answered->has_value(); }));
            if (!answered->has_value()) return std::nullopt;
            correctionRefusal = **answered;
            return correctionRefusal ? std::nullopt : correctionAnswer;
        };
        services.pickDate = [this](QWidget*, const QDate& initial) {
            pickerOpenedAt = initial;
            return pickAnswer;
        };
        services.now = [this] { return now; };
        page = std::make_unique<VisitorManagerPage>(tab, std::move(services));
        page->resize(width, 900);
        page->show();
        settle();
    }
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        UiStateFixture::TearDown();
    }
    void settle() {
        ASSERT_TRUE(processEventsUntil(
            [&] { return !page->isLoading() && QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    }
    // Resizes the page until the register card is exactly `width` wide.
    void cardWidth(int width) {
        QWidget* card = page->findChild<QWidget*>("visitor-list-card");
        for (int i = 0; i < 4 && card->width() != width; ++i) {
            page->resize(page->width() + width - card->width(), page->height());
            QApplication::processEvents();
        }
        ASSERT_EQ(card->width(), width);
    }
    QPushButton* button(const QString& name) const { return page->findChild<QPushButton*>(name); }
    QString cellText(int row, int column) const { return page->tableModel()->item(row, column)->text(); }
    QString shown(const QString& name) const {
        auto* label = page->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }

    std::shared_ptr<RegisterVisitors> visitors = std::make_shared<RegisterVisitors>();
    std::set<std::string> permissions{"visitors.exit.record", "visitors.records.correct", "visitors.records.delete"};
    std::string zone = "UTC";
    std::string timePattern = "H:i";
    std::optional<std::string> deleteAnswer;
    bool confirmAnswer = true;
    long long askedOpen = 0;
    std::string askedCode;
    std::optional<VisitorCorrectionDialog::Result> correctionAnswer;
    std::optional<std::string> correctionRefusal;
    Json corrected;
    std::optional<QDate> pickAnswer;
    QDate pickerOpenedAt;
    std::chrono::system_clock::time_point now = *visitor_register::readIso("2026-03-01T20:00:00Z");
    std::unique_ptr<VisitorManagerPage> page;
};

}  // namespace

TEST_F(VisitorRegisterPageTest, TheInsideViewSwitchesToTheTableAtItsWidthAndShowsNoExitTime) {
    visitors->items = Json::array({kInsideVisit, kDoneVisit});
    visitors->total = 2;
    open("inside");
    cardWidth(1219);
    EXPECT_FALSE(page->showsTable());
    EXPECT_TRUE(page->narrowList()->isVisible());
    EXPECT_FALSE(page->table()->isVisible());
    EXPECT_EQ(shown("visitor-narrow-details"), "Study · 2026-03-01 08:00");
    EXPECT_EQ(shown("visitor-narrow-items"), "Assigned Item: Gitanjali (A-1)");
    cardWidth(1220);
    EXPECT_TRUE(page->table()->isVisible());
    ASSERT_EQ(page->tableModel()->columnCount(), 8);
    QStringList headings;
    for (int c = 0; c < 8; ++c) headings << page->tableModel()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headings, QStringList({"Visitor", "Purpose", "Method", "Entry", "Status", "Assigned Item", "Check Out", "Actions"}));
    EXPECT_EQ(page->table()->view()->rowHeight(0), 112);
    EXPECT_EQ(cellText(0, 1), "Study");
    EXPECT_EQ(cellText(0, 2), "Card scan");
    EXPECT_EQ(cellText(1, 1), "Other");
    EXPECT_EQ(cellText(1, 2), "walk in gate");
    EXPECT_EQ(shown("visitor-status-v-1"), "Inside");
    EXPECT_EQ(shown("visitor-status-v-2"), "Completed");
    EXPECT_EQ(page->findChild<QLabel*>("visitor-status-v-2")->property("visitStatus").toString(), "completed");
    EXPECT_NE(button("visitor-quick-exit-v-1"), nullptr);
    EXPECT_EQ(button("visitor-quick-exit-v-2"), nullptr);
}

TEST_F(VisitorRegisterPageTest, HistoryHasTheExitColumnAndDashesForMissingValues) {
    Json nameless{{"id", "v-3"}, {"status", "inside"}, {"entered_at", ""}};
    visitors->items = Json::array({kDoneVisit, nameless});
    visitors->total = 2;
    permissions.erase("visitors.exit.record");
    open("history", 900);
    EXPECT_TRUE(page->showsTable());
    ASSERT_EQ(page->tableModel()->columnCount(), 9);
    EXPECT_EQ(page->tableModel()->headerData(4, Qt::Horizontal).toString(), "Exit");
    EXPECT_EQ(cellText(0, 4), "2026-03-01 10:30");
    EXPECT_EQ(cellText(1, 3), "—");
    EXPECT_EQ(cellText(1, 4), "—");
    EXPECT_GE(page->table()->measures().tableWidth, 1680);
    EXPECT_EQ(page->findChildren<QLabel*>("visitor-check-out-none").size(), 2) << "no exit key: no quick exit";
    EXPECT_FALSE(page->exitAllButton()->isVisible());
    QStringList names;
    for (auto* label : page->findChildren<QLabel*>("visitor-name")) names << label->text();
    EXPECT_TRUE(names.contains("—"));
    EXPECT_TRUE(names.contains("Nadia"));
}

TEST_F(VisitorRegisterPageTest, TimesStayOnOneLineAndExitAndMenuShowWholeInEveryLanguage) {
    visitors->items = Json::array({kInsideVisit, kDoneVisit});
    visitors->total = 2;
    timePattern = "h:i A";
    struct View {
        const char* tab;
        std::vector<int> timeColumns;
        int checkOutColumn;
    };
    for (const View& shown : {View{"inside", {3}, 6}, View{"history", {3, 4}, 7}}) {
        for (const char* language : {"en", "bn", "ar"}) {
            SCOPED_TRACE(std::string(shown.tab) + " " + language);
            AppTheme::apply(*qApp, ThemeMode::Light, language);  // the theme's button padding takes room
            LocalizationScope::setLanguage(language);
            open(shown.tab, 1440);
            ASSERT_TRUE(page->showsTable());
            OperationalTableView* view = page->table()->view();
            const QFontMetrics metrics(view->font());
            for (int column : shown.timeColumns) {
                const QString text = cellText(1, column);
                EXPECT_GT(view->columnWidth(column), metrics.horizontalAdvance(text) + 24) << text.toStdString();
            }
            QPushButton* exit = button("visitor-quick-exit-v-1");
            ASSERT_NE(exit, nullptr);
            EXPECT_GE(exit->width(), exit->sizeHint().width());
            EXPECT_GE(view->columnWidth(shown.checkOutColumn), exit->sizeHint().width() + 24);
            auto* menu = page->findChild<QWidget*>("visitor-row-menu-v-1");
            ASSERT_NE(menu, nullptr);
            EXPECT_GE(menu->width(), menu->minimumSizeHint().width());
            page.reset();
        }
    }
    qApp->setStyleSheet({});
    LocalizationScope::setLanguage("en");
}

TEST_F(VisitorRegisterPageTest, ALongGuestNameIsCutToOneLineInTheTableAndTwoInTheNarrowList) {
    const struct {
        const char* view;
        int cardWidth;  // 0: the page's own width
        std::size_t nameLength;
        int lines;
        bool elided;
    } views[] = {
        {"table", 0, 120, 1, true},
        {"narrow list", 645, 120, 2, false},  // two lines hold it whole
        {"narrow list, the longest name", 645, 255, 2, true},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        const std::string name = longPersonName(v.nameLength);
        visitors->items = Json::array({Json{{"id", "g-1"}, {"status", "inside"}, {"visitor_type", "guest"},
                                            {"guest_name", name}, {"guest_phone", "01700000100"}, {"purpose", "study"},
                                            {"entry_method", "manual"}, {"entered_at", "2026-03-01T08:00:00Z"}}});
        visitors->total = 1;
        open("inside", 1440);
        if (v.cardWidth > 0) cardWidth(v.cardWidth);
        EXPECT_EQ(page->showsTable(), v.cardWidth == 0);
        QApplication::processEvents();
        ElidedLineLabel* label = nullptr;
        for (auto* candidate : page->findChildren<ElidedLineLabel*>("visitor-name")) {
            if (candidate->isVisible()) label = candidate;
        }
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->isElided(), v.elided);
        EXPECT_EQ(label->toolTip().toStdString(), v.elided ? name : "") << "the whole name in the tooltip when cut";
        EXPECT_EQ(label->text().count(QChar('\n')) + 1, v.lines) << label->text().toStdString();
        EXPECT_LE(label->height(), v.lines * label->fontMetrics().lineSpacing() + 4) << "no line drawn over the next";
        for (const QString& line : label->text().split(QChar('\n'))) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width()) << line.toStdString();
        }
        page.reset();
    }
}

TEST_F(VisitorRegisterPageTest, RowsBelowTheWindowGetTheirCellsWhenScrolledIntoView) {
    visitors->items = Json::array();
    for (int i = 0; i < 40; ++i) {
        Json visit = kDoneVisit;
        visit["id"] = "v-" + std::to_string(i);
        visitors->items.push_back(visit);
    }
    visitors->total = 40;
    open("history");
    ASSERT_EQ(page->tableModel()->rowCount(), 40);
    EXPECT_EQ(cellText(39, 4), "2026-03-01 10:30") << "every row's texts are there at once";
    EXPECT_EQ(shown("visitor-status-v-0"), "Completed");
    EXPECT_EQ(page->findChild<QLabel*>("visitor-status-v-39"), nullptr);

    auto* scroll = page->findChild<QScrollArea*>("visitor-body-scroll");
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_TRUE(processEventsUntil([&] { return bar->maximum() > 0; })) << "the body scrolls over the rows";
    bar->setValue(bar->maximum());
    ASSERT_TRUE(processEventsUntil([&] { return page->findChild<QLabel*>("visitor-status-v-39") != nullptr; }));
    EXPECT_EQ(shown("visitor-status-v-39"), "Completed");
    EXPECT_NE(page->findChild<QWidget*>("visitor-row-menu-v-39"), nullptr);
    const QWidget* badge = page->findChild<QLabel*>("visitor-status-v-39");
    EXPECT_TRUE(badge->isVisible());
}

TEST_F(VisitorRegisterPageTest, EmptyPagesAndThePagerNumbers) {
    open("history");
    EXPECT_TRUE(page->emptyLabel()->isVisible());
    EXPECT_EQ(page->emptyLabel()->text(), "No visitor records found.");
    EXPECT_EQ(page->pager()->state().lastPage, 1);

    visitors->total = 26;
    visitors->items = Json::array({kDoneVisit});
    page->load();
    settle();
    EXPECT_EQ(page->pager()->state().lastPage, 2);
    page->changePage(2);
    settle();
    EXPECT_EQ(visitors->queries.back().offset, 50);
    page->changePageSize(50);
    settle();
    EXPECT_EQ(page->offset(), 0);
    EXPECT_EQ(visitors->queries.back().offset, 0);
    EXPECT_EQ(visitors->queries.back().limit, 50);
}

TEST_F(VisitorRegisterPageTest, QuickExitRecordsTheExitAndFailuresShowTheirSentence) {
    visitors->items = Json::array({kInsideVisit});
    visitors->total = 1;
    open("inside");
    const auto loadsBefore = visitors->queries.size();
    QTest::mouseClick(button("visitor-quick-exit-v-1"), Qt::LeftButton);
    settle();
    EXPECT_EQ(visitors->exits, std::vector<std::string>{"v-1"});
    EXPECT_EQ(page->messageText().value_or(""), "Exit recorded for Rahim Uddin.");
    EXPECT_GT(visitors->queries.size(), loadsBefore);

    visitors->failure = std::make_exception_ptr(VisitorExitBlockedException());
    page->exitVisit(kInsideVisit);
    settle();
    EXPECT_EQ(page->errorText().value_or(""),
              "Exit blocked: return or clear all assigned in-house items before the member leaves.");
    visitors->failure = std::make_exception_ptr(std::runtime_error("store says no"));
    page->exitVisit(kInsideVisit);
    settle();
    EXPECT_EQ(page->errorText().value_or(""), "Unable to record this visit.");
    EXPECT_FALSE(page->isLoading());
}

TEST_F(VisitorRegisterPageTest, ExitAllAsksForTheCodeAndReportsTheCounts) {
    visitors->items = Json::array({kInsideVisit});
    visitors->total = 1;
    open("inside");
    ASSERT_TRUE(page->exitAllButton()->isVisible());
    EXPECT_TRUE(page->exitAllButton()->isEnabled());
    confirmAnswer = false;
    page->exitAll();
    settle();
    EXPECT_EQ(askedOpen, 2);
    EXPECT_EQ(askedCode.size(), 4u);
    EXPECT_TRUE(visitors->exitAllWords.empty());

    confirmAnswer = true;
    page->exitAll();
    settle();
    EXPECT_EQ(visitors->exitAllWords, std::vector<std::string>{"EXIT_ALL_OPEN_VISITS"});
    EXPECT_EQ(page->messageText().value_or(""),
              "Exit recorded for 3 visitors. 1 members with unreturned in-house items remain inside. 0 records changed "
              "before processing and were skipped.");
    EXPECT_FALSE(page->isExitingAll());

    visitors->exitAllAnswer = Json{{"exited", 2}, {"blocked", 0}};
    page->exitAll();
    settle();
    EXPECT_NE(page->messageText().value_or("").indexOf("0 records changed"), -1);

    visitors->failure = std::make_exception_ptr(std::runtime_error("down"));
    page->exitAll();
    settle();
    EXPECT_EQ(page->errorText().value_or(""), "Unable to exit all visitors.");
    EXPECT_FALSE(page->isLoading());

    {
        std::lock_guard lock(visitors->mutex);
        visitors->summary = Json{{"currentlyInside", 0}};
        visitors->failure = nullptr;
    }
    page->load();
    settle();
    EXPECT_FALSE(page->exitAllButton()->isEnabled());
    const auto calls = visitors->exitAllWords.size();
    page->exitAll();
    EXPECT_EQ(visitors->exitAllWords.size(), calls);
}

TEST_F(VisitorRegisterPageTest, TheExitAllDialogTakesOnlyTheExactCode) {
    VisitorExitAllDialog dialog(3, "4821");
    EXPECT_NE(dialog.findChild<QLabel*>("visitor-exit-all-message")->text().indexOf("all 3 open visits. Type the code 4821"), -1);
    EXPECT_EQ(dialog.codeField()->layoutDirection(), Qt::LeftToRight);
    for (const char* wrong : {"482", "48211", "abcd"}) {
        dialog.codeField()->setText(wrong);
        EXPECT_FALSE(dialog.exitButton()->isEnabled()) << wrong;
        QTest::keyClick(dialog.codeField(), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), 0) << wrong;
    }
    dialog.codeField()->setText("  4821 ");
    EXPECT_TRUE(dialog.exitButton()->isEnabled());
    QTest::keyClick(dialog.codeField(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(VisitorRegisterPageTest, DeletionNeedsAReasonOfThreeCharacters) {
    VisitorDeleteDialog dialog;
    dialog.reasonField()->setPlainText("  ab  ");
    dialog.submit();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_FALSE(dialog.reason());
    dialog.reasonField()->setPlainText(" abc ");
    dialog.submit();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.reason().value_or(""), "abc");

    visitors->items = Json::array({kDoneVisit});
    visitors->total = 1;
    open("history");
    page->deleteVisit(kDoneVisit);
    settle();
    EXPECT_TRUE(visitors->deletions.empty()) << "cancelled";
    deleteAnswer = "abc";
    page->deleteVisit(kDoneVisit);
    settle();
    ASSERT_EQ(visitors->deletions.size(), 1u);
    EXPECT_EQ(visitors->deletions[0], std::make_pair(std::string("v-2"), std::string("abc")));
    EXPECT_EQ(page->messageText().value_or(""), "Visitor record deleted.");
    visitors->failure = std::make_exception_ptr(VisitorExitBlockedException());
    page->deleteVisit(kDoneVisit);
    settle();
    EXPECT_EQ(page->errorText().value_or(""), "Unable to record this visit.");
}

TEST_F(VisitorRegisterPageTest, RowMenusFollowThePermissionsAndOpenFromARightClick) {
    visitors->items = Json::array({kInsideVisit});
    visitors->total = 1;
    const auto labels = [&] {
        QStringList shown;
        for (const auto& item : page->rowMenuItems(kInsideVisit)) shown << item->label;
        return shown;
    };
    open("history");
    EXPECT_EQ(labels(), QStringList({"View details", "Correct record", "Delete record"}));
    EXPECT_TRUE(page->rowMenuItems(kInsideVisit)[2]->destructive);
    ASSERT_NE(page->table()->rowMenus(), nullptr);
    const auto menu = page->table()->rowMenus()->menuForRow(0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->items.size(), 3u);
    page.reset();
    permissions.erase("visitors.records.correct");
    open("history");
    EXPECT_EQ(labels(), QStringList({"View details", "Delete record"}));
    page.reset();
    permissions = {};
    open("history");
    EXPECT_EQ(labels(), QStringList({"View details"}));
}

TEST_F(VisitorRegisterPageTest, HoverChangesOnlyWhenTheRowChanges) {
    visitors->items = Json::array({kInsideVisit, kDoneVisit});
    visitors->total = 2;
    open("history");
    OperationalTableView* view = page->table()->view();
    const int firstRowY = view->rowViewportPosition(0) + 10;
    page->hoverTableAt(QPoint(30, firstRowY));
    page->hoverTableAt(QPoint(200, firstRowY + 40));
    page->hoverTableAt(QPoint(400, firstRowY + 90));
    EXPECT_EQ(page->hoveredVisitId().value_or(""), "v-1");
    EXPECT_EQ(page->hoverChanges(), 1);
    EXPECT_TRUE(page->tableModel()->item(0, 1)->background().style() != Qt::NoBrush);
    page->hoverTableAt(QPoint(30, view->rowViewportPosition(1) + 5));
    EXPECT_EQ(page->hoveredVisitId().value_or(""), "v-2");
    EXPECT_EQ(page->tableModel()->item(0, 1)->background().style(), Qt::NoBrush);
    page->hoverTableAt(QPoint(30, view->rowViewportPosition(1) + 112 + 20));  // below the last row
    EXPECT_FALSE(page->hoveredVisitId());
    page->hoverTableAt(std::nullopt);
    EXPECT_EQ(page->hoverChanges(), 3);
}

TEST_F(VisitorRegisterPageTest, DatePresetsCountInTheOrganizationsZone) {
    zone = "Asia/Dhaka";
    open("history");
    for (const char* key : {"today", "yesterday", "week", "month", "last_month", "year", "custom"}) {
        ASSERT_NE(page->presetChip(key), nullptr) << key;
    }
    QTest::mouseClick(page->presetChip("today"), Qt::LeftButton);
    settle();
    EXPECT_EQ(visitors->queries.back().from.value_or(""), "2026-03-02");
    EXPECT_EQ(visitors->queries.back().to.value_or(""), "2026-03-02");
    EXPECT_TRUE(page->presetChip("today")->isChecked());

    page->applyDatePreset("month");
    settle();
    const auto loads = visitors->queries.size();
    page->applyDatePreset("custom");
    EXPECT_EQ(visitors->queries.size(), loads) << "choosing a custom range does not reload";
    EXPECT_TRUE(page->fromButton()->isVisible());
    EXPECT_EQ(page->fromButton()->text(), "From: 2026-03-01");
    EXPECT_EQ(page->toButton()->text(), "To: 2026-03-02");

    pickAnswer = QDate(2026, 2, 10);
    page->pickDate(true);
    settle();
    EXPECT_EQ(pickerOpenedAt, QDate(2026, 3, 1));
    EXPECT_EQ(visitors->queries.back().from.value_or(""), "2026-02-10");
    EXPECT_EQ(page->datePreset().value_or(""), "custom");
}

TEST_F(VisitorRegisterPageTest, UnsetDatesOpenThePickerAtTheOrganizationsToday) {
    zone = "Asia/Dhaka";
    open("history");
    page->applyDatePreset("custom");
    EXPECT_EQ(page->fromButton()->text(), "From: —");
    EXPECT_EQ(page->toButton()->text(), "To: —");
    page->pickDate(false);
    EXPECT_EQ(pickerOpenedAt, QDate(2026, 3, 2));
    EXPECT_FALSE(page->toDate()) << "cancelled";
}

TEST_F(VisitorRegisterPageTest, SelectFiltersStartAgainAtTheFirstPage) {
    visitors->total = 100;
    visitors->items = Json::array({kDoneVisit});
    open("history");
    page->changePage(2);
    settle();
    page->setPurposeFilter("study");
    settle();
    EXPECT_EQ(visitors->queries.back().purpose.value_or(""), "study");
    EXPECT_EQ(visitors->queries.back().offset, 0);
    // Each change starts a load of its own on the pool, and loads started together may reach the
    // service in any order: each settles before the next, so the last query is the last change's.
    page->setPurposeFilter("");
    settle();
    page->setVisitorTypeFilter("guest");
    settle();
    page->setStatusFilter("completed");
    settle();
    EXPECT_FALSE(visitors->queries.back().purpose);
    EXPECT_EQ(visitors->queries.back().visitorType.value_or(""), "guest");
    EXPECT_EQ(visitors->queries.back().status.value_or(""), "completed");
}

TEST_F(VisitorRegisterPageTest, ChipsAreDisabledWhileLoading) {
    open("history");
    page->load();
    EXPECT_TRUE(page->isLoading());
    EXPECT_FALSE(page->presetChip("week")->isEnabled());
    settle();
    EXPECT_TRUE(page->presetChip("week")->isEnabled());
}

TEST_F(VisitorRegisterPageTest, CorrectionsSendTheSavedValues) {
    visitors->items = Json::array({kDoneVisit});
    visitors->total = 1;
    open("history");
    page->correct(kDoneVisit);
    settle();
    EXPECT_TRUE(visitors->corrections.empty()) << "cancelled";
    correctionAnswer = VisitorCorrectionDialog::Result{{"purpose", "study"}, {"notes", ""}, {"enteredAt", "2026-03-01T09:00:00.000Z"},
                                                       {"clearExit", "true"}, {"guestName", "Nadia"}, {"guestPhone", ""},
                                                       {"reason", "left open"}};
    page->correct(kDoneVisit);
    settle();
    ASSERT_EQ(visitors->corrections.size(), 1u);
    const VisitCorrection& sent = visitors->corrections[0];
    EXPECT_EQ(sent.visitId, "v-2");
    EXPECT_TRUE(sent.clearExit);
    EXPECT_FALSE(sent.exitedAt);
    EXPECT_EQ(sent.guestName.value_or("?"), "Nadia");
    EXPECT_EQ(sent.reason, "left open");
    EXPECT_EQ(page->messageText().value_or(""), "Visitor record corrected.");
    // A refusal stays inside the dialog: the blocked exit, or the store's own sentence.
    const auto before = visitors->corrections.size();
    visitors->failure = std::make_exception_ptr(VisitorExitBlockedException());
    page->correct(kDoneVisit);
    settle();
    EXPECT_EQ(correctionRefusal.value_or(""),
              "Exit blocked: return or clear all assigned in-house items before the member leaves.");
    visitors->failure = std::make_exception_ptr(std::invalid_argument("Correction reason is required."));
    page->correct(kDoneVisit);
    settle();
    EXPECT_EQ(correctionRefusal.value_or(""), "Correction reason is required.");
    EXPECT_GE(visitors->corrections.size(), before);
}

TEST_F(VisitorRegisterPageTest, TheCorrectionDialogFollowsItsInput) {
    std::optional<visitor_register::Instant> picked;
    VisitorCorrectionDialog dialog(kDoneVisit, {"Y-m-d", "H:i", "UTC"}, [&](QWidget*, visitor_register::Instant) { return picked; });
    EXPECT_NE(dialog.guestNameField(), nullptr);
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    dialog.reasonField()->setPlainText("wrong exit");
    EXPECT_FALSE(dialog.saveButton()->isEnabled()) << "nothing changed";
    dialog.notesField()->setPlainText("  ");
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    dialog.notesField()->setPlainText("");
    EXPECT_EQ(dialog.exitButton()->text(), "Exit: 2026-03-01 10:30");
    picked = *visitor_register::readIso("2026-03-01T08:59:00Z");
    dialog.pickExit();
    EXPECT_FALSE(dialog.saveButton()->isEnabled()) << "an exit a minute before the entry";
    picked = *visitor_register::readIso("2026-03-01T09:00:00Z");
    dialog.pickExit();
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    EXPECT_TRUE(dialog.clearExitButton()->isVisible() || !dialog.isVisible());
    dialog.clearExit();
    EXPECT_EQ(dialog.exitButton()->text(), "Exit: —");
    const auto result = dialog.result();
    EXPECT_NE(std::find(result.begin(), result.end(), std::pair<std::string, std::string>{"clearExit", "true"}), result.end());

    VisitorCorrectionDialog member(kInsideVisit, {"Y-m-d", "H:i", "UTC"});
    EXPECT_EQ(member.guestNameField(), nullptr);
    EXPECT_EQ(member.guestPhoneField(), nullptr);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
