#include <QLineEdit>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "features/auth/presentation/forgot_password_dialog.h"
#include "support/stub_auth_service.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

class ForgotPasswordDialogTest : public UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        dialog = std::make_unique<ForgotPasswordDialog>([this] { return auth; });
        dialog->show();
    }
    void TearDown() override {
        dialog.reset();
        QThreadPool::globalInstance()->waitForDone();
        UiStateFixture::TearDown();
    }
    void settle() { ASSERT_TRUE(processEventsUntil([this] { return !dialog->isBusy(); })); }
    void reachPasswordStep() {
        dialog->emailField()->setText(QStringLiteral("  Rahim@City-Lib.org "));
        dialog->sendOtp();
        settle();
        dialog->otpField()->setText(QStringLiteral(" 123456 "));
        dialog->verifyOtp();
        settle();
        ASSERT_EQ(dialog->step(), ForgotPasswordDialog::Step::Password);
    }

    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    std::unique_ptr<ForgotPasswordDialog> dialog;
};

TEST_F(ForgotPasswordDialogTest, WalksTheStepsWithTheNormalisedAddress) {
    dialog->emailField()->setText(QStringLiteral("no-at-sign"));
    dialog->sendOtp();
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Please enter a valid email address."));
    EXPECT_TRUE(auth->calls().empty());

    reachPasswordStep();
    EXPECT_EQ(dialog->infoText(), QStringLiteral("OTP verified. Please set your new password."));
    dialog->newPasswordField()->setText(QStringLiteral("abcdef"));
    dialog->confirmPasswordField()->setText(QStringLiteral("abcdef"));
    dialog->resetPassword();
    settle();
    EXPECT_EQ(dialog->step(), ForgotPasswordDialog::Step::Done);
    EXPECT_EQ(auth->calls(), (std::vector<std::string>{"requestOtp:rahim@city-lib.org",
                                                       "verifyOtp:rahim@city-lib.org:123456",
                                                       "resetPassword:rahim@city-lib.org:abcdef:token-1"}));
    EXPECT_EQ(dialog->infoText(), QStringLiteral("Password updated successfully. You can sign in."));
}

TEST_F(ForgotPasswordDialogTest, NewPasswordsOfFiveOr129CharactersAreRefusedBeforeAnyCall) {
    reachPasswordStep();
    const std::size_t callsBefore = auth->calls().size();
    struct Case {
        QString password;
        bool accepted;
    };
    for (const auto& c : std::vector<Case>{{QStringLiteral("12345"), false},
                                           {QString(129, QLatin1Char('1')), false},
                                           {QString(128, QLatin1Char('1')), true},
                                           {QStringLiteral("123456"), true},
                                           {QStringLiteral("123456789012"), true}}) {
        SCOPED_TRACE(c.password.toStdString());
        auth->onResetPassword = [](const std::string&, const std::string&, const std::string&) {
            return ServiceResult<NoData>{.success = false, .message = "Invalid or expired password reset request."};
        };
        dialog->newPasswordField()->setText(c.password);
        dialog->confirmPasswordField()->setText(c.password);
        const std::size_t before = auth->calls().size();
        dialog->resetPassword();
        settle();
        EXPECT_EQ(auth->calls().size(), before + (c.accepted ? 1 : 0));
        EXPECT_EQ(dialog->errorText(), c.accepted ? QStringLiteral("Invalid or expired password reset request.")
                                                  : QStringLiteral("Password must be 6 to 128 characters."));
    }
    EXPECT_EQ(auth->calls().size(), callsBefore + 3);
    dialog->newPasswordField()->setText(QStringLiteral("123456"));
    dialog->confirmPasswordField()->setText(QStringLiteral("654321"));
    dialog->resetPassword();
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Passwords do not match"));
}

TEST_F(ForgotPasswordDialogTest, ACallThatThrowsLeavesTheBusyStateWithTheFallback) {
    auth->onRequestOtp = [](const std::string&) -> ServiceResult<NoData> { throw std::runtime_error("socket closed"); };
    dialog->emailField()->setText(QStringLiteral("rahim@city-lib.org"));
    dialog->sendOtp();
    EXPECT_TRUE(dialog->isBusy());
    EXPECT_FALSE(dialog->emailField()->isEnabled());
    settle();
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Unable to send OTP. Please try again shortly."));
    EXPECT_EQ(dialog->step(), ForgotPasswordDialog::Step::Email);
    EXPECT_TRUE(dialog->emailField()->isEnabled());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
