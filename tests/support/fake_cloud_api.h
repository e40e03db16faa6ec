#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/api/secure_api_client.h"
#include "core/services/cloud_session.h"
#include "core/services/preferences_store.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/memory_credential_store.h"
#include "support/test_environment.h"

namespace shelvora::testing {

// The fake cloud REST server with everything a client of it needs: a cloud session on a fake
// clock, its stores, and a network diagnosis that only records what it was asked (so a
// transport failure never probes the real network).
class FakeCloudApi {
public:
    static constexpr const char* kToken = "tok-abc.123";
    // The message of the recorded diagnosis ("The connection attempt timed out.").
    static constexpr NetworkDiagnosticResult kDiagnosis = NetworkDiagnosticResult::Timeout;

    FakeCloudApi()
        : clock(std::make_shared<FakeClock>()),
          preferences(std::make_shared<JsonFilePreferencesStore>(_folder.path() / "preferences.json")),
          credentials(std::make_shared<MemoryCredentialStore>()),
          session(std::make_shared<CloudSessionService>(preferences, credentials, clock)) {}

    // A client on the fake server (or on `baseUrl`) with short time limits.
    std::shared_ptr<SecureApiClient> client(std::string language = "en", std::optional<std::string> baseUrl = {}) {
        SecureApiClientOptions options;
        options.session = session;
        options.diagnose = [this](const std::string& url) {
            std::lock_guard lock(_mutex);
            _diagnosed.push_back(url);
            return kDiagnosis;
        };
        options.timeouts = timeouts;
        return std::make_shared<SecureApiClient>(baseUrl.value_or(server.url()), std::move(language),
                                                 std::move(options));
    }

    void signIn(const std::string& token = kToken, std::int64_t idleSeconds = 600) {
        session->persist(token, idleSeconds);
    }

    std::vector<std::string> diagnosed() const {
        std::lock_guard lock(_mutex);
        return _diagnosed;
    }

    // The last request the server received.
    FakeHttpRequest lastRequest() const {
        const auto all = server.requests();
        if (all.empty()) throw std::runtime_error("the fake cloud server received no request");
        return all.back();
    }

private:
    TemporaryDirectory _folder;
    mutable std::mutex _mutex;
    std::vector<std::string> _diagnosed;

public:
    FakeHttpServer server;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<JsonFilePreferencesStore> preferences;
    std::shared_ptr<MemoryCredentialStore> credentials;
    std::shared_ptr<CloudSessionService> session;
    ApiTimeouts timeouts{std::chrono::milliseconds(3000), std::chrono::milliseconds(3000),
                         std::chrono::milliseconds(3000)};
};

// The body of the last request as the server received it, in its sent key order ("" for none).
inline std::string sentBody(const FakeCloudApi& cloud) {
    const auto body = cloud.lastRequest().body;
    return body.empty() ? "" : nlohmann::ordered_json::parse(body).dump();
}

}  // namespace shelvora::testing
