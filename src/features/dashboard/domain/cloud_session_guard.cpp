#include "features/dashboard/domain/cloud_session_guard.h"

#include "core/services/cloud_session.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora {

CloudSessionGuard::CloudSessionGuard(CloudSessionService& session, std::unique_ptr<SessionGuardTimer> timer,
                                     Hooks hooks)
    : _session(session), _timer(std::move(timer)), _hooks(std::move(hooks)) {}

CloudSessionGuard::~CloudSessionGuard() {
    *_alive = false;
    cancel();
}

void CloudSessionGuard::cancel() {
    if (_timer) _timer->cancel();
}

bool CloudSessionGuard::ensureActive() {
    if (!_hooks.isShown()) return false;
    if (!_hooks.isCloud()) return true;
    const auto remaining = _session.remaining();
    if (remaining && remaining->count() > 0) {
        _timer->start(*remaining, [this, alive = std::weak_ptr<bool>(_alive)] {
            if (const auto live = alive.lock(); live && *live) expire();
        });
        return true;
    }
    expire();
    return false;
}

void CloudSessionGuard::expire(std::optional<std::string> message) {
    if (_expired) return;
    _expired = true;
    cancel();
    SupportLogger::log("DashboardScreen: Cloud session expired.");
    if (!message) message = _session.takeNotice();
    std::string notice = message ? trim(*message) : std::string();
    if (notice.empty()) notice = _hooks.idleExpiryNotice.empty() ? CloudSessionService::kIdleExpiryNotice
                                                                 : _hooks.idleExpiryNotice;
    // The broadcast reaches this guard's own subscription too, which ignores it: expired is set.
    _session.clearWithNotice(notice);
    if (_hooks.isShown()) _hooks.signOutToLogin();
}

void CloudSessionGuard::recordUserActivity() {
    if (!_hooks.isCloud() || _expired) return;
    _session.touchLocal();
    if (!_hooks.isShown()) return;
    if (!ensureActive()) return;
    if (!_session.shouldTouchServer() || !_hooks.touchServer) return;
    _hooks.touchServer([this, alive = std::weak_ptr<bool>(_alive)](SessionTouchOutcome outcome) {
        const auto live = alive.lock();
        if (!live || !*live || outcome.success) return;
        const std::string code = outcome.errorCode.value_or("");
        if (code == "SESSION_EXPIRED" || code == "ACCOUNT_LOGGED_IN_ELSEWHERE") expire(outcome.message.value_or(std::string()));
    });
}

}  // namespace shelvora
