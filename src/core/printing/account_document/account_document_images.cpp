#include "core/printing/account_document/account_document_images.h"

#include <curl/curl.h>

#include <memory>
#include <stdexcept>
#include <system_error>
#include <algorithm>
#include <cctype>

#include "core/api/http_client.h"
#include "core/printing/account_document/account_document_metadata.h"
#include "core/utils/atomic_file.h"
#include "core/utils/base64.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"

namespace shelvora::account_document {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

std::optional<std::string> part(const Url& url, CURLUPart which, unsigned flags = 0) {
    char* raw = nullptr;
    if (curl_url_get(url.get(), which, &raw, flags) != CURLUE_OK || raw == nullptr) return std::nullopt;
    std::string value(raw);
    curl_free(raw);
    return value;
}

Url parse(std::string_view text) {
    Url url(curl_url());
    const std::string copy(text);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return nullptr;
    return url;
}

// The first present value of key in the maps, as text; a present empty value counts.
std::optional<std::string> firstPresent(std::initializer_list<const Json*> maps, std::string_view key) {
    for (const Json* map : maps) {
        if (!map->is_object()) continue;
        const auto it = map->find(key);
        if (it == map->end() || it->is_null()) continue;
        return trim(it->is_string() ? it->get<std::string>() : it->dump());
    }
    return std::nullopt;
}


std::optional<std::string> readImageFile(const fs::path& file, std::size_t maxBytes) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    const auto size = fs::file_size(file, error);
    if (error || size > maxBytes) throw std::runtime_error("The image file cannot be read.");
    auto bytes = readWholeFile(file);
    if (!bytes) throw std::runtime_error("The image file cannot be read.");
    return bytes;
}

// A local file only in local mode, and only inside the data folder (a relative path is read from
// there).
std::optional<std::string> localFile(const fs::path& path, const ImageSource& source) {
    if (source.cloud || source.dataFolder.empty()) return std::nullopt;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(source.dataFolder, error);
    if (error) return std::nullopt;
    const fs::path file = fs::weakly_canonical(path.is_absolute() ? path : source.dataFolder / path, error);
    if (error) return std::nullopt;
    const auto relative = file.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    return readImageFile(file, source.maxBytes);
}

// A remote image only in cloud mode, from the cloud service's own host.
std::optional<std::string> remoteImage(const std::string& address, std::string_view cacheKey,
                                       const ImageSource& source) {
    if (!source.cloud || !source.cloudBaseUrl || !source.cachedDownload) return std::nullopt;
    if (HttpClient::checkUrl(address)) return std::nullopt;
    const Url url = parse(address);
    const Url base = parse(*source.cloudBaseUrl);
    if (!url || !base) return std::nullopt;
    const auto host = part(url, CURLUPART_HOST);
    const auto port = part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!host || toLowerAscii(*host) != toLowerAscii(part(base, CURLUPART_HOST).value_or("")) ||
        port != part(base, CURLUPART_PORT, CURLU_DEFAULT_PORT)) {
        return std::nullopt;
    }
    const auto file = source.cachedDownload(address, cacheKey);
    if (!file) return std::nullopt;
    return readImageFile(*file, source.maxBytes);
}

std::optional<std::string> dataUri(const std::string& reference, std::size_t maxBytes) {
    const auto comma = reference.find(',');
    if (comma == std::string::npos || reference.substr(0, comma).find(";base64") == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view encoded = std::string_view(reference).substr(comma + 1);
    if (encoded.size() / 4 * 3 > maxBytes) throw std::runtime_error("The embedded image is too large.");
    auto bytes = base64Decode(encoded);
    if (!bytes) throw std::runtime_error("The embedded image is not valid base64.");
    return bytes;
}

}  // namespace

std::string accountDocumentLogoReference(const Json& document, const Json& settings,
                                         const std::optional<std::string>& organizationLogo, bool cloud) {
    if (!cloud) return trim(organizationLogo.value_or(""));
    const Json snapshot = snapshotOf(document);
    if (auto found = firstPresent({&settings, &document, &snapshot}, "organization_logo_url")) return *found;
    return trim(organizationLogo.value_or(""));
}

std::string accountDocumentImageReference(const Json& document, const Json& settings, std::string_view kind,
                                          bool cloud) {
    if (cloud) {
        const Json snapshot = snapshotOf(document);
        const auto url = firstPresent({&settings, &document, &snapshot}, std::string(kind) + "_image_url");
        if (url && !url->empty()) return *url;
    }
    return firstPresent({&settings}, std::string(kind) + "_image_reference").value_or("");
}

std::optional<std::string> resolveAccountDocumentCloudReference(std::string_view reference,
                                                                std::string_view cloudBaseUrl) {
    Url url = parse(cloudBaseUrl);
    const std::string relative(reference);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, relative.c_str(), 0) != CURLUE_OK) return std::nullopt;
    return part(url, CURLUPART_URL);
}

std::optional<std::string> resolveAccountDocumentImage(std::string_view referenceText, std::string_view cacheKey,
                                                       const ImageSource& source) {
    std::string reference = trim(referenceText);
    if (startsWith(reference, "/") && source.cloud && source.cloudBaseUrl) {
        // Also turns "//other.host/x" into an address on that host, which remoteImage then refuses.
        reference = resolveAccountDocumentCloudReference(reference, *source.cloudBaseUrl).value_or("");
    }
    if (reference.empty()) return std::nullopt;
    if (startsWith(reference, "data:image/")) return dataUri(reference, source.maxBytes);

    // The scheme: a letter, then letters, digits, "+", "." or "-", then ":".
    const auto schemeEnd = std::find_if(reference.begin(), reference.end(), [](char c) {
        return !(text_shape::isAsciiAlnum(c) || c == '+' || c == '.' || c == '-');
    });
    const bool hasScheme = !reference.empty() && std::isalpha(static_cast<unsigned char>(reference[0])) &&
                           schemeEnd != reference.end() && *schemeEnd == ':';
    const std::string name = hasScheme ? toLowerAscii(std::string(reference.begin(), schemeEnd)) : std::string();
    if (name == "file") {
        const Url url = parse(reference);
        const auto path = url ? part(url, CURLUPART_PATH, CURLU_URLDECODE) : std::nullopt;
        return path ? localFile(fs::path(*path), source) : std::nullopt;
    }
    if (name == "http" || name == "https") return remoteImage(reference, cacheKey, source);
    return localFile(fs::path(reference), source);
}

DocumentImages loadAccountDocumentImages(const Json& document, const Json& settings, const ImageOptions& options,
                                         const ImageSource& source) {
    const std::string tenant =
        options.tenantId && !isBlank(*options.tenantId) ? *options.tenantId : std::string("tenant");
    const auto load = [&](const std::string& reference, const std::string& suffix, const char* what) {
        std::optional<std::string> bytes;
        if (reference.empty()) return bytes;
        try {
            bytes = resolveAccountDocumentImage(reference, tenant + suffix, source);
        } catch (const std::exception& error) {
            SupportLogger::error("AccountDocument", what, error.what());
        }
        return bytes;
    };
    DocumentImages images;
    images.logo = load(accountDocumentLogoReference(document, settings, options.organizationLogo, source.cloud),
                       "-organization-logo", "load organization logo");
    if (options.includeSignature) {
        images.signature = load(accountDocumentImageReference(document, settings, "signature", source.cloud),
                                "-financial-signature", "load signature image");
    }
    if (options.includeStamp) {
        images.stamp = load(accountDocumentImageReference(document, settings, "stamp", source.cloud),
                            "-financial-stamp", "load stamp image");
    }
    return images;
}

}  // namespace shelvora::account_document
