#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Where the logo, signature and stamp of a financial document come from, and their bytes. A
// missing, refused or unreadable image never stops a document: it is left out.
namespace shelvora::account_document {

// Where image references may be read from.
struct ImageSource {
    // Cloud mode: images come from the cloud service only (https on its host, or loopback http).
    // Local mode: data URIs and files inside the data folder only.
    bool cloud = false;
    // The configured cloud API address; references beginning with "/" are resolved against it.
    std::optional<std::string> cloudBaseUrl;
    // Local mode's data folder; a relative path is read from inside it.
    std::filesystem::path dataFolder;
    // The cached copy of a remote image under a cache key (LogoService::getCachedLogo); nothing when
    // it could not be fetched.
    std::function<std::optional<std::filesystem::path>(std::string_view url, std::string_view cacheKey)> cachedDownload;
    // Images above this size (file or decoded data) are left out.
    std::size_t maxBytes = 10 * 1024 * 1024;
};

// The logo: local mode the caller's organization logo; cloud mode the first present of the
// settings', the document's and the snapshot's organization_logo_url, then the caller's logo.
std::string accountDocumentLogoReference(const nlohmann::ordered_json& document, const nlohmann::ordered_json& settings,
                                         const std::optional<std::string>& organizationLogo, bool cloud);

// The signature ("signature") or stamp ("stamp"): in cloud mode the first present
// "<kind>_image_url" of the settings, document and snapshot when not empty; else the settings'
// "<kind>_image_reference".
std::string accountDocumentImageReference(const nlohmann::ordered_json& document, const nlohmann::ordered_json& settings,
                                          std::string_view kind, bool cloud);

// The reference resolved against the cloud address by the rules of RFC 3986 (a path replaces the
// base's path); nothing when it does not form an address.
std::optional<std::string> resolveAccountDocumentCloudReference(std::string_view reference,
                                                                std::string_view cloudBaseUrl);

// The image bytes of a reference, or nothing (empty, refused, missing, or not fetched). Throws
// for base64 that does not decode and for a file that cannot be read.
std::optional<std::string> resolveAccountDocumentImage(std::string_view reference, std::string_view cacheKey,
                                                       const ImageSource& source);

struct DocumentImages {
    std::optional<std::string> logo;
    std::optional<std::string> signature;
    std::optional<std::string> stamp;
};
struct ImageOptions {
    std::optional<std::string> organizationLogo;
    // The organization id of the cache keys; "tenant" when absent.
    std::optional<std::string> tenantId;
    bool includeSignature = true;
    bool includeStamp = true;
};
// Loads the logo, then the signature and the stamp when included and referenced. A failure is
// written to the support log ("AccountDocument", "load ... image") and that image is left out.
DocumentImages loadAccountDocumentImages(const nlohmann::ordered_json& document, const nlohmann::ordered_json& settings,
                                         const ImageOptions& options, const ImageSource& source);

}  // namespace shelvora::account_document
