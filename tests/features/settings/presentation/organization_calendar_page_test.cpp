#include "features/settings/presentation/calendar/organization_calendar_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/database/sqlite/modules/organization_calendar_module.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/implementations/sqlite/sqlite_organization_calendar_service.h"
#include "features/settings/presentation/calendar/calendar_dialogs.h"
#include "features/settings/presentation/calendar/holiday_import_dialog.h"
#include "support/app_config_fakes.h"
#include "support/fake_clock.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;
using Map = organization_calendar::Map;

// The calendar page over the real local store, with the session of an administrator (or of a
// staff member without "calendar.update").
class OrganizationCalendarPageTest : public testing::MemberStoreTest {
protected:
    void SetUp() override {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string(kOrg));
        config->updateSystemSettings({.timezone = "Asia/Dhaka"});
        signInAs("admin", {});
        // The organization keeps its day in Dhaka.
        OrganizationSettings settings;
        settings.name = "Riverside Library";
        settings.timezone = "Asia/Dhaka";
        library->updateOrganizationSettings(settings, std::nullopt);
    }
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
        config.reset();
    }
    void signInAs(const std::string& role, std::vector<std::string> permissions) {
        SessionUserUpdate user;
        user.userId = "admin-uuid";
        user.role = role;
        user.permissions = permissions;
        config->setSessionUser(user);
        if (role == "admin") {
            signInOrgAdmin();
        } else {
            signInRestricted(permissions, {});
        }
    }
    void open(std::function<void(QDialog&)> runDialog = {}) {
        OrganizationCalendarPageOptions options;
        options.library = [this] { return library; };
        options.calendar = [this] { return calendar; };
        options.clock = &clock;
        options.runDialog = std::move(runDialog);
        options.chooseImportFile = [this](QWidget*, const QString&) { return importFile; };
        page = std::make_unique<OrganizationCalendarPage>(*config, std::move(options));
        page->resize(1280, 900);
        page->show();
        ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    }
    CalendarDayCell* cellOf(int day) {
        for (CalendarDayCell* cell : page->dayCells()) {
            if (cell->cell().date && cell->cell().date->day == day) return cell;
        }
        return nullptr;
    }
    void reloadAndWait() {
        const int before = page->loadCount();
        ASSERT_TRUE(processEventsUntil([&] { return page->loadCount() > before || !page->noticeText().isEmpty(); }));
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(30);
    }

    testing::IsolatedDataFolder data;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    // 20:00 UTC on 31 January 2026: already 1 February in Dhaka.
    testing::FakeClock clock{std::chrono::sys_days{std::chrono::year{2026} / 1 / 31} + std::chrono::hours(20)};
    std::shared_ptr<SqliteLibraryService> library = std::make_shared<SqliteLibraryService>(store());
    std::shared_ptr<SqliteOrganizationCalendarService> calendar =
        std::make_shared<SqliteOrganizationCalendarService>(store());
    std::unique_ptr<OrganizationCalendarPage> page;
    QString importFile;
};

TEST_F(OrganizationCalendarPageTest, OpensOnTheOrganizationsMonthAndNavigatesAcrossYears) {
    open();
    EXPECT_EQ(page->shownMonth(), (organization_calendar::Month{2026, 2}));
    EXPECT_EQ(page->gridCellCount(), 28);
    CalendarDayCell* first = cellOf(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->cell().today);
    EXPECT_TRUE(first->cell().weekly);  // a new organization closes on Sundays
    EXPECT_EQ(first->caption(), "Weekly holiday");
    EXPECT_TRUE(first->accessibleName().endsWith(". Weekly holiday")) << first->accessibleName().toStdString();
    EXPECT_TRUE(cellOf(2)->accessibleName().endsWith(". Working day"));

    const int loads = page->loadCount();
    page->goToToday();  // already shown: nothing reloads
    page->selectMonth(2026, std::nullopt);
    EXPECT_EQ(page->loadCount(), loads);
    page->selectMonth(std::nullopt, 8);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->gridCellCount(), 42);
    page->selectMonth(std::nullopt, 12);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    page->moveMonth(1);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->shownMonth(), (organization_calendar::Month{2027, 1}));
    page->moveMonth(-1);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(page->shownMonth(), (organization_calendar::Month{2026, 12}));
}

TEST_F(OrganizationCalendarPageTest, TheHolidayDialogAddsUpdatesAndRemovesInTwoSteps) {
    // Tick, type, untick on a day without a holiday: nothing to save.
    open([](QDialog& dialog) {
        auto& holiday = static_cast<HolidayDialog&>(dialog);
        EXPECT_FALSE(holiday.primaryButton()->isEnabled());
        holiday.markBox()->setChecked(true);
        EXPECT_TRUE(holiday.primaryButton()->isEnabled());
        QTest::keyClicks(holiday.reasonInput(), "Staff training");
        holiday.markBox()->setChecked(false);
        EXPECT_FALSE(holiday.primaryButton()->isEnabled());
        holiday.submit();
        dialog.reject();
    });
    page->openHoliday({2026, 2, 10});
    EXPECT_TRUE(page->noticeText().isEmpty());
    page.reset();

    const auto saveWith = [](const char* reason) {
        return [reason](QDialog& dialog) {
            auto& holiday = static_cast<HolidayDialog&>(dialog);
            if (!holiday.markBox()->isChecked()) holiday.markBox()->setChecked(true);
            holiday.reasonInput()->clear();
            QTest::keyClicks(holiday.reasonInput(), reason);
            holiday.submit();
            ASSERT_TRUE(processEventsUntil([&] { return holiday.message().has_value(); }));
        };
    };
    open(saveWith("Sports day"));
    page->openHoliday({2026, 2, 10});
    EXPECT_EQ(page->noticeText(), "Holiday added.");
    reloadAndWait();
    EXPECT_EQ(cellOf(10)->caption(), "Sports day");
    EXPECT_EQ(page->summaryTitles(), std::vector<QString>{"Sports day"});
    page.reset();

    open(saveWith("Sports and games day"));
    page->openHoliday({2026, 2, 10});
    EXPECT_EQ(page->noticeText(), "Holiday updated.");
    page.reset();

    open([](QDialog& dialog) {
        auto& holiday = static_cast<HolidayDialog&>(dialog);
        holiday.markBox()->setChecked(false);
        EXPECT_EQ(holiday.primaryButton()->text(), "Remove holiday");
        holiday.submit();
        EXPECT_TRUE(holiday.confirmingRemoval());
        EXPECT_EQ(holiday.primaryButton()->text(), "Yes, remove");
        holiday.submit();
        ASSERT_TRUE(processEventsUntil([&] { return holiday.message().has_value(); }));
    });
    page->openHoliday({2026, 2, 10});
    EXPECT_EQ(page->noticeText(), "Holiday removed.");
    reloadAndWait();
    EXPECT_TRUE(cellOf(10)->caption().isEmpty());
}

TEST_F(OrganizationCalendarPageTest, WeeklyHolidaysAreSavedInOrderAndAReadOnlyRoleOnlyLooks) {
    open([](QDialog& dialog) {
        auto& settings = static_cast<CalendarSettingsDialog&>(dialog);
        EXPECT_TRUE(settings.dayBox(0)->isChecked());  // Sunday by default
        EXPECT_TRUE(settings.extendBox()->isChecked());
        settings.dayBox(0)->setChecked(false);
        settings.dayBox(0)->setChecked(true);
        EXPECT_FALSE(settings.saveButton()->isEnabled());  // back to what it opened with
        settings.dayBox(0)->setChecked(false);
        settings.dayBox(6)->setChecked(true);
        settings.dayBox(5)->setChecked(true);
        settings.save();
        ASSERT_TRUE(processEventsUntil([&] { return settings.message().has_value(); }));
    });
    page->openSettings();
    EXPECT_EQ(page->noticeText(), "Calendar settings saved.");
    const auto stored = calendar->getCalendar(kOrg, 2, 2026);
    EXPECT_EQ(stored["settings"]["weeklyHolidays"], Map::parse("[5,6]"));
    page.reset();

    signInAs("librarian", {"menu.calendar.view"});
    open([](QDialog& dialog) {
        auto& holiday = static_cast<HolidayDialog&>(dialog);
        EXPECT_EQ(holiday.primaryButton(), nullptr);
        EXPECT_FALSE(holiday.markBox()->isEnabled());
        EXPECT_FALSE(holiday.reasonInput()->isEnabled());
        dialog.reject();
    });
    EXPECT_FALSE(page->settingsButton()->isVisible());
    EXPECT_FALSE(page->importButton()->isVisible());
    page->openHoliday({2026, 2, 6});
}

TEST_F(OrganizationCalendarPageTest, AnImportWithInvalidRowsStaysDisabledAndAFailingFileClearsThePreview) {
    testing::TemporaryDirectory folder;
    const auto write = [&](const char* name, const char* text) {
        QFile file(QString::fromStdString((folder.path() / name).string()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    const QString good = write("good.CSV", "Holiday Date,Note\n03/02/2026,Founders day\n");
    const QString bad = write("bad.csv", "date,reason\n,No date here\n31/02/2026,Impossible\n");
    const QString wrong = write("holidays.xls", "x");
    open([&](QDialog& dialog) {
        auto& import = static_cast<HolidayImportDialog&>(dialog);
        importFile = bad;
        import.chooseFile();
        ASSERT_TRUE(processEventsUntil([&] { return !import.isBusy(); }));
        ASSERT_TRUE(import.preview());
        EXPECT_EQ(organization_calendar::previewCount(*import.preview(), "invalid"), 2);
        EXPECT_FALSE(import.importButton()->isEnabled());
        EXPECT_FALSE(import.errorReportButton()->isHidden());
        importFile = wrong;
        import.chooseFile();
        ASSERT_TRUE(processEventsUntil([&] { return !import.isBusy(); }));
        EXPECT_EQ(import.errorText(), "Use a CSV or XLSX file.");
        EXPECT_FALSE(import.preview());
        EXPECT_FALSE(import.importButton()->isEnabled());
        importFile = good;
        import.chooseFile();
        ASSERT_TRUE(processEventsUntil([&] { return !import.isBusy(); }));
        ASSERT_TRUE(import.preview());
        EXPECT_EQ(import.table()->rowCount(), 1);
        EXPECT_EQ(import.table()->item(0, 3)->text(), "Ready to add");
        ASSERT_TRUE(import.importButton()->isEnabled());
        import.apply();
        ASSERT_TRUE(processEventsUntil([&] { return import.message().has_value(); }));
    });
    page->openImport();
    EXPECT_FALSE(page->noticeText().isEmpty());
    reloadAndWait();
    EXPECT_EQ(cellOf(3)->caption(), "Founders day");
}

// A librarian's road over the real local store: three holidays imported from a CSV file show
// on the grid, and a due date on one of them moves to the next working day.
class OrganizationCalendarRoad : public OrganizationCalendarPageTest {};

TEST_F(OrganizationCalendarRoad, ImportedHolidaysShowOnTheGridAndMoveDueDates) {
    testing::TemporaryDirectory folder;
    const auto path = folder.path() / "holidays.csv";
    {
        QFile file(QString::fromStdString(path.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("date,reason\n10/02/2026,Staff training\n11/02/2026,Language day\n21/02/2026,Mother tongue day\n");
    }
    importFile = QString::fromStdString(path.string());
    open([&](QDialog& dialog) {
        auto& import = static_cast<HolidayImportDialog&>(dialog);
        auto* file = dialog.findChild<QPushButton*>(QStringLiteral("holiday-import-file"));
        ASSERT_NE(file, nullptr);
        QTest::mouseClick(file, Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return import.preview().has_value(); }));
        EXPECT_EQ(organization_calendar::previewCount(*import.preview(), "create"), 3);
        QTest::mouseClick(import.importButton(), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return import.message().has_value(); }));
    });
    QTest::mouseClick(page->importButton(), Qt::LeftButton);
    EXPECT_EQ(page->noticeText(), "3 holidays imported.");
    reloadAndWait();
    EXPECT_EQ(cellOf(10)->caption(), "Staff training");
    EXPECT_EQ(cellOf(11)->caption(), "Language day");
    EXPECT_EQ(page->summaryTitles().size(), 3u);

    // A loan due on 10 February (Tuesday) is due on Thursday 12 February: the 10th and 11th are closed.
    using namespace std::chrono;
    const auto due = sys_days{year{2026} / 2 / 10} + hours(12) - hours(6);  // noon in Dhaka
    const auto moved = store().organizationCalendar().applyLocalCalendarDueDatePolicy(kOrg, due);
    EXPECT_EQ(floor<days>(moved + hours(6)), sys_days{year{2026} / 2 / 12});
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
