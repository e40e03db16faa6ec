#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "features/auth/presentation/login_screen_fixture.h"
#include "features/staff_accounts/presentation/staff_access_gate_screen.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

LibraryAccess staffAccess(const std::string& libraryId, std::optional<std::string> status, bool roleActive = true) {
    LibraryAccess access;
    access.libraryId = libraryId;
    access.role = "librarian";
    access.staffStatus = std::move(status);
    access.staffRoleActive = roleActive;
    access.permissions = {"library.view"};
    return access;
}

// A staff member who must change the password signs in and lands on the forced change; the
// access gate follows when the active library's access is stopped.
class StaffAccessGateScreenTest : public LoginScreenTest {
protected:
    ForcePasswordChangeScreen* signInNeedingAChange(std::vector<LibraryAccess> accesses = {}) {
        auth->onLogin = [accesses](const std::string&, const std::string&) {
            LmsUser user = adminUser();
            user.isSystemAdmin = false;
            user.mustChangePassword = true;
            user.libraryAccess = accesses;
            return ServiceResult<LmsUser>{.success = true, .data = user};
        };
        open();
        screen->userIdField()->setText(QStringLiteral("rahim@city-lib.org"));
        screen->passwordField()->setText(QStringLiteral("secret"));
        screen->handleLogin();
        EXPECT_TRUE(processEventsUntil([this] { return qobject_cast<ForcePasswordChangeScreen*>(stack->currentWidget()); }));
        return qobject_cast<ForcePasswordChangeScreen*>(stack->currentWidget());
    }
    void save(ForcePasswordChangeScreen* change, const QString& password, const QString& confirm) {
        change->newPasswordField()->setText(password);
        change->confirmPasswordField()->setText(confirm);
        change->save();
        ASSERT_TRUE(processEventsUntil([&] { return stack->currentWidget() != change || !change->isSaving(); }));
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(20);
    }
    std::vector<std::string> forcedPasswords() const {
        std::vector<std::string> sent;
        for (const auto& call : auth->calls()) {
            if (call.starts_with("forcePasswordChange:")) sent.push_back(call.substr(20));
        }
        return sent;
    }
    // The change answers the same user, the password settled.
    void answerWithTheUser(std::vector<LibraryAccess> accesses) {
        auth->onForcePasswordChange = [accesses](const std::string&) {
            LmsUser user = adminUser();
            user.isSystemAdmin = false;
            user.libraryAccess = accesses;
            return ServiceResult<LmsUser>{.success = true, .data = user};
        };
    }
};

TEST_F(StaffAccessGateScreenTest, RefusesShortLongAndUnequalPasswordsBeforeAnyCall) {
    ForcePasswordChangeScreen* change = signInNeedingAChange();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->shell()->titleLabel()->text(), QStringLiteral("Change your password"));
    EXPECT_EQ(change->shell()->messageLabel()->text(),
              QStringLiteral("For safety, set your own password before using Brevant Shelvora."));
    struct Case {
        QString password, confirm, message;
    };
    const std::vector<Case> cases{
        {QStringLiteral("12345"), QStringLiteral("12345"), QStringLiteral("Password must be 6 to 128 characters.")},
        {QString(129, QLatin1Char('1')), QString(129, QLatin1Char('1')),
         QStringLiteral("Password must be 6 to 128 characters.")},
        {QStringLiteral("secret1"), QStringLiteral("secret2"), QStringLiteral("Passwords do not match.")},
        {QStringLiteral("Secret1"), QStringLiteral("secret1"), QStringLiteral("Passwords do not match.")},
    };
    for (const Case& c : cases) {
        save(change, c.password, c.confirm);
        EXPECT_EQ(change->error(), c.message) << c.password.toStdString();
        // Editing a field leaves the error until the next attempt.
        change->newPasswordField()->setText(QStringLiteral("x"));
        EXPECT_EQ(change->error(), c.message);
    }
    EXPECT_TRUE(forcedPasswords().empty());
    EXPECT_EQ(stack->currentWidget(), change);
}

TEST_F(StaffAccessGateScreenTest, FailedChangesAndAnswersWithoutAUserStayWithTheirMessage) {
    ForcePasswordChangeScreen* change = signInNeedingAChange();
    ASSERT_NE(change, nullptr);
    const std::vector<std::pair<ServiceResult<LmsUser>, QString>> cases{
        {{.success = false, .message = "Password was used before"}, QStringLiteral("Password was used before")},
        {{.success = false}, QStringLiteral("Unable to save staff account.")},
        {{.success = true, .message = "Password response did not include user details."},
         QStringLiteral("Password response did not include user details.")},
        {{.success = true}, QStringLiteral("Unable to save staff account.")},
    };
    for (const auto& [answer, message] : cases) {
        auth->onForcePasswordChange = [answer](const std::string&) { return answer; };
        save(change, QStringLiteral("secret12"), QStringLiteral("secret12"));
        EXPECT_EQ(change->error(), message);
        EXPECT_FALSE(change->isSaving());
        EXPECT_TRUE(change->saveButton()->isEnabled());
        EXPECT_EQ(change->newPasswordField()->text(), QStringLiteral("secret12"));
    }
    EXPECT_EQ(stack->currentWidget(), change);
}

TEST_F(StaffAccessGateScreenTest, ASavedPasswordKeepsTheUserAndOpensTheDashboardWithBlanksSentAsTyped) {
    const std::vector<LibraryAccess> accesses{staffAccess("lib-1", "active"), staffAccess("lib-2", "blocked")};
    ForcePasswordChangeScreen* change = signInNeedingAChange(accesses);
    ASSERT_NE(change, nullptr);
    answerWithTheUser(accesses);
    change->newPasswordField()->setText(QStringLiteral(" pass 1 "));
    change->confirmPasswordField()->setText(QStringLiteral(" pass 1 "));
    QTest::keyClick(change->confirmPasswordField(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([this] { return onDashboard(); }));
    EXPECT_EQ(forcedPasswords(), std::vector<std::string>{" pass 1 "});
    EXPECT_EQ(config->sessionRole(), "librarian");
    EXPECT_EQ(config->sessionUserId(), std::optional<std::string>("1"));
    // The blocked library is left out of the session's libraries.
    EXPECT_EQ(config->sessionLibraryIds(), std::vector<std::string>{"lib-1"});
}

TEST_F(StaffAccessGateScreenTest, AChangeOfABlockedStaffMemberEndsAtTheGateWhoseLogoutReturnsToSignIn) {
    const std::vector<LibraryAccess> accesses{staffAccess("lib-1", "BLOCKED")};
    ForcePasswordChangeScreen* change = signInNeedingAChange(accesses);
    ASSERT_NE(change, nullptr);
    answerWithTheUser(accesses);
    save(change, QStringLiteral("secret12"), QStringLiteral("secret12"));
    ASSERT_TRUE(processEventsUntil([this] { return qobject_cast<StaffAccessGateScreen*>(stack->currentWidget()); }));
    auto* gate = qobject_cast<StaffAccessGateScreen*>(stack->currentWidget());
    EXPECT_EQ(gate->shell()->messageLabel()->text(),
              QStringLiteral("Your access is blocked. Please contact your organization admin."));
    EXPECT_GE(gate->logoutButton()->minimumHeight(), 52);
    QTest::mouseClick(gate->logoutButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([this] { return qobject_cast<LoginScreen*>(stack->currentWidget()) != nullptr; }));
    EXPECT_FALSE(config->sessionUserId().has_value());
    EXPECT_EQ(auth->calls().back(), "logout");
}

TEST_F(StaffAccessGateScreenTest, TheGateNamesEachStatusAndTreatsOthersAsRestricted) {
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("blocked"), QStringLiteral("Your access is blocked. Please contact your organization admin.")},
        {QStringLiteral("BLOCKED"), QStringLiteral("Your access is blocked. Please contact your organization admin.")},
        {QStringLiteral("restricted"), QStringLiteral("Your access is restricted. Please contact your organization admin.")},
        {QStringLiteral("role_inactive"), QStringLiteral("Your staff role is not active. Please contact your organization admin.")},
        {QStringLiteral("paused"), QStringLiteral("Your access is restricted. Please contact your organization admin.")},
    };
    for (const auto& [status, message] : cases) {
        StaffAccessGateScreen gate(*config, auth, status);
        EXPECT_EQ(gate.shell()->titleLabel()->text(), QStringLiteral("Access needs attention"));
        EXPECT_EQ(gate.shell()->messageLabel()->text(), message) << status.toStdString();
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
