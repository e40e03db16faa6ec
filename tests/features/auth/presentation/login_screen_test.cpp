#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <future>

#include "core/theme/app_design_tokens.h"
#include "features/auth/presentation/login_screen_fixture.h"
#include "features/staff_accounts/presentation/staff_access_gate_screen.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

TEST_F(LoginScreenTest, EmptyFieldsAskForCredentialsAndStartNothing) {
    open();
    screen->handleLogin();
    EXPECT_EQ(snack(), QStringLiteral("Please enter all credentials"));
    EXPECT_TRUE(screen->userIdField()->hasFocus());
    screen->userIdField()->setText(QStringLiteral("a@b.org"));
    screen->handleLogin();
    EXPECT_TRUE(screen->passwordField()->hasFocus());
    EXPECT_FALSE(screen->isLoading());
    EXPECT_TRUE(auth->calls().empty());
}

TEST_F(LoginScreenTest, SignsInWithANormalisedUserIdRemembersThePasswordAndOpensTheDashboard) {
    auth->onLogin = [](const std::string&, const std::string&) {
        return ServiceResult<LmsUser>{.success = true, .data = adminUser()};
    };
    library->tenants = {{"local-organization", "City Library", std::nullopt}};
    open();
    QTest::keyClicks(screen->userIdField(), QStringLiteral("  Rahim@City-Lib.ORG "));
    EXPECT_EQ(screen->userIdField()->text(), QStringLiteral("  rahim@city-lib.org "));  // never capitals
    screen->passwordField()->setText(QStringLiteral(" secret "));
    QTest::mouseClick(screen->rememberBox(), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(screen->rememberBox()->isChecked());
    screen->passwordField()->setFocus();
    QTest::keyClick(screen->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([this] { return onDashboard(); })) << snack().toStdString();

    EXPECT_EQ(auth->calls(), (std::vector<std::string>{"login:rahim@city-lib.org: secret "}));
    EXPECT_EQ(config->lastLoginUserId(), "rahim@city-lib.org");
    EXPECT_EQ(config->sessionRole(), "admin");
    EXPECT_EQ(config->tenantId(), "local-organization");
    const auto remembered = vault->read("local", "local", "rahim@city-lib.org");
    ASSERT_TRUE(remembered.has_value());
    EXPECT_EQ(remembered->password, " secret ");
    EXPECT_TRUE(fakes.log->calls().size() > 0);
}

TEST_F(LoginScreenTest, RefusedCredentialsShowTheLocalizedMessageAndKeepTheScreen) {
    config->setLanguage("ar");
    LocalizationScope::setLanguage("ar");
    open();
    screen->userIdField()->setText(QStringLiteral("rahim@city-lib.org"));
    screen->passwordField()->setText(QStringLiteral("wrong"));
    screen->handleLogin();
    settle();
    EXPECT_FALSE(onDashboard());
    EXPECT_EQ(snack(), QStringLiteral("معرف المستخدم أو كلمة المرور غير صحيحة."));
    EXPECT_FALSE(config->sessionUserId().has_value());
}

TEST_F(LoginScreenTest, RememberedPasswordIsOfferedAndForgottenWhenRefused) {
    config->setLastLoginUserId("rahim@city-lib.org");
    vault->save("local", "old-secret", "local", "rahim@city-lib.org");
    open();
    ASSERT_TRUE(processEventsUntil([this] { return screen->usingSavedPassword(); }));
    EXPECT_TRUE(screen->rememberBox()->isChecked());
    EXPECT_EQ(screen->passwordField()->text(), QString::fromUtf8("••••••••"));
    EXPECT_TRUE(screen->passwordField()->isReadOnly());
    EXPECT_TRUE(screen->savedPasswordMark()->isVisibleTo(screen));
    EXPECT_FALSE(screen->revealButton()->isVisibleTo(screen));

    screen->handleLogin();  // refused with the remembered password
    settle();
    EXPECT_EQ(auth->calls().back(), "login:rahim@city-lib.org:old-secret");
    EXPECT_FALSE(vault->read("local", "local", "rahim@city-lib.org").has_value());
    EXPECT_FALSE(screen->usingSavedPassword());
    EXPECT_FALSE(screen->rememberBox()->isChecked());
    EXPECT_TRUE(screen->passwordField()->text().isEmpty());
    EXPECT_EQ(screen->typedAttemptsBeforeReveal(), 2);

    // The reveal toggle stays withheld until two typed attempts have been submitted.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_FALSE(screen->revealButton()->isVisibleTo(screen)) << attempt;
        screen->passwordField()->setText(QStringLiteral("typed-%1").arg(attempt));
        screen->handleLogin();
        settle();
    }
    EXPECT_TRUE(screen->revealButton()->isVisibleTo(screen));
}

TEST_F(LoginScreenTest, ChangingTheUserDropsTheOfferAndUntickingDeletesIt) {
    config->setLastLoginUserId("rahim@city-lib.org");
    vault->save("local", "old-secret", "local", "rahim@city-lib.org");
    open();
    ASSERT_TRUE(processEventsUntil([this] { return screen->usingSavedPassword(); }));
    screen->userIdField()->setFocus();
    QTest::keyClick(screen->userIdField(), Qt::Key_X);
    EXPECT_FALSE(screen->usingSavedPassword());
    EXPECT_FALSE(screen->rememberBox()->isChecked());
    EXPECT_TRUE(screen->passwordField()->text().isEmpty());
    EXPECT_TRUE(vault->read("local", "local", "rahim@city-lib.org").has_value());  // kept

    // A new screen offers it again; unticking the box deletes it.
    open();
    ASSERT_TRUE(processEventsUntil([this] { return screen->usingSavedPassword(); }));
    screen->handleRememberPasswordChanged(false);
    QThreadPool::globalInstance()->waitForDone();
    processEventsFor(20);
    EXPECT_FALSE(vault->read("local", "local", "rahim@city-lib.org").has_value());
    EXPECT_EQ(screen->typedAttemptsBeforeReveal(), 2);
    EXPECT_TRUE(screen->passwordField()->text().isEmpty());
}

TEST_F(LoginScreenTest, RememberingIsUnavailableWithoutASecureStore) {
    auto plain = std::make_shared<MemoryCredentialStore>(false);
    options.vault = std::make_shared<LoginCredentialVault>(*plain);
    open();
    EXPECT_FALSE(screen->rememberBox()->isEnabled());
    EXPECT_FALSE(screen->rememberBox()->toolTip().isEmpty());
}

TEST_F(LoginScreenTest, AFailureAfterTheSignInUndoesTheSession) {
    auth->onLogin = [](const std::string&, const std::string&) {
        LmsUser user = adminUser();
        return ServiceResult<LmsUser>{.success = true, .data = user};
    };
    store->failAll(false);
    library->failTenants = true;
    open();
    screen->userIdField()->setText(QStringLiteral("rahim@city-lib.org"));
    screen->passwordField()->setText(QStringLiteral("secret"));
    screen->handleLogin();
    settle();
    EXPECT_FALSE(onDashboard());
    EXPECT_EQ(snack(), QStringLiteral("An unexpected error occurred. Please try again."));
    EXPECT_EQ(auth->calls().back(), "logout");
    EXPECT_FALSE(config->sessionUserId().has_value());
    EXPECT_FALSE(config->sessionRole().has_value());
    ASSERT_FALSE(fakes.actors().empty());
    EXPECT_EQ(fakes.actors().back(), SessionActor{});
    EXPECT_FALSE(screen->isLoading());
}

TEST_F(LoginScreenTest, EnterWhileSigningInStartsNothing) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auth->onLogin = [released](const std::string&, const std::string&) {
        released.wait();
        return ServiceResult<LmsUser>{.success = false, .message = "Invalid credentials"};
    };
    open();
    screen->userIdField()->setText(QStringLiteral("rahim@city-lib.org"));
    screen->passwordField()->setText(QStringLiteral("secret"));
    screen->passwordField()->setFocus();
    QTest::keyClick(screen->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(screen->isLoading());
    EXPECT_FALSE(screen->submitButton()->hasTapAction());
    QTest::keyClick(screen->passwordField(), Qt::Key_Enter);
    screen->handleLogin();
    release.set_value();
    settle();
    EXPECT_EQ(auth->calls().size(), 1u);
    EXPECT_EQ(screen->passwordField()->text(), QStringLiteral("secret"));  // the Enter never reached it
}

TEST_F(LoginScreenTest, ABlockedStaffMemberGoesToTheAccessGate) {
    auth->onLogin = [](const std::string&, const std::string&) {
        LmsUser user = adminUser();
        user.isSystemAdmin = false;
        LibraryAccess access;
        access.libraryId = "local-main-library";
        access.role = "librarian";
        access.staffStatus = "Blocked";
        user.libraryAccess = {access};
        return ServiceResult<LmsUser>{.success = true, .data = user};
    };
    open();
    screen->userIdField()->setText(QStringLiteral("staff@city-lib.org"));
    screen->passwordField()->setText(QStringLiteral("secret"));
    screen->handleLogin();
    ASSERT_TRUE(processEventsUntil([this] { return qobject_cast<StaffAccessGateScreen*>(stack->currentWidget()) != nullptr; }));
    auto* gate = qobject_cast<StaffAccessGateScreen*>(stack->currentWidget());
    EXPECT_EQ(gate->status(), QStringLiteral("blocked"));
}

TEST_F(LoginScreenTest, SessionNoticeShowsOnceAndLocalModeHasNoCloudTools) {
    notice = "Your session has expired. Please sign in again.";
    open();
    EXPECT_TRUE(screen->sessionNoticeLabel()->isVisibleTo(screen));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("login-settings"))->isVisibleTo(screen));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("login-google"))->isVisibleTo(screen));
    open();
    EXPECT_FALSE(screen->sessionNoticeLabel()->isVisibleTo(screen));
}

TEST_F(LoginScreenTest, TheRefusalOfAWrongPasswordDoesNotFollowTheRightOneToTheDashboard) {
    auth->onLogin = [](const std::string&, const std::string& password) {
        if (password == "wrong") return ServiceResult<LmsUser>{.success = false, .message = "Invalid credentials"};
        return ServiceResult<LmsUser>{.success = true, .data = adminUser()};
    };
    open();
    screen->userIdField()->setText(QStringLiteral("rahim@city-lib.org"));
    screen->passwordField()->setText(QStringLiteral("wrong"));
    screen->handleLogin();
    settle();
    ASSERT_FALSE(snack().isEmpty());
    screen->passwordField()->setText(QStringLiteral("secret"));
    screen->handleLogin();
    ASSERT_TRUE(processEventsUntil([this] { return onDashboard(); }));
    processEventsFor(20);
    EXPECT_TRUE(snack().isEmpty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
