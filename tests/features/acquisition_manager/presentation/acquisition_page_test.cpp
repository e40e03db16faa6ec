#include <gtest/gtest.h>

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <set>

#include "core/widgets/data_pagination.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/ui_timer.h"
#include "core/domain/acquisitions/acquisition_exception.h"
#include "features/acquisition_manager/presentation/acquisition_page.h"
#include "support/language_walk.h"
#include "support/ui_test_support.h"
#include "support/worker_gate.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;
using Json = nlohmann::ordered_json;

// The page over fake repository calls that count what they were asked.
class AcquisitionPageTest : public testing::UiStateFixture {
protected:
    // Calls still running on workers reach this fixture's members: let them end first.
    void TearDown() override {
        gate.open();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        testing::UiStateFixture::TearDown();
    }

    struct ListCall {
        std::string library;
        std::string resource;
        long long page;
        long long perPage;
        std::string search;
    };

    AcquisitionPageServices services() {
        AcquisitionPageServices services;
        services.scopeKey = [this] { return "local|org|" + library + "|staff|" + std::to_string(keys.size()); };
        services.can = [this](const std::string& key) { return keys.count(key) > 0; };
        services.libraryId = [this] { return library; };
        services.datePattern = [] { return std::string("d/m/Y"); };
        services.repository = [this] {
            const std::string scope = library;
            AcquisitionPageCalls calls;
            calls.list = [this, scope](const std::string& resource, long long page, long long perPage,
                                       const std::string& search) {
                gate.pass();
                {
                    std::lock_guard lock(mutex);
                    listCalls.push_back({scope, resource, page, perPage, search});
                }
                if (failLists) throw AcquisitionException("forbidden");
                AcquisitionPage answer;
                for (const Json& row : rowsFor(scope)) answer.items.emplace_back(row);
                answer.total = total;
                return answer;
            };
            calls.settings = [this, scope] {
                {
                    std::lock_guard lock(mutex);
                    listCalls.push_back({scope, "settings", 1, 1, ""});
                }
                return AcquisitionItem(Json{{"id", "s"}, {"budget_policy", "hard"}, {"allow_self_approval", true}});
            };
            calls.get = [this](const std::string&, const std::string& id) {
                ++gets;
                Json record{{"id", id}, {"status", "draft"}};
                if (id == "with-document") record["financial_document"] = Json{{"document_type", "acquisition_bill"}};
                return AcquisitionItem(record);
            };
            calls.mutate = [this](const std::string& resource, const std::string& action, const Json&,
                                  const std::optional<std::string>& id, const std::string& key,
                                  std::optional<long long> version) {
                std::lock_guard lock(mutex);
                mutations.push_back(resource + " " + action + " " + id.value_or("") + " " + key + " " +
                                    std::to_string(version.value_or(-1)));
                return AcquisitionItem(Json{{"id", id.value_or("")}});
            };
            return calls;
        };
        services.watchSettings = [this](QObject*, std::function<void()> changed) { settingsChanged = std::move(changed); };
        services.confirmDelete = [this](QWidget*, const QString&, const QString& message) {
            questions.push_back(message);
            return confirm;
        };
        services.newIdempotencyKey = [] { return std::string("key-1"); };
        services.printDocument = [this](QWidget*, const Json& document, const std::string&,
                                        const std::map<std::string, std::string>& labels,
                                        std::function<void(const std::string&)>) {
            printed.push_back(document.value("document_type", "") + " " + labels.at("acquisition_bill"));
        };
        services.openEditor = [this](QWidget*, const AcquisitionPageCalls&, const std::string& resource,
                                     const std::string& action, const std::optional<AcquisitionItem>& record,
                                     std::function<bool()>) -> std::optional<AcquisitionEditorOutcome> {
            editors.push_back(resource + " " + action + " " + (record ? record->id() : std::string("-")));
            return editorOutcome;
        };
        return services;
    }

    std::vector<Json> rowsFor(const std::string& scope) {
        if (scope == "lib-b") return {Json{{"id", "b1"}, {"name", "Other library vendor"}}};
        return rows;
    }

    std::unique_ptr<AcquisitionManagerPage> openPage(const std::string& tab) {
        auto page = std::make_unique<AcquisitionManagerPage>(services(), tab);
        page->resize(1200, 800);
        page->show();
        EXPECT_TRUE(processEventsUntil([&] { return loadCount() > 0 && !page->isLoading(); }));
        return page;
    }

    std::size_t loadCount() {
        std::lock_guard lock(mutex);
        return listCalls.size();
    }

    std::string library = "lib-a";
    std::set<std::string> keys{"acquisitions.view"};
    std::vector<Json> rows{Json{{"id", "v1"}, {"name", "Book House"}, {"version", 3}},
                           Json{{"id", "v2"}, {"name", "Paper Co"}, {"active", true}}};
    long long total = 2;
    bool failLists = false;
    bool confirm = true;
    std::optional<AcquisitionEditorOutcome> editorOutcome;
    std::function<void()> settingsChanged;
    testing::Gate gate;
    std::mutex mutex;
    std::vector<ListCall> listCalls;
    std::vector<std::string> mutations;
    std::vector<std::string> editors;
    std::vector<QString> questions;
    std::vector<std::string> printed;
    std::atomic<int> gets{0};
};

TEST_F(AcquisitionPageTest, SettingsTabShowsTheCardWithoutSearchPagerOrPill) {
    keys.insert("acquisitions.settings.manage");
    auto page = openPage("settings");
    ASSERT_TRUE(processEventsUntil([&] { return page->rows().size() == 1; }));
    EXPECT_FALSE(page->searchField()->isVisible());
    EXPECT_FALSE(page->pagination()->isVisible());
    EXPECT_FALSE(page->countPill()->isVisible());
    EXPECT_FALSE(page->addButton()->isVisible());
    auto* policy = page->findChild<QLabel*>(QStringLiteral("acquisition-settings-policy"));
    ASSERT_NE(policy, nullptr);
    EXPECT_EQ(policy->text(), "Block orders over budget");
    auto* edit = page->findChild<QPushButton*>(QStringLiteral("acquisition-settings-edit"));
    ASSERT_NE(edit, nullptr);
    edit->click();
    ASSERT_TRUE(processEventsUntil([&] { return !editors.empty(); }));
    EXPECT_EQ(editors.front(), "settings update s");
}

TEST_F(AcquisitionPageTest, AddIsOfferedOnlyOnEditableTabsWithTheManageKey) {
    keys = {"acquisitions.view",          "acquisitions.vendors.manage", "acquisitions.requests.manage",
            "acquisitions.orders.manage", "acquisitions.receipts.manage", "acquisitions.budgets.manage",
            "acquisitions.bills.manage"};
    auto page = openPage("events");
    EXPECT_FALSE(page->addButton()->isVisible());
    for (const char* tab : {"orders", "receipts"}) {
        page->selectTab(tab);
        EXPECT_FALSE(page->addButton()->isVisible()) << tab;
    }
    for (const char* tab : {"vendors", "requests", "budgets", "bills"}) {
        page->selectTab(tab);
        EXPECT_TRUE(page->addButton()->isVisible()) << tab;
    }
    keys.erase("acquisitions.bills.manage");
    settingsChanged();
    EXPECT_FALSE(page->addButton()->isVisible());
}

TEST_F(AcquisitionPageTest, WithoutAnEditorOnlyDeletionAndPrintingAreOffered) {
    keys.insert("acquisitions.vendors.manage");
    AcquisitionPageServices withoutEditor = services();
    withoutEditor.openEditor = nullptr;
    AcquisitionManagerPage page(std::move(withoutEditor), "vendors");
    page.resize(1200, 800);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return loadCount() > 0 && !page.isLoading(); }));
    EXPECT_FALSE(page.addButton()->isVisible());
    ASSERT_FALSE(page.rows().empty());
    EXPECT_EQ(page.actionLabels(page.rows().front()), (std::vector<QString>{"Delete"}));
}

TEST_F(AcquisitionPageTest, NoAccessAndNoLibraryLoadNothing) {
    keys.clear();
    auto page = std::make_unique<AcquisitionManagerPage>(services(), "vendors");
    page->show();
    testing::processEventsFor(20);
    EXPECT_EQ(loadCount(), 0u);
    EXPECT_EQ(page->messageLabel()->text(), "You do not have access to Acquisition Manager.");
    EXPECT_FALSE(page->filters()->isVisible());
    keys.insert("acquisitions.view");
    library.clear();
    settingsChanged();
    testing::processEventsFor(20);
    EXPECT_EQ(loadCount(), 0u);
    EXPECT_EQ(page->messageLabel()->text(), "Choose a library to continue.");
}

TEST_F(AcquisitionPageTest, PagingAndTheListArguments) {
    total = 26;
    auto page = openPage("requests");
    EXPECT_EQ(page->pagination()->pageCount(), 2);
    page->goToPage(1);
    ASSERT_TRUE(processEventsUntil([&] { return loadCount() == 2 && !page->isLoading(); }));
    EXPECT_EQ(listCalls.back().page, 2);
    page->setPageSize(10);
    ASSERT_TRUE(processEventsUntil([&] { return loadCount() == 3 && !page->isLoading(); }));
    EXPECT_EQ(listCalls.back().page, 1);
    EXPECT_EQ(listCalls.back().perPage, 10);
    EXPECT_EQ(listCalls.back().resource, "requests");
    EXPECT_EQ(page->pagination()->pageCount(), 3);
    total = 0;
    page->load();
    ASSERT_TRUE(processEventsUntil([&] { return loadCount() == 4 && !page->isLoading(); }));
    EXPECT_EQ(page->pagination()->state().lastPage, 0);
}

TEST_F(AcquisitionPageTest, AFullPageScrollsInsideTheTableAndThePaginatorStaysInView) {
    rows.clear();
    for (int index = 0; index < 25; ++index) {
        rows.push_back(Json{{"id", "r" + std::to_string(index)}, {"title", "Request " + std::to_string(index)},
                            {"status", "draft"}});
    }
    total = 25;
    auto page = openPage("requests");
    ASSERT_EQ(page->rows().size(), 25u);
    // 25 rows of 64 px would not fit: the page keeps the window's height and the rows scroll.
    EXPECT_LT(page->minimumSizeHint().height(), 25 * 64);
    page->resize(page->width(), 1000);
    testing::processEventsFor(20);
    EXPECT_EQ(page->height(), 1000);
    const QRect pager(page->pagination()->mapTo(page.get(), QPoint(0, 0)), page->pagination()->size());
    EXPECT_TRUE(page->rect().contains(pager));
}

TEST_F(AcquisitionPageTest, SearchWaitsForAPauseAndEnterLoadsAtOnce) {
    ManualUiTimeSource clock;
    auto page = openPage("vendors");
    const std::size_t before = loadCount();
    for (const char* text : {"b", "bo", "boo"}) {
        page->setSearchText(text);
        clock.advance(100);
    }
    testing::processEventsFor(10);
    EXPECT_EQ(loadCount(), before);
    clock.advance(300);
    ASSERT_TRUE(processEventsUntil([&] { return loadCount() == before + 1 && !page->isLoading(); }));
    EXPECT_EQ(listCalls.back().search, "boo");

    page->setSearchText(" book ");
    page->submitSearch();
    ASSERT_TRUE(processEventsUntil([&] { return loadCount() == before + 2 && !page->isLoading(); }));
    EXPECT_EQ(listCalls.back().search, "book");
    clock.advance(400);
    testing::processEventsFor(20);
    EXPECT_EQ(loadCount(), before + 2);
}

TEST_F(AcquisitionPageTest, ALibrarySwitchDropsTheRunningLoadAndLoadsAgain) {
    auto page = openPage("vendors");
    ASSERT_EQ(page->rows().size(), 2u);
    gate.close();
    page->load();
    ASSERT_TRUE(processEventsUntil([&] { return gate.waiting() == 1; }));
    library = "lib-b";
    settingsChanged();
    EXPECT_TRUE(page->rows().empty());
    gate.open();
    // The dropped load and the new one leave the gate together, so either may be recorded last.
    ASSERT_TRUE(processEventsUntil([&] {
        std::lock_guard lock(mutex);
        return std::any_of(listCalls.begin(), listCalls.end(),
                           [](const ListCall& call) { return call.library == "lib-b" && call.resource != "settings"; }) &&
               !page->isLoading();
    }));
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows().front().id(), "b1");
}

// A load leaves the shown rows and the page's layout alone until its answer: the rows are built
// once per answer, and the loading bar keeps its room, so nothing below it moves.
TEST_F(AcquisitionPageTest, ALoadKeepsTheShownTableInPlaceUntilItsAnswer) {
    auto page = openPage("vendors");
    testing::processEventsFor(20);
    QPointer<QWidget> shown = page->content();
    ASSERT_NE(shown, nullptr);
    const QRect place = shown->geometry();
    gate.close();
    page->load();
    ASSERT_TRUE(processEventsUntil([&] { return gate.waiting() == 1; }));
    testing::processEventsFor(20);
    EXPECT_TRUE(page->isLoading());
    EXPECT_EQ(page->content(), shown);
    EXPECT_EQ(shown->geometry(), place);
    gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    testing::processEventsFor(20);
    ASSERT_NE(page->content(), nullptr);
    // The answer's rows are a new table; the old one is gone.
    EXPECT_TRUE(!shown || !shown->isVisible());
    EXPECT_TRUE(page->content()->isVisible());
    EXPECT_EQ(page->content()->geometry().top(), place.top());
    EXPECT_EQ(page->rows().size(), 2u);
}

TEST_F(AcquisitionPageTest, AFailedLoadKeepsTheRowsAndShowsRetry) {
    auto page = openPage("vendors");
    failLists = true;
    page->load();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading() && !page->errorText().isEmpty(); }));
    EXPECT_EQ(page->errorText(), "Could not load these records. Try again.");
    EXPECT_EQ(page->rows().size(), 2u);
    failLists = false;
    auto* retry = page->findChild<QPushButton*>(QStringLiteral("acquisition-retry"));
    ASSERT_TRUE(retry && retry->isVisible());
    retry->click();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading() && page->errorText().isEmpty(); }));
}

TEST_F(AcquisitionPageTest, VendorCellsAndDeletion) {
    keys.insert("acquisitions.vendors.manage");
    rows = {Json{{"id", "v1"}, {"name", "Book House"}, {"version", 3}, {"email", " a@b.org "}}};
    total = 1;
    auto page = openPage("vendors");
    auto* contact = page->findChild<QLabel*>(QStringLiteral("acquisition-vendor-contact-v1"));
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->text(), "a@b.org");
    EXPECT_EQ(page->actionLabels(page->rows().front()), (std::vector<QString>{"View", "Edit", "Delete"}));

    confirm = false;
    page->deleteVendor(page->rows().front());
    testing::processEventsFor(20);
    EXPECT_TRUE(mutations.empty());
    EXPECT_EQ(questions.back(), "Delete Book House?");

    confirm = true;
    const std::size_t before = loadCount();
    page->deleteVendor(page->rows().front());
    ASSERT_TRUE(processEventsUntil([&] { return loadCount() == before + 1 && !page->isLoading(); }));
    ASSERT_EQ(mutations.size(), 1u);
    EXPECT_EQ(mutations.front(), "vendors delete v1 key-1 3");
}

TEST_F(AcquisitionPageTest, OpeningFetchesAFreshRecordAndOnlyASavedEditorReloads) {
    keys.insert("acquisitions.requests.manage");
    rows = {Json{{"id", "r1"}, {"title", "Atlas"}, {"status", "draft"}}};
    auto page = openPage("requests");
    const std::size_t before = loadCount();
    page->runAction("submit", page->rows().front());
    page->runAction("update", page->rows().front());  // busy while the first fetch runs
    ASSERT_TRUE(processEventsUntil([&] { return !editors.empty() && !page->isBusy(); }));
    testing::processEventsFor(20);
    EXPECT_EQ(editors, (std::vector<std::string>{"requests submit r1"}));
    EXPECT_EQ(gets.load(), 1);
    EXPECT_EQ(loadCount(), before);

    editorOutcome = AcquisitionEditorOutcome{};
    page->runAction("update", page->rows().front());
    ASSERT_TRUE(processEventsUntil([&] { return loadCount() == before + 1 && !page->isLoading(); }));
    EXPECT_EQ(editors.back(), "requests update r1");
}

TEST_F(AcquisitionPageTest, ABillPrintsOnlyItsFetchedFinancialDocument) {
    rows = {Json{{"id", "no-document"}, {"title", "INV-1"}, {"status", "recorded"}},
            Json{{"id", "with-document"}, {"title", "INV-2"}, {"status", "recorded"}}};
    auto page = openPage("bills");
    ASSERT_EQ(page->rows().size(), 2u);
    page->runAction("print", page->rows()[0]);
    ASSERT_TRUE(processEventsUntil([&] { return SnackBar::current(page.get()) != nullptr; }));
    EXPECT_EQ(SnackBar::current(page.get())->text(), "Could not load these records. Try again.");
    EXPECT_TRUE(printed.empty());

    page->runAction("print", page->rows()[1]);
    ASSERT_TRUE(processEventsUntil([&] { return !printed.empty(); }));
    EXPECT_EQ(printed, (std::vector<std::string>{"acquisition_bill Supplier bills"}));
    EXPECT_EQ(gets.load(), 2);
}

}  // namespace

// A language switch with a tab open leaves no English text behind (the vendors' names are data).
TEST_F(AcquisitionPageTest, ASwitchToArabicOrBengaliLeavesNoEnglishText) {
    keys = {"acquisitions.view", "acquisitions.manage"};
    for (const char* tab : {"vendors", "requests", "receipts", "events", "settings"}) {
        SCOPED_TRACE(tab);
        auto page = openPage(tab);
        const std::set<QString> english = testing::readableTexts(*page);
        const std::set<QString> data{QStringLiteral("Book House"), QStringLiteral("Paper Co")};
        for (const char* language : {"ar", "bn"}) {
            SCOPED_TRACE(language);
            QGuiApplication::setLayoutDirection(std::string_view(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
            LocalizationScope::setLanguage(language);
            EXPECT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
            testing::processEventsFor(50);
            const auto left = testing::textsLeftOver(english, testing::readableTexts(*page), data);
            EXPECT_TRUE(left.empty()) << QStringList(left.begin(), left.end()).join(QStringLiteral(" | ")).toStdString();
            QGuiApplication::setLayoutDirection(Qt::LeftToRight);
            LocalizationScope::setLanguage("en");
            EXPECT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
        }
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
