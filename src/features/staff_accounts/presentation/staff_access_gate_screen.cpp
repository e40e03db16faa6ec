#include "features/staff_accounts/presentation/staff_access_gate_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/services/interfaces/auth_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/async_task.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/status_icons.h"
#include "features/auth/domain/login_rules.h"
#include "features/auth/domain/login_session_context.h"
#include "features/auth/presentation/sign_in_icons.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "features/staff_accounts/presentation/staff_accounts_page_cells.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

const SignInTexts& gateTexts() { return LocalizationScope::current().signIn(); }
QString gateText(std::string_view text) { return LocalizationScope::text(text); }

// What a successful change leads to: the access check without the password step.
struct GateRoute {
    bool gate = false;
    std::string status;
};

}  // namespace

GateShell::GateShell(const QPixmap& icon, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("gate-shell"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(24, 24, 24, 24);
    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("gate-card"));
    AppTheme::setCard(card);
    card->setMaximumWidth(540);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 28);
    column->setSpacing(14);
    auto* tile = new QLabel(card);
    tile->setObjectName(QStringLiteral("gate-icon"));
    tile->setFixedSize(64, 64);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(icon);
    tile->setStyleSheet(QStringLiteral("QLabel{background:rgba(20,184,166,0.14);border-radius:20px;}"));
    column->addWidget(tile, 0, Qt::AlignHCenter);
    _title = new QLabel(title, card);
    _title->setObjectName(QStringLiteral("gate-title"));
    _title->setFont(AppTheme::textFont(24, QFont::Black));
    _title->setAlignment(Qt::AlignHCenter);
    _title->setWordWrap(true);
    column->addWidget(_title);
    _message = new QLabel(message, card);
    _message->setObjectName(QStringLiteral("gate-reason"));
    _message->setAlignment(Qt::AlignHCenter);
    _message->setWordWrap(true);
    column->addWidget(_message);
    _actions = new QVBoxLayout;
    _actions->setSpacing(12);
    column->addSpacing(6);
    column->addLayout(_actions);
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(card);
    middle->addStretch(1);
    centre->addStretch(1);
    centre->addLayout(middle, 100);
    centre->addStretch(1);
    scroll->setWidget(page);
}

GateMessage::GateMessage(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("gate-message"));
    setStyleSheet(QStringLiteral("#gate-message{background:rgba(220,38,38,0.10);border:1px solid rgba(220,38,38,0.35);"
                                 "border-radius:12px;}"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    _text = new QLabel(this);
    _text->setObjectName(QStringLiteral("gate-message-text"));
    _text->setWordWrap(true);
    _text->setStyleSheet(QStringLiteral("color:#dc2626;font-weight:700;"));
    row->addWidget(_text, 1);
    hide();
}

void GateMessage::setMessage(const QString& text) {
    _text->setText(text);
    setVisible(!text.isEmpty());
}

QString GateMessage::message() const { return isHidden() ? QString() : _text->text(); }

// --- Access gate ---------------------------------------------------------------------------------

StaffAccessGateScreen::StaffAccessGateScreen(AppConfig& config, std::shared_ptr<AuthService> auth, QString status,
                                             QWidget* parent)
    : QWidget(parent), _config(config), _auth(std::move(auth)), _status(std::move(status)) {
    setObjectName(QStringLiteral("staffAccessGateScreen"));
    const SignInTexts& t = gateTexts();
    const QString lower = _status.toLower();
    const bool blocked = lower == QLatin1String("blocked");
    const std::string_view message = lower == QLatin1String("role_inactive") ? t.staffGateRoleInactive
                                     : blocked                               ? t.staffGateBlocked
                                                                             : t.staffGateRestricted;
    const QPixmap icon = blocked ? StatusIcons::errorCircle(34, QColor(0xdc, 0x26, 0x26))
                                 : ControlIcons::warningTriangle(34, QColor(0xd9, 0x77, 0x06));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _shell = new GateShell(icon, gateText(t.staffGateTitle), gateText(message), this);
    layout->addWidget(_shell);
    _logout = new QPushButton(gateText(t.logout), _shell);
    _logout->setObjectName(QStringLiteral("gate-logout"));
    _logout->setMinimumHeight(52);
    _logout->setStyleSheet(catalogueOutlinedButtonStyle());
    connect(_logout, &QPushButton::clicked, this, &StaffAccessGateScreen::logout);
    _shell->actions()->addWidget(_logout);
}

void StaffAccessGateScreen::logout() {
    if (_leaving) return;
    _leaving = true;
    _logout->setEnabled(false);
    SupportLogger::action("StaffAccessGateScreen", "logout");
    AppConfig& config = _config;
    auto auth = _auth;
    // Signing out clears the session user and, with it, the local store's actor.
    runInBackground(this, [&config, auth] { undoSignIn(config, auth.get()); }, [this] {
        if (auto* stack = ScreenStack::of(this)) stack->replaceWithRoute(this, QString::fromLatin1(AppRoutes::login));
    });
}

// --- Forced password change ----------------------------------------------------------------------

ForcePasswordChangeScreen::ForcePasswordChangeScreen(AppConfig& config, std::shared_ptr<AuthService> auth,
                                                     QWidget* parent)
    : QWidget(parent), _config(config), _auth(std::move(auth)) {
    setObjectName(QStringLiteral("forcePasswordChangeScreen"));
    const SignInTexts& t = gateTexts();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _shell = new GateShell(SignInIcons::lock(32, QColor(0x0f, 0x76, 0x6e)), gateText(t.forcePasswordTitle),
                           gateText(t.forcePasswordNote), this);
    layout->addWidget(_shell);
    _error = new GateMessage(_shell);
    _shell->actions()->addWidget(_error);
    auto makeField = [this](const char* name, std::string_view label) {
        auto* caption = new QLabel(gateText(label), _shell);
        caption->setStyleSheet(QStringLiteral("font-weight:700;"));
        _shell->actions()->addWidget(caption);
        auto* field = new QLineEdit(_shell);
        field_limits::limitField(field, field_bounds::TextKind::Name);
        field->setObjectName(QString::fromLatin1(name));
        field->setEchoMode(QLineEdit::Password);
        field->setMinimumHeight(44);
        _shell->actions()->addWidget(field);
        return field;
    };
    _newPassword = makeField("force-new-password", t.newPassword);
    _confirmPassword = makeField("force-confirm-password", t.confirmPassword);
    _save = new QPushButton(staffText(&StaffAccountTexts::save), _shell);
    _save->setObjectName(QStringLiteral("force-save-password"));
    _save->setMinimumHeight(48);
    _save->setIcon(ControlIcons::icon(ControlIcons::check(18, Qt::white)));
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    _shell->actions()->addSpacing(4);
    _shell->actions()->addWidget(_save);
    connect(_save, &QPushButton::clicked, this, &ForcePasswordChangeScreen::save);
    connect(_confirmPassword, &QLineEdit::returnPressed, this, &ForcePasswordChangeScreen::save);
}

QString ForcePasswordChangeScreen::error() const { return _error->message(); }

void ForcePasswordChangeScreen::showError(const QString& text) { _error->setMessage(text); }

void ForcePasswordChangeScreen::setSaving(bool saving) {
    _saving = saving;
    _save->setEnabled(!saving);
    if (saving && !_spinner) {
        _spinner = new ButtonIconSpinner(_save, Qt::white);
    } else if (!saving && _spinner) {
        delete _spinner;
        _spinner = nullptr;
    }
}

void ForcePasswordChangeScreen::save() {
    if (_saving) return;
    const SignInTexts& t = gateTexts();
    const std::string password = _newPassword->text().toStdString();
    if (!passwordLengthAccepted(password)) return showError(gateText(t.passwordLength));
    if (_confirmPassword->text().toStdString() != password) return showError(gateText(t.forcePasswordMismatch));
    setSaving(true);
    showError({});
    AppConfig& config = _config;
    auto auth = _auth;
    const QString fallback = gateText(t.forcePasswordSaveFailed);
    struct Outcome {
        std::optional<std::string> failure;  // set: the change did not go through
        GateRoute route;
    };
    runInBackground(
        this,
        [&config, auth, password]() -> Outcome {
            if (!auth) return {std::string(), {}};
            const ServiceResult<LmsUser> result = auth->forcePasswordChange(password);
            if (!result.success || !result.data) return {result.message.value_or(std::string()), {}};
            refreshSessionAfterPasswordChange(config, *result.data);
            // The password is settled: only the access of the active library is left to check.
            LmsUser user = *result.data;
            user.mustChangePassword = false;
            const StaffGateDecision decision = decideStaffGate(user, config.activeLibraryId());
            return {std::nullopt, {decision.route == StaffGateDecision::Route::StaffAccessGate, decision.status}};
        },
        [this, fallback](Outcome outcome) {
            if (outcome.failure) {
                setSaving(false);
                const QString message = QString::fromStdString(trim(*outcome.failure));
                return showError(message.isEmpty() ? fallback : message);
            }
            auto* stack = ScreenStack::of(this);
            if (!stack) return;
            if (outcome.route.gate) {
                stack->replace(this, new StaffAccessGateScreen(_config, _auth, QString::fromStdString(outcome.route.status)));
            } else {
                stack->replaceWithRoute(this, QString::fromLatin1(AppRoutes::dashboard));
            }
        },
        [this, fallback](std::exception_ptr failure) {
            SupportLogger::error("ForcePasswordChangeScreen", "forcePasswordChange", failureLogText(failure));
            setSaving(false);
            showError(fallback);
        });
}

}  // namespace shelvora

#include "moc_staff_access_gate_screen.cpp"
