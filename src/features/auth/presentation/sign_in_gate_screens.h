#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace shelvora {

class AppConfig;
class AuthService;

// Stands in for the forced password change and the staff access gate until those screens exist:
// it says why the user cannot go on, and its only action, Logout, ends the session and returns to
// the login screen.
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

private:
    AppConfig& _config;
    std::shared_ptr<AuthService> _auth;
    Kind _kind;
    QString _status;
};

}  // namespace shelvora
