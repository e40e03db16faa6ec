#include "features/auth/presentation/sign_in_gate_screens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/services/interfaces/auth_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "features/auth/domain/login_rules.h"
#include "features/auth/domain/login_session_context.h"

namespace shelvora {

SignInGateScreen::SignInGateScreen(AppConfig& config, std::shared_ptr<AuthService> auth, Kind kind, QString status,
                                   QWidget* parent)
    : QWidget(parent), _config(config), _auth(std::move(auth)), _kind(kind), _status(std::move(status)) {
    setObjectName(kind == Kind::ForcePasswordChange ? QStringLiteral("forcePasswordChangeScreen")
                                                    : QStringLiteral("staffAccessGateScreen"));
    const SignInTexts& t = LocalizationScope::current().signIn();
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    auto* title = new QLabel(LocalizationScope::text(kind == Kind::ForcePasswordChange ? t.forcePasswordTitle
                                                                                        : t.staffGateTitle), this);
    title->setFont(AppTheme::textFont(24, QFont::Bold));
    title->setAlignment(Qt::AlignHCenter);
    std::string_view reason = t.forcePasswordNote;
    if (kind == Kind::StaffAccessGate) {
        reason = _status == QLatin1String("blocked")      ? t.staffGateBlocked
                 : _status == QLatin1String("restricted") ? t.staffGateRestricted
                                                          : t.staffGateRoleInactive;
    }
    auto* note = new QLabel(LocalizationScope::text(reason), this);
    note->setObjectName(QStringLiteral("gate-reason"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignHCenter);
    auto* logoutButton = new QPushButton(LocalizationScope::text(t.logout), this);
    logoutButton->setObjectName(QStringLiteral("gate-logout"));
    logoutButton->setMinimumSize(180, 44);
    connect(logoutButton, &QPushButton::clicked, this, &SignInGateScreen::logout);
    column->addWidget(title);
    column->addSpacing(12);
    column->addWidget(note);
    column->addSpacing(20);
    if (kind == Kind::ForcePasswordChange) buildPasswordForm(column);
    column->addWidget(logoutButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void SignInGateScreen::buildPasswordForm(QVBoxLayout* column) {
    const SignInTexts& t = LocalizationScope::current().signIn();
    auto makeField = [this](const char* name, std::string_view placeholder) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setEchoMode(QLineEdit::Password);
        field->setPlaceholderText(LocalizationScope::text(placeholder));
        field->setFixedWidth(320);
        field->setMinimumHeight(40);
        return field;
    };
    _newPassword = makeField("force-new-password", t.newPassword);
    _confirmPassword = makeField("force-confirm-password", t.confirmPassword);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("force-password-error"));
    _error->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    _error->setAlignment(Qt::AlignHCenter);
    _error->setWordWrap(true);
    _error->hide();
    _save = new QPushButton(LocalizationScope::text(t.savePassword), this);
    _save->setObjectName(QStringLiteral("force-save-password"));
    _save->setMinimumSize(180, 44);
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    connect(_save, &QPushButton::clicked, this, &SignInGateScreen::savePassword);
    connect(_confirmPassword, &QLineEdit::returnPressed, this, &SignInGateScreen::savePassword);
    column->addWidget(_newPassword, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(_confirmPassword, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(_error);
    column->addSpacing(12);
    column->addWidget(_save, 0, Qt::AlignHCenter);
    column->addSpacing(8);
}

void SignInGateScreen::showError(const QString& text) {
    _error->setText(text);
    _error->setVisible(!text.isEmpty());
}

void SignInGateScreen::savePassword() {
    if (_kind != Kind::ForcePasswordChange || _saving) return;
    const SignInTexts& t = LocalizationScope::current().signIn();
    const std::string password = _newPassword->text().toStdString();
    if (!passwordLengthAccepted(password)) return showError(LocalizationScope::text(t.passwordLength));
    if (password != _confirmPassword->text().toStdString())
        return showError(LocalizationScope::text(t.forcePasswordMismatch));
    showError({});
    _saving = true;
    _save->setEnabled(false);
    AppConfig& config = _config;
    auto auth = _auth;
    const QString fallback = LocalizationScope::text(t.forcePasswordSaveFailed);
    runInBackground(
        this,
        [&config, auth, password]() -> std::optional<std::string> {
            if (!auth) return std::string();
            const ServiceResult<LmsUser> result = auth->forcePasswordChange(password);
            if (!result.success || !result.data) return result.message.value_or(std::string());
            refreshSessionAfterPasswordChange(config, *result.data);
            return std::nullopt;
        },
        [this, fallback](std::optional<std::string> failure) {
            _saving = false;
            _save->setEnabled(true);
            if (failure) return showError(failure->empty() ? fallback : QString::fromStdString(*failure));
            if (auto* stack = ScreenStack::of(this)) stack->replaceWithRoute(this, QString::fromLatin1(AppRoutes::dashboard));
        },
        [this, fallback](std::exception_ptr) {
            _saving = false;
            _save->setEnabled(true);
            showError(fallback);
        });
}

void SignInGateScreen::logout() {
    AppConfig& config = _config;
    auto auth = _auth;
    runInBackground(this, [&config, auth] { undoSignIn(config, auth.get()); }, [this] {
        if (auto* stack = ScreenStack::of(this)) stack->replaceWithRoute(this, QString::fromLatin1(AppRoutes::login));
    });
}

}  // namespace shelvora

#include "moc_sign_in_gate_screens.cpp"
