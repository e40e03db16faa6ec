#include "features/auth/presentation/login_screen.h"

#include <QAction>
#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QDate>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/cloud_session.h"
#include "core/services/interfaces/auth_service.h"
#include "core/services/login_credential_vault.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_logo.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/async_task.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/heart_indicator.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/ui_timer.h"
#include "features/auth/domain/browser_sign_in.h"
#include "features/auth/domain/login_rules.h"
#include "features/auth/presentation/forgot_password_dialog.h"
#include "features/auth/presentation/language_dialog.h"
#include "features/auth/presentation/sign_in_callback_listener.h"
#include "features/auth/presentation/sign_in_icons.h"
#include "features/dashboard/presentation/about_screen.h"
#include "features/setup_wizard/presentation/api_settings_dialog.h"
#include "features/staff_accounts/presentation/staff_access_gate_screen.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

// What a sign-in run on a worker hands back to the screen.
struct LoginScreen::SignInOutcome {
    bool signedIn = false;
    std::optional<std::string> message;
    std::optional<std::string> errorCode;
    bool forgotSavedPassword = false;
    StaffGateDecision gate;
};

namespace {

const SignInTexts& loginTexts() { return LocalizationScope::current().signIn(); }
QString qs(std::string_view text) { return LocalizationScope::text(text); }

QToolButton* roundIconButton(QWidget* parent, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(40, 40);
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border-radius: 20px; border: 1px solid rgba(148,163,184,0.35); }"
                                         "QToolButton:hover { background: rgba(20,184,166,0.14); }"));
    return button;
}

void forgetRemembered(LoginCredentialVault* vault, const std::string& mode, const std::string& scope,
                      const std::string& userId) {
    if (!vault || userId.empty()) return;
    try {
        vault->remove(mode, scope, userId);
    } catch (const std::exception& failure) {
        SupportLogger::log(std::string("LoginScreen: Unable to clear remembered password: ") + failure.what());
    }
}

}  // namespace

LoginScreen::LoginScreen(AppConfig& config, LoginScreenOptions options, QWidget* parent)
    : QWidget(parent), _config(config), _options(std::move(options)), _socialTimeout(std::make_unique<UiTimer>()) {
    setObjectName(QStringLiteral("loginScreen"));
    build();
    _notifier = new AppConfigNotifier(config, this);
    connect(_notifier, &AppConfigNotifier::changed, this, &LoginScreen::refresh);
    retranslate();
    prefillLastLoginUserId();
    loadRememberedPassword();
    loadSessionNotice();
    QTimer::singleShot(0, this, [this] { shapeWindow(); });
}

LoginScreen::~LoginScreen() {
    if (_listener) _listener->close();
}

std::shared_ptr<AuthService> LoginScreen::auth() const {
    if (_options.auth) return _options.auth();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->auth() : nullptr;
}

std::shared_ptr<LibraryService> LoginScreen::library() const {
    if (_options.library) return _options.library();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->library() : nullptr;
}

bool LoginScreen::vaultAvailable() const { return _options.vault && _options.vault->isAvailable(); }

std::optional<quint16> LoginScreen::callbackPort() const {
    if (!_listener || !_listener->isListening()) return std::nullopt;
    return _listener->port();
}

// --- Building ------------------------------------------------------------------------------------

void LoginScreen::build() {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(20, 16, 20, 12);

    auto* topBar = new QHBoxLayout;
    _themeButton = roundIconButton(this, "login-theme");
    _languageButton = roundIconButton(this, "login-language");
    _infoButton = roundIconButton(this, "login-info");
    _settingsButton = roundIconButton(this, "login-settings");
    connect(_themeButton, &QToolButton::clicked, this, &LoginScreen::toggleTheme);
    connect(_languageButton, &QToolButton::clicked, this, &LoginScreen::showLanguageDialog);
    connect(_infoButton, &QToolButton::clicked, this, &LoginScreen::showAbout);
    connect(_settingsButton, &QToolButton::clicked, this, [this] {
        auto* dialog = new ApiSettingsDialog(_config, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    topBar->addWidget(_themeButton);
    topBar->addWidget(_languageButton);
    topBar->addWidget(_infoButton);
    topBar->addStretch(1);
    topBar->addWidget(_settingsButton);
    page->addLayout(topBar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* middle = new QWidget(scroll);
    auto* centre = new QVBoxLayout(middle);
    centre->addStretch(1);
    auto* card = new QFrame(middle);
    card->setObjectName(QStringLiteral("login-card"));
    AppTheme::setCard(card);
    card->setMaximumWidth(450);
    card->setMinimumWidth(320);
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    card->setGraphicsEffect(AppDesignTokens::createShadowEffect(AppDesignTokens::shadowL(AppTheme::isDarkActive()), card));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(36, 32, 36, 32);
    column->setSpacing(10);

    auto* logo = new QLabel(card);
    logo->setPixmap(AppLogo::icon().pixmap(42, 42));
    logo->setAlignment(Qt::AlignHCenter);
    _title = new QLabel(card);
    _title->setObjectName(QStringLiteral("login-title"));
    _title->setAlignment(Qt::AlignHCenter);
    _title->setFont(AppTheme::textFont(24, QFont::Bold));
    column->addWidget(logo);
    column->addWidget(_title);
    column->addSpacing(8);

    _notice = new QLabel(card);
    _notice->setObjectName(QStringLiteral("login-session-notice"));
    _notice->setWordWrap(true);
    _notice->setStyleSheet(QStringLiteral("QLabel { color: #ef4444; background: rgba(239,68,68,0.12);"
                                          " border: 1px solid rgba(239,68,68,0.35); border-radius: 12px; padding: 10px; }"));
    _notice->hide();
    column->addWidget(_notice);

    auto* userIdRow = new QHBoxLayout;
    _userIdLabel = new QLabel(card);
    _userIdLabel->setFont(AppTheme::textFont(12, QFont::Bold));
    _heart = new HeartIndicator(11, QColor::fromRgba(AppColors::brandTeal), true, card);
    userIdRow->addWidget(_userIdLabel);
    userIdRow->addWidget(_heart);
    userIdRow->addStretch(1);
    column->addLayout(userIdRow);
    _userId = new QLineEdit(card);
    field_limits::limitField(_userId, "User ID", field_bounds::TextKind::Email);
    _userId->setObjectName(QStringLiteral("login-user-id"));
    _userId->setMinimumHeight(46);
    _userId->installEventFilter(this);
    connect(_userId, &QLineEdit::textEdited, this, &LoginScreen::userIdEdited);
    _userIdIcon = _userId->addAction(QIcon(), QLineEdit::LeadingPosition);
    column->addWidget(_userId);

    _passwordLabel = new QLabel(card);
    _passwordLabel->setFont(AppTheme::textFont(12, QFont::Bold));
    column->addWidget(_passwordLabel);
    auto* passwordRow = new QHBoxLayout;
    _password = new QLineEdit(card);
    field_limits::limitField(_password, "Password", field_bounds::TextKind::Name);
    _password->setObjectName(QStringLiteral("login-password"));
    _password->setMinimumHeight(46);
    _password->setEchoMode(QLineEdit::Password);
    _password->installEventFilter(this);
    connect(_password, &QLineEdit::textChanged, this, &LoginScreen::passwordEdited);
    _passwordIcon = _password->addAction(QIcon(), QLineEdit::LeadingPosition);
    _reveal = new QToolButton(card);
    _reveal->setObjectName(QStringLiteral("login-reveal"));
    _reveal->setAutoRaise(true);
    _reveal->setIconSize(QSize(20, 20));
    connect(_reveal, &QToolButton::clicked, this, [this] {
        _obscurePassword = !_obscurePassword;
        refresh();
    });
    _savedMark = new QLabel(card);
    _savedMark->setObjectName(QStringLiteral("login-saved-password"));
    _savedMark->setPixmap(ControlIcons::check(20, QColor::fromRgba(AppColors::brandTeal)));
    passwordRow->addWidget(_password, 1);
    passwordRow->addWidget(_reveal);
    passwordRow->addWidget(_savedMark);
    column->addLayout(passwordRow);

    auto* optionsRow = new QHBoxLayout;
    _remember = new QCheckBox(card);
    _remember->setObjectName(QStringLiteral("login-remember"));
    connect(_remember, &QCheckBox::clicked, this, [this](bool checked) { handleRememberPasswordChanged(checked); });
    _forgot = new QPushButton(card);
    _forgot->setObjectName(QStringLiteral("login-forgot"));
    AppTheme::setButtonVariant(_forgot, ButtonVariant::Text);
    connect(_forgot, &QPushButton::clicked, this, &LoginScreen::handleForgotPassword);
    optionsRow->addWidget(_remember);
    optionsRow->addStretch(1);
    optionsRow->addWidget(_forgot);
    column->addLayout(optionsRow);

    _submit = AppDesignTokens::tealGradientButton(
        QString(), [this] { handleLogin(); },
        {.disabledBackgroundColor = QColor::fromRgba(AppColors::brandTeal), .key = QStringLiteral("login-submit-surface")},
        card);
    column->addWidget(_submit);

    _socialBlock = new QWidget(card);
    auto* social = new QVBoxLayout(_socialBlock);
    social->setContentsMargins(0, 8, 0, 0);
    _socialDivider = new QLabel(_socialBlock);
    _socialDivider->setAlignment(Qt::AlignHCenter);
    AppTheme::setTextRole(_socialDivider, TextRole::LabelSmall);
    auto* providers = new QHBoxLayout;
    _google = new QPushButton(_socialBlock);
    _google->setObjectName(QStringLiteral("login-google"));
    _google->setIcon(QIcon(SignInIcons::googleMark(20)));
    _microsoft = new QPushButton(_socialBlock);
    _microsoft->setObjectName(QStringLiteral("login-microsoft"));
    _microsoft->setIcon(QIcon(SignInIcons::microsoftMark(20)));
    for (auto* button : {_google, _microsoft}) {
        AppTheme::setButtonVariant(button, ButtonVariant::Secondary);
        button->setMinimumHeight(44);
        providers->addWidget(button);
    }
    connect(_google, &QPushButton::clicked, this, [this] { handleSocialLogin("google"); });
    connect(_microsoft, &QPushButton::clicked, this, [this] { handleSocialLogin("microsoft"); });
    social->addWidget(_socialDivider);
    social->addLayout(providers);
    column->addWidget(_socialBlock);

    auto* cardRow = new QHBoxLayout;
    cardRow->addStretch(1);
    cardRow->addWidget(card, 10);
    cardRow->addStretch(1);
    centre->addLayout(cardRow);
    centre->addStretch(1);
    scroll->setWidget(middle);
    page->addWidget(scroll, 1);

    _footer = new QLabel(this);
    _footer->setAlignment(Qt::AlignHCenter);
    AppTheme::setTextRole(_footer, TextRole::LabelSmall);
    page->addWidget(_footer);
}

void LoginScreen::retranslate() {
    const SignInTexts& t = loginTexts();
    _title->setText(qs(t.loginTitle));
    _userIdLabel->setText(qs(t.userIdLabel).toUpper());
    _userId->setPlaceholderText(qs(t.userIdHint));
    _passwordLabel->setText(qs(t.passwordLabel).toUpper());
    _password->setPlaceholderText(qs(kSavedPasswordMask));
    _savedMark->setToolTip(qs(t.savedPassword));
    _remember->setText(qs(t.rememberPassword));
    _forgot->setText(qs(t.forgotPassword));
    _submit->setText(qs(t.signIn));
    _socialDivider->setText(qs(t.orContinueWith));
    _google->setText(qs(t.signInWithGoogle));
    _microsoft->setText(qs(t.signInWithMicrosoft));
    _languageButton->setToolTip(qs(t.language));
    _infoButton->setToolTip(qs(t.softwareInformation));
    _settingsButton->setToolTip(qs(t.apiSettings));
    _footer->setText(QStringLiteral("© %1 %2").arg(QDate::currentDate().year()).arg(qs(t.rightsNotice)));
    if (_options.window.updateTitle) _options.window.updateTitle(qs(t.loginTitle));
    refresh();
}

void LoginScreen::refresh() {
    const SignInTexts& t = loginTexts();
    const bool cloud = _config.mode() == AppMode::Cloud;
    const bool dark = AppTheme::isDarkActive();
    const QColor iconColour = QColor::fromRgba(AppColors::forTheme(dark).text);
    _themeButton->setIcon(ControlIcons::icon(dark ? ControlIcons::sun(20, iconColour) : ControlIcons::moon(20, iconColour)));
    _themeButton->setToolTip(qs(dark ? t.switchToLight : t.switchToDark));
    _languageButton->setIcon(ControlIcons::icon(ControlIcons::translate(20, iconColour)));
    _infoButton->setIcon(ControlIcons::icon(ControlIcons::infoCircle(20, iconColour)));
    _settingsButton->setIcon(ControlIcons::icon(SignInIcons::gear(20, iconColour)));
    _settingsButton->setVisible(cloud);
    _heart->setVisible(cloud);
    _socialBlock->setVisible(cloud);
    const QColor muted = QColor::fromRgba(AppColors::forTheme(dark).mutedText);
    _userIdIcon->setIcon(QIcon(SignInIcons::atSign(18, muted)));
    _passwordIcon->setIcon(QIcon(SignInIcons::lock(18, muted)));

    _password->setEchoMode(_obscurePassword ? QLineEdit::Password : QLineEdit::Normal);
    _password->setReadOnly(_usingSavedPassword);
    _savedMark->setVisible(_usingSavedPassword);
    _reveal->setVisible(!_usingSavedPassword && _typedAttemptsBeforeReveal == 0);
    _reveal->setIcon(ControlIcons::icon(SignInIcons::eye(20, iconColour, _obscurePassword)));
    _reveal->setToolTip(qs(_obscurePassword ? t.showPassword : t.hidePassword));

    const bool vault = vaultAvailable();
    _remember->setChecked(_rememberPassword);
    _remember->setEnabled(!_isLoading && vault);
    _remember->setToolTip(qs(vault ? t.rememberPasswordTooltip : t.rememberPasswordUnavailable));
    _forgot->setEnabled(!_isLoading);
    _userId->setEnabled(!_isLoading);
    if (!_usingSavedPassword) _password->setEnabled(!_isLoading);

    if (_isLoading && !_socialProvider) {
        _submit->setOnTap({});
        if (!_submit->content()) _submit->setContent(new BusySpinner(24, Qt::white));
    } else {
        _submit->setContent(nullptr);
        _submit->setOnTap(_isLoading ? std::function<void()>{} : std::function<void()>([this] { handleLogin(); }));
    }
    _google->setEnabled(!_isLoading);
    _microsoft->setEnabled(!_isLoading);
    _google->setIcon(_socialProvider == "google" ? QIcon() : QIcon(SignInIcons::googleMark(20)));
    _microsoft->setIcon(_socialProvider == "microsoft" ? QIcon() : QIcon(SignInIcons::microsoftMark(20)));

    if (_sessionNotice) {
        _notice->setText(QString::fromStdString(loginServiceMessage(_config.mode(), LocalizationScope::current().language(),
                                                                    _sessionNotice, t.sessionExpired)));
    }
    _notice->setVisible(_sessionNotice.has_value());
}

// --- Start-up ------------------------------------------------------------------------------------

// The screen shapes the window as soon as it is routed to, shown or not yet.
void LoginScreen::shapeWindow() {
    try {
        if (_options.window.setToNormal) _options.window.setToNormal(qs(loginTexts().loginTitle), true, std::nullopt);
    } catch (const std::exception& failure) {
        SupportLogger::error("LoginScreen", "resizeWindow", failure.what());
    }
}

void LoginScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_initialFocusDone) return;
    _initialFocusDone = true;
    // The window may still be settling; try the focus again a few times.
    for (const int delay : {0, 80, 300, 720}) {
        QTimer::singleShot(delay, this, [this] {
            if (!_isLoading) applyInitialFocus();
        });
    }
}

void LoginScreen::applyInitialFocus() {
    if (!isVisible() || _userId->hasFocus() || _password->hasFocus()) return;
    if (!_userId->text().trimmed().isEmpty()) {
        _password->setFocus();
    } else {
        _userId->setFocus();
    }
}

void LoginScreen::prefillLastLoginUserId() {
    if (_userIdPrefilled || !_userId->text().isEmpty()) return;
    std::optional<std::string> user = _config.lastLoginUserId();
    if (!user || user->empty()) user = _config.sessionEmail();
    if (!user || user->empty()) user = _config.adminEmail();
    const QString text = QString::fromStdString(*user).trimmed();
    if (!text.isEmpty()) {
        _userId->setText(text.toLower());
        _userId->setCursorPosition(static_cast<int>(_userId->text().size()));
    }
    _userIdPrefilled = true;
}

void LoginScreen::loadRememberedPassword() {
    if (_rememberedLoadStarted) return;
    _rememberedLoadStarted = true;
    const std::string user = normalizeLoginUserId(_userId->text().toStdString());
    if (user.empty() || !vaultAvailable()) return;
    auto vault = _options.vault;
    const std::string mode = loginCredentialMode(_config.mode());
    const std::string scope = loginCredentialScope(_config.mode(), _config.apiEndpoint());
    runInBackground(
        this, [vault, mode, scope, user] { return vault->read(mode, scope, user); },
        [this, user](std::optional<RememberedLoginCredential> credential) {
            if (!credential) return;
            _rememberPassword = true;
            _usingSavedPassword = true;
            _savedPassword = credential->password;
            _savedPasswordUserId = credential->userId;
            _obscurePassword = true;
            setSavedPasswordMask();
            refresh();
            SupportLogger::log("LoginScreen: Remembered password loaded for " + user);
        },
        [](std::exception_ptr failure) {
            SupportLogger::log("LoginScreen: Unable to load remembered password: " + failureLogText(failure));
        });
}

void LoginScreen::loadSessionNotice() {
    std::function<std::optional<std::string>()> take = _options.takeSessionNotice;
    if (!take) {
        auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
        if (!manager || !manager->session()) return;
        auto session = manager->session();
        take = [session] { return session->takeNotice(); };
    }
    runInBackground(this, take, [this](std::optional<std::string> notice) {
        if (!notice || notice->empty()) return;
        _sessionNotice = notice;
        refresh();
    });
}

// --- Password field ------------------------------------------------------------------------------

void LoginScreen::setPasswordSilently(const QString& text) {
    _suppressPasswordEdit = true;
    _password->setText(text);
    _password->setCursorPosition(static_cast<int>(text.size()));
    _suppressPasswordEdit = false;
}

void LoginScreen::setSavedPasswordMask() { setPasswordSilently(qs(kSavedPasswordMask)); }

void LoginScreen::forgetSavedPasswordState() {
    _rememberPassword = false;
    _usingSavedPassword = false;
    _savedPassword.reset();
    _savedPasswordUserId.reset();
    _obscurePassword = true;
}

void LoginScreen::userIdEdited(const QString& text) {
    if (_usingSavedPassword && normalizeLoginUserId(text.toStdString()) != _savedPasswordUserId) {
        forgetSavedPasswordState();
        setPasswordSilently({});
        refresh();
    }
    const QString lower = text.toLower();
    if (lower != text) {
        _userId->setText(lower);
        _userId->setCursorPosition(static_cast<int>(lower.size()));
    }
}

void LoginScreen::passwordEdited() {
    if (_suppressPasswordEdit || !_usingSavedPassword) return;
    _usingSavedPassword = false;
    _savedPassword.reset();
    _savedPasswordUserId.reset();
    refresh();
}

void LoginScreen::recordTypedPasswordAttempt() {
    if (!_usingSavedPassword && _typedAttemptsBeforeReveal > 0) --_typedAttemptsBeforeReveal;
}

void LoginScreen::handleRememberPasswordChanged(bool value) {
    if (value) {
        _rememberPassword = true;
        refresh();
        return;
    }
    const bool wasInPlay = _usingSavedPassword || _savedPassword.has_value();
    const std::string user = normalizeLoginUserId(_savedPasswordUserId.value_or(_userId->text().toStdString()));
    forgetSavedPasswordState();
    if (wasInPlay) {
        _typedAttemptsBeforeReveal = 2;
        setPasswordSilently({});
    }
    refresh();
    auto vault = _options.vault;
    const std::string mode = loginCredentialMode(_config.mode());
    const std::string scope = loginCredentialScope(_config.mode(), _config.apiEndpoint());
    runInBackground(
        this, [vault, mode, scope, user] { forgetRemembered(vault.get(), mode, scope, user); },
        [] { SupportLogger::log("LoginScreen: Remembered password cleared"); });
}

bool LoginScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == _userId || watched == _password)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == _userId) {
                _password->setFocus();
            } else if (!_isLoading) {
                handleLogin();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LoginScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refresh();
    QWidget::changeEvent(event);
}

// --- Sign-in -------------------------------------------------------------------------------------

void LoginScreen::handleLogin() {
    if (_isLoading) return;
    const std::string userId = normalizeLoginUserId(_userId->text().toStdString());
    const bool useSaved = _usingSavedPassword && _savedPasswordUserId == userId && _savedPassword.has_value();
    const std::string password = useSaved ? *_savedPassword : _password->text().toStdString();
    if (userId.empty() || password.empty()) {
        (userId.empty() ? _userId : _password)->setFocus();
        SnackBar::showMessage(this, qs(loginTexts().enterAllCredentials));
        return;
    }
    recordTypedPasswordAttempt();
    _isLoading = true;
    _sessionNotice.reset();
    refresh();

    AppConfig& config = _config;
    std::function<std::shared_ptr<AuthService>()> authGetter = _options.auth;
    std::function<std::shared_ptr<LibraryService>()> libraryGetter = _options.library;
    if (!authGetter) authGetter = [&config] { return dynamic_cast<ServiceBackendManager&>(config.backendManager()).auth(); };
    if (!libraryGetter) {
        libraryGetter = [&config] { return dynamic_cast<ServiceBackendManager&>(config.backendManager()).library(); };
    }
    auto vault = vaultAvailable() ? _options.vault : nullptr;
    const bool remember = _rememberPassword;
    const bool usingSaved = _usingSavedPassword;
    const std::string savedUserId = _savedPasswordUserId.value_or(userId);

    runInBackground(
        this,
        [&config, authGetter, libraryGetter, vault, userId, password, remember, usingSaved, savedUserId] {
            // A change of mode, endpoint or language made since start-up takes effect first.
            config.backendManager().rebuildServices(
                {.mode = config.mode(), .apiEndpoint = config.apiEndpoint(), .language = config.language()});
            const std::string mode = loginCredentialMode(config.mode());
            const std::string scope = loginCredentialScope(config.mode(), config.apiEndpoint());
            auto service = authGetter();
            if (!service) throw std::runtime_error("No sign-in service is available.");
            SupportLogger::log("LoginScreen: Attempting login for " + userId);
            const ServiceResult<LmsUser> result = service->login(userId, password);
            SignInOutcome outcome;
            if (!result.success || !result.data) {
                SupportLogger::log("LoginScreen: Login FAILED for " + userId + ": " + result.message.value_or(""));
                if (usingSaved) forgetRemembered(vault.get(), mode, scope, savedUserId);
                outcome.message = result.message;
                outcome.errorCode = result.errorCode;
                outcome.forgotSavedPassword = usingSaved;
                return outcome;
            }
            outcome.signedIn = true;
            outcome.gate = completeSignIn(config, *service, libraryGetter, *result.data, [&] {
                SupportLogger::log("LoginScreen: Login SUCCESS for " + userId);
                if (remember && vault) {
                    vault->save(mode, password, scope, userId);
                    SupportLogger::log("LoginScreen: Remembered password saved for " + userId);
                } else {
                    forgetRemembered(vault.get(), mode, scope, userId);
                }
                config.setLastLoginUserId(userId);
            });
            return outcome;
        },
        [this](SignInOutcome outcome) { finishSignIn(outcome); },
        [this](std::exception_ptr failure) {
            SupportLogger::log("LoginScreen: Login EXCEPTION: " + failureLogText(failure));
            _isLoading = false;
            refresh();
            failSignIn(qs(loginTexts().unexpectedError));
        });
}

void LoginScreen::finishSignIn(const SignInOutcome& outcome) {
    _isLoading = false;
    if (outcome.signedIn) {
        // A refusal of an earlier attempt must not follow the user onto the dashboard.
        if (SnackBar* refusal = SnackBar::current(this)) refusal->dismiss();
        refresh();
        route(outcome.gate);
        return;
    }
    if (outcome.forgotSavedPassword) {
        forgetSavedPasswordState();
        _typedAttemptsBeforeReveal = 2;
        setPasswordSilently({});
    }
    refresh();
    const SignInTexts& t = loginTexts();
    failSignIn(QString::fromStdString(loginServiceMessage(_config.mode(), LocalizationScope::current().language(),
                                                          outcome.message, t.invalidCredentials, outcome.errorCode)));
}

void LoginScreen::failSignIn(const QString& message) {
    SnackBar::showNotification(this, message, AppNotificationType::error);
}

void LoginScreen::route(const StaffGateDecision& decision) {
    ScreenStack* stack = ScreenStack::of(this);
    if (!stack) return;
    AppConfig& config = _config;
    switch (decision.route) {
        case StaffGateDecision::Route::Dashboard:
            stack->replaceWithRoute(this, QString::fromLatin1(AppRoutes::dashboard));
            return;
        case StaffGateDecision::Route::ForcePasswordChange:
            stack->replace(this, new ForcePasswordChangeScreen(config, auth()));
            return;
        case StaffGateDecision::Route::StaffAccessGate:
            stack->replace(this, new StaffAccessGateScreen(config, auth(), QString::fromStdString(decision.status)));
            return;
    }
}

// --- Browser sign-in -----------------------------------------------------------------------------

void LoginScreen::handleSocialLogin(const std::string& provider) {
    if (_config.mode() != AppMode::Cloud || _isLoading) return;
    _isLoading = true;
    _socialProvider = provider;
    refresh();
    const SignInTexts& t = loginTexts();
    const SocialCallbackPageTexts success{t.callbackSuccessHeading, t.callbackSuccessMessage};
    const SocialCallbackPageTexts failure{t.callbackFailureHeading, t.callbackFailureMessage};
    const std::string successHeading(success.heading), successMessage(success.message);
    const std::string failureHeading(failure.heading), failureMessage(failure.message);
    _listener = new SignInCallbackListener(
        [=](const SignInCallbackListener::Parameters& parameters) {
            const bool ok = evaluateSocialCallback(parameters, provider).succeeded();
            return socialCallbackHtml(ok, ok ? SocialCallbackPageTexts{successHeading, successMessage}
                                             : SocialCallbackPageTexts{failureHeading, failureMessage});
        },
        [this, provider](const SignInCallbackListener::Parameters& parameters) {
            // Leave the socket's handler before the sign-in goes on.
            QTimer::singleShot(0, this, [this, provider, parameters] { finishSocialCallback(provider, parameters); });
        },
        this);
    if (!_listener->listen()) {
        failSignIn(_listener->errorString());
        endSocialSignIn();
        return;
    }
    const std::string address =
        socialSignInAddress(backendWebUrl(_config.apiEndpoint(), publicCloudWebUrl()), provider, _listener->port());
    const QUrl url(QString::fromStdString(address));
    const bool opened = _options.openUrl ? _options.openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        failSignIn(qs(t.unableToOpenBrowser));
        endSocialSignIn();
        return;
    }
    _socialTimeout->start(_options.socialTimeoutMs, [this] {
        failSignIn(qs(loginTexts().socialTimedOut));
        endSocialSignIn();
    });
}

void LoginScreen::finishSocialCallback(const std::string& provider, const std::map<std::string, std::string>& parameters) {
    if (!_isLoading || _socialProvider != provider) return;
    _socialTimeout->cancel();
    if (_listener) _listener->close();
    const SignInTexts& t = loginTexts();
    const SocialCallbackVerdict verdict = evaluateSocialCallback(parameters, provider);
    if (!verdict.succeeded()) {
        failSignIn(qs(verdict.outcome == SocialCallbackVerdict::Outcome::AccountNotFound ? t.accountNotFound
                                                                                          : t.identityVerificationFailed));
        endSocialSignIn();
        return;
    }
    AppConfig& config = _config;
    auto service = auth();
    runInBackground(
        this,
        [&config, service, provider, code = verdict.code] {
            if (!service) throw std::runtime_error("No sign-in service is available.");
            const ServiceResult<LmsUser> result = service->socialCodeLogin(provider, code);
            SignInOutcome outcome;
            if (!result.success || !result.data) {
                outcome.message = result.message;
                outcome.errorCode = result.errorCode;
                return outcome;
            }
            outcome.signedIn = true;
            outcome.gate = completeSignIn(config, *service, {}, *result.data);
            return outcome;
        },
        [this](SignInOutcome outcome) {
            endSocialSignIn();
            finishSignIn(outcome);
        },
        [this](std::exception_ptr failure) {
            endSocialSignIn();
            QString text = QString::fromStdString(describeFailure(failure));
            if (text.startsWith(QStringLiteral("Exception:"))) text = text.mid(10).trimmed();
            failSignIn(text);
        });
}

void LoginScreen::endSocialSignIn() {
    _socialTimeout->cancel();
    if (_listener) {
        _listener->close();
        _listener->deleteLater();
        _listener = nullptr;
    }
    _isLoading = false;
    _socialProvider.reset();
    refresh();
}

// --- Tools of the top bar and the card ------------------------------------------------------------

void LoginScreen::toggleTheme() {
    AppConfig& config = _config;
    const ThemeMode next = AppTheme::isDarkActive() ? ThemeMode::Light : ThemeMode::Dark;
    runInBackground(this, [&config, next] { config.setThemeModeForLogin(next); }, [] {});
}

void LoginScreen::showLanguageDialog() {
    auto* dialog = new LanguageDialog(_config.language(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    AppConfig& config = _config;
    connect(dialog, &LanguageDialog::languageChosen, this, [this, &config](const QString& code) {
        const std::string language = code.toStdString();
        runInBackground(this, [&config, language] { config.setLanguage(language); }, [] {});
    });
    dialog->open();
}

void LoginScreen::showAbout() {
    auto* dialog = new AboutScreen(_config, AboutScreenOptions{}, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void LoginScreen::handleForgotPassword() {
    if (_config.mode() == AppMode::Cloud) {
        QUrl url(QString::fromStdString(backendWebUrl(_config.apiEndpoint(), publicCloudWebUrl()) + "/forgot-password"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("theme"), AppTheme::isDarkActive() ? QStringLiteral("dark") : QStringLiteral("light"));
        const QString user = QString::fromStdString(normalizeLoginUserId(_userId->text().toStdString()));
        if (user.contains(QLatin1Char('@'))) query.addQueryItem(QStringLiteral("email"), user);
        url.setQuery(query);
        if (_options.openUrl) {
            _options.openUrl(url);
        } else {
            QDesktopServices::openUrl(url);
        }
        return;
    }
    auto* dialog = new ForgotPasswordDialog([this] { return auth(); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace shelvora

#include "moc_login_screen.cpp"
