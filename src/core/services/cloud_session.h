#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/services/credential_store.h"
#include "core/services/preferences_store.h"
#include "core/utils/clock.h"

namespace shelvora {

// The cloud sign-in between requests: the bearer token, its idle limit, the last user activity,
// the last server touch and the notice of the last forced sign-out. The idle limit is enforced
// here, on the client side.
//
// The times, the limit and the notice live in the preferences store so that they survive a
// restart. The token is a secret: it lives in the credential store when one is given (and in
// memory while that store cannot be written), never in the preferences file. One instance serves
// the whole application; every operation may run on any thread.
class CloudSessionService {
public:
    static constexpr int kDefaultIdleSeconds = 14400;  // 4 hours
    static constexpr std::int64_t kLocalTouchIntervalMs = 30000;
    static constexpr std::int64_t kServerTouchIntervalMs = 60000;

    static constexpr const char* kIdleSecondsKey = "access_token_idle_seconds";
    static constexpr const char* kLastActivityKey = "access_token_last_activity_at";
    static constexpr const char* kLastServerTouchKey = "access_token_last_server_touch_at";
    static constexpr const char* kNoticeKey = "cloud_session_notice";
    // The credential-store entry of the token.
    static constexpr const char* kTokenCredentialName = "shelvora.cloud.access_token";

    static constexpr const char* kIdleExpiryNotice =
        "Your session expired after 4 hours of inactivity. Please sign in again.";
    static constexpr const char* kLoggedInElsewhereNotice = "This account is logged in using another device.";

    using Listener = std::function<void(const std::string& message)>;
    using ListenerId = std::uint64_t;

    // `credentials` may be null: the token is then kept in memory only, for this run. `clock`
    // null: the system clock.
    CloudSessionService(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<CredentialStore> credentials,
                        std::shared_ptr<const Clock> clock = nullptr);
    CloudSessionService(const CloudSessionService&) = delete;
    CloudSessionService& operator=(const CloudSessionService&) = delete;

    // Stores a new session (an absent or non-positive limit means 4 hours) and records activity
    // and a server touch now.
    void persist(const std::string& token, std::optional<std::int64_t> idleSeconds = std::nullopt);
    // The token while the session is alive; an expired session is cleared on the way.
    std::optional<std::string> getValidToken();
    // True only for a stored token whose idle time has run out (or that has no activity time).
    bool isExpired();
    // The idle time left; nothing without a session.
    std::optional<std::chrono::milliseconds> remaining();
    // Records user activity, at most every 30 seconds unless forced; nothing without a token.
    void touchLocal(bool force = false);
    // Whether the server should hear of the activity (at most every 60 seconds).
    bool shouldTouchServer();
    void markServerTouched();
    // Forgets the session; a stored notice stays.
    void clear();
    // Forgets the session, keeps the message for the login screen and tells every listener.
    void clearWithNotice(const std::string& message);
    // The stored notice, once.
    std::optional<std::string> takeNotice();

    // Forced sign-outs: each listener is called, on the thread of clearWithNotice, with every
    // message sent while it listens. Nothing is buffered for later listeners.
    ListenerId listenForcedLogout(Listener listener);
    void stopListening(ListenerId id);

private:
    std::int64_t nowMs() const;
    std::optional<std::int64_t> readInteger(const char* key);
    std::optional<std::string> readToken();
    void writeToken(const std::string& token);
    void removeToken();

    std::shared_ptr<PreferencesStore> _preferences;
    std::shared_ptr<CredentialStore> _credentials;
    std::shared_ptr<const Clock> _clock;

    std::mutex _tokenMutex;  // guards _memoryToken
    // The token while no credential store holds it (none given, or it could not be written).
    std::optional<std::string> _memoryToken;

    std::mutex _listenerMutex;
    std::vector<std::pair<ListenerId, std::shared_ptr<Listener>>> _listeners;
    ListenerId _nextListenerId = 1;
};

}  // namespace shelvora
