#include "features/auth/presentation/sign_in_gate_screens.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/services/interfaces/auth_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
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
    auto* note = new QLabel(LocalizationScope::text(reason) + QStringLiteral("\n") + LocalizationScope::text(t.notYetAvailable), this);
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
    column->addWidget(logoutButton, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void SignInGateScreen::logout() {
    AppConfig& config = _config;
    auto auth = _auth;
    runInBackground(this, [&config, auth] { undoSignIn(config, auth.get()); }, [this] {
        if (auto* stack = ScreenStack::of(this)) stack->replaceWithRoute(this, QString::fromLatin1(AppRoutes::login));
    });
}

}  // namespace shelvora
