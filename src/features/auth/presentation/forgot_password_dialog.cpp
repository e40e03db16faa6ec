#include "features/auth/presentation/forgot_password_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/localization/service_message_localizer.h"
#include "core/services/interfaces/auth_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/auth/domain/login_rules.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

const SignInTexts& forgotTexts() { return LocalizationScope::current().signIn(); }

QString localizedServiceText(const std::optional<std::string>& message, std::string_view fallback,
                             const std::optional<std::string>& code) {
    const std::string text = message && !trim(*message).empty() ? *message : std::string(fallback);
    return QString::fromStdString(ServiceMessageLocalizer::localize(LocalizationScope::current().language(), text, code));
}

std::string normalizedEmail(const QLineEdit* field) { return toLowerAscii(trim(field->text().toStdString())); }

}  // namespace

ForgotPasswordDialog::ForgotPasswordDialog(std::function<std::shared_ptr<AuthService>()> auth, QWidget* parent)
    : QDialog(parent), _auth(std::move(auth)) {
    setObjectName(QStringLiteral("forgot_password_dialog"));
    setModal(true);
    setFixedWidth(460);
    const SignInTexts& t = forgotTexts();
    setWindowTitle(LocalizationScope::text(t.forgotTitle));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("🔐  ") + LocalizationScope::text(t.forgotTitle), this);
    title->setFont(AppTheme::textFont(20, QFont::Bold));
    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("forgot-close"));
    _close->setText(QStringLiteral("✕"));
    _close->setToolTip(LocalizationScope::text(t.close));
    connect(_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(title, 1);
    header->addWidget(_close);
    column->addLayout(header);
    auto* intro = new QLabel(LocalizationScope::text(t.forgotIntro), this);
    intro->setWordWrap(true);
    AppTheme::setTextRole(intro, TextRole::BodyMedium);
    column->addWidget(intro);
    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("forgot-message"));
    _message->setWordWrap(true);
    column->addWidget(_message);

    const auto field = [this](const char* name, std::string_view label, bool obscured) {
        auto* edit = new QLineEdit(this);
        field_limits::limitField(edit, field_bounds::TextKind::Email);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(LocalizationScope::text(label));
        edit->setAccessibleName(LocalizationScope::text(label));
        edit->setMinimumHeight(46);
        if (obscured) edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    const auto action = [this](const char* name, std::string_view label, void (ForgotPasswordDialog::*slot)()) {
        auto* button = new QPushButton(LocalizationScope::text(label), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumHeight(50);
        button->setDefault(true);
        connect(button, &QPushButton::clicked, this, slot);
        _actions.append(button);
        return button;
    };
    _pages = new QStackedWidget(this);
    auto* emailPage = new QWidget(_pages);
    auto* emailColumn = new QVBoxLayout(emailPage);
    emailColumn->setContentsMargins(0, 0, 0, 0);
    _email = field("forgot-email", t.emailAddress, false);
    emailColumn->addWidget(_email);
    emailColumn->addWidget(action("forgot-send", t.sendOtp, &ForgotPasswordDialog::sendOtp));
    auto* otpPage = new QWidget(_pages);
    auto* otpColumn = new QVBoxLayout(otpPage);
    otpColumn->setContentsMargins(0, 0, 0, 0);
    _otp = field("forgot-otp", t.otp, false);
    _otp->setInputMethodHints(Qt::ImhDigitsOnly);
    otpColumn->addWidget(_otp);
    otpColumn->addWidget(action("forgot-verify", t.verifyOtp, &ForgotPasswordDialog::verifyOtp));
    _changeEmail = new QPushButton(LocalizationScope::text(t.changeEmail), otpPage);
    _changeEmail->setObjectName(QStringLiteral("forgot-change-email"));
    AppTheme::setButtonVariant(_changeEmail, ButtonVariant::Text);
    connect(_changeEmail, &QPushButton::clicked, this, [this] { showStep(Step::Email); });
    otpColumn->addWidget(_changeEmail, 0, Qt::AlignHCenter);
    auto* passwordPage = new QWidget(_pages);
    auto* passwordColumn = new QVBoxLayout(passwordPage);
    passwordColumn->setContentsMargins(0, 0, 0, 0);
    _newPassword = field("forgot-new-password", t.newPassword, true);
    _confirmPassword = field("forgot-confirm-password", t.confirmPassword, true);
    passwordColumn->addWidget(_newPassword);
    passwordColumn->addWidget(_confirmPassword);
    passwordColumn->addWidget(action("forgot-save", t.savePassword, &ForgotPasswordDialog::resetPassword));
    auto* donePage = new QWidget(_pages);
    auto* doneColumn = new QVBoxLayout(donePage);
    doneColumn->setContentsMargins(0, 0, 0, 0);
    auto* back = new QPushButton(LocalizationScope::text(t.backToLogin), donePage);
    back->setObjectName(QStringLiteral("forgot-back"));
    back->setMinimumHeight(50);
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    doneColumn->addWidget(back);
    for (auto* page : {emailPage, otpPage, passwordPage, donePage}) _pages->addWidget(page);
    column->addWidget(_pages);
    connect(_email, &QLineEdit::returnPressed, this, &ForgotPasswordDialog::sendOtp);
    connect(_otp, &QLineEdit::returnPressed, this, &ForgotPasswordDialog::verifyOtp);
    connect(_confirmPassword, &QLineEdit::returnPressed, this, &ForgotPasswordDialog::resetPassword);
    refresh();
}

void ForgotPasswordDialog::reject() {
    if (!_busy) QDialog::reject();
}

QString ForgotPasswordDialog::errorText() const { return _error; }
QString ForgotPasswordDialog::infoText() const { return _info; }

void ForgotPasswordDialog::showStep(Step step) {
    if (_busy) return;
    _step = step;
    refresh();
}

void ForgotPasswordDialog::setError(const QString& text) {
    _error = text;
    refresh();
}

void ForgotPasswordDialog::refresh() {
    _pages->setCurrentIndex(static_cast<int>(_step));
    const bool error = !_error.isEmpty();
    _message->setVisible(error || !_info.isEmpty());
    _message->setText(error ? _error : _info);
    _message->setStyleSheet(error ? QStringLiteral("QLabel { color: #ef4444; background: rgba(239,68,68,0.12); border-radius: 10px; padding: 10px; }")
                                  : QStringLiteral("QLabel { color: #0d9488; background: rgba(20,184,166,0.12); border-radius: 10px; padding: 10px; }"));
    for (auto* edit : {_email, _otp, _newPassword, _confirmPassword}) edit->setEnabled(!_busy);
    for (auto* button : _actions) button->setEnabled(!_busy);
    _close->setEnabled(!_busy);
    _changeEmail->setEnabled(!_busy);
    QWidget* focus = _step == Step::Email ? _email : _step == Step::Otp ? _otp : _newPassword;
    if (!_busy && _step != Step::Done && isVisible()) focus->setFocus();
}

template <typename Call, typename OnResult>
void ForgotPasswordDialog::run(Call call, OnResult onResult, std::string_view fallback) {
    _busy = true;
    _error.clear();
    _info.clear();
    refresh();
    auto auth = _auth ? _auth() : nullptr;
    const std::string failureText(fallback);
    runInBackground(
        this,
        [auth, call] {
            if (!auth) throw std::runtime_error("No sign-in service is available.");
            return call(*auth);
        },
        [this, onResult](auto result) {
            _busy = false;
            onResult(result);
            refresh();
        },
        [this, failureText](std::exception_ptr) {
            // A call that throws leaves the busy state so the user can retry or close.
            _busy = false;
            setError(LocalizationScope::text(failureText));
        });
}

void ForgotPasswordDialog::sendOtp() {
    const SignInTexts& t = forgotTexts();
    const std::string email = normalizedEmail(_email);
    if (_busy) return;
    if (email.empty() || email.find('@') == std::string::npos) return setError(LocalizationScope::text(t.invalidEmail));
    run([email](AuthService& auth) { return auth.requestPasswordResetOtp(email); },
        [this](const ServiceResult<NoData>& result) {
            const SignInTexts& texts = forgotTexts();
            if (result.success) {
                _info = localizedServiceText(result.message, texts.otpSent, result.errorCode);
                _step = Step::Otp;
            } else {
                _error = localizedServiceText(result.message, texts.sendOtpFailed, result.errorCode);
            }
        },
        t.sendOtpFailed);
}

void ForgotPasswordDialog::verifyOtp() {
    const SignInTexts& t = forgotTexts();
    const std::string email = normalizedEmail(_email);
    const std::string code = trim(_otp->text().toStdString());
    if (_busy) return;
    if (code.empty()) return setError(LocalizationScope::text(t.enterOtp));
    run([email, code](AuthService& auth) { return auth.verifyPasswordResetOtp(email, code); },
        [this](const ServiceResult<std::string>& result) {
            const SignInTexts& texts = forgotTexts();
            if (result.success && result.data && !result.data->empty()) {
                _resetToken = result.data;
                _info = LocalizationScope::text(texts.otpVerified);
                _step = Step::Password;
            } else {
                _error = localizedServiceText(result.message, texts.invalidOtp, result.errorCode);
            }
        },
        t.invalidOtp);
}

void ForgotPasswordDialog::resetPassword() {
    const SignInTexts& t = forgotTexts();
    if (_busy) return;
    const std::string password = _newPassword->text().toStdString();
    const std::string confirm = _confirmPassword->text().toStdString();
    if (const auto problem = checkResetPassword(password, confirm, _resetToken)) {
        return setError(LocalizationScope::text(*problem == NewPasswordProblem::Length     ? t.passwordLength
                                                : *problem == NewPasswordProblem::Mismatch ? t.passwordsDoNotMatch
                                                                                           : t.resetExpired));
    }
    const std::string email = normalizedEmail(_email);
    const std::string token = *_resetToken;
    run([email, password, token](AuthService& auth) { return auth.resetPassword(email, password, token); },
        [this](const ServiceResult<NoData>& result) {
            const SignInTexts& texts = forgotTexts();
            if (result.success) {
                _info = localizedServiceText(result.message, texts.passwordUpdated, result.errorCode);
                _step = Step::Done;
            } else {
                _error = localizedServiceText(result.message, texts.updatePasswordFailed, result.errorCode);
            }
        },
        t.updatePasswordFailed);
}

}  // namespace shelvora

#include "moc_forgot_password_dialog.cpp"
