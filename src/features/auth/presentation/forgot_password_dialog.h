#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace shelvora {

class AuthService;

// Local password recovery: an e-mailed one-time code is requested, verified, then a new password
// (6 to 128 characters, typed twice) is set with the reset token. One call at a time, each off the
// UI thread; a call that fails or throws leaves the busy state with a message.
class ForgotPasswordDialog : public QDialog {
    Q_OBJECT
public:
    enum class Step { Email, Otp, Password, Done };

    ForgotPasswordDialog(std::function<std::shared_ptr<AuthService>()> auth, QWidget* parent = nullptr);

    void sendOtp();
    void verifyOtp();
    void resetPassword();

    Step step() const { return _step; }
    bool isBusy() const { return _busy; }
    QString errorText() const;
    QString infoText() const;
    QLineEdit* emailField() const { return _email; }
    QLineEdit* otpField() const { return _otp; }
    QLineEdit* newPasswordField() const { return _newPassword; }
    QLineEdit* confirmPasswordField() const { return _confirmPassword; }

    // Closing (the cross, Esc) waits while a call runs.
    void reject() override;

private:
    template <typename Call, typename OnResult>
    void run(Call call, OnResult onResult, std::string_view fallback);
    void showStep(Step step);
    void setError(const QString& text);
    void refresh();

    std::function<std::shared_ptr<AuthService>()> _auth;
    Step _step = Step::Email;
    bool _busy = false;
    std::optional<std::string> _resetToken;
    QString _error;
    QString _info;
    QLabel* _message = nullptr;
    QStackedWidget* _pages = nullptr;
    QLineEdit* _email = nullptr;
    QLineEdit* _otp = nullptr;
    QLineEdit* _newPassword = nullptr;
    QLineEdit* _confirmPassword = nullptr;
    QToolButton* _close = nullptr;
    QPushButton* _changeEmail = nullptr;
    QList<QPushButton*> _actions;
};

}  // namespace shelvora
