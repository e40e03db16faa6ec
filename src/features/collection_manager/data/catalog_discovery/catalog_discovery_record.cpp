#include "features/collection_manager/data/catalog_discovery/catalog_discovery_record.h"

#include <charconv>

#include "core/utils/text.h"
#include "features/collection_manager/data/catalog_discovery/catalog_page_count.h"
#include "features/collection_manager/data/catalog_discovery/catalog_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// The first of the keys that is present and not null.
const Json* firstPresent(const Json& json, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto found = json.find(key);
        if (found != json.end() && !found->is_null()) return &*found;
    }
    return nullptr;
}

std::string discoveryTextOf(const Json& json, std::initializer_list<const char*> keys) {
    const Json* value = firstPresent(json, keys);
    return value ? catalog_values::textForm(*value) : "";
}

int confidenceOf(const Json& json) {
    const Json* value = firstPresent(json, {"confidence"});
    if (!value) return 100;
    const std::string text = trim(catalog_values::textForm(*value));
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 100;
    return parsed;
}

}  // namespace

CatalogDiscoveryRecord CatalogDiscoveryRecord::fromJson(const Json& json) {
    CatalogDiscoveryRecord record;
    if (!json.is_object()) {
        record.provider = catalog_provider::kCentral;
        record.confidence = 100;
        return record;
    }
    const Json* provider = firstPresent(json, {"provider"});
    record.provider = provider ? catalog_values::textForm(*provider) : catalog_provider::kCentral;
    if (const Json* source = firstPresent(json, {"source"})) record.source = catalog_values::textForm(*source);
    record.confidence = confidenceOf(json);
    record.title = discoveryTextOf(json, {"title"});
    record.subtitle = discoveryTextOf(json, {"subtitle"});
    auto listOf = [&](const char* key) {
        const Json* value = firstPresent(json, {key});
        return value ? catalog_values::stringList(*value) : std::vector<std::string>{};
    };
    record.authors = listOf("authors");
    record.contributors = listOf("contributors");
    record.publisher = discoveryTextOf(json, {"publisher"});
    record.publishedYear = discoveryTextOf(json, {"publishedYear", "published_year"});
    record.edition = discoveryTextOf(json, {"edition"});
    record.volume = discoveryTextOf(json, {"volume"});
    const Json* pages = firstPresent(json, {"numberOfPages", "number_of_pages", "pagination"});
    record.numberOfPages = pages ? normalizeCatalogPageCount(*pages) : "";
    record.description = discoveryTextOf(json, {"description"});
    record.subjects = listOf("subjects");
    record.language = discoveryTextOf(json, {"language"});
    record.isbn10 = discoveryTextOf(json, {"isbn10", "isbn_10"});
    record.isbn13 = discoveryTextOf(json, {"isbn13", "isbn_13"});
    record.issn = discoveryTextOf(json, {"issn"});
    record.lccn = discoveryTextOf(json, {"lccn"});
    record.lcc = discoveryTextOf(json, {"lcc"});
    record.ddc = discoveryTextOf(json, {"ddc"});
    record.coverUrl = discoveryTextOf(json, {"coverUrl", "cover_url"});
    if (const auto metadata = json.find("metadata"); metadata != json.end() && metadata->is_object()) {
        record.metadata = *metadata;
    }
    return record;
}

CatalogDiscoveryRecord CatalogDiscoveryRecord::copyWith(std::optional<std::string> newCoverUrl,
                                                        std::optional<std::string> newIsbn10,
                                                        std::optional<std::string> newIsbn13) const {
    CatalogDiscoveryRecord copy = *this;
    if (newCoverUrl) copy.coverUrl = std::move(*newCoverUrl);
    if (newIsbn10) copy.isbn10 = std::move(*newIsbn10);
    if (newIsbn13) copy.isbn13 = std::move(*newIsbn13);
    return copy;
}

}  // namespace shelvora
