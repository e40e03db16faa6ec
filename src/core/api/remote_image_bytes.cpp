#include "core/api/remote_image_bytes.h"

#include <chrono>

#include "core/api/http_client.h"

namespace shelvora {
namespace {

constexpr std::int64_t kRetryFailedAfterMs = 60000;

std::int64_t remoteImageNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

RemoteImageBytes& RemoteImageBytes::shared() {
    static RemoteImageBytes instance;
    return instance;
}

std::size_t RemoteImageBytes::requestsSent() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

std::optional<std::string> RemoteImageBytes::fetch(const std::string& url) {
    if (url.empty() || HttpClient::checkUrl(url)) return std::nullopt;
    {
        std::lock_guard lock(_mutex);
        if (auto found = _entries.find(url); found != _entries.end()) {
            const Entry& entry = found->second;
            if (entry.body) return *entry.body;
            if (remoteImageNowMs() - entry.failedAtMs < kRetryFailedAfterMs) return std::nullopt;
        }
        ++_requests;
    }
    // Two screens asking for one new address at once may both fetch it; the later answer wins.
    HttpClient client;
    HttpRequest request;
    request.url = url;
    request.timeout = std::chrono::milliseconds(15000);
    request.maxBodyBytes = kMaxBytes;
    HttpResult result = client.send(request);
    std::shared_ptr<const std::string> body;
    if (result.ok() && result.response().isSuccess() && !result.response().body.empty()) {
        body = std::make_shared<const std::string>(result.response().body);
    }

    std::lock_guard lock(_mutex);
    if (auto found = _entries.find(url); found != _entries.end()) {
        _newestFirst.erase(found->second.order);
        _entries.erase(found);
    }
    _newestFirst.push_front(url);
    _entries[url] = Entry{body, body ? 0 : remoteImageNowMs(), _newestFirst.begin()};
    while (_entries.size() > kKeptAddresses) {
        _entries.erase(_newestFirst.back());
        _newestFirst.pop_back();
    }
    if (!body) return std::nullopt;
    return *body;
}

}  // namespace shelvora
