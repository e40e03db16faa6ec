#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <atomic>
#include <mutex>

#include "core/widgets/data_pagination.h"
#include "core/domain/acquisitions/acquisition_exception.h"
#include "features/acquisition_manager/presentation/acquisition_date_field.h"
#include "features/acquisition_manager/presentation/acquisition_record_picker.h"
#include "support/ui_test_support.h"
#include "support/worker_gate.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;
using Json = nlohmann::ordered_json;

class AcquisitionDateFieldTest : public testing::UiStateFixture {
protected:
    std::unique_ptr<AcquisitionDateField> make(const std::string& value, bool enabled = true) {
        AcquisitionDateField::Options options;
        options.key = "document_date";
        options.label = "Date";
        options.value = value;
        options.dateFormat = "d/m/Y";
        options.required = true;
        options.enabled = enabled;
        options.requiredMessage = "Required";
        options.invalidMessage = "Invalid";
        options.onChanged = [this](const std::string& reported) { reports.push_back(reported); };
        options.pickDate = [this](QWidget*, const CalendarDate& start, const CalendarDate&, const CalendarDate&) {
            starts.push_back(start);
            return chosen;
        };
        options.today = [] { return CalendarDate{2026, 7, 14}; };
        auto field = std::make_unique<AcquisitionDateField>(std::move(options));
        field->show();
        return field;
    }

    std::vector<std::string> reports;
    std::vector<CalendarDate> starts;
    std::optional<CalendarDate> chosen;
};

}  // namespace

TEST_F(AcquisitionDateFieldTest, TypedDatesAreReportedInTheStoredFormAndBadTextIsRefused) {
    auto field = make("2026-03-05");
    EXPECT_EQ(field->textField()->text(), "05/03/2026");
    field->textField()->clear();
    QTest::keyClicks(field->textField(), "06/03/2026");
    EXPECT_EQ(reports.back(), "2026-03-06");
    EXPECT_EQ(field->textField()->text(), "06/03/2026");
    EXPECT_EQ(field->validate(), std::nullopt);

    field->textField()->clear();
    QTest::keyClicks(field->textField(), "2026-13-01");
    EXPECT_EQ(reports.back(), "2026-13-01");
    EXPECT_EQ(field->validate(), "Invalid");
    field->textField()->clear();
    EXPECT_EQ(field->validate(), "Required");

    // The parent's redraw with the value this field reported keeps the typed text.
    QTest::keyClicks(field->textField(), "7/3/2026");
    field->update("2026-03-07", "d/m/Y");
    EXPECT_EQ(field->textField()->text(), "7/3/2026");
    field->update("2026-03-07", "Y-m-d");
    EXPECT_EQ(field->textField()->text(), "2026-03-07");
}

// A real day outside 1900-2199 is no date a librarian meant: the field names the window.
TEST_F(AcquisitionDateFieldTest, ATypedDayOutsideTheTypedWindowIsRefusedWithItsSentence) {
    auto field = make("2026-03-05");
    for (const char* typed : {"31/12/1899", "01/01/2200", "15/06/1600"}) {
        field->textField()->clear();
        QTest::keyClicks(field->textField(), typed);
        EXPECT_EQ(field->validate(), QStringLiteral("Date must fall from 1900 to 2199.")) << typed;
    }
    for (const char* typed : {"01/01/1900", "31/12/2199"}) {
        field->textField()->clear();
        QTest::keyClicks(field->textField(), typed);
        EXPECT_EQ(field->validate(), std::nullopt) << typed;
    }
}

TEST_F(AcquisitionDateFieldTest, TheCalendarStartsWithinItsRangeAndItsChoiceReplacesTypedText) {
    struct Case {
        std::string value;
        CalendarDate start;
    };
    const std::vector<Case> cases{{"", {2026, 7, 14}},
                                  {"1899-12-31", {1900, 1, 1}},
                                  {"2101-01-01", {2100, 12, 31}},
                                  {"2026-03-05", {2026, 3, 5}}};
    for (const Case& test : cases) {
        auto field = make(test.value);
        EXPECT_EQ(field->startingDate(), test.start) << test.value;
    }

    auto field = make("");
    QTest::keyClicks(field->textField(), "not a date");
    chosen = CalendarDate{2026, 1, 2};
    field->calendarButton()->click();
    EXPECT_EQ(field->textField()->text(), "02/01/2026");
    EXPECT_EQ(reports.back(), "2026-01-02");

    // A dismissed calendar changes nothing; a disabled field opens none.
    chosen.reset();
    field->pickDate();
    EXPECT_EQ(reports.back(), "2026-01-02");
    const std::size_t opened = starts.size();
    auto disabled = make("2026-03-05", false);
    disabled->pickDate();
    QTest::mouseClick(disabled->textField(), Qt::LeftButton);
    EXPECT_EQ(starts.size(), opened);
}

namespace {

// The picker over a list call that answers after the test lets it go.
class AcquisitionRecordPickerTest : public testing::UiStateFixture {
protected:
    void TearDown() override {
        gate.open();
        picker.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        testing::UiStateFixture::TearDown();
    }

    AcquisitionRecordPicker::List list() {
        return [this](const std::string& resource, long long page, long long perPage, const std::string& search) {
            {
                std::lock_guard lock(mutex);
                calls.push_back(resource + " " + std::to_string(page) + " " + std::to_string(perPage) + " " + search);
            }
            if (search == "slow") gate.pass();
            if (fail) throw AcquisitionException("forbidden");
            AcquisitionPage answer;
            if (total > 0) answer.items.emplace_back(Json{{"id", "v-" + search}, {"name", "Vendor " + search}, {"number", "N1"},
                                           {"amount_minor", 1250}});
            answer.total = total;
            return answer;
        };
    }

    void openPicker(const std::string& resource = "vendors") {
        picker = std::make_unique<AcquisitionRecordPicker>(list(), resource);
        picker->show();
        ASSERT_TRUE(processEventsUntil([&] { return !picker->isLoading(); }));
    }

    std::size_t callCount() {
        std::lock_guard lock(mutex);
        return calls.size();
    }

    std::unique_ptr<AcquisitionRecordPicker> picker;
    testing::Gate gate;
    std::mutex mutex;
    std::vector<std::string> calls;
    std::atomic<long long> total{26};
    std::atomic<bool> fail{false};
};

}  // namespace

TEST_F(AcquisitionRecordPickerTest, ListsPagesAndAnswersTheTappedRecord) {
    openPicker();
    EXPECT_EQ(calls.front(), "vendors 1 25 ");
    ASSERT_EQ(picker->list()->count(), 1);
    EXPECT_EQ(picker->list()->item(0)->text(), "Vendor \nN1 12.50");
    EXPECT_EQ(picker->pagination()->state().lastPage, 2);

    picker->goToPage(1);
    ASSERT_TRUE(processEventsUntil([&] { return !picker->isLoading(); }));
    EXPECT_EQ(calls.back(), "vendors 2 25 ");
    picker->setPageSize(50);
    ASSERT_TRUE(processEventsUntil([&] { return !picker->isLoading(); }));
    EXPECT_EQ(calls.back(), "vendors 1 50 ");

    picker->choose(0);
    ASSERT_TRUE(picker->chosen());
    EXPECT_EQ(picker->chosen()->id(), "v-");
    EXPECT_FALSE(picker->isVisible());

    // A tap outside closes it with nothing; a tap inside does not.
    openPicker();
    QWidget outside;
    outside.resize(200, 200);
    outside.show();
    QTest::mouseClick(picker->searchField(), Qt::LeftButton);
    EXPECT_TRUE(picker->isVisible());
    QTest::mouseClick(&outside, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(picker->chosen());
}

TEST_F(AcquisitionRecordPickerTest, OnlyTheNewestSearchIsShownAndNothingAfterClosing) {
    openPicker();
    gate.close();
    picker->search("slow");
    ASSERT_TRUE(processEventsUntil([&] { return gate.waiting() == 1; }));
    picker->search(" fast ");
    ASSERT_TRUE(processEventsUntil([&] { return !picker->isLoading(); }));
    EXPECT_EQ(picker->records().front().id(), "v-fast");
    gate.open();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->records().front().id(), "v-fast");

    gate.close();
    picker->search("slow");
    ASSERT_TRUE(processEventsUntil([&] { return gate.waiting() == 1; }));
    picker->reject();
    gate.open();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->records().front().id(), "v-fast");
}

TEST_F(AcquisitionRecordPickerTest, NoRecordsShowTheEmptyTextAndAFailureOffersRetry) {
    total = 0;
    openPicker("expenses");
    EXPECT_EQ(picker->windowTitle(), "Recorded expense");
    EXPECT_EQ(picker->pagination()->state().lastPage, 0);
    EXPECT_FALSE(picker->emptyLabel()->isHidden());
    EXPECT_EQ(picker->emptyLabel()->text(), "No matching options.");

    total = 3;
    picker->search("y");
    ASSERT_TRUE(processEventsUntil([&] { return !picker->isLoading(); }));
    EXPECT_TRUE(picker->emptyLabel()->isHidden());
    fail = true;
    picker->search("x");
    ASSERT_TRUE(processEventsUntil([&] { return picker->hasFailed(); }));
    EXPECT_FALSE(picker->retryButton()->isHidden());
    EXPECT_EQ(picker->records().size(), 1u) << "the previous records stay";
    fail = false;
    picker->retryButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !picker->isLoading() && !picker->hasFailed(); }));
    EXPECT_TRUE(picker->retryButton()->isHidden());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
