#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace shelvora {

// The bounds of one cover fetch.
struct CloudCoverCacheLimits {
    std::uint64_t maxBytes = 8ull * 1024 * 1024;
    // No byte for this long (the wait for the answer included) ends the fetch.
    std::chrono::milliseconds stallTimeout{8000};
    // The whole fetch.
    std::chrono::milliseconds timeout{60000};
    // Rows fetched at once.
    std::size_t groupSize = 6;
};

// Keeps a copy of each cloud row's cover image on disk, per organization, and rewrites rows so
// that screens show the local file: <cloud data>/covers/<org digest>/<address digest>.<ext>.
// Files are found again by name on later runs; nothing here deletes them.
class CloudCollectionCoverCache {
public:
    using Limits = CloudCoverCacheLimits;


    explicit CloudCollectionCoverCache(std::function<std::filesystem::path()> cloudDataDirectory, CloudCoverCacheLimits limits = {});

    // A new list of the same length and order: each row a copy, with "remoteCoverUrl" (the
    // address), "imageUrl" and "coverUrl" (the local file) set where its cover is cached or
    // could be fetched. Never throws for one row's failure.
    nlohmann::ordered_json resolveItems(const std::string& tenantId, const nlohmann::ordered_json& items);

    // The first http(s) address among the row's cover keys, scheme in lower case; none otherwise.
    static std::optional<std::string> remoteCover(const nlohmann::ordered_json& row);
    // The folder of one organization's files.
    std::filesystem::path organizationFolder(const std::string& tenantId) const;

private:
    nlohmann::ordered_json resolveItem(const std::string& tenantId, const nlohmann::ordered_json& row);
    // The cached file of the address, fetching it when needed; none on any failure.
    std::optional<std::filesystem::path> cache(const std::string& tenantId, const std::string& address);
    std::optional<std::filesystem::path> fetch(const std::filesystem::path& folder, const std::string& name,
                                               const std::string& address);

    std::function<std::filesystem::path()> _cloudDataDirectory;
    CloudCoverCacheLimits _limits;
    std::mutex _mutex;
    std::map<std::string, std::shared_future<std::optional<std::filesystem::path>>> _inProgress;
};

}  // namespace shelvora
