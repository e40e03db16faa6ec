#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace shelvora {

// The bytes of pictures the screens show from web addresses (member photos, covers, profile
// pictures). Only what HttpClient accepts is fetched (https, or http to this machine), at most
// 8 MiB in 15 s. Answers are kept for the session, those of the 128 addresses fetched last, so a card drawn
// again does not fetch again; a failed address is asked again after a minute. Safe from any
// thread; call it off the UI thread.
class RemoteImageBytes {
public:
    static constexpr std::uint64_t kMaxBytes = 8ull << 20;
    static constexpr std::size_t kKeptAddresses = 128;

    static RemoteImageBytes& shared();

    // The body of a successful answer, or nothing.
    std::optional<std::string> fetch(const std::string& url);
    // How many requests were sent (for tests).
    std::size_t requestsSent() const;

private:
    struct Entry {
        std::shared_ptr<const std::string> body;  // null: the address failed
        std::int64_t failedAtMs = 0;
        std::list<std::string>::iterator order;
    };

    mutable std::mutex _mutex;
    std::unordered_map<std::string, Entry> _entries;
    std::list<std::string> _newestFirst;
    std::size_t _requests = 0;
};

}  // namespace shelvora
