#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QThreadPool>

#include <memory>

#include "core/config/app_config.h"
#include "core/services/login_credential_vault.h"
#include "core/services/security_service.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/presentation/login_screen.h"
#include "support/app_config_fakes.h"
#include "support/memory_credential_store.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {

// The login screen in a screen stack over a real AppConfig on fakes, a stub sign-in service, a
// stub library service and an in-memory secure store. "/dashboard" is a plain label.
class LoginScreenTest : public UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        SecurityService::configureKeys({[] { return std::string("salt"); },
                                        [] { return std::string("0123456789abcdef0123456789ABCDEF"); }});
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        vault = std::make_shared<LoginCredentialVault>(*store);
        options.vault = vault;
        options.auth = [this] { return auth; };
        options.library = [this] { return library; };
        options.takeSessionNotice = [this] { return std::exchange(notice, std::nullopt); };
        stack = std::make_unique<ScreenStack>();
        stack->setRoute(QString::fromLatin1(AppRoutes::login), [this] { return new LoginScreen(*config, options); });
        stack->setRoute(QString::fromLatin1(AppRoutes::dashboard), [] {
            auto* dashboard = new QLabel(QStringLiteral("dashboard"));
            dashboard->setObjectName(QStringLiteral("dashboard"));
            return dashboard;
        });
        stack->resize(900, 760);
    }
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        SecurityService::configureKeys({});
        UiStateFixture::TearDown();
    }

    LoginScreen* open() {
        stack->show();
        screen = qobject_cast<LoginScreen*>(stack->showRoute(QString::fromLatin1(AppRoutes::login)));
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(30);
        return screen;
    }
    bool onDashboard() const { return stack->currentWidget() && stack->currentWidget()->objectName() == "dashboard"; }
    QString snack() const {
        auto* bar = SnackBar::current(stack.get());
        return bar ? bar->text() : QString();
    }
    void settle() {
        processEventsUntil([this] { return !stack->currentWidget() || !qobject_cast<LoginScreen*>(stack->currentWidget()) ||
                                           !screen->isLoading(); });
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(20);
    }
    static LmsUser adminUser() {
        LmsUser user;
        user.id = "1";
        user.name = "Rahim Uddin";
        user.email = "rahim@city-lib.org";
        user.isSystemAdmin = true;
        return user;
    }

    IsolatedDataFolder _folder;
    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    std::shared_ptr<LoginCredentialVault> vault;
    std::shared_ptr<StubAuthService> auth = std::make_shared<StubAuthService>();
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::optional<std::string> notice;
    LoginScreenOptions options;
    std::unique_ptr<ScreenStack> stack;
    LoginScreen* screen = nullptr;
};

}  // namespace shelvora::testing
