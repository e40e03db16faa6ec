#include "core/services/cloud_session.h"

#include <exception>

#include "core/utils/support_logger.h"

namespace shelvora {

CloudSessionService::CloudSessionService(std::shared_ptr<PreferencesStore> preferences,
                                         std::shared_ptr<CredentialStore> credentials,
                                         std::shared_ptr<const Clock> clock)
    : _preferences(std::move(preferences)), _credentials(std::move(credentials)), _clock(std::move(clock)) {
    if (!_preferences) throw std::invalid_argument("CloudSessionService needs a preferences store");
    if (!_clock) _clock = std::make_shared<SystemClock>();
}

std::int64_t CloudSessionService::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(_clock->now().time_since_epoch()).count();
}

std::optional<std::int64_t> CloudSessionService::readInteger(const char* key) {
    const auto value = _preferences->get(key);
    if (!value || !value->is_number_integer()) return std::nullopt;
    return value->get<std::int64_t>();
}

// --- Token ------------------------------------------------------------------------------------

std::optional<std::string> CloudSessionService::readToken() {
    std::lock_guard lock(_tokenMutex);
    if (_memoryToken) return _memoryToken;
    if (!_credentials) return std::nullopt;
    try {
        return _credentials->read(kTokenCredentialName);
    } catch (const std::exception& error) {
        SupportLogger::log(std::string("CloudSession: the credential store could not be read: ") + error.what());
        return std::nullopt;
    }
}

void CloudSessionService::writeToken(const std::string& token) {
    std::lock_guard lock(_tokenMutex);
    if (_credentials) {
        try {
            _credentials->write(kTokenCredentialName, token);
            _memoryToken.reset();
            return;
        } catch (const std::exception& error) {
            // Signing in still works for this run; the session just does not survive a restart.
            SupportLogger::log(std::string("CloudSession: the token is kept in memory only: ") + error.what());
        }
    }
    _memoryToken = token;
}

void CloudSessionService::removeToken() {
    std::lock_guard lock(_tokenMutex);
    _memoryToken.reset();
    if (!_credentials) return;
    try {
        _credentials->remove(kTokenCredentialName);
    } catch (const std::exception& error) {
        SupportLogger::log(std::string("CloudSession: the stored token could not be removed: ") + error.what());
    }
}

// --- Session ----------------------------------------------------------------------------------

void CloudSessionService::persist(const std::string& token, std::optional<std::int64_t> idleSeconds) {
    const std::int64_t limit = idleSeconds && *idleSeconds >= 1 ? *idleSeconds : kDefaultIdleSeconds;
    writeToken(token);
    _preferences->set(kIdleSecondsKey, limit);
    touchLocal(true);
    markServerTouched();
}

std::optional<std::chrono::milliseconds> CloudSessionService::remaining() {
    const auto token = readToken();
    if (!token || token->empty()) return std::nullopt;
    const auto lastActivity = readInteger(kLastActivityKey);
    if (!lastActivity || *lastActivity <= 0) return std::chrono::milliseconds(0);
    const std::int64_t idleSeconds = readInteger(kIdleSecondsKey).value_or(kDefaultIdleSeconds);
    const std::int64_t left = *lastActivity + idleSeconds * 1000 - nowMs();
    return std::chrono::milliseconds(left < 1 ? 0 : left);
}

bool CloudSessionService::isExpired() {
    const auto left = remaining();
    return left && left->count() == 0;
}

std::optional<std::string> CloudSessionService::getValidToken() {
    const auto token = readToken();
    if (!token || token->empty()) return std::nullopt;
    if (isExpired()) {
        clear();
        return std::nullopt;
    }
    return token;
}

void CloudSessionService::touchLocal(bool force) {
    const auto token = readToken();
    if (!token || token->empty()) return;
    const std::int64_t now = nowMs();
    const auto lastActivity = readInteger(kLastActivityKey);
    if (force || !lastActivity || now - *lastActivity >= kLocalTouchIntervalMs) {
        _preferences->set(kLastActivityKey, now);
    }
}

bool CloudSessionService::shouldTouchServer() {
    if (!getValidToken()) return false;
    const auto lastTouch = readInteger(kLastServerTouchKey);
    return !lastTouch || nowMs() - *lastTouch >= kServerTouchIntervalMs;
}

void CloudSessionService::markServerTouched() {
    _preferences->set(kLastServerTouchKey, nowMs());
}

void CloudSessionService::clear() {
    removeToken();
    _preferences->remove(kIdleSecondsKey);
    _preferences->remove(kLastActivityKey);
    _preferences->remove(kLastServerTouchKey);
}

void CloudSessionService::clearWithNotice(const std::string& message) {
    clear();
    _preferences->set(kNoticeKey, message);
    std::vector<std::shared_ptr<Listener>> listeners;
    {
        std::lock_guard lock(_listenerMutex);
        for (const auto& entry : _listeners) listeners.push_back(entry.second);
    }
    for (const auto& listener : listeners) {
        try {
            (*listener)(message);
        } catch (const std::exception& error) {
            SupportLogger::log(std::string("CloudSession: a sign-out listener failed: ") + error.what());
        }
    }
}

std::optional<std::string> CloudSessionService::takeNotice() {
    auto notice = _preferences->getString(kNoticeKey);
    _preferences->remove(kNoticeKey);
    return notice;
}

CloudSessionService::ListenerId CloudSessionService::listenForcedLogout(Listener listener) {
    std::lock_guard lock(_listenerMutex);
    const ListenerId id = _nextListenerId++;
    _listeners.emplace_back(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

void CloudSessionService::stopListening(ListenerId id) {
    std::lock_guard lock(_listenerMutex);
    std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace shelvora
