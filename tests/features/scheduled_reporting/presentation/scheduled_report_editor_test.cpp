#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/widgets/localization_scope.h"
#include "features/scheduled_reporting/data/scheduled_runner_fixture.h"
#include "features/scheduled_reporting/presentation/scheduled_report_choice.h"
#include "features/scheduled_reporting/presentation/scheduled_report_editor.h"
#include "support/select_field_choice.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::chooseSelectValue;
using testing::processEventsUntil;

// The editor over the real local store; the pickers answer with the store's own first choice.
class ScheduledReportEditorTest : public testing::ScheduledRunnerTest {
protected:
    bool current = true;
    int discardQuestions = 0;
    bool discardAnswer = true;
    int keys = 0;
    Json lastFilters;

    void TearDown() override {
        LocalizationScope::setLanguage("en");
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // The first option of the kind, as the store offers it for the filters.
    Json firstOption(const std::string& kind, const Json& filters) {
        Json payload = filters;
        payload["kind"] = kind;
        const Json items = repository().call("options", payload)["items"];
        return items.empty() ? Json() : items[0];
    }

    std::vector<CalendarDate> calendarOpenedOn;
    std::optional<CalendarDate> pickedDay;

    std::unique_ptr<ScheduledReportEditor> open(const std::optional<Json>& schedule = std::nullopt) {
        ScheduledReportEditorServices s;
        s.newIdempotencyKey = [this] { return "editor-key-" + std::to_string(++keys); };
        s.choose = [this](QWidget*, const ScheduledReportingRepository&, const std::string& kind,
                          const Json& filters) -> std::optional<Json> {
            lastFilters = filters;
            Json item = firstOption(kind, filters);
            if (item.is_null()) return std::nullopt;
            return item;
        };
        s.confirmDiscard = [this](QWidget*) {
            ++discardQuestions;
            return discardAnswer;
        };
        s.pickDate = [this](QWidget*, const CalendarDate& initial) -> std::optional<CalendarDate> {
            calendarOpenedOn.push_back(initial);
            return pickedDay;
        };
        auto editor = std::make_unique<ScheduledReportEditor>(repository(), [this] { return current; }, schedule, s);
        editor->show();
        EXPECT_TRUE(processEventsUntil([&] { return !editor->capabilitiesPending(); }));
        return editor;
    }
    static void type(QLineEdit* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    static void saveAndSettle(ScheduledReportEditor& editor) {
        editor.save();
        EXPECT_TRUE(processEventsUntil([&] { return !editor.isSaving(); }));
    }
    static void chooseAll(ScheduledReportEditor& editor) {
        editor.choose("savedViews");
        editor.choose("libraries");
        editor.choose("recipients");
    }
    long long schedules() { return row("SELECT COUNT(*) AS n FROM scheduled_reports")->at("n").get<long long>(); }
    Json stored() {
        Json item = call("listSchedules")["items"][0];
        return call("detail", {{"id", item["id"]}})["item"];
    }
};

TEST_F(ScheduledReportEditorTest, AnUntouchedEditorClosesAtOnceAndAChangedOneAsksFirst) {
    LocalizationScope::setLanguage("bn");
    auto editor = open();
    EXPECT_EQ(editor->form().values()["locale"], "bn");
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->requestClose();
    EXPECT_EQ(discardQuestions, 0);
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_FALSE(editor->isVisible());

    auto changed = open();
    type(changed->nameField(), "Loans");
    EXPECT_TRUE(changed->saveButton()->isEnabled());
    discardAnswer = false;
    QTest::keyClick(changed->nameField(), Qt::Key_Escape);
    EXPECT_EQ(discardQuestions, 1);
    EXPECT_TRUE(changed->isVisible());
    discardAnswer = true;
    changed->cancelButton()->click();
    EXPECT_EQ(discardQuestions, 2);
    EXPECT_FALSE(changed->isVisible());
}

TEST_F(ScheduledReportEditorTest, ANewScheduleIsSavedWithWhatWasChosenByCtrlS) {
    auto editor = open();
    EXPECT_FALSE(editor->chooseButton("libraries")->isEnabled());  // no saved report yet
    EXPECT_EQ(editor->choiceTexts("savedViews"), QStringList{"Unavailable"});
    chooseAll(*editor);
    EXPECT_EQ(editor->choiceTexts("savedViews"), QStringList{"Loans view view-1"});
    EXPECT_EQ(editor->choiceTexts("libraries"), QStringList{"Main"});
    EXPECT_EQ(lastFilters, (Json{{"savedViewId", "view-1"}, {"libraryIds", {"lib-1"}}}));
    type(editor->nameField(), "  Weekly loans ");
    chooseSelectValue(editor->frequencyField(), "weekly");
    ASSERT_NE(editor->weekdayField(), nullptr);
    chooseSelectValue(editor->weekdayField(), 5);
    type(editor->timeField(), "23:59");
    chooseSelectValue(editor->formatField(), "pdf");
    editor->includeBox("include_chart")->setChecked(false);

    QTest::keyClick(editor->nameField(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(processEventsUntil([&] { return !editor->isSaving(); }));
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    ASSERT_EQ(schedules(), 1);
    const Json saved = stored();
    EXPECT_EQ(saved["name"], "Weekly loans");
    EXPECT_EQ(saved["recurrence"], (Json{{"frequency", "weekly"}, {"time", "23:59"}, {"weekday", 5}}));
    EXPECT_EQ(saved["format"], "pdf");
    EXPECT_EQ(saved["libraryIds"], (Json{"lib-1"}));
    EXPECT_EQ(saved["recipientIds"], (Json{"admin-uuid"}));
    EXPECT_EQ(saved["exportOptions"]["include_chart"], false);
    EXPECT_EQ(saved["exportOptions"]["orientation"], "portrait");
    EXPECT_FALSE(saved["exportOptions"]["localized_title"].get<std::string>().empty());
    EXPECT_EQ(saved["exportOptions"]["export_text"]["generated_by"], "Generated by");
    EXPECT_EQ(row("SELECT creation_key FROM scheduled_reports")->at("creation_key"), "editor-key-1");
}

TEST_F(ScheduledReportEditorTest, SaveShowsWhatIsMissingAndSendsNothing) {
    auto editor = open();
    type(editor->nameField(), "Loans");
    type(editor->timeField(), "24:00");
    saveAndSettle(*editor);
    EXPECT_EQ(editor->fieldError("time"), "Enter a valid time in the displayed format.");
    EXPECT_TRUE(editor->errorText().isEmpty());

    type(editor->timeField(), "08:30");
    editor->choose("savedViews");
    editor->choose("libraries");
    saveAndSettle(*editor);
    EXPECT_TRUE(editor->fieldError("time").isEmpty());
    EXPECT_EQ(editor->errorText(), "Complete the required fields.");
    EXPECT_EQ(schedules(), 0);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(keys, 0);
}

TEST_F(ScheduledReportEditorTest, FixedDatesStartFromTheReportAndAreCheckedInTheUsersPattern) {
    auto editor = open();
    chooseAll(*editor);
    type(editor->nameField(), "January loans");
    chooseSelectValue(editor->periodModeField(), "fixed");
    ASSERT_NE(editor->dateField("dateFrom"), nullptr);
    EXPECT_EQ(editor->dateField("dateFrom")->text(), "01/01/2026");
    EXPECT_EQ(editor->dateField("dateTo")->text(), "31/01/2026");
    EXPECT_EQ(editor->dateField("dateTo")->placeholderText(), "d/m/Y");

    type(editor->dateField("dateTo"), "31/02/2026");
    saveAndSettle(*editor);
    EXPECT_EQ(editor->fieldError("dateTo"), "Enter a valid date in the displayed format.");
    EXPECT_TRUE(editor->fieldError("dateFrom").isEmpty());
    EXPECT_EQ(editor->dateField("dateTo")->text(), "31/02/2026");  // kept through the redraw
    type(editor->dateField("dateTo"), "31/01/2200");
    saveAndSettle(*editor);
    EXPECT_EQ(editor->fieldError("dateTo"), "To must fall from 1900 to 2199.");
    EXPECT_EQ(schedules(), 0);

    type(editor->dateField("dateTo"), "15/01/2026");
    saveAndSettle(*editor);
    ASSERT_EQ(editor->result(), QDialog::Accepted);
    // One edited date sends the other as shown, since the store takes both or neither.
    const Json policy = stored()["periodPolicy"];
    EXPECT_EQ(policy["dateFrom"], "2026-01-01");
    EXPECT_EQ(policy["dateTo"], "2026-01-15");
}

// Each date field's calendar button opens on the date shown and writes the pick as if typed.
TEST_F(ScheduledReportEditorTest, TheCalendarButtonOfADateFieldWritesThePickedDay) {
    auto editor = open();
    chooseAll(*editor);
    type(editor->nameField(), "Spring loans");
    chooseSelectValue(editor->periodModeField(), "fixed");
    ASSERT_NE(editor->dateField("dateTo"), nullptr);
    auto* button = editor->findChild<QAction*>(QStringLiteral("scheduled-date-calendar-dateTo"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->icon().isNull());

    // Closed without a pick: nothing changes.
    button->trigger();
    ASSERT_EQ(calendarOpenedOn.size(), 1u);
    EXPECT_EQ(calendarOpenedOn[0], (CalendarDate{2026, 1, 31}));
    EXPECT_EQ(editor->dateField("dateTo")->text(), "31/01/2026");

    pickedDay = CalendarDate{2026, 1, 20};
    editor->findChild<QAction*>(QStringLiteral("scheduled-date-calendar-dateTo"))->trigger();
    EXPECT_EQ(editor->dateField("dateTo")->text(), "20/01/2026");
    saveAndSettle(*editor);
    ASSERT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_EQ(stored()["periodPolicy"]["dateTo"], "2026-01-20");
}

TEST_F(ScheduledReportEditorTest, EditingSendsTheVersionAndAConflictKeepsTheEntries) {
    const Json created = createSchedule({{"name", "Daily loans"}, {"libraryIds", {"lib-1"}}});
    const Json detail = call("detail", {{"id", created["id"]}})["item"];
    auto editor = open(detail);
    EXPECT_EQ(editor->windowTitle(), "Edit");
    EXPECT_EQ(editor->choiceTexts("libraries"), QStringList{"Main"});
    EXPECT_EQ(editor->choiceTexts("recipients"), QStringList{"User admin-uuid"});
    type(editor->nameField(), "Morning loans");
    call("enabled", {{"id", created["id"]}, {"enabled", false}, {"expectedVersion", created["version"]}});
    saveAndSettle(*editor);
    EXPECT_EQ(editor->errorText(), "This schedule changed. Refresh it before editing.");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->nameField()->text(), "Morning loans");
    EXPECT_EQ(stored()["name"], "Daily loans");

    auto fresh = open(call("detail", {{"id", created["id"]}})["item"]);
    type(fresh->nameField(), "Morning loans");
    saveAndSettle(*fresh);
    EXPECT_EQ(fresh->result(), QDialog::Accepted);
    EXPECT_EQ(stored()["name"], "Morning loans");
    EXPECT_EQ(stored()["version"], 3);
}

TEST_F(ScheduledReportEditorTest, AnEmailScheduleKeepsItsDeliveryWhileEmailIsUnavailable) {
    const std::string runId = queueRun({"admin-uuid"}, "email");
    const Json schedule = call("listSchedules")["items"][0];
    auto editor = open(call("detail", {{"id", schedule["id"]}})["item"]);
    EXPECT_FALSE(editor->emailAvailable());
    ASSERT_EQ(editor->deliveryField()->items().size(), 2u);
    EXPECT_EQ(editor->deliveryField()->shownText(), "Email and download center");
    EXPECT_TRUE(editor->notes().contains(
        "Email delivery is not configured. Choose Download center or ask your organization admin to configure email."));
    EXPECT_TRUE(editor->notes().contains("Schedules use the organization time zone: UTC."));

    auto fresh = open();
    EXPECT_EQ(fresh->deliveryField()->items().size(), 1u);
}

TEST_F(ScheduledReportEditorTest, AfterTheScopeMovesPicksAreDroppedAndSaveDoesNothing) {
    auto editor = open();
    type(editor->nameField(), "Loans");
    current = false;
    editor->choose("savedViews");
    EXPECT_FALSE(editor->form().reportChosen());
    current = true;
    chooseAll(*editor);
    current = false;
    saveAndSettle(*editor);
    EXPECT_EQ(schedules(), 0);
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(ScheduledReportEditorTest, ArabicEditorReadsRightToLeft) {
    LocalizationScope::setLanguage("ar");
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto editor = open();
    EXPECT_TRUE(editor->isRightToLeft());
    EXPECT_EQ(editor->form().values()["locale"], "ar");
    EXPECT_EQ(editor->saveButton()->text(), QString::fromUtf8("حفظ"));
    EXPECT_TRUE(editor->notes().contains(QString::fromUtf8("تستخدم الجداول المنطقة الزمنية للمؤسسة: UTC.")));
}

class ScheduledReportChoiceTest : public testing::ScheduledRunnerTest {
protected:
    void addRecipients(int count, int from = 0) {
        for (int index = from; index < from + count; ++index) addUser("r-" + std::to_string(100 + index), "admin");
    }
    std::unique_ptr<ScheduledReportChoice> openChoice() {
        auto choice = std::make_unique<ScheduledReportChoice>(repository(), "recipients",
                                                              Json{{"savedViewId", "view-1"}, {"libraryIds", {"lib-1"}}});
        choice->show();
        EXPECT_TRUE(processEventsUntil([&] { return !choice->isLoading(); }));
        return choice;
    }
};

TEST_F(ScheduledReportChoiceTest, NextIsOfferedOnlyWhileMoreItemsFollow) {
    addRecipients(24);  // with the administrator: 25
    auto full = openChoice();
    EXPECT_EQ(full->total(), 25);
    EXPECT_EQ(full->list()->count(), 25);
    EXPECT_FALSE(full->nextButton()->isEnabled());
    EXPECT_FALSE(full->previousButton()->isEnabled());
    // Each row's address stands under its name in the muted ink.
    QWidget* cell = full->list()->itemWidget(full->list()->item(0));
    ASSERT_NE(cell, nullptr);
    auto* name = cell->findChild<QLabel*>(QStringLiteral("scheduled-report-choice-name"));
    auto* email = cell->findChild<QLabel*>(QStringLiteral("scheduled-report-choice-email"));
    ASSERT_TRUE(name && email);
    EXPECT_FALSE(email->text().isEmpty());
    EXPECT_NE(email->palette().color(QPalette::WindowText), name->palette().color(QPalette::WindowText));
    EXPECT_EQ(full->list()->item(0)->data(Qt::AccessibleTextRole).toString(), name->text() + "\n" + email->text());

    addRecipients(1, 24);
    auto more = openChoice();
    EXPECT_EQ(more->total(), 26);
    ASSERT_TRUE(more->nextButton()->isEnabled());
    more->nextButton()->click();
    EXPECT_TRUE(processEventsUntil([&] { return !more->isLoading(); }));
    EXPECT_EQ(more->page(), 2);
    EXPECT_EQ(more->list()->count(), 1);
    EXPECT_FALSE(more->nextButton()->isEnabled());
    EXPECT_TRUE(more->previousButton()->isEnabled());

    QTest::keyClicks(more->searchField(), "User r-110");
    QTest::keyClick(more->searchField(), Qt::Key_Return);
    EXPECT_TRUE(processEventsUntil([&] { return !more->isLoading(); }));
    EXPECT_EQ(more->page(), 1);
    ASSERT_EQ(more->items().size(), 1u);
    more->pick(0);
    ASSERT_TRUE(more->picked().has_value());
    EXPECT_EQ((*more->picked())["id"], "r-110");
    EXPECT_EQ(more->result(), QDialog::Accepted);
}

TEST_F(ScheduledReportChoiceTest, AFailedPageOffersToLoadItAgain) {
    auto choice = std::make_unique<ScheduledReportChoice>(repository(), "libraries", Json{{"savedViewId", "gone"}});
    choice->show();
    EXPECT_TRUE(processEventsUntil([&] { return !choice->isLoading(); }));
    EXPECT_TRUE(choice->errorButton()->isVisibleTo(choice.get()));
    EXPECT_EQ(choice->errorButton()->text(), "Could not load scheduled reporting.");
    EXPECT_TRUE(choice->emptyLabel()->isVisibleTo(choice.get()));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
