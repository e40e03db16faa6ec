#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPixmap;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class AuthService;
class ButtonIconSpinner;

// The frame of both screens: one centred card, at most 540 wide and scrolling when the window is
// short, with an icon tile, the title, the message and the screen's own controls under them.
class GateShell : public QWidget {
    Q_OBJECT
public:
    GateShell(const QPixmap& icon, const QString& title, const QString& message, QWidget* parent = nullptr);
    // Where the screen puts its controls, under the message.
    QVBoxLayout* actions() const { return _actions; }
    QLabel* titleLabel() const { return _title; }
    QLabel* messageLabel() const { return _message; }

private:
    QLabel* _title = nullptr;
    QLabel* _message = nullptr;
    QVBoxLayout* _actions = nullptr;
};

// A full-width red box with bold red text.
class GateMessage : public QFrame {
    Q_OBJECT
public:
    explicit GateMessage(QWidget* parent = nullptr);
    void setMessage(const QString& text);  // empty: hidden
    QString message() const;

private:
    QLabel* _text = nullptr;
};

// Shown after sign-in to a staff member whose access to the active library is blocked,
// restricted or whose role is inactive; its only action, Logout, ends the session, clears the
// local store's actor and returns to "/login".
class StaffAccessGateScreen : public QWidget {
    Q_OBJECT
public:
    // `status`: "blocked", "restricted" or "role_inactive" (any letter case; others read as restricted).
    StaffAccessGateScreen(AppConfig& config, std::shared_ptr<AuthService> auth, QString status,
                          QWidget* parent = nullptr);

    const QString& status() const { return _status; }
    GateShell* shell() const { return _shell; }
    QPushButton* logoutButton() const { return _logout; }
    void logout();

private:
    AppConfig& _config;
    std::shared_ptr<AuthService> _auth;
    QString _status;
    GateShell* _shell = nullptr;
    QPushButton* _logout = nullptr;
    bool _leaving = false;
};

// Shown after sign-in to a staff member with a temporary password: a new password (6 to 128
// characters, typed twice) must be saved before anything else. A successful change refreshes the
// session and leads to the access gate when the access is stopped, else to the dashboard.
class ForcePasswordChangeScreen : public QWidget {
    Q_OBJECT
public:
    ForcePasswordChangeScreen(AppConfig& config, std::shared_ptr<AuthService> auth, QWidget* parent = nullptr);

    QLineEdit* newPasswordField() const { return _newPassword; }
    QLineEdit* confirmPasswordField() const { return _confirmPassword; }
    QPushButton* saveButton() const { return _save; }
    GateShell* shell() const { return _shell; }
    // The error shown above the fields, empty when none.
    QString error() const;
    bool isSaving() const { return _saving; }
    void save();

private:
    void showError(const QString& text);
    void setSaving(bool saving);

    AppConfig& _config;
    std::shared_ptr<AuthService> _auth;
    GateShell* _shell = nullptr;
    GateMessage* _error = nullptr;
    QLineEdit* _newPassword = nullptr;
    QLineEdit* _confirmPassword = nullptr;
    QPushButton* _save = nullptr;
    ButtonIconSpinner* _spinner = nullptr;
    bool _saving = false;
};

}  // namespace shelvora
