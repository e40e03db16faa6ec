#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/services/implementations/sqlite/sqlite_auth_service.h"
#include "core/services/implementations/sqlite/sqlite_reporting_service.h"
#include "core/services/implementations/sqlite/sqlite_staff_account_service.h"
#include "core/services/implementations/sqlite/sqlite_staff_role_service.h"
#include "core/services/security_service.h"
#include "core/services/staff_role_permission_catalog.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/presentation/login_screen.h"
#include "features/circulation_manager/local_desk_fixture.h"
#include "features/circulation_manager/presentation/renewal_fine_resolution_dialog.h"
#include "features/reports/presentation/module_reports_page.h"
#include "features/reports/presentation/report_workspace.h"
#include "support/local_sign_in_route.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::processEventsFor;
using testing::processEventsUntil;

constexpr const char* kDeskEmail = "salma@example.org";
constexpr const char* kDeskPassword = "desk1234";

// Whether the text holds a Latin letter: a translated sentence holds none.
bool holdsLatinLetter(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128 && c.isLetter()) return true;
    }
    return false;
}

// A librarian's morning in Arabic over the real local store: she signs in on the sign-in screen,
// renews a loan that fell overdue while the desk had it open and reads why the store refused it,
// then opens the circulation reports.
class ArabicDeskRoad : public testing::LocalDeskFixture {
protected:
    ArabicDeskRoad() {
        SecurityService::configureKeys(
            {[] { return std::string("arabic-road-salt"); }, [] { return std::string(64, 'a'); }});
        const std::string roleId =
            SqliteStaffRoleService(store())
                .createStaffRole({kTenant, "Desk", std::nullopt, StaffRolePermissionCatalog::allPermissionKeys()})
                .id;
        StaffAccountDraft staff;
        staff.tenantId = kTenant;
        staff.staffRoleId = roleId;
        staff.name = "Salma";
        staff.email = kDeskEmail;
        staff.status = "active";
        staff.libraryIds = {kLibrary};
        SqliteStaffAccountService(store(), [](const std::filesystem::path&) { return true; })
            .createStaffAccount(staff, kDeskPassword);
        // She chose her own password on her first day.
        exec("UPDATE staff_accounts SET must_change_password = 0");
        // Her plan charges 5.00 a day for a late return.
        addPlan("fines", Json{{"fine_applicable", true}, {"late_fine_per_day", 5}, {"maximum_fine_limit", 500}});
        exec("UPDATE members SET membership_plan_id = 'fines' WHERE id = 'm-1'");
        issue("c-1", "m-1");
    }
    void SetUp() override {
        LocalizationScope::setLanguage("ar");
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void TearDown() override {
        reports.reset();
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        LocalDeskFixture::TearDown();
        QApplication::setLayoutDirection(Qt::LeftToRight);
        LocalizationScope::setLanguage("en");
        SecurityService::configureKeys({});
    }

    // Signs in on the real sign-in screen; the store then acts for the signed-in librarian.
    void signIn() {
        AppConfigDependencies dependencies = fakes.dependencies();
        dependencies.setLocalActor = testing::actAsSignedInUser(store());
        config = std::make_unique<AppConfig>(std::move(dependencies));
        config->initialize();
        auth = std::make_shared<SqliteAuthService>(store(), nullptr);
        stack = std::make_unique<ScreenStack>();
        testing::addLocalSignInRoutes(*stack, *config, store(), [this] { return auth; });
        stack->resize(900, 760);
        stack->show();
        auto* login = qobject_cast<LoginScreen*>(stack->showRoute(QString::fromLatin1(AppRoutes::login)));
        ASSERT_NE(login, nullptr);
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(20);
        EXPECT_EQ(login->layoutDirection(), Qt::RightToLeft);
        for (auto [field, text] : {std::pair{login->userIdField(), kDeskEmail}, std::pair{login->passwordField(), kDeskPassword}}) {
            field->setFocus();
            QTest::keyClicks(field, QString::fromLatin1(text));
        }
        login->handleLogin();
        ASSERT_TRUE(processEventsUntil([this] { return stack->currentWidget()->objectName() == "dashboard"; }))
            << (SnackBar::current(stack.get()) ? SnackBar::current(stack.get())->text().toStdString() : std::string());
    }

    std::shared_ptr<SqliteAuthService> auth;
    std::unique_ptr<ScreenStack> stack;
    std::unique_ptr<ModuleReportsPage> reports;
};

}  // namespace

TEST_F(ArabicDeskRoad, SignInRenewALoanRefusedForItsFineAndOpenAReport) {
    signIn();
    EXPECT_EQ(config->sessionEmail(), std::optional<std::string>(kDeskEmail));
    ASSERT_EQ(config->activeLibraryId(), std::optional<std::string>(kLibrary));

    // The renewal desk: the scanned copy's loan comes up ticked, owing nothing yet.
    openDeskFor(*config);
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    page->changeDeskMode("renew");
    scan(page->itemBox(), QStringLiteral("B-001"));
    ASSERT_TRUE(processEventsUntil([&] {
        return page->selectedMember().has_value() && !page->admitting() && !page->deskQueue().empty() &&
               page->renewEligibility().has_value();
    })) << page->itemBox()->message().toStdString();
    ASSERT_TRUE(page->actionButton()->isEnabled());

    // While the desk had it open, the loan fell ten days overdue: the store refuses to renew it
    // until the fine is settled, and the desk says so in Arabic.
    exec("UPDATE circulation_transactions SET due_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-10 days') "
         "WHERE copy_id = 'c-1' AND closed_at IS NULL");
    const std::string dueBefore =
        textWhere("SELECT due_at FROM circulation_transactions WHERE copy_id = 'c-1' AND closed_at IS NULL");
    bool fineAsked = false;
    testing::answerModalDialog<RenewalFineResolutionDialog>([](RenewalFineResolutionDialog* dialog) { dialog->reject(); },
                                                            &fineAsked);
    page->actionButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !page->busy() && !page->feedbackMessage().isEmpty(); }, 10000));
    EXPECT_FALSE(fineAsked);
    EXPECT_TRUE(page->feedbackIsError());
    EXPECT_EQ(page->feedbackMessage().toStdString(), "قم بتسوية غرامة التأخير المستحقة قبل تجديد هذه المادة.");
    EXPECT_FALSE(holdsLatinLetter(page->feedbackMessage())) << page->feedbackMessage().toStdString();
    EXPECT_EQ(textWhere("SELECT due_at FROM circulation_transactions WHERE copy_id = 'c-1' AND closed_at IS NULL"),
              dueBefore);

    // The circulation reports: the summary reads its Arabic name and description and runs.
    ModuleReportsPageOptions options;
    options.services.reporting = [this]() -> std::shared_ptr<ReportingService> {
        return std::make_shared<SqliteReportingService>(store());
    };
    options.services = ReportWorkspaceServices::forAppConfig(*config, options.services);
    reports = std::make_unique<ModuleReportsPage>(*config, "circulation", options);
    reports->resize(1360, 900);
    reports->show();
    ReportWorkspace* workspace = reports->workspace();
    ASSERT_TRUE(processEventsUntil([&] { return workspace->definitionsLoaded(); }, 10000));
    workspace->chooseReport("circulation.summary");
    ASSERT_TRUE(workspace->selected().has_value());
    EXPECT_EQ(workspace->reportDescription()->text().toStdString(),
              "راجع الإعارات والإرجاعات والتجديدات والإعارات الحالية ونشاط التأخير.");
    ASSERT_TRUE(workspace->runButton()->isEnabled());
    workspace->run();
    ASSERT_TRUE(processEventsUntil([&] { return !workspace->running(); }, 10000));
    EXPECT_FALSE(workspace->result().empty()) << workspace->message().toStdString();
    EXPECT_FALSE(holdsLatinLetter(workspace->messageLabel()->text())) << workspace->message().toStdString();
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
