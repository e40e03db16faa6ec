#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/table_action_menu.h"
#include "features/audit/presentation/audit_history_dialog.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/libraries/presentation/library_manager_page.h"
#include "features/staff_roles/presentation/staff_roles_page_parts.h"
#include "support/app_config_fakes.h"
#include "support/fake_library_manager_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::managerLibrary;
using testing::openLibraryForm;
using testing::processEventsUntil;

std::vector<std::string> idsOf(const std::vector<Library>& libraries) {
    std::vector<std::string> ids;
    for (const auto& library : libraries) ids.push_back(library.id);
    return ids;
}

std::vector<QString> labelsOf(const TableActionItems& items) {
    std::vector<QString> labels;
    for (const auto& item : items) labels.push_back(item ? item->label : QString());
    return labels;
}

class LibraryManagerPageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        signIn("admin", {});
        services.library = [this] { return library; };
        services.confirmDelete = [this](QWidget*, const Library& asked) {
            confirmations.push_back(asked.id);
            return confirm;
        };
        services.showAudit = [this](QWidget*, const AuditHistoryRequest& request) { audits.push_back(request); };
    }
    void TearDown() override {
        library->loadGate.open();
        library->deleteGate.open();
        if (LibraryFormDialog* form = openLibraryForm()) form->reject();
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        UiStateFixture::TearDown();
    }
    void signIn(const std::string& role, std::vector<std::string> permissions) {
        config->setSessionUser({.userId = "7", .name = "Staff", .role = role, .permissions = std::move(permissions)});
    }
    LibraryManagerPage& openPage(int width = 1280) {
        page = std::make_unique<LibraryManagerPage>(
            *config, [this](std::vector<Library> libraries) { closedWith.push_back(std::move(libraries)); }, services);
        page->resize(width, 820);
        page->show();
        settle();
        return *page;
    }
    // Waits out the first load and any reload the workspace header causes by settling the library.
    void settle() {
        ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading() && page->workspaceHeader()->isContextLoaded(); }));
        testing::processEventsFor(50);
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading() && !page->isRefreshing() && !page->isPulling(); }));
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
    }
    QString cellText(int row, int column) {
        QWidget* cell = page->cellWidget(row, column);
        if (!cell) return {};
        QStringList texts;
        for (QLabel* label : cell->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) texts << label->text();
        }
        return texts.join(QStringLiteral(" / "));
    }

    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<testing::FakeLibraryManagerService> library = std::make_shared<testing::FakeLibraryManagerService>();
    LibraryManagerPageServices services;
    std::unique_ptr<LibraryManagerPage> page;
    std::vector<std::vector<Library>> closedWith;
    std::vector<std::string> confirmations;
    std::vector<AuditHistoryRequest> audits;
    bool confirm = true;
};

TEST_F(LibraryManagerPageTest, AnOrganizationWithoutLibrariesShowsTheEmptyStateAndZero) {
    library->tenants = {{"cloud-7", "Hill School", std::nullopt}};
    openPage();
    EXPECT_TRUE(page->table()->showsEmptyState());
    auto* empty = page->table()->findChild<QLabel*>(QStringLiteral("catalogue-table-empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No libraries are available yet."));
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("0"));
    EXPECT_TRUE(page->statusCard()->isHidden());
    // The store is told what the main library it may create is called.
    ASSERT_FALSE(library->mainDescriptions.empty());
    EXPECT_EQ(library->mainDescriptions.back(), "This is the main Library for Hill School.");
}

TEST_F(LibraryManagerPageTest, RowsShowInitialsDescriptionsTotalsAndCreationOrder) {
    Library main = managerLibrary("main", "Main Library", "2024-01-01T00:00:00Z", true);
    main.description = "   ";
    main.totalCollection = 300000;
    main.totalMember = 1200;
    main.totalStaff = 4;
    Library blank = managerLibrary("blank", "   ", "2024-02-01T00:00:00Z");
    Library zeta = managerLibrary("zeta", "zeta", "2024-03-01T00:00:00Z");
    Library alpha = managerLibrary("alpha", "Alpha", "2024-03-01T00:00:00Z");
    Library undated = managerLibrary("undated", "Archive");
    library->libraries = {undated, zeta, main, alpha, blank};
    openPage();
    EXPECT_EQ(idsOf(page->libraries()), (std::vector<std::string>{"main", "blank", "alpha", "zeta", "undated"}));
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("5"));
    EXPECT_EQ(cellText(0, 0), QStringLiteral("M / Main Library / Main Library"));
    EXPECT_EQ(cellText(0, 1), QStringLiteral("This is the main Library for Riverside Trust."));
    EXPECT_EQ(cellText(0, 2), QStringLiteral("300000"));
    EXPECT_EQ(cellText(0, 3), QStringLiteral("1200"));
    EXPECT_EQ(cellText(0, 4), QStringLiteral("4"));
    EXPECT_TRUE(cellText(1, 0).startsWith(QStringLiteral("L")));
    EXPECT_EQ(cellText(1, 1), QStringLiteral("N/A"));

    // Narrow pages show cards with the three totals as pills.
    page->resize(600, 820);
    ASSERT_TRUE(processEventsUntil([&] { return page->showsCards(); }));
    auto* card = page->table()->findChild<QFrame*>(QStringLiteral("library-card"));
    ASSERT_NE(card, nullptr);
    QStringList texts;
    for (QLabel* label : card->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Total Collection: 300000"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Total Staff: 4")));
}

TEST_F(LibraryManagerPageTest, RowMenusFollowTheLibraryAndTheKeys) {
    Library main = managerLibrary("main", "Main", "2024-01-01T00:00:00Z", true);
    Library used = managerLibrary("used", "Used", "2024-02-01T00:00:00Z");
    used.totalCollection = 1;
    used.canDelete = false;
    Library empty = managerLibrary("empty", "Empty", "2024-03-01T00:00:00Z");
    library->libraries = {main, used, empty};
    openPage();
    EXPECT_EQ(labelsOf(page->actionsFor(main)), (std::vector<QString>{"View history", "Edit"}));
    const auto usedItems = page->actionsFor(used);
    ASSERT_EQ(usedItems.size(), 3u);
    EXPECT_EQ(usedItems[2]->label, QStringLiteral("Cannot delete library"));
    EXPECT_FALSE(usedItems[2]->enabled);
    EXPECT_TRUE(usedItems[2]->destructive);
    EXPECT_EQ(usedItems[2]->tooltip,
              QStringLiteral("This library has data or is the main library, so it cannot be deleted."));
    EXPECT_EQ(labelsOf(page->actionsFor(empty)), (std::vector<QString>{"View history", "Edit", "Delete"}));

    // The history opens on the library's organization with deletion left to the dialog's key check.
    page->actionsFor(empty)[0]->onSelected();
    ASSERT_EQ(audits.size(), 1u);
    EXPECT_EQ(audits[0].tenantId, "local-organization");
    EXPECT_EQ(audits[0].entityType, "library");
    EXPECT_EQ(audits[0].entityId, "empty");
    EXPECT_EQ(audits[0].title, QStringLiteral("Audit History: Empty"));

    // Without "audit_logs.view" there is no history; without the library keys no add, edit or delete.
    signIn("librarian", {"menu.library_manager.view", "library.view"});
    page.reset();
    openPage();
    EXPECT_EQ(page->addButton(), nullptr);
    EXPECT_TRUE(page->actionsFor(empty).empty());
    page->actionsFor(main);
    page->showAuditHistory(empty);
    EXPECT_EQ(audits.size(), 1u);
}

TEST_F(LibraryManagerPageTest, ADeletionDisablesEverythingThenRemovesTheRow) {
    library->libraries = {managerLibrary("main", "Main", "2024-01-01T00:00:00Z", true),
                          managerLibrary("b-2", "Branch", "2024-02-01T00:00:00Z")};
    openPage();
    library->deleteGate.close();
    page->deleteLibrary(page->libraries()[1]);
    EXPECT_EQ(confirmations, (std::vector<std::string>{"b-2"}));
    ASSERT_TRUE(processEventsUntil([&] { return library->deleteGate.waiting() == 1; }));
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(page->addButton()->isEnabled());
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    for (const auto& entry : page->libraries()) {
        for (const auto& item : page->actionsFor(entry)) EXPECT_FALSE(item->enabled) << item->label.toStdString();
    }
    // A change of the active library waits for the deletion.
    const int loads = library->libraryLoads;
    config->setActiveLibraryId(std::string("main"));
    testing::processEventsFor(50);
    EXPECT_FALSE(page->isLoading());
    library->deleteGate.open();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(idsOf(page->libraries()), (std::vector<std::string>{"main"}));
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Library deleted successfully."));
    EXPECT_EQ(library->libraryLoads, loads);
}

TEST_F(LibraryManagerPageTest, ARefusedOrUnconfirmedDeletionKeepsTheList) {
    library->libraries = {managerLibrary("b-2", "Branch", "2024-02-01T00:00:00Z")};
    openPage();
    confirm = false;
    page->deleteLibrary(page->libraries()[0]);
    EXPECT_TRUE(library->deleted.empty());
    EXPECT_FALSE(page->isBusy());
    confirm = true;
    library->deleteFailure = "Exception: Library cannot be deleted.";
    page->deleteLibrary(page->libraries()[0]);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy() && page->statusCard()->showsError(); }));
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Library cannot be deleted."));
    EXPECT_EQ(page->libraries().size(), 1u);
}

TEST_F(LibraryManagerPageTest, OnlyTheNewestOfOverlappingLoadsApplies) {
    library->libraries = {managerLibrary("a", "First")};
    openPage();
    // "Refresh" reads an older list and is held; a pull to refresh reads the newer one.
    library->loadAnswers = {{managerLibrary("old", "Old")}, {managerLibrary("new", "New")}};
    library->loadGate.close();
    library->holdNextLoad = true;
    page->refresh();
    ASSERT_TRUE(processEventsUntil([&] { return library->loadGate.waiting() == 1; }));
    EXPECT_TRUE(page->isRefreshing());
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    page->pullToRefresh();
    ASSERT_TRUE(processEventsUntil([&] { return idsOf(page->libraries()) == std::vector<std::string>{"new"}; }));
    library->loadGate.open();
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(30);
    EXPECT_EQ(idsOf(page->libraries()), (std::vector<std::string>{"new"}));
    EXPECT_FALSE(page->isRefreshing());
    EXPECT_TRUE(page->refreshButton()->isEnabled());
}

TEST_F(LibraryManagerPageTest, AFailedLoadKeepsTheListAndAChangeOfLibraryReloadsWithTheSkeleton) {
    library->libraries = {managerLibrary("a", "First")};
    openPage();
    library->failLoads = true;
    page->refresh();
    ASSERT_TRUE(processEventsUntil([&] { return page->statusCard()->showsError(); }));
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Unable to load libraries."));
    EXPECT_EQ(page->libraries().size(), 1u);

    library->failLoads = false;
    library->loadGate.close();
    library->holdNextLoad = true;
    config->setActiveLibraryId(std::string("elsewhere"));
    ASSERT_TRUE(processEventsUntil([&] { return page->isLoading(); }));
    EXPECT_EQ(page->skeleton()->accessibleName(), QStringLiteral("Loading..."));
    library->loadGate.open();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_TRUE(page->statusCard()->isHidden());
}

TEST_F(LibraryManagerPageTest, EveryWayBackReturnsTheSortedList) {
    library->libraries = {managerLibrary("b", "Branch", "2024-02-01T00:00:00Z"),
                          managerLibrary("a", "Main", "2024-01-01T00:00:00Z", true)};
    openPage();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &escape);
    ASSERT_EQ(closedWith.size(), 1u);
    EXPECT_EQ(idsOf(closedWith[0]), (std::vector<std::string>{"a", "b"}));
    // Once closed the page hands nothing more back.
    page->closeWithLibraries();
    EXPECT_EQ(closedWith.size(), 1u);

    page.reset();
    openPage();
    QTest::mouseClick(page.get(), Qt::BackButton);
    ASSERT_EQ(closedWith.size(), 2u);
    EXPECT_EQ(idsOf(closedWith[1]), (std::vector<std::string>{"a", "b"}));
}

TEST_F(LibraryManagerPageTest, AddingALibraryMergesItAndANameClashKeepsTheFormOpen) {
    library->libraries = {managerLibrary("a", "Main", "2024-01-01T00:00:00Z", true)};
    openPage();
    library->saveFailure = "Exception: A library with this name already exists.";
    QString clash;
    bool retried = false;
    QTimer::singleShot(0, [&] {
        LibraryFormDialog* form = openLibraryForm();
        ASSERT_NE(form, nullptr);
        form->nameField()->setText(QStringLiteral("  North Branch "));
        form->saveButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return !form->isSaving(); }));
        clash = form->errorText();
        library->saveFailure.reset();
        form->saveButton()->click();
        retried = true;
    });
    page->addButton()->click();
    EXPECT_EQ(clash, QStringLiteral("A library with this name already exists."));
    ASSERT_TRUE(retried);
    ASSERT_EQ(library->saves.size(), 2u);
    EXPECT_EQ(library->saves[1].tenantId, "local-organization");
    EXPECT_EQ(library->saves[1].name, "North Branch");
    EXPECT_EQ(idsOf(page->libraries()), (std::vector<std::string>{"a", "new-2"}));
    EXPECT_EQ(page->statusCard()->text(), QStringLiteral("Library created successfully."));
    EXPECT_FALSE(page->statusCard()->showsError());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
