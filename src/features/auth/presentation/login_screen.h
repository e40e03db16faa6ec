#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Sign-in (features/auth): the session a signed-in user gets in each mode, the staff access gate,
// the completion step that undoes a half-set session, the login texts' rules and the browser
// sign-in's address, callback check and page are Qt-free in domain; presentation holds the login
// screen (every sign-in runs on a worker), the one-shot loopback listener (only a GET of
// "/auth/social-complete" counts), the forgotten-password dialog and the stand-ins for the forced
// password change and the access gate. The own profile page, its camera dialog (over
// platform/camera.h) and the software information screen live in features/dashboard.
// tests/tools/sign_in_gallery shows them with sample data for screenshots.

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/models/lms_user.h"
#include "features/auth/domain/login_session_context.h"
#include "features/auth/presentation/login_screen_options.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace shelvora {

class AppConfig;
class AppConfigNotifier;
class BrandButton;
class SignInCallbackListener;
class UiTimer;

// The entrance in both modes: user id and password (optionally remembered in the system's
// secure store), browser sign-in in cloud mode, the forgotten-password dialog, theme, language,
// software information and the cloud endpoint settings. A sign-in runs off the UI thread: the
// services are rebuilt, the user signed in, the remembered password saved or forgotten, the last
// user stored and the session set; then the user goes to the dashboard, the forced password
// change or the staff access gate. Any failure after the sign-in itself undoes the session.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    LoginScreen(AppConfig& config, LoginScreenOptions options, QWidget* parent = nullptr);
    ~LoginScreen() override;

    void handleLogin();
    void handleSocialLogin(const std::string& provider);
    void handleRememberPasswordChanged(bool value);
    void handleForgotPassword();
    void showLanguageDialog();
    void showAbout();
    void toggleTheme();

    bool isLoading() const { return _isLoading; }
    bool usingSavedPassword() const { return _usingSavedPassword; }
    int typedAttemptsBeforeReveal() const { return _typedAttemptsBeforeReveal; }
    std::optional<std::string> socialProviderInProgress() const { return _socialProvider; }
    // The port of the browser sign-in's listener while one is open.
    std::optional<quint16> callbackPort() const;

    QLineEdit* userIdField() const { return _userId; }
    QLineEdit* passwordField() const { return _password; }
    QCheckBox* rememberBox() const { return _remember; }
    QToolButton* revealButton() const { return _reveal; }
    QLabel* savedPasswordMark() const { return _savedMark; }
    BrandButton* submitButton() const { return _submit; }
    QLabel* sessionNoticeLabel() const { return _notice; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void shapeWindow();

private:
    struct SignInOutcome;

    void build();
    void retranslate();
    void refresh();
    void prefillLastLoginUserId();
    void loadRememberedPassword();
    void loadSessionNotice();
    void applyInitialFocus();
    void setSavedPasswordMask();
    void setPasswordSilently(const QString& text);
    void forgetSavedPasswordState();
    void recordTypedPasswordAttempt();
    void userIdEdited(const QString& text);
    void passwordEdited();
    void finishSignIn(const SignInOutcome& outcome);
    void finishSocialCallback(const std::string& provider, const std::map<std::string, std::string>& parameters);
    void endSocialSignIn();
    void failSignIn(const QString& message);
    void route(const StaffGateDecision& decision);
    std::shared_ptr<AuthService> auth() const;
    std::shared_ptr<LibraryService> library() const;
    bool vaultAvailable() const;

    AppConfig& _config;
    LoginScreenOptions _options;
    AppConfigNotifier* _notifier = nullptr;

    QToolButton* _themeButton = nullptr;
    QToolButton* _languageButton = nullptr;
    QToolButton* _infoButton = nullptr;
    QToolButton* _settingsButton = nullptr;
    QLabel* _title = nullptr;
    QLabel* _notice = nullptr;
    QLabel* _userIdLabel = nullptr;
    QWidget* _heart = nullptr;
    QLineEdit* _userId = nullptr;
    QAction* _userIdIcon = nullptr;
    QLabel* _passwordLabel = nullptr;
    QLineEdit* _password = nullptr;
    QAction* _passwordIcon = nullptr;
    QToolButton* _reveal = nullptr;
    QLabel* _savedMark = nullptr;
    QCheckBox* _remember = nullptr;
    QPushButton* _forgot = nullptr;
    BrandButton* _submit = nullptr;
    QWidget* _socialBlock = nullptr;
    QLabel* _socialDivider = nullptr;
    QPushButton* _google = nullptr;
    QPushButton* _microsoft = nullptr;
    QLabel* _footer = nullptr;

    bool _isLoading = false;
    std::optional<std::string> _socialProvider;
    bool _obscurePassword = true;
    bool _rememberPassword = false;
    bool _usingSavedPassword = false;
    bool _suppressPasswordEdit = false;
    bool _rememberedLoadStarted = false;
    std::optional<std::string> _savedPassword;
    std::optional<std::string> _savedPasswordUserId;
    int _typedAttemptsBeforeReveal = 0;
    bool _userIdPrefilled = false;
    bool _initialFocusDone = false;
    std::optional<std::string> _sessionNotice;

    QPointer<SignInCallbackListener> _listener;
    std::unique_ptr<UiTimer> _socialTimeout;
};

}  // namespace shelvora
