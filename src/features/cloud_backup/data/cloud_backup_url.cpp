#include "features/cloud_backup/data/cloud_backup_url.h"

#include <curl/curl.h>

#include <memory>

#include "core/api/http_client.h"
#include "core/utils/text.h"
#include "features/cloud_backup/data/cloud_backup_endpoints.h"

namespace shelvora {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* raw = nullptr;
    if (curl_url_get(url, which, &raw, flags) != CURLUE_OK || raw == nullptr) return std::nullopt;
    std::string out(raw);
    curl_free(raw);
    return out;
}

bool matchesOrigin(const ParsedUrl& url, const std::string& entry) {
    const auto allowed = ParsedUrl::parse(entry);
    return allowed && allowed->isLoopback() && allowed->scheme == url.scheme && allowed->host == url.host &&
           allowed->port == url.port;
}

}  // namespace

std::optional<ParsedUrl> ParsedUrl::parse(std::string_view text) {
    const std::string copy(text);
    if (copy.empty() || copy.find('\0') != std::string::npos) return std::nullopt;
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return std::nullopt;
    ParsedUrl out;
    const auto scheme = part(url.get(), CURLUPART_SCHEME);
    const auto host = part(url.get(), CURLUPART_HOST);
    const auto port = part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty() || !port) return std::nullopt;
    out.scheme = toLowerAscii(*scheme);
    out.host = toLowerAscii(*host);
    try {
        out.port = std::stoi(*port);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    out.explicitPort = part(url.get(), CURLUPART_PORT).has_value();
    out.hasUserInfo = part(url.get(), CURLUPART_USER).has_value() || part(url.get(), CURLUPART_PASSWORD).has_value();
    out.path = part(url.get(), CURLUPART_PATH).value_or("/");
    return out;
}

std::string ParsedUrl::origin() const {
    const bool defaultPort = (scheme == "https" && port == 443) || (scheme == "http" && port == 80);
    return scheme + "://" + host + (defaultPort ? "" : ":" + std::to_string(port));
}

bool ParsedUrl::isLoopback() const {
    return HttpClient::isLoopbackHost(host);
}

bool isAllowedDriveContentUrl(std::string_view text, CloudBackupProviderKind kind, const CloudBackupEndpoints& endpoints) {
    const auto url = ParsedUrl::parse(text);
    if (!url || url->hasUserInfo) return false;
    const auto& entries = kind == CloudBackupProviderKind::googleDrive ? endpoints.googleContentHosts
                                                                       : endpoints.microsoftContentDomains;
    for (const std::string& entry : entries) {
        if (entry.find("://") != std::string::npos) {
            if (matchesOrigin(*url, entry)) return true;
            continue;
        }
        if (url->scheme != "https" || url->port != 443) continue;
        const std::string host = toLowerAscii(entry);
        if (url->host == host) return true;
        if (kind == CloudBackupProviderKind::oneDrive && endsWith(url->host, "." + host)) return true;
    }
    return false;
}

bool isSecureOrLoopbackOrigin(std::string_view origin) {
    const auto url = ParsedUrl::parse(origin);
    if (!url || url->hasUserInfo) return false;
    return url->scheme == "https" || (url->scheme == "http" && url->isLoopback());
}

}  // namespace shelvora
