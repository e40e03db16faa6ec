#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "core/database/sqlite/sqlite_database.h"
#include "core/services/reporting_definition_catalog.h"
#include "core/widgets/localization_scope.h"
#include "features/scheduled_reporting/presentation/scheduled_report_choice.h"
#include "features/scheduled_reporting/presentation/scheduled_report_editor.h"
#include "features/scheduled_reporting/presentation/scheduled_reporting_page.h"
#include "support/local_dashboard_road.h"
#include "support/select_field_choice.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// The library's administrator and a saved loans view of hers, added to the road's store.
SqliteDatabase& scheduledRoadStore() {
    return localRoadStore([](SqliteDatabase& opened) {
        // Schedules belong to the store's signed-in actor.
        opened.setCurrentActorContext(true, {}, std::string("road-admin"));
        const std::string reportKey = ReportingDefinitionCatalog::forModule("circulation").front().key;
        opened.withConnection([&](sqlite::Connection& db) {
            db.execute("INSERT INTO users (uuid, name, role, is_system_admin, email, email_is_virtual) "
                       "VALUES ('road-admin', 'Rahim Uddin', 'admin', 0, 'rahim@city-lib.org', 0)");
            db.execute("INSERT INTO report_saved_views (id, tenant_id, library_id, user_id, module, report_key, name, "
                       "configuration_json, version, created_at, updated_at) VALUES ('view-road', 'local-organization', "
                       "NULL, 'road-admin', 'circulation', ?, 'Monthly loans', "
                       "'{\"date_from\":\"2026-01-01\",\"date_to\":\"2026-01-31\"}', 1, '2026-01-01T00:00:00.000Z', "
                       "'2026-01-01T00:00:00.000Z')",
                       {reportKey});
        });
    });
}

// A librarian in local mode opens Scheduled reporting from the dashboard, adds a schedule in the
// editor through its pickers, finds it listed, renames it, runs it at once and saves the file
// from the download center.
class ScheduledReportingRoad : public LocalDashboardRoad {
protected:
    void SetUp() override {
        store = &scheduledRoadStore();
        openDashboard({.sessionUserId = "road-admin", .loginKey = "road-admin"});
    }
    void settle() {
        EXPECT_TRUE(processEventsUntil(
            [&] {
                QThreadPool::globalInstance()->waitForDone(5);
                return !page->isLoading() && !page->isBusy() && QThreadPool::globalInstance()->activeThreadCount() == 0;
            },
            20000));
        processEventsFor(20);
    }
    Json scheduleRow() {
        return store->withConnection([](sqlite::Connection& db) {
            const auto row = db.queryOne("SELECT name, version, recurrence_json FROM scheduled_reports", {});
            return row ? Json(*row) : Json();
        });
    }
    static void click(QPushButton* button) {
        ASSERT_NE(button, nullptr);
        QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    }
    // The editor's "Choose" for the kind, then the picker's first entry once its page is in.
    void pickFirst(DialogAnswers& answers, const std::string& kind) {
        answers.then([kind](QWidget* widget) {
            auto* editor = qobject_cast<ScheduledReportEditor*>(widget);
            if (!editor || !editor->chooseButton(kind) || !editor->chooseButton(kind)->isEnabled()) return false;
            click(editor->chooseButton(kind));
            return true;
        });
        answers.then([](QWidget* widget) {
            auto* choice = qobject_cast<ScheduledReportChoice*>(widget);
            if (!choice || choice->isLoading() || choice->items().empty()) return false;
            QMetaObject::invokeMethod(choice, [choice] { choice->pick(0); }, Qt::QueuedConnection);
            return true;
        });
    }
    static void fillNewSchedule(ScheduledReportEditor& editor) {
        editor.nameField()->selectAll();
        QTest::keyClicks(editor.nameField(), "Monthly loans for the board");
        chooseSelectValue(editor.frequencyField(), "weekly");
        ASSERT_NE(editor.weekdayField(), nullptr);
        chooseSelectValue(editor.weekdayField(), 1);
        editor.timeField()->selectAll();
        QTest::keyClicks(editor.timeField(), "07:30");
    }

    TemporaryDirectory downloads;
    SqliteDatabase* store = nullptr;
    ScheduledReportingPage* page = nullptr;
};

}  // namespace

TEST_F(ScheduledReportingRoad, AddASchedulePickingItsReportFindItListedEditItRunItAndSaveItsFile) {
    dashboard->openWorkspacePage(NavigationTarget{.page = "ScheduledReportingPage"}, QStringLiteral("Scheduled reporting"));
    page = qobject_cast<ScheduledReportingPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    settle();
    EXPECT_TRUE(page->errorText().isEmpty());
    EXPECT_TRUE(page->tableRows().empty());
    ASSERT_TRUE(page->createButton()->isVisibleTo(page));

    // Add: the saved report, the library and the recipient from the pickers, then the form.
    DialogAnswers add;
    pickFirst(add, "savedViews");
    pickFirst(add, "libraries");
    pickFirst(add, "recipients");
    add.then([](QWidget* widget) {
        auto* editor = qobject_cast<ScheduledReportEditor*>(widget);
        if (!editor || editor->choiceTexts("recipients").isEmpty() ||
            editor->choiceTexts("recipients").front() != "Rahim Uddin") {
            return false;
        }
        EXPECT_EQ(editor->choiceTexts("savedViews"), QStringList{"Monthly loans"});
        EXPECT_EQ(editor->choiceTexts("libraries"), QStringList{"Main"});
        fillNewSchedule(*editor);
        click(editor->saveButton());
        return true;
    });
    page->createButton()->click();
    EXPECT_TRUE(processEventsUntil([&] { return add.done(); }, 20000));
    settle();
    ASSERT_EQ(page->tableRows().size(), 1u);
    EXPECT_EQ(page->tableRows()[0][0], "Monthly loans for the board");
    EXPECT_EQ(page->tableRows()[0][1], "Enabled");
    EXPECT_NE(page->tableRows()[0][2], "—");
    EXPECT_EQ(scheduleRow()["recurrence_json"], R"({"frequency":"weekly","time":"07:30","weekday":1})");

    // Edit: the detail opens in the editor with its values; the new name is stored.
    DialogAnswers edit;
    edit.then([](QWidget* widget) {
        auto* editor = qobject_cast<ScheduledReportEditor*>(widget);
        if (!editor || !editor->nameField()) return false;
        EXPECT_EQ(editor->windowTitle(), "Edit");
        EXPECT_EQ(editor->nameField()->text(), "Monthly loans for the board");
        EXPECT_EQ(editor->timeField()->text(), "07:30");
        editor->nameField()->selectAll();
        QTest::keyClicks(editor->nameField(), "Weekly loans for the board");
        click(editor->saveButton());
        return true;
    });
    page->triggerRowAction(0, "Edit");
    EXPECT_TRUE(processEventsUntil([&] { return edit.done(); }, 20000));
    settle();
    ASSERT_EQ(page->tableRows().size(), 1u);
    EXPECT_EQ(page->tableRows()[0][0], "Weekly loans for the board");
    EXPECT_EQ(scheduleRow()["version"], 2);

    // Run now, confirmed: the report is produced at once.
    DialogAnswers run;
    run.then([](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box) return false;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == "Run now") QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
        }
        return true;
    });
    page->triggerRowAction(0, "Run now");
    EXPECT_TRUE(processEventsUntil([&] { return run.done(); }, 20000));
    settle();
    page->selectView("runs");
    settle();
    ASSERT_EQ(page->tableRows().size(), 1u);
    EXPECT_EQ(page->tableRows()[0][1], "Completed");

    // The download center saves the workbook where the librarian chose.
    page->selectView("downloads");
    settle();
    ASSERT_EQ(page->tableRows().size(), 1u);
    EXPECT_EQ(page->tableRows()[0][1], "Ready");
    const std::filesystem::path target = downloads.path() / "weekly-loans.xlsx";
    DialogAnswers save;
    save.then(fileDialogAnswer(QString::fromStdString(target.string())));
    page->triggerRowAction(0, "Download");
    EXPECT_TRUE(processEventsUntil([&] { return save.done(); }, 20000));
    settle();
    std::ifstream saved(target, std::ios::binary);
    std::string head(2, '\0');
    saved.read(head.data(), 2);
    EXPECT_EQ(head, "PK");  // a workbook is a zip archive
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
