#include "features/collection_manager/data/cloud_collection_cover_cache.h"

#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/api/http_client.h"
#include "core/utils/text.h"
#include "core/utils/sha256_digest.h"

namespace shelvora {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

const std::vector<const char*> kCloudCoverKeys = {"remoteCoverUrl", "imageUrl", "coverUrl", "coverImageUrl",
                                                  "cover_image_url"};
const std::vector<const char*> kCachedExtensions = {"webp", "jpg", "png", "gif"};

std::string coverExtensionForType(const std::string& contentType) {
    if (contentType.find("png") != std::string::npos) return "png";
    if (contentType.find("gif") != std::string::npos) return "gif";
    if (contentType.find("webp") != std::string::npos) return "webp";
    return "jpg";
}

void removeCoverDownloadQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

}  // namespace

CloudCollectionCoverCache::CloudCollectionCoverCache(std::function<fs::path()> cloudDataDirectory, Limits limits)
    : _cloudDataDirectory(std::move(cloudDataDirectory)), _limits(limits) {}

std::optional<std::string> CloudCollectionCoverCache::remoteCover(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    for (const char* key : kCloudCoverKeys) {
        const auto it = row.find(key);
        if (it == row.end() || !it->is_string()) continue;
        const std::string value = trim(it->get<std::string>());
        const auto colon = value.find("://");
        if (colon == std::string::npos) continue;
        const std::string scheme = toLowerAscii(value.substr(0, colon));
        if (scheme != "http" && scheme != "https") continue;
        if (value.size() <= colon + 3 || value.find_first_of(" \t\r\n") != std::string::npos) continue;
        return scheme + value.substr(colon);
    }
    return std::nullopt;
}

fs::path CloudCollectionCoverCache::organizationFolder(const std::string& tenantId) const {
    return _cloudDataDirectory() / "covers" / sha256Hex(tenantId).substr(0, 16);
}

Json CloudCollectionCoverCache::resolveItems(const std::string& tenantId, const Json& items) {
    Json resolved = Json::array();
    if (!items.is_array()) return resolved;
    for (const auto& row : items) resolved.push_back(row);
    const std::size_t group = std::max<std::size_t>(_limits.groupSize, 1);
    for (std::size_t start = 0; start < resolved.size(); start += group) {
        const std::size_t end = std::min(resolved.size(), start + group);
        std::vector<std::future<Json>> running;
        for (std::size_t i = start; i < end; ++i) {
            running.push_back(std::async(std::launch::async, [this, &tenantId, row = resolved[i]] {
                return resolveItem(tenantId, row);
            }));
        }
        for (std::size_t i = start; i < end; ++i) resolved[i] = running[i - start].get();
    }
    return resolved;
}

Json CloudCollectionCoverCache::resolveItem(const std::string& tenantId, const Json& row) {
    const auto address = remoteCover(row);
    if (!address) return row;
    const std::string key = tenantId + "|" + *address;
    std::shared_future<std::optional<fs::path>> pending;
    std::optional<std::promise<std::optional<fs::path>>> owned;
    {
        std::lock_guard lock(_mutex);
        if (const auto it = _inProgress.find(key); it != _inProgress.end()) {
            pending = it->second;
        } else {
            owned.emplace();
            pending = owned->get_future().share();
            _inProgress.emplace(key, pending);
        }
    }
    if (owned) {
        std::optional<fs::path> path;
        try {
            path = cache(tenantId, *address);
        } catch (const std::exception&) {
            path.reset();
        }
        owned->set_value(path);
        std::lock_guard lock(_mutex);
        _inProgress.erase(key);
    }
    const auto path = pending.get();
    if (!path) return row;
    Json copy = row;
    copy["remoteCoverUrl"] = *address;
    copy["imageUrl"] = path->string();
    copy["coverUrl"] = path->string();
    return copy;
}

std::optional<fs::path> CloudCollectionCoverCache::cache(const std::string& tenantId, const std::string& address) {
    const fs::path folder = organizationFolder(tenantId);
    fs::create_directories(folder);
    // Digest of the address's UTF-8 bytes: different addresses never share a file.
    const std::string name = sha256Hex(address);
    for (const char* extension : kCachedExtensions) {
        const fs::path candidate = folder / (name + "." + extension);
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && fs::file_size(candidate, error) > 0 && !error) return candidate;
    }
    return fetch(folder, name, address);
}

std::optional<fs::path> CloudCollectionCoverCache::fetch(const fs::path& folder, const std::string& name,
                                                         const std::string& address) {
    std::random_device random;
    const fs::path download = folder / (name + ".download-" + std::to_string(random()) + std::to_string(random()));
    DownloadRequest request;
    request.url = address;
    request.headers = {{"Accept", "image/avif,image/webp,image/*,*/*;q=0.8"}};
    request.destination = download;
    request.timeout = _limits.timeout;
    request.stallTimeout = _limits.stallTimeout;
    request.maxBytes = _limits.maxBytes;
    HttpClient client;
    const HttpResult result = client.download(request);
    if (!result.ok() || !result.response().isSuccess()) {
        removeCoverDownloadQuietly(download);
        return std::nullopt;
    }
    const std::string type = toLowerAscii(result.response().header("content-type").value_or(""));
    std::error_code error;
    const auto size = fs::file_size(download, error);
    if (!startsWith(type, "image/") || error || size == 0) {
        removeCoverDownloadQuietly(download);
        return std::nullopt;
    }
    const fs::path target = folder / (name + "." + coverExtensionForType(type));
    fs::rename(download, target, error);
    if (error) {
        removeCoverDownloadQuietly(download);
        return std::nullopt;
    }
    return target;
}

}  // namespace shelvora
