#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace shelvora {

class AppConfig;
class AuthService;

// The pages a signed-in user meets before the dashboard. The forced password change asks for a
// new password (6 to 12 characters, typed twice) and goes on to the dashboard once it is saved.
// The staff access gate says why the user cannot go on; its only action, Logout, ends the session
// and returns to the login screen (the password page offers it too).
class SignInGateScreen : public QWidget {
    Q_OBJECT
public:
    enum class Kind { ForcePasswordChange, StaffAccessGate };

    // `status` (access gate): "blocked", "restricted" or "role_inactive".
    SignInGateScreen(AppConfig& config, std::shared_ptr<AuthService> auth, Kind kind, QString status,
                     QWidget* parent = nullptr);

    Kind kind() const { return _kind; }
    const QString& status() const { return _status; }
    void logout();
    // Checks the two fields and saves the new password (forced password change only).
    void savePassword();

    QLineEdit* newPasswordField() const { return _newPassword; }
    QLineEdit* confirmPasswordField() const { return _confirmPassword; }
    QLabel* errorLabel() const { return _error; }
    bool isSaving() const { return _saving; }

private:
    void buildPasswordForm(class QVBoxLayout* column);
    void showError(const QString& text);

    AppConfig& _config;
    std::shared_ptr<AuthService> _auth;
    Kind _kind;
    QString _status;
    QLineEdit* _newPassword = nullptr;
    QLineEdit* _confirmPassword = nullptr;
    QPushButton* _save = nullptr;
    QLabel* _error = nullptr;
    bool _saving = false;
};

}  // namespace shelvora
