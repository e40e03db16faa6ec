#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace shelvora {

class CloudSessionService;

// The one-shot timer the guard arms; the dashboard hands in a UI timer, tests a fake one.
class SessionGuardTimer {
public:
    virtual ~SessionGuardTimer() = default;
    // Replaces a pending run.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) = 0;
    virtual void cancel() = 0;
};

// What a server touch answered.
struct SessionTouchOutcome {
    bool success = true;
    std::optional<std::string> message;
    std::optional<std::string> errorCode;
};

// The dashboard's side of the cloud idle rule: a timer aimed at the end of the idle time, user
// activity recorded (and the server told, rate-limited by the session), and one sign-out however
// many triggers (timer, forced sign-out message, failed touch, organization load) ask for it.
// Local mode: the session is always active and nothing is recorded. Used on the UI thread.
class CloudSessionGuard {
public:
    struct Hooks {
        std::function<bool()> isCloud;
        std::function<bool()> isShown;
        // Replaces the dashboard with "/login".
        std::function<void()> signOutToLogin;
        // Runs AuthService::touchSession off the UI thread and hands its outcome back.
        std::function<void(std::function<void(SessionTouchOutcome)>)> touchServer;
        // The localized 4-hour notice.
        std::string idleExpiryNotice;
    };

    CloudSessionGuard(CloudSessionService& session, std::unique_ptr<SessionGuardTimer> timer, Hooks hooks);
    ~CloudSessionGuard();

    // True while the session may go on; re-arms the timer for the idle time left, or signs out
    // when none is left.
    bool ensureActive();
    // Signs out once: the message (trimmed) or the stored notice or the 4-hour text is kept for
    // the login screen.
    void expire(std::optional<std::string> message = std::nullopt);
    // A pointer press or wheel turn anywhere on the dashboard.
    void recordUserActivity();
    // Stops the timer (the dashboard's release).
    void cancel();

    bool isExpired() const { return _expired; }

private:
    CloudSessionService& _session;
    std::unique_ptr<SessionGuardTimer> _timer;
    Hooks _hooks;
    bool _expired = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace shelvora
