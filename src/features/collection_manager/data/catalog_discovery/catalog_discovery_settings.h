#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace shelvora {

// Where discovery sends its requests and how long it waits. The addresses are installation
// settings (environment values, like the other service addresses) whose defaults are the
// services' public HTTPS hosts; tests point them at a loopback server.
struct CatalogDiscoverySettings {
    static constexpr const char* kOpenLibraryUrlSetting = "SHELVORA_OPEN_LIBRARY_URL";
    static constexpr const char* kOpenLibraryCoversUrlSetting = "SHELVORA_OPEN_LIBRARY_COVERS_URL";
    static constexpr const char* kLibraryOfCongressUrlSetting = "SHELVORA_LOC_SRU_URL";
    static constexpr const char* kCrossrefUrlSetting = "SHELVORA_CROSSREF_URL";
    static constexpr const char* kOpenAlexUrlSetting = "SHELVORA_OPENALEX_URL";
    // The contact address sent to Crossref and OpenAlex as "mailto". Not set: none is sent.
    static constexpr const char* kContactEmailSetting = "SHELVORA_DISCOVERY_CONTACT_EMAIL";

    std::string openLibraryUrl = "https://openlibrary.org";
    std::string openLibraryCoversUrl = "https://covers.openlibrary.org";
    std::string libraryOfCongressUrl = "https://lx2.loc.gov";
    std::string crossrefUrl = "https://api.crossref.org";
    std::string openAlexUrl = "https://api.openalex.org";
    std::optional<std::string> contactEmail;

    std::chrono::milliseconds centralTimeout{3000};
    // Open Library and the Library of Congress.
    std::chrono::milliseconds libraryServiceTimeout{15000};
    // Crossref and OpenAlex.
    std::chrono::milliseconds scholarlyServiceTimeout{10000};
    // The most bytes of one answer; a longer one fails before it is decoded.
    std::uint64_t maxBodyBytes = 4u << 20;

    // The defaults, with each address or the contact replaced by its environment value when set.
    static CatalogDiscoverySettings fromEnvironment();
};

}  // namespace shelvora
