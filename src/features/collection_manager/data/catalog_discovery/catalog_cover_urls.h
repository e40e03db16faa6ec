#pragma once

#include <string>
#include <string_view>

namespace shelvora {

struct CatalogDiscoverySettings;

namespace catalog_covers {

// Open Library cover image addresses ("/b/id/<id>-L.jpg?default=false", "/b/isbn/<isbn>-L.jpg?...")
// on the configured cover host; empty for an empty id or ISBN.
std::string openLibraryCoverById(const CatalogDiscoverySettings& settings, std::string_view coverId);
std::string openLibraryCoverByIsbn(const CatalogDiscoverySettings& settings, std::string_view isbn);

// A cover address fit to hand out: one on the configured cover host or any https address stays;
// plain http on a known cover host becomes https; anything else (other schemes, plain http
// elsewhere, credentials in the address) gives an empty text, as cover downloads take https only.
std::string safeCoverUrl(std::string_view url, const CatalogDiscoverySettings& settings);

}  // namespace catalog_covers
}  // namespace shelvora
