#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/api/http_client.h"
#include "core/services/image_compression_service.h"

namespace shelvora {

struct LogoServiceOptions {
    std::chrono::milliseconds downloadTimeout{15000};
    // A published logo larger than this is not downloaded.
    std::uint64_t maxDownloadBytes = 10ull * 1024 * 1024;
    ImageCacheEviction evictFromImageCache;
};

// The organization logo. In local mode the picture picked on this machine, kept compressed as
// "org_logo" in the local branding folder; in cloud mode a cached copy of the logo the cloud
// service publishes by URL, kept in the cloud branding folder beside a ".source" marker that
// holds the URL it came from. No operation throws: failures go to the debug console and
// answer nothing. One service per caller; calls on one service run one at a time.
class LogoService {
public:
    static constexpr const char* kLocalLogoStem = "org_logo";
    static constexpr const char* kSourceSuffix = ".source";

    explicit LogoService(const ImageCompressionService& compression, LogoServiceOptions options = {});

    // The cached copy of the logo at `url`, downloaded when the cache holds no copy from that
    // very URL. `cacheKey` (the organization id) names the file; without a usable key the
    // file is named after the last segment of the URL's path, cleaned so that it stays a plain
    // name inside the branding folder.
    std::optional<std::filesystem::path> getCachedLogo(std::string_view url,
                                                       std::optional<std::string_view> cacheKey);

    // The stored logo of local mode, or nothing.
    std::optional<std::filesystem::path> getLogoPath() const;

    // Compresses the picked picture and stores it as the only file of the local branding
    // folder. The earlier logo is removed only once the new one is on disk.
    std::optional<std::filesystem::path> saveLogo(const std::filesystem::path& file);

    // Trimmed, lower-cased, runs of anything but a-z 0-9 _ - turned into one "-", no "-" at
    // either end; nothing when that leaves no text.
    static std::optional<std::string> normalizeCacheKey(std::optional<std::string_view> key);
    // The lower-cased extension of the URL's path when it is .png, .jpg, .jpeg or .webp;
    // otherwise ".png".
    static std::string safeExtension(std::string_view url);
    // The decoded last segment of the URL's path reduced to a plain file name: only what
    // follows its last slash or backslash, characters outside A-Z a-z 0-9 . _ - replaced by
    // "_", leading dots removed. Nothing when that leaves no name or a device name.
    static std::optional<std::string> fileNameFromUrl(std::string_view url);

private:
    std::filesystem::path download(const std::string& url, const std::filesystem::path& folder,
                                   const std::string& fileName, int& status);

    const ImageCompressionService& _compression;
    LogoServiceOptions _options;
    HttpClient _client;
};

}  // namespace shelvora
