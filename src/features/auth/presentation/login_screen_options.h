#pragma once

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/widgets/window_control.h"

namespace shelvora {

class AuthService;
class LibraryService;
class LoginCredentialVault;

// What the login screen reaches outside itself. Unset service hooks take the application's
// services from AppConfig's backend manager; tests pass stubs.
struct LoginScreenOptions {
    WindowControl window = WindowControl::inert();
    // Remembered passwords; null or unavailable: the "Remember password" box is disabled.
    std::shared_ptr<LoginCredentialVault> vault;
    std::function<std::shared_ptr<AuthService>()> auth;
    std::function<std::shared_ptr<LibraryService>()> library;
    // Reads and forgets the stored sign-out notice.
    std::function<std::optional<std::string>()> takeSessionNotice;
    // Opens an address in the user's browser; unset: the desktop's default browser.
    std::function<bool(const QUrl&)> openUrl;
    // How long a browser sign-in waits for the browser to come back.
    int socialTimeoutMs = 180 * 1000;
};

}  // namespace shelvora
