#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "features/auth/presentation/login_screen_fixture.h"
#include "features/auth/presentation/sign_in_gate_screens.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// A user who must change the password signs in and lands on the forced password change.
class ForcePasswordChangeTest : public LoginScreenTest {
protected:
    SignInGateScreen* signInNeedingAChange() {
        auth->onLogin = [](const std::string&, const std::string&) {
            LmsUser user = adminUser();
            user.mustChangePassword = true;
            return ServiceResult<LmsUser>{.success = true, .data = user};
        };
        open();
        screen->userIdField()->setText(QStringLiteral("rahim@city-lib.org"));
        screen->passwordField()->setText(QStringLiteral("secret"));
        screen->handleLogin();
        EXPECT_TRUE(processEventsUntil([this] { return qobject_cast<SignInGateScreen*>(stack->currentWidget()); }));
        return qobject_cast<SignInGateScreen*>(stack->currentWidget());
    }
    void save(SignInGateScreen* gate, const QString& password, const QString& confirm) {
        gate->newPasswordField()->setText(password);
        gate->confirmPasswordField()->setText(confirm);
        gate->savePassword();
        ASSERT_TRUE(processEventsUntil([&] { return !gate->isSaving(); }));
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(20);
    }
    std::size_t forcedCalls() const {
        std::size_t count = 0;
        for (const auto& call : auth->calls()) count += call.starts_with("forcePasswordChange:");
        return count;
    }
};

TEST_F(ForcePasswordChangeTest, RefusesShortLongAndUnequalPasswordsBeforeAnyCall) {
    SignInGateScreen* gate = signInNeedingAChange();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->kind(), SignInGateScreen::Kind::ForcePasswordChange);
    struct Case {
        QString password, confirm, message;
    };
    const std::vector<Case> cases{
        {QStringLiteral("12345"), QStringLiteral("12345"), QStringLiteral("Password must be 6 to 12 characters.")},
        {QStringLiteral("1234567890123"), QStringLiteral("1234567890123"),
         QStringLiteral("Password must be 6 to 12 characters.")},
        {QStringLiteral("secret1"), QStringLiteral("secret2"), QStringLiteral("Passwords do not match.")},
    };
    for (const Case& c : cases) {
        save(gate, c.password, c.confirm);
        EXPECT_EQ(gate->errorLabel()->text(), c.message) << c.password.toStdString();
    }
    EXPECT_EQ(forcedCalls(), 0u);
    EXPECT_EQ(stack->currentWidget(), gate);
}

TEST_F(ForcePasswordChangeTest, AFailedSaveStaysWithTheServiceMessageOrTheFallback) {
    SignInGateScreen* gate = signInNeedingAChange();
    ASSERT_NE(gate, nullptr);
    auth->onForcePasswordChange = [](const std::string&) {
        return ServiceResult<LmsUser>{.success = false, .message = "Password was used before"};
    };
    save(gate, QStringLiteral("secret12"), QStringLiteral("secret12"));
    EXPECT_EQ(gate->errorLabel()->text(), QStringLiteral("Password was used before"));
    auth->onForcePasswordChange = [](const std::string&) { return ServiceResult<LmsUser>{.success = false}; };
    save(gate, QStringLiteral("secret12"), QStringLiteral("secret12"));
    EXPECT_EQ(gate->errorLabel()->text(), QStringLiteral("Unable to save staff account."));
    EXPECT_EQ(stack->currentWidget(), gate);
}

TEST_F(ForcePasswordChangeTest, ASavedPasswordSetsTheSessionAgainAndOpensTheDashboard) {
    SignInGateScreen* gate = signInNeedingAChange();
    ASSERT_NE(gate, nullptr);
    auth->onForcePasswordChange = [](const std::string&) {
        LmsUser user = adminUser();
        user.isSystemAdmin = false;
        return ServiceResult<LmsUser>{.success = true, .data = user};
    };
    gate->newPasswordField()->setText(QStringLiteral("secret12"));
    gate->confirmPasswordField()->setText(QStringLiteral("secret12"));
    QTest::keyClick(gate->confirmPasswordField(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([this] { return onDashboard(); })) << gate->errorLabel()->text().toStdString();
    EXPECT_EQ(forcedCalls(), 1u);
    EXPECT_EQ(config->sessionRole(), "staff");  // no library access: "staff"
    EXPECT_EQ(config->sessionUserId(), std::optional<std::string>("1"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
