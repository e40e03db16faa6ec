#include "core/services/logo_service.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/config/paths.h"
#include "core/utils/atomic_file.h"
#include "core/utils/debug_print.h"
#include "core/utils/text.h"

namespace shelvora {
namespace fs = std::filesystem;
namespace {

constexpr std::array kLogoExtensions = {".png", ".jpg", ".jpeg", ".webp"};

bool isLogoExtension(std::string_view extension) {
    return std::find(kLogoExtensions.begin(), kLogoExtensions.end(), extension) != kLogoExtensions.end();
}

// The path of a URL, without scheme, authority, query and fragment, still percent-encoded.
std::string_view urlPath(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return url;
    const size_t slash = url.find('/', scheme + 3);
    return slash == std::string_view::npos ? std::string_view() : url.substr(slash);
}

std::string_view lastSegment(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Names Windows reserves for devices, with or without an extension.
bool isDeviceName(std::string_view name) {
    const std::string stem = toUpperAscii(name.substr(0, name.find('.')));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

}  // namespace

LogoService::LogoService(const ImageCompressionService& compression, LogoServiceOptions options)
    : _compression(compression), _options(std::move(options)) {}

std::optional<std::string> LogoService::normalizeCacheKey(std::optional<std::string_view> key) {
    if (!key) return std::nullopt;
    const std::string lowered = toLowerAscii(trim(*key));
    std::string out;
    for (const char c : lowered) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        const char next = kept ? c : '-';
        if (next == '-' && !out.empty() && out.back() == '-') continue;
        out += next;
    }
    if (out.starts_with('-')) out.erase(0, 1);
    if (out.ends_with('-')) out.pop_back();
    if (out.empty()) return std::nullopt;
    return out;
}

std::string LogoService::safeExtension(std::string_view url) {
    const std::string_view segment = lastSegment(urlPath(url));
    const size_t dot = segment.rfind('.');
    // A name that only starts with a dot has no extension.
    if (dot == std::string_view::npos || dot == 0) return ".png";
    const std::string extension = toLowerAscii(segment.substr(dot));
    return isLogoExtension(extension) ? extension : ".png";
}

std::optional<std::string> LogoService::fileNameFromUrl(std::string_view url) {
    // Decoding may bring back separators ("..%2F..%2Fconfig.json"); only the part after the last
    // one can name the file, so nothing taken from the URL can point outside the folder.
    const std::string decoded = percentDecode(lastSegment(urlPath(url)));
    const size_t separator = decoded.find_last_of("/\\");
    const std::string_view tail =
        separator == std::string::npos ? std::string_view(decoded) : std::string_view(decoded).substr(separator + 1);
    std::string name;
    for (const char c : tail) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        name += kept ? c : '_';
    }
    // No ".", "..", or hidden names.
    name.erase(0, name.find_first_not_of('.'));
    if (name.empty() || isDeviceName(name)) return std::nullopt;
    return name;
}

std::optional<fs::path> LogoService::getCachedLogo(std::string_view urlView,
                                                   std::optional<std::string_view> cacheKey) {
    if (urlView.empty()) return std::nullopt;
    const std::string url(urlView);
    fs::path staging;
    try {
        const fs::path folder = PathHelper::getBrandingDirectory(true);
        const std::optional<std::string> key = normalizeCacheKey(cacheKey);
        const std::optional<std::string> name = key ? std::optional(*key + safeExtension(url)) : fileNameFromUrl(url);
        if (!name) {
            debugPrint("Error in LogoService: the logo URL names no usable file: " + url);
            return std::nullopt;
        }
        const fs::path file = folder / *name;
        const std::string markerName = *name + kSourceSuffix;
        const fs::path marker = folder / markerName;

        if (fs::is_regular_file(file) && fs::is_regular_file(marker) && readWholeFile(marker) == url) return file;

        if (!url.starts_with("http")) {
            debugPrint("Invalid organization logo URL (not absolute): " + url);
            return std::nullopt;
        }
        if (const auto refused = HttpClient::checkUrl(url)) {
            debugPrint("Error in LogoService: " + refused->message);
            return std::nullopt;
        }

        debugPrint("Downloading organization logo: " + url);
        // Downloaded beside the cache under a hidden name, so a failed or refused answer never
        // touches the cached copy and no clean-up by key prefix can catch it.
        staging = folder / ("." + *name + ".download");
        const std::uint64_t limit = _options.maxDownloadBytes;
        DownloadRequest request;
        request.url = url;
        request.destination = staging;
        request.timeout = _options.downloadTimeout;
        request.onProgress = [limit](const DownloadProgress& progress) {
            if (progress.receivedBytes > limit || progress.totalBytes.value_or(0) > limit) {
                throw std::runtime_error("the logo is larger than " + std::to_string(limit) + " bytes");
            }
        };
        HttpResult result = _client.download(request);
        if (!result.ok()) throw HttpTransportError(result.error());
        const int status = result.response().status;
        if (status != 200) {
            removeQuietly(staging);
            debugPrint("Failed to download logo: " + std::to_string(status));
            return std::nullopt;
        }

        // The marker must never vouch for bytes from another URL, so it goes before the file
        // is replaced and comes back once the new bytes are in place.
        fs::remove(marker);
        fs::rename(staging, file);
        writeFileAtomically(marker, url);

        if (key) {
            // Copies under another extension, with their markers.
            const std::string prefix = *key + ".";
            std::vector<fs::path> stale;
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string entryName = entry.path().filename().string();
                if (!entryName.starts_with(prefix) || entryName == *name || entryName == markerName) continue;
                if (!entry.is_directory()) stale.push_back(entry.path());
            }
            for (const auto& path : stale) fs::remove(path);
        }
        debugPrint("Logo cached successfully as " + *name);
        return file;
    } catch (const std::exception& error) {
        if (!staging.empty()) removeQuietly(staging);
        debugPrint(std::string("Error in LogoService: ") + error.what());
        return std::nullopt;
    }
}

std::optional<fs::path> LogoService::getLogoPath() const {
    try {
        const fs::path folder = PathHelper::getBrandingDirectory(false);
        if (!fs::is_directory(folder)) return std::nullopt;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            if (isLogoExtension(toLowerAscii(entry.path().extension().string()))) return entry.path();
        }
        return std::nullopt;
    } catch (const std::exception& error) {
        debugPrint(std::string("Error getting logo path: ") + error.what());
        return std::nullopt;
    }
}

std::optional<fs::path> LogoService::saveLogo(const fs::path& file) {
    try {
        const fs::path folder = PathHelper::getBrandingDirectory(false);
        if (!fs::is_regular_file(file)) throw std::runtime_error("cannot read " + file.string());
        if (fs::file_size(file) > ImageCompressionService::kMaxInputBytes) {
            throw ImageTooLargeError("the picture is larger than " +
                                     std::to_string(ImageCompressionService::kMaxInputBytes) + " bytes");
        }
        const std::optional<std::string> bytes = readWholeFile(file);
        if (!bytes) throw std::runtime_error("cannot read " + file.string());
        const CompressedImage compressed = _compression.compress(*bytes);

        const fs::path target = folder / (std::string(kLocalLogoStem) + compressed.extension);
        writeFileAtomically(target, compressed.bytes);
        // Only once the new logo is on disk do the earlier ones go, so it stays the only file.
        std::vector<fs::path> earlier;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path() != target && !entry.is_directory()) earlier.push_back(entry.path());
        }
        for (const auto& path : earlier) fs::remove(path);
        if (_options.evictFromImageCache) _options.evictFromImageCache(target);
        return target;
    } catch (const std::exception& error) {
        debugPrint(std::string("Error saving logo: ") + error.what());
        return std::nullopt;
    }
}

}  // namespace shelvora
