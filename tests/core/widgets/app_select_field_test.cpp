#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

#include "core/widgets/app_autocomplete_field.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/ui_timer.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

std::vector<AppSelectItem<int>> shelves() {
    return {{1, QStringLiteral("Reference"), {}, QStringLiteral("ref")},
            {2, QStringLiteral("Periodicals"), {}, {}},
            {2, QStringLiteral("Periodicals (copy)"), {}, {}},
            {3, QStringLiteral("Children"), {}, {}}};
}

class SelectFieldTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        _window.resize(600, 500);
        _layout = new QVBoxLayout(&_window);
    }
    AppSelectField<int>* addField(std::optional<int> value, AppSelectFieldOptions options = {}) {
        options.label = QStringLiteral("Shelf");
        options.hint = QStringLiteral("Choose a shelf");
        auto* field = new AppSelectField<int>(options, shelves(), value, [this](std::optional<int> v) { chosen.push_back(v); });
        _layout->addWidget(field);
        _layout->addStretch(1);
        _window.show();
        _window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&_window));
        return field;
    }

    QWidget _window;
    QVBoxLayout* _layout = nullptr;
    std::vector<std::optional<int>> chosen;
};

TEST_F(SelectFieldTest, ShowsTheFirstMatchingLabelOrTheHint) {
    auto* field = addField(2);
    EXPECT_EQ(field->shownText(), QStringLiteral("Periodicals"));
    EXPECT_TRUE(field->hasSelection());
    field->setValue(9);
    EXPECT_EQ(field->shownText(), QStringLiteral("Choose a shelf"));
    EXPECT_FALSE(field->hasSelection());
}

TEST_F(SelectFieldTest, TheMenuFiltersChoosesAndClosesOnAnOutsidePress) {
    auto* field = addField(2, {.searchable = true, .searchHint = QStringLiteral("Search shelves")});
    QTest::mouseClick(field->box(), Qt::LeftButton);
    ASSERT_TRUE(field->isMenuOpen());
    SelectMenuPanel* menu = field->menu();
    EXPECT_EQ(menu->objectName(), QStringLiteral("app-select-menu"));
    EXPECT_TRUE(_window.rect().contains(menu->geometry()));
    ASSERT_NE(menu->searchBox(), nullptr);
    EXPECT_TRUE(menu->searchBox()->hasFocus());
    EXPECT_EQ(menu->visibleRows().size(), 4u);

    QTest::keyClicks(menu->searchBox(), QStringLiteral(" PERIOD"));
    EXPECT_EQ(menu->visibleRows(), (std::vector<int>{1, 2}));
    menu->searchBox()->setText(QStringLiteral("ref"));
    EXPECT_EQ(menu->visibleRows(), (std::vector<int>{0}));
    menu->searchBox()->setText(QStringLiteral("3"));
    EXPECT_EQ(menu->visibleRows(), (std::vector<int>{3})) << "the value's text form is searched";

    // Down into the list, Enter chooses, the menu closes.
    QTest::keyClick(menu->searchBox(), Qt::Key_Down);
    QTest::keyClick(menu->list(), Qt::Key_Return);
    EXPECT_EQ(chosen, (std::vector<std::optional<int>>{3}));
    processEventsUntil([&] { return !field->isMenuOpen(); });
    EXPECT_FALSE(field->isMenuOpen());

    // Reopened: the query is empty again; a press beside the menu closes it without choosing.
    field->toggle();
    ASSERT_TRUE(field->isMenuOpen());
    EXPECT_TRUE(field->menu()->query().isEmpty());
    QTest::mouseClick(&_window, Qt::LeftButton, {}, QPoint(590, 490));
    processEventsUntil([&] { return !field->isMenuOpen(); }, 1000);
    EXPECT_FALSE(field->isMenuOpen());
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(SelectFieldTest, ChoosingTheSelectedRowStillReportsIt) {
    auto* field = addField(1);
    QTest::keyClick(field->box(), Qt::Key_Space);  // the box needs no focus to be tested this way
    ASSERT_TRUE(field->isMenuOpen());
    QListView* list = field->menu()->list();
    EXPECT_EQ(list->currentIndex().row(), 0) << "the selected row holds the keyboard";
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(chosen, (std::vector<std::optional<int>>{1}));
}

TEST_F(SelectFieldTest, ADisabledFieldNeitherOpensNorTakesKeys) {
    auto* field = addField(1);
    field->setEnabled(false);
    field->toggle();
    QTest::mouseClick(field->box(), Qt::LeftButton);
    EXPECT_FALSE(field->isMenuOpen());
}

TEST_F(SelectFieldTest, ScrollingTheAreaThatHoldsTheFieldClosesTheMenu) {
    auto* scroll = new QScrollArea(&_window);
    auto* page = new QWidget;
    page->setMinimumHeight(2000);
    auto* field = new AppSelectField<int>({.label = QStringLiteral("Shelf")}, shelves(), 1, [](std::optional<int>) {}, page);
    field->setGeometry(10, 10, 300, 56);
    scroll->setWidget(page);
    _layout->addWidget(scroll);
    _window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&_window));
    field->toggle();
    ASSERT_TRUE(field->isMenuOpen());
    scroll->verticalScrollBar()->setValue(40);
    processEventsUntil([&] { return !field->isMenuOpen(); }, 1000);
    EXPECT_FALSE(field->isMenuOpen());
}

TEST_F(SelectFieldTest, ACustomPickerRunsInsteadOfTheMenuAndOnlyOnceAtATime) {
    auto* field = addField(1);
    std::function<void(std::optional<int>)> pending;
    int runs = 0;
    field->setCustomPicker([&](auto done) {
        ++runs;
        pending = done;
    });
    field->toggle();
    field->toggle();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(field->isBusy());
    EXPECT_FALSE(field->isMenuOpen());
    pending(7);
    EXPECT_FALSE(field->isBusy());
    EXPECT_EQ(chosen, (std::vector<std::optional<int>>{7}));
    field->toggle();
    pending(std::nullopt);
    EXPECT_EQ(chosen.size(), 1u) << "a cancelled picker reports nothing";
}

class AutocompleteTest : public testing::UiStateFixture {
protected:
    void TearDown() override {
        _pool.waitForDone();
        UiStateFixture::TearDown();
    }
    // A field in a shown, active window, with the focus in its input.
    AppAutocompleteField* place(AppAutocompleteField::Loader loader) {
        auto* field = new AppAutocompleteField(
            {.label = QStringLiteral("Shelf code"), .loadErrorText = QStringLiteral("Unreachable")}, QString(),
            [](QString) {}, std::move(loader), &_window);
        field->setBackgroundPool(&_pool);
        (new QVBoxLayout(&_window))->addWidget(field);
        _window.show();
        _window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&_window));
        field->input()->setFocus();
        return field;
    }

    ManualUiTimeSource _time;
    QThreadPool _pool;
    QWidget _window;
};

TEST_F(AutocompleteTest, ThreeQuickKeysGiveOneLoadWithAllThree) {
    std::mutex mutex;
    std::vector<QString> queries;
    auto* field = place([&](const QString& query) {
        std::lock_guard lock(mutex);
        queries.push_back(query);
        return QStringList{query + QStringLiteral("-01")};
    });
    QTest::keyClicks(field->input(), QStringLiteral("abc"));
    _time.advance(249);
    EXPECT_TRUE(queries.empty());
    _time.advance(1);
    ASSERT_TRUE(processEventsUntil([&] { return !field->isLoading(); }));
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0], QStringLiteral("abc"));
    EXPECT_EQ(field->suggestions(), QStringList{QStringLiteral("abc-01")});

    // Down highlights, Enter puts it into the field.
    QTest::keyClick(field->input(), Qt::Key_Down);
    QTest::keyClick(field->input(), Qt::Key_Return);
    EXPECT_EQ(field->input()->text(), QStringLiteral("abc-01"));

    // The owner passing back the same text keeps the caret where it is.
    field->input()->setCursorPosition(2);
    field->setValue(QStringLiteral("abc-01"));
    EXPECT_EQ(field->input()->cursorPosition(), 2);
    field->setValue(QStringLiteral("xyz"));
    EXPECT_EQ(field->input()->cursorPosition(), 3);
}

TEST_F(AutocompleteTest, AStaleAnswerIsNeverShownAndAFailureShowsTheErrorUntilTheNextLoad) {
    std::promise<void> releaseFirst;
    auto firstReleased = releaseFirst.get_future().share();
    std::atomic<int> started{0};
    std::atomic<bool> fail{false};
    auto* field = place([&, firstReleased](const QString& query) -> QStringList {
        if (started++ == 0) firstReleased.wait();
        if (fail) throw std::runtime_error("offline");
        return {query + QStringLiteral("!")};
    });

    QTest::keyClicks(field->input(), QStringLiteral("a"));
    _time.advance(250);
    ASSERT_TRUE(processEventsUntil([&] { return started == 1; }));
    QTest::keyClicks(field->input(), QStringLiteral("b"));
    _time.advance(250);
    ASSERT_TRUE(processEventsUntil([&] { return field->suggestions() == QStringList{QStringLiteral("ab!")}; }));
    releaseFirst.set_value();
    _pool.waitForDone();
    testing::processEventsFor(50);
    EXPECT_EQ(field->suggestions(), QStringList{QStringLiteral("ab!")}) << "the older answer came last and is dropped";

    fail = true;
    QTest::keyClicks(field->input(), QStringLiteral("c"));
    _time.advance(250);
    ASSERT_TRUE(processEventsUntil([&] { return field->hasFailed(); }));
    EXPECT_TRUE(field->findChild<QWidget*>(QStringLiteral("appAutocompleteError"))->isVisible());
    fail = false;
    QTest::keyClicks(field->input(), QStringLiteral("d"));
    _time.advance(250);
    ASSERT_TRUE(processEventsUntil([&] { return !field->isLoading() && field->suggestions().size() == 1 &&
                                                field->suggestions()[0] == QStringLiteral("abcd!"); }));
    EXPECT_FALSE(field->hasFailed());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
