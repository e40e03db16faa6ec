#include "features/collection_manager/data/catalog_discovery/catalog_cover_urls.h"

#include "core/api/http_client.h"
#include "core/utils/text.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_request.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_settings.h"

namespace shelvora::catalog_covers {
namespace {

// The public cover host, whose plain-http addresses older records still carry.
constexpr std::string_view kOpenLibraryCoverHost = "covers.openlibrary.org";

std::string coverAddress(const CatalogDiscoverySettings& settings, std::string_view kind, std::string_view key) {
    if (key.empty()) return "";
    return catalog_request::address(settings.openLibraryCoversUrl,
                                    "/b/" + std::string(kind) + "/" + HttpClient::encodePathSegment(key) + "-L.jpg",
                                    {{"default", "false"}});
}

// The host of "scheme://host/...", lower-cased; empty when there is none or the authority carries
// credentials or a port.
std::string plainHostOf(std::string_view url) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return "";
    std::string_view rest = url.substr(schemeEnd + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find_first_of("@:\\") != std::string_view::npos) return "";
    return toLowerAscii(authority);
}

bool hasScheme(std::string_view url, std::string_view scheme) {
    return url.size() > scheme.size() + 3 && toLowerAscii(url.substr(0, scheme.size() + 3)) == std::string(scheme) + "://";
}

}  // namespace

std::string openLibraryCoverById(const CatalogDiscoverySettings& settings, std::string_view coverId) {
    return coverAddress(settings, "id", coverId);
}

std::string openLibraryCoverByIsbn(const CatalogDiscoverySettings& settings, std::string_view isbn) {
    return coverAddress(settings, "isbn", isbn);
}

std::string safeCoverUrl(std::string_view url, const CatalogDiscoverySettings& settings) {
    const std::string address = trim(url);
    if (address.empty()) return "";
    std::string ownHost = settings.openLibraryCoversUrl;
    while (!ownHost.empty() && ownHost.back() == '/') ownHost.pop_back();
    if (startsWith(toLowerAscii(address), toLowerAscii(ownHost + "/")) && !HttpClient::checkUrl(address)) {
        return address;
    }
    if (hasScheme(address, "https")) return HttpClient::checkUrl(address) ? "" : address;
    if (!hasScheme(address, "http")) return "";
    const std::string host = plainHostOf(address);
    const bool known = host == kOpenLibraryCoverHost || host == plainHostOf(ownHost);
    if (host.empty() || !known) return "";
    return "https" + address.substr(4);
}

}  // namespace shelvora::catalog_covers
