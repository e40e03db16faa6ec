#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QClipboard>
#include <QGuiApplication>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <atomic>
#include <mutex>

#include "core/config/app_config.h"
#include "core/services/interfaces/member_type_service.h"
#include "core/services/interfaces/membership_plan_service.h"
#include "core/services/interfaces/member_service_request_service.h"
#include "core/services/interfaces/pending_registration_service.h"
#include "core/widgets/copy_icon_button.h"
#include "core/widgets/operational_table_view.h"
#include "core/localization/refusal_catalogue.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/typed_confirmation_dialog.h"
#include "features/circulation_manager/modal_answer.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/member_types/presentation/member_requests_pages.h"
#include "features/member_types/presentation/member_types_page.h"
#include "features/member_types/presentation/membership_plan_dialog.h"
#include "features/member_types/presentation/membership_plans_page.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

class FakeCatalogueTypes final : public MemberTypeService {
public:
    std::vector<MemberType> types;
    std::atomic<int> reads{0};
    MemberTypeListResult getMemberTypes(const std::string&) override {
        ++reads;
        return {types};
    }
    MemberTypeTemplateResult getTemplates(const std::string&) override { return {}; }
    MemberType createMemberType(const MemberType& type) override { return type; }
    MemberType updateMemberType(const MemberType& type) override { return type; }
    MemberType updateMemberTypeStatus(const std::string& status, const std::string& id) override {
        for (auto& type : types) {
            if (type.id == id) type.status = status;
            if (type.id == id) return type;
        }
        throw std::runtime_error("Member type not found.");
    }
    void deleteMemberType(const std::string&) override {
        throw std::runtime_error("not used");
    }
};

class FakeCataloguePlans final : public MembershipPlanService {
public:
    std::vector<MembershipPlan> plans;
    std::mutex mutex;
    std::optional<MembershipPlan> updated;
    MembershipPlanListResult getMembershipPlans(const std::string&) override { return {plans}; }
    MembershipPlan createMembershipPlan(const MembershipPlan& plan) override { return plan; }
    MembershipPlan updateMembershipPlan(const MembershipPlan& plan) override {
        std::lock_guard lock(mutex);
        updated = plan;
        return plan;
    }
    MembershipPlan updateMembershipPlanStatus(const std::string&, const std::string&) override { return plans.front(); }
    MembershipPlan cloneMembershipPlan(const std::string&) override { return plans.front(); }
    // What deleting answers; nothing: the plan is deleted.
    std::function<void()> deleteAnswer;
    void deleteMembershipPlan(const std::string&) override {
        if (deleteAnswer) deleteAnswer();
    }
};

class FakeRegistrations final : public PendingRegistrationService {
public:
    std::vector<nlohmann::ordered_json> registrations;
    PendingRegistrationListResult getPendingRegistrations(const std::string&, const std::string&) override {
        PendingRegistrationListResult result;
        result.registrations = registrations;
        result.settings = {{"allow_public_registration", true}};
        return result;
    }
    void approve(const std::string&, const nlohmann::ordered_json&) override {}
    void reject(const std::string&, const std::string&) override {}
    nlohmann::ordered_json getSettings(const std::string&) override { return nlohmann::ordered_json::object(); }
    nlohmann::ordered_json saveSettings(const nlohmann::ordered_json& settings, const std::string&) override {
        return settings;
    }
};

class FakeServiceRequests final : public MemberServiceRequestService {
public:
    std::vector<nlohmann::ordered_json> items;
    MemberServiceRequestPage list(const std::string&, int, const std::string&, const std::string&,
                                  const std::string&) override {
        MemberServiceRequestPage page;
        page.items = items;
        page.total = static_cast<long long>(items.size());
        return page;
    }
    nlohmann::ordered_json review(const nlohmann::ordered_json& request, const std::string&, const std::string&,
                                  const std::string&, const std::string&) override {
        return request;
    }
    void remove(const nlohmann::ordered_json&, const std::string&, const std::string&, const std::string&) override {}
};

MemberType catalogueType(const std::string& id, const std::string& name, const std::string& templateKey,
                         long long order) {
    MemberType type;
    type.id = id;
    type.name = name;
    type.code = "C" + id;
    type.templateKey = templateKey;
    type.displayOrder = order;
    return type;
}

class MemberCataloguePagesTest : public testing::UiStateFixture {
protected:
    // Waits out the first load and the reload that follows once the workspace header has settled
    // the active library.
    static void settle(MemberCatalogueListPage& page) {
        ASSERT_TRUE(processEventsUntil([&] { return !page.isLoading() && page.workspaceHeader()->isContextLoaded(); }));
        QThreadPool::globalInstance()->waitForDone();
        // The loaded context may choose the active library, whose reload starts on a zero timer:
        // let it start and finish, so a test counts only the reads it makes itself.
        testing::processEventsFor(20);
        ASSERT_TRUE(processEventsUntil([&] { return !page.isLoading(); }));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "7", .name = "Staff", .role = "admin", .permissions = {}});
        library->tenants = {Tenant{"local-organization", "School", std::nullopt}};
        Library main;
        main.id = "lib-1";
        main.name = "Main";
        library->libraries = {main};
        services.library = [this] { return library; };
        services.memberTypes = [this] { return types; };
        services.membershipPlans = [this] { return plans; };
    }
    void TearDown() override {
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        UiStateFixture::TearDown();
    }

    testing::IsolatedDataFolder folder;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<testing::StubLibraryService> library = std::make_shared<testing::StubLibraryService>();
    std::shared_ptr<FakeCatalogueTypes> types = std::make_shared<FakeCatalogueTypes>();
    std::shared_ptr<FakeCataloguePlans> plans = std::make_shared<FakeCataloguePlans>();
    MemberCatalogueServices services;
};

TEST_F(MemberCataloguePagesTest, TypesAreSortedFilteredAndSwitchedInPlace) {
    types->types = {catalogueType("t2", "Zeta", "staff_employee", 0), catalogueType("t1", "Pupil", "student", 0),
                    catalogueType("t3", "Alpha", "public_member", 5)};
    MemberTypesPage page(*config, [] {}, services);
    page.show();
    settle(page);
    ASSERT_EQ(page.memberTypes().size(), 3u);
    EXPECT_EQ(page.memberTypes()[0].name, "Pupil");
    EXPECT_EQ(page.memberTypes()[2].name, "Alpha");
    page.searchField()->setText(QStringLiteral("STUDENT"));
    ASSERT_EQ(page.filteredTypes().size(), 1u);
    EXPECT_EQ(page.filteredTypes()[0].id, "t1");

    page.toggleStatus(page.memberTypes()[0]);
    ASSERT_TRUE(processEventsUntil([&] { return !page.isBusy(); }));
    EXPECT_EQ(page.messageLabel()->text(), QStringLiteral("Member type status updated successfully."));
    EXPECT_EQ(page.memberTypes()[0].status, "inactive");
}

TEST_F(MemberCataloguePagesTest, EditingAPlanThroughTheEditorKeepsWhatItDoesNotShow) {
    MembershipPlan plan;
    plan.id = "p1";
    plan.name = "Gold";
    plan.code = "GOLD";
    plan.tags = {"vip"};
    plan.displayOrder = 4;
    plan.setupMode = "advanced";
    plan.libraryIds = {"lib-1"};
    MembershipRuleGroup group;
    group.groupKey = "validity";
    MembershipRule renewal;
    renewal.ruleKey = "renewal_allowed";
    renewal.value = false;
    group.rules = {renewal};
    plan.ruleGroups = {group};
    plans->plans = {plan};
    MembershipPlansPage page(*config, [] {}, services);
    page.show();
    settle(page);

    bool edited = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<MembershipPlanDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->saveButton()->isEnabled());
        dialog->ruleField("borrow_limit")->setText(QStringLiteral("2"));
        EXPECT_TRUE(dialog->saveButton()->isEnabled());
        dialog->saveButton()->click();
        edited = true;
    });
    page.openEditor(page.plans().front());
    ASSERT_TRUE(edited);
    std::lock_guard lock(plans->mutex);
    ASSERT_TRUE(plans->updated);
    EXPECT_EQ(plans->updated->tags, (std::vector<std::string>{"vip"}));
    EXPECT_EQ(plans->updated->displayOrder, 4);
    EXPECT_EQ(plans->updated->setupMode, "advanced");
    EXPECT_EQ(plans->updated->ruleValue("renewal_allowed"), nlohmann::ordered_json(false));
    EXPECT_EQ(plans->updated->ruleValue("borrow_limit"), nlohmann::ordered_json(2));
    EXPECT_EQ(page.messageLabel()->text(), QStringLiteral("Membership plan updated successfully."));
}

// A plan still assigned to members is refused as the store refuses it, and the page gives the
// reason, with its count, in the screen's language.
TEST_F(MemberCataloguePagesTest, APlanInUseIsRefusedWithTheReasonInTheScreensLanguage) {
    MembershipPlan plan;
    plan.id = "p1";
    plan.name = "Gold";
    plan.libraryIds = {"lib-1"};
    plans->plans = {plan};
    plans->deleteAnswer = [] { throw refusalError(RefusalCode::membership_plan_in_use, {{"count", "3"}}); };
    const std::pair<const char*, const char*> cases[] = {
        {"ar", "خطة العضوية هذه مسندة إلى 3 أعضاء ولا يمكن حذفها."},
        {"bn", "এই মেম্বারশিপ প্ল্যানটি 3 জন সদস্যকে দেওয়া আছে, তাই মুছে ফেলা যাবে না।"},
        {"en", "This membership plan is assigned to 3 members and cannot be deleted."},
    };
    for (const auto& [language, reason] : cases) {
        SCOPED_TRACE(language);
        LocalizationScope::setLanguage(language);
        MembershipPlansPage page(*config, [] {}, services);
        page.show();
        settle(page);
        bool asked = false;
        testing::answerModalDialog<TypedConfirmationDialog>(
            [](TypedConfirmationDialog* dialog) {
                dialog->input()->setText(QStringLiteral("Gold"));
                dialog->confirmButton()->click();
            },
            &asked);
        page.deletePlan(page.plans().front());
        ASSERT_TRUE(asked);
        ASSERT_TRUE(processEventsUntil([&] { return !page.isBusy(); }));
        EXPECT_EQ(page.messageLabel()->text().toStdString(), reason);
        ASSERT_EQ(page.plans().size(), 1u);
    }
    LocalizationScope::setLanguage("en");
}

TEST_F(MemberCataloguePagesTest, PendingRegistrationsInLocalModeShowOnlyTheNotice) {
    PendingRegistrationsPage page(*config, [] {});
    page.show();
    testing::processEventsFor(50);
    EXPECT_TRUE(page.notice()->isVisible());
    EXPECT_FALSE(page.registrationSwitch()->isEnabled());
    EXPECT_FALSE(page.registrationSwitch()->isChecked());
    EXPECT_FALSE(page.table()->isVisible());
    EXPECT_TRUE(page.registrations().empty());
}

TEST_F(MemberCataloguePagesTest, ALibraryChangeReloadsBothListsOnceAfterTheFrame) {
    types->types = {catalogueType("t1", "Pupil", "student", 0)};
    MemberTypesPage typesPage(*config, [] {}, services);
    MembershipPlansPage plansPage(*config, [] {}, services);
    typesPage.show();
    // The header's own library settling reloads the list once; the count starts after it.
    settle(typesPage);
    ASSERT_TRUE(processEventsUntil([&] { return !plansPage.isLoading(); }));
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(20);
    const int before = types->reads;
    config->setActiveLibraryId(std::string("lib-2"));
    EXPECT_EQ(types->reads, before);  // not before the frame is drawn
    ASSERT_TRUE(processEventsUntil([&] { return types->reads == before + 1 && !typesPage.isLoading(); }));
    config->setActiveLibraryId(std::string("lib-2"));  // the same key again: no reload
    QThreadPool::globalInstance()->waitForDone();
    testing::processEventsFor(30);
    EXPECT_EQ(types->reads, before + 1);
    EXPECT_EQ(typesPage.memberTypes().size(), 1u);
}

TEST_F(MemberCataloguePagesTest, RefreshKeepsTheTableAndIsRefusedWhileRunning) {
    types->types = {catalogueType("t1", "Pupil", "student", 0)};
    MemberTypesPage page(*config, [] {}, services);
    page.resize(1240, 760);
    page.show();
    settle(page);
    const int before = types->reads;
    page.refresh();
    page.refresh();  // ignored: a refresh is running
    EXPECT_FALSE(page.isLoading());
    EXPECT_TRUE(page.table()->isVisible());
    ASSERT_TRUE(processEventsUntil([&] { return !page.isRefreshing(); }));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(types->reads, before + 1);
}

TEST_F(MemberCataloguePagesTest, NarrowWindowsShowTypeCardsAndStackTheHeaderActions) {
    types->types = {catalogueType("t1", "Pupil", "student", 0), catalogueType("t2", "Alumni", "blank", 1)};
    types->types[1].status = "inactive";
    MemberTypesPage page(*config, [] {}, services);
    page.resize(1240, 760);
    page.show();
    settle(page);
    testing::processEventsFor(20);
    EXPECT_FALSE(page.showsCards());
    EXPECT_TRUE(page.table()->isVisible());
    EXPECT_EQ(page.table()->objectName(), QStringLiteral("member-types-table"));
    auto* title = page.findChild<QLabel*>(QStringLiteral("catalogue-title"));
    ASSERT_NE(title, nullptr);
    // Wide: the actions stand beside the title.
    EXPECT_LT(std::abs(page.addButton()->mapTo(&page, QPoint()).y() - title->mapTo(&page, QPoint()).y()), 30);
    // The status column holds pills: teal "Active", amber "Inactive".
    QStringList pills;
    for (auto* pill : page.table()->scrollingView()->findChildren<QLabel*>(QStringLiteral("catalogue-status-pill"))) {
        pills << pill->text();
    }
    pills.sort();
    EXPECT_EQ(pills, (QStringList{QStringLiteral("Active"), QStringLiteral("Inactive")}));
    EXPECT_NE(TableActionMenu::fromWidget(page.cellWidget(0, 5)), nullptr);

    page.resize(560, 760);
    testing::processEventsFor(30);
    EXPECT_TRUE(page.showsCards());
    const auto cards = page.table()->findChildren<QFrame*>(QStringLiteral("member-type-card"));
    ASSERT_EQ(cards.size(), 2);
    for (QFrame* card : cards) {
        EXPECT_TRUE(card->isVisible());
        EXPECT_NE(TableActionMenu::fromWidget(card), nullptr);
        EXPECT_NE(card->findChild<QLabel*>(QStringLiteral("catalogue-status-pill")), nullptr);
    }
    // Narrow: the actions lie under the title and share the card's width.
    EXPECT_GT(page.addButton()->mapTo(&page, QPoint()).y(), title->mapTo(&page, QPoint()).y() + 20);
    EXPECT_EQ(page.addButton()->width(), page.refreshButton()->width());
    // Typing in the search field filters the cards as well.
    page.searchField()->setText(QStringLiteral("alum"));
    testing::processEventsFor(20);
    EXPECT_EQ(page.table()->findChildren<QFrame*>(QStringLiteral("member-type-card")).size(), 1);
    page.resize(1240, 760);
    testing::processEventsFor(30);
    EXPECT_FALSE(page.showsCards());
    EXPECT_TRUE(page.table()->isVisible());
    // Nothing passes the filter: the table says so.
    page.searchField()->setText(QStringLiteral("nothing like this"));
    testing::processEventsFor(20);
    EXPECT_TRUE(page.table()->showsEmptyState());
    auto* empty = page.table()->findChild<QLabel*>(QStringLiteral("catalogue-table-empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No member types are available yet."));
}

// The texts of the labels named `name` under `root`, in layout order.
QStringList labelTexts(QWidget* root, const QString& name) {
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>(name)) texts << label->text();
    return texts;
}

TEST_F(MemberCataloguePagesTest, PendingRegistrationsTurnIntoCompactRowsOnNarrowWindows) {
    config->setMode(AppMode::Cloud);
    auto registrations = std::make_shared<FakeRegistrations>();
    registrations->registrations = {
        {{"id", "r1"}, {"name", "Nadia Islam"}, {"email", "nadia@example.org"}, {"dialing_code", "+880"},
         {"phone", "1711000000"}, {"gender", "Female"}, {"dob", "2001-04-09"}, {"address", "12 Lake Road"},
         {"requested_library_name", "Main"}, {"message", "Please add me"}},
        // Neither e-mail nor phone, and blanks for a name.
        {{"id", "r2"}, {"name", "   "}, {"message", "Walk-in"}}};
    MemberRequestServices services;
    services.registrations = [registrations] { return registrations; };
    PendingRegistrationsPage page(*config, [] {}, nullptr, services);
    page.resize(1320, 800);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return !page.isLoading() && page.registrations().size() == 2; }));
    testing::processEventsFor(30);
    SmallDataTable* table = page.table();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->isVisible());
    EXPECT_FALSE(table->showsCards());
    const auto cellText = [table](int row, int column) {
        QWidget* cell = catalogueTableCell(table, row, column);
        auto* label = cell ? cell->findChild<QLabel*>(QStringLiteral("catalogue-cell-text")) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(cellText(0, 2), QStringLiteral("nadia@example.org\n+880 1711000000"));
    EXPECT_EQ(cellText(1, 2), QString());  // no contact at all: an empty cell
    EXPECT_EQ(cellText(1, 1), QStringLiteral("-"));
    EXPECT_EQ(cellText(0, 3), QStringLiteral("Gender: Female\nDate of birth: 2001-04-09\nAddress: 12 Lake Road\n"
                                             "Requested Library: Main"));
    // The actions stay at the table's end, in the pinned column.
    ASSERT_NE(table->stickyView(), nullptr);
    EXPECT_NE(TableActionMenu::fromWidget(table->stickyView()->indexWidget(table->stickyView()->model()->index(0, 5))),
              nullptr);

    page.resize(640, 800);
    testing::processEventsFor(40);
    table = page.table();
    ASSERT_TRUE(table->showsCards());
    const auto rows = table->findChildren<QWidget*>(QStringLiteral("pending-registration-compact-row"));
    ASSERT_EQ(rows.size(), 2);
    // The first row: photo, name, e-mail and phone beside it, the menu, then five detail lines.
    QWidget* first = rows[0];
    EXPECT_TRUE(first->isVisible());
    EXPECT_NE(first->findChild<QLabel*>(QStringLiteral("registration-photo")), nullptr);
    EXPECT_EQ(labelTexts(first, QStringLiteral("compact-name")), QStringList{QStringLiteral("Nadia Islam")});
    EXPECT_EQ(labelTexts(first, QStringLiteral("compact-email")), QStringList{QStringLiteral("nadia@example.org")});
    EXPECT_EQ(labelTexts(first, QStringLiteral("compact-phone")), QStringList{QStringLiteral("+880 1711000000")});
    EXPECT_EQ(labelTexts(first, QStringLiteral("compact-detail")),
              (QStringList{QStringLiteral("Gender: Female"), QStringLiteral("Date of birth: 2001-04-09"),
                           QStringLiteral("Address: 12 Lake Road"), QStringLiteral("Requested Library: Main"),
                           QStringLiteral("Message: Please add me")}));
    auto* menu = TableActionMenu::fromWidget(first);
    ASSERT_NE(menu, nullptr);
    QStringList actions;
    for (const auto& item : menu->items()) {
        if (item) actions << item->label;
    }
    EXPECT_EQ(actions, (QStringList{QStringLiteral("View"), QStringLiteral("Approve"), QStringLiteral("Reject")}));
    // Without e-mail and phone the compact row shows "-" for both, unlike the table's cell.
    QWidget* second = rows[1];
    EXPECT_EQ(labelTexts(second, QStringLiteral("compact-name")), QStringList{QStringLiteral("-")});
    EXPECT_EQ(labelTexts(second, QStringLiteral("compact-email")), QStringList{QStringLiteral("-")});
    EXPECT_EQ(labelTexts(second, QStringLiteral("compact-phone")), QStringList{QStringLiteral("-")});
    EXPECT_TRUE(labelTexts(second, QStringLiteral("compact-detail")).contains(QStringLiteral("Gender: -")));

    page.resize(1320, 800);
    testing::processEventsFor(40);
    EXPECT_FALSE(page.table()->showsCards());
}

TEST_F(MemberCataloguePagesTest, ThePlanEditorScrollsEachTabWhileTheStripAndButtonsStay) {
    Library main;
    main.id = "main";
    main.name = "Main Library";
    MembershipPlanDialog dialog(MembershipPlanEditorState(std::nullopt, "local-organization", {main}, std::string("main")),
                                QStringLiteral("$"));
    dialog.show();
    dialog.resize(900, 360);
    testing::processEventsFor(30);
    EXPECT_LE(dialog.height(), 360);
    for (const int tab : {0, 3, 4}) {
        SCOPED_TRACE(tab);
        dialog.tabs()->setCurrentIndex(tab);
        testing::processEventsFor(20);
        auto* pages = dialog.tabs()->findChild<QStackedWidget*>();
        ASSERT_NE(pages, nullptr);
        auto* area = qobject_cast<QScrollArea*>(pages->currentWidget());
        ASSERT_NE(area, nullptr);
        if (tab != 0) EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
        // The strip and the buttons are outside the scrolling part and stay in the dialog.
        EXPECT_FALSE(area->isAncestorOf(dialog.tabs()->strip()));
        EXPECT_FALSE(area->isAncestorOf(dialog.saveButton()));
        const QRect save(dialog.saveButton()->mapTo(&dialog, QPoint(0, 0)), dialog.saveButton()->size());
        EXPECT_TRUE(dialog.rect().contains(save));
    }
}

TEST_F(MemberCataloguePagesTest, RegistrationDialogsShowTheirDetailsAndFollowTheEditorsLayout) {
    config->setMode(AppMode::Cloud);
    auto registrations = std::make_shared<FakeRegistrations>();
    registrations->registrations = {{{"id", "r1"}, {"name", "Nadia Islam"}, {"email", "nadia@example.org"},
                                     {"dialing_code", "+880"}, {"phone", "1711000000"}, {"gender", "Female"},
                                     {"dob", "2001-04-09"}, {"country", " Bangladesh "}, {"address", "12 Lake Road"},
                                     {"requested_library_name", "Main"}, {"message", "Please add me"}}};
    MemberRequestServices services;
    services.registrations = [registrations] { return registrations; };
    PendingRegistrationsPage page(*config, [] {}, nullptr, services);
    page.resize(1320, 800);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return !page.isLoading() && page.registrations().size() == 1; }));
    testing::processEventsFor(30);
    const nlohmann::ordered_json record = page.registrations().front();

    // The details: nine values, "Country" among them, trimmed.
    QStringList details;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (auto* value : dialog->findChildren<QLabel*>(QStringLiteral("pending-registration-detail"))) details << value->text();
        dialog->reject();
    });
    auto* menu = TableActionMenu::fromWidget(catalogueTableCell(page.table(), 0, 5));
    ASSERT_NE(menu, nullptr);
    menu->items().front()->onSelected();
    EXPECT_EQ(details, (QStringList{QStringLiteral("Nadia Islam"), QStringLiteral("nadia@example.org"),
                                    QStringLiteral("+880 1711000000"), QStringLiteral("Female"), QStringLiteral("2001-04-09"),
                                    QStringLiteral("Bangladesh"), QStringLiteral("Main"), QStringLiteral("12 Lake Road"),
                                    QStringLiteral("Please add me")}));

    // Approval: header with a close cross, the notice, and a body that scrolls in a short dialog
    // while the buttons stay.
    bool approvalSeen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("pending-registration-approve-dialog"));
        EXPECT_NE(dialog->findChild<QPushButton*>(QStringLiteral("catalogue-dialog-close")), nullptr);
        EXPECT_NE(dialog->findChild<QFrame*>(QStringLiteral("pending-registration-approve-notice")), nullptr);
        auto* address = dialog->findChild<QPlainTextEdit*>(QStringLiteral("pending-registration-approve-address"));
        ASSERT_NE(address, nullptr);
        EXPECT_GE(address->minimumHeight(), address->fontMetrics().lineSpacing() * 3);
        dialog->resize(720, 320);
        testing::processEventsFor(30);
        auto* body = dialog->findChild<QScrollArea*>(QStringLiteral("pending-registration-dialog-body"));
        ASSERT_NE(body, nullptr);
        EXPECT_GT(body->verticalScrollBar()->maximum(), 0);
        auto* approve = dialog->findChild<QPushButton*>(QStringLiteral("pending-registration-approve-submit"));
        ASSERT_NE(approve, nullptr);
        EXPECT_FALSE(body->isAncestorOf(approve));
        EXPECT_TRUE(dialog->rect().contains(QRect(approve->mapTo(dialog, QPoint(0, 0)), approve->size())));
        approvalSeen = true;
        dialog->reject();
    });
    page.approve(record);
    EXPECT_TRUE(approvalSeen);

    // Rejection: the red mark, the reason focused, Enter starts a line, Esc closes without a call.
    bool rejectionSeen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("pending-registration-reject-dialog"));
        EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("pending-registration-reject-icon")), nullptr);
        EXPECT_NE(dialog->findChild<QPushButton*>(QStringLiteral("catalogue-dialog-close")), nullptr);
        auto* reason = dialog->findChild<QPlainTextEdit*>(QStringLiteral("pending-registration-reject-reason"));
        auto* submit = dialog->findChild<QPushButton*>(QStringLiteral("pending-registration-reject-submit"));
        ASSERT_TRUE(reason && submit);
        EXPECT_TRUE(processEventsUntil([&] { return reason->hasFocus(); }, 2000));
        EXPECT_FALSE(submit->isEnabled());
        QTest::keyClicks(reason, QStringLiteral("Duplicate"));
        QTest::keyClick(reason, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(reason->toPlainText(), QStringLiteral("Duplicate\n"));
        EXPECT_TRUE(submit->isEnabled());
        rejectionSeen = true;
        QTest::keyClick(reason, Qt::Key_Escape);
    });
    page.reject(record);
    EXPECT_TRUE(rejectionSeen);
}

TEST_F(MemberCataloguePagesTest, TheRequestMemberCellShowsTheNameAndACopyableMemberId) {
    config->setMode(AppMode::Cloud);
    auto requests = std::make_shared<FakeServiceRequests>();
    requests->items = {
        {{"id", "q1"}, {"memberName", "Rina Das"}, {"memberNumber", "STU-0042"}, {"memberPhotoUrl", "  "},
         {"type", "enquiry"}, {"status", "submitted"}, {"subject", "Opening hours"}},
        // No name and no member id.
        {{"id", "q2"}, {"memberNumber", ""}, {"type", "clearance"}, {"status", "resolved"}}};
    MemberRequestServices services;
    services.requests = [requests] { return requests; };
    MemberServiceRequestsPage page(*config, [] {}, nullptr, services);
    page.resize(1320, 800);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return !page.isLoading() && page.table() && !page.table()->showsEmptyState(); }));
    testing::processEventsFor(30);

    QWidget* first = catalogueTableCell(page.table(), 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("service-request-member"));
    auto* photo = first->findChild<QLabel*>(QStringLiteral("service-request-member-photo"));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->size(), QSize(40, 40));
    EXPECT_FALSE(photo->pixmap().isNull());  // a blank address shows the person icon
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("service-request-member-name"))->text(), QStringLiteral("Rina Das"));
    auto* number = first->findChild<QLabel*>(QStringLiteral("service-request-member-number"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), QStringLiteral("STU-0042"));
    auto* copy = first->findChild<CopyIconButton*>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->toolTip(), QStringLiteral("Copy"));
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("STU-0042"));
    EXPECT_TRUE(copy->isCopied());
    EXPECT_EQ(copy->toolTip(), QStringLiteral("Copied"));

    QWidget* second = catalogueTableCell(page.table(), 1, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("service-request-member-name"))->text(), QStringLiteral("—"));
    EXPECT_EQ(second->findChild<QLabel*>(QStringLiteral("service-request-member-number")), nullptr);
    EXPECT_EQ(second->findChild<CopyIconButton*>(), nullptr);
    // Only a request that may be deleted offers "Delete request".
    auto* menu = TableActionMenu::fromWidget(catalogueTableCell(page.table(), 0, 6));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items().size(), 1u);
    EXPECT_EQ(menu->items()[0]->label, QStringLiteral("Review request"));
}

TEST_F(MemberCataloguePagesTest, ThePlanEditorCaptionsItsRulesInTheInterfaceLanguage) {
    LocalizationScope::setLanguage("ar");
    Library main;
    main.id = "lib-1";
    main.name = "Main";
    MembershipPlanDialog dialog(MembershipPlanEditorState(std::nullopt, "local-organization", {main}, std::nullopt),
                                QStringLiteral("$"));
    ASSERT_NE(dialog.ruleToggle("unlimited_borrowing"), nullptr);
    auto* caption = dialog.ruleToggle("unlimited_borrowing")->findChild<QLabel*>(QStringLiteral("catalogue-tile-caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("إعارة غير محدودة"));
    // A switch is a tile: tapping it turns unlimited borrowing on, and the limit can no longer change.
    EXPECT_FALSE(dialog.ruleField("borrow_limit")->isReadOnly());
    dialog.ruleToggle("unlimited_borrowing")->click();
    EXPECT_TRUE(dialog.ruleToggle("unlimited_borrowing")->isChecked());
    EXPECT_TRUE(dialog.ruleField("borrow_limit")->isReadOnly());
    EXPECT_EQ(dialog.ruleField("borrow_limit")->text(), QStringLiteral("6"));
    QStringList captions;
    for (auto* label : dialog.ruleField("borrow_limit")->parentWidget()->findChildren<QLabel*>()) captions << label->text();
    EXPECT_EQ(captions, QStringList{QStringLiteral("الحد الأقصى للإعارة")});
    // Money rules carry the currency after their caption.
    captions.clear();
    for (auto* label : dialog.ruleField("registration_fee")->parentWidget()->findChildren<QLabel*>()) captions << label->text();
    EXPECT_EQ(captions, QStringList{QStringLiteral("رسوم التسجيل ($)")});
    // The library chips: the active library is chosen at the start and can be unchosen.
    QPushButton* chip = dialog.libraryChip("lib-1");
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->isCheckable());
    EXPECT_TRUE(chip->isChecked());
    chip->click();
    EXPECT_FALSE(chip->isChecked());
    EXPECT_TRUE(dialog.state().libraryIds.empty());
}

nlohmann::ordered_json reviewRequestJson(bool withHistory) {
    nlohmann::ordered_json request{{"id", "req-1"},
                                   {"memberId", "mem-9"},
                                   {"memberName", "Rina"},
                                   {"memberNumber", "C9"},
                                   {"type", "enquiry"},
                                   {"status", "submitted"},
                                   {"subject", "Opening hours"},
                                   {"createdAt", "2026-01-02T10:00:00Z"},
                                   {"actions", {{"canReview", true}}}};
    if (withHistory) {
        request["historyTruncated"] = true;
        request["history"] = nlohmann::ordered_json::array(
            {{{"status", "submitted"}, {"createdAt", "2026-01-02T10:00:00Z"}, {"message", "Asked at the desk"}}});
    }
    return request;
}

// Runs `act` on the review dialog once it is open; the dialog is modal.
void onReviewDialog(std::function<void(QDialog*)> act) {
    QTimer::singleShot(0, [act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget);
                dialog && dialog->objectName() == "service-request-review-dialog" && dialog->isVisible()) {
                act(dialog);
                return;
            }
        }
        ADD_FAILURE() << "no review dialog";
    });
}

TEST_F(MemberCataloguePagesTest, TheReviewShowsTheHistoryAndLeadsToTheMember) {
    MemberServiceRequestsPage page(*config, [] {});
    std::string opened;
    page.setOpenMember([&](const std::string& memberId) { opened = memberId; });
    QStringList shown;
    bool viewEnabledAfterTyping = true;
    onReviewDialog([&](QDialog* dialog) {
        for (auto* label : dialog->findChildren<QLabel*>()) shown << label->text();
        auto* view = dialog->findChild<QPushButton*>("service-request-view-member");
        ASSERT_NE(view, nullptr);
        auto* reply = dialog->findChild<QPlainTextEdit*>();
        reply->setPlainText("We open at nine.");
        viewEnabledAfterTyping = view->isEnabled();
        reply->setPlainText("");
        view->click();
    });
    page.review(reviewRequestJson(true));
    EXPECT_TRUE(shown.contains("Showing the latest request history."));
    EXPECT_TRUE(shown.contains("Asked at the desk"));
    EXPECT_TRUE(shown.contains("Request history"));
    EXPECT_FALSE(viewEnabledAfterTyping);  // a changed review must be saved or undone first
    EXPECT_EQ(opened, "mem-9");

    QStringList empty;
    onReviewDialog([&](QDialog* dialog) {
        for (auto* label : dialog->findChildren<QLabel*>()) empty << label->text();
        dialog->reject();
    });
    opened.clear();
    page.review(reviewRequestJson(false));
    EXPECT_TRUE(empty.contains("No request history is available."));
    EXPECT_FALSE(empty.contains("Showing the latest request history."));
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
