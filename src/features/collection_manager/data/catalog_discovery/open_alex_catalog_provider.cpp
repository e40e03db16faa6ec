#include "features/collection_manager/data/catalog_discovery/open_alex_catalog_provider.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_request.h"
#include "features/collection_manager/data/catalog_discovery/catalog_values.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using catalog_values::cleanText;
using catalog_values::member;

constexpr std::size_t kIsbnResults = 5;
constexpr std::size_t kSearchResults = 10;

// The display name of the primary location's source, when both are objects.
const Json& primarySourceName(const Json& work) {
    return member(member(member(work, "primary_location"), "source"), "display_name");
}

std::vector<std::string> authors(const Json& authorships) {
    std::vector<std::string> names;
    if (!authorships.is_array()) return names;
    for (const auto& authorship : authorships) {
        if (!authorship.is_object()) continue;
        std::string name = cleanText(member(member(authorship, "author"), "display_name"));
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> topics(const Json& work) {
    std::vector<std::string> names;
    for (const char* key : {"concepts", "topics"}) {
        const Json& list = member(work, key);
        if (!list.is_array()) continue;
        for (const auto& topic : list) {
            if (!topic.is_object()) continue;
            const Json& displayName = member(topic, "display_name");
            std::string name = cleanText(topic.contains("display_name") ? displayName : member(topic, "name"));
            if (!name.empty()) names.push_back(std::move(name));
        }
    }
    return names;
}

Json metadataOf(const Json& work) {
    const Json& biblio = member(work, "biblio");
    const Json& location = member(work, "primary_location");
    const Json& locations = member(work, "locations");
    return {{"doi", cleanText(member(work, "doi"))},
            {"type", cleanText(member(work, "type"))},
            {"publicationDate", cleanText(member(work, "publication_date"))},
            {"issue", cleanText(member(biblio, "issue"))},
            {"firstPage", cleanText(member(biblio, "first_page"))},
            {"lastPage", cleanText(member(biblio, "last_page"))},
            {"openAlexId", cleanText(member(work, "id"))},
            {"primarySource", cleanText(primarySourceName(work))},
            {"landingPageUrl", cleanText(member(location, "landing_page_url"))},
            {"pdfUrl", cleanText(member(location, "pdf_url"))},
            {"locationsCount", locations.is_array() ? locations.size() : 0}};
}

}  // namespace

CatalogDiscoveryRecord OpenAlexCatalogProvider::mapWork(const Json& work, const CatalogIsbn& isbn) {
    CatalogDiscoveryRecord record;
    record.provider = catalog_provider::kOpenAlex;
    record.confidence = kConfidence;
    record.source = "OpenAlex";
    const Json& title = member(work, "title");
    record.title = cleanText(title.is_null() ? member(work, "display_name") : title);
    record.authors = authors(member(work, "authorships"));
    if (record.authors.size() > 1) record.contributors.assign(record.authors.begin() + 1, record.authors.end());
    record.publisher = cleanText(primarySourceName(work));
    record.publishedYear = cleanText(member(work, "publication_year"));
    record.volume = cleanText(member(member(work, "biblio"), "volume"));
    record.description = cleanText(member(work, "abstract_inverted_index"));
    record.subjects = topics(work);
    record.language = cleanText(member(work, "language"));
    record.isbn10 = isbn.isbn10;
    record.isbn13 = isbn.isbn13;
    record.metadata = metadataOf(work);
    return record;
}

std::vector<Json> OpenAlexCatalogProvider::works(const std::string& query, std::size_t perPage) const {
    catalog_request::QueryParams params{{"search", query}, {"filter", "type:book"}, {"per-page", std::to_string(perPage)}};
    if (_settings.contactEmail) params.emplace_back("mailto", *_settings.contactEmail);
    const Json body =
        catalog_request::getJson("openalex", "OpenAlex", catalog_request::address(_settings.openAlexUrl, "/works", params),
                                 _settings.scholarlyServiceTimeout, _settings.maxBodyBytes);
    std::vector<Json> found;
    for (const Json* result : catalog_values::objectElements(member(body, "results"), perPage)) found.push_back(*result);
    return found;
}

std::optional<CatalogDiscoveryRecord> OpenAlexCatalogProvider::searchByIsbn(const CatalogIsbn& isbn) const {
    const auto found = works(isbn.searchKey(), kIsbnResults);
    if (found.empty()) return std::nullopt;
    const std::string wanted = catalog_values::digitsOnly(catalog_values::firstText({isbn.clean, isbn.isbn13, isbn.isbn10}));
    // The work whose JSON text (reduced to digits) mentions the ISBN anywhere, else the first.
    auto match = found.end();
    if (!wanted.empty()) {
        match = std::find_if(found.begin(), found.end(), [&](const Json& work) {
            return catalog_values::digitsOnly(catalog_values::textForm(work)).find(wanted) != std::string::npos;
        });
    }
    return mapWork(match != found.end() ? *match : found.front(), isbn);
}

std::vector<CatalogDiscoveryRecord> OpenAlexCatalogProvider::searchByTitle(const std::string& title) const {
    std::vector<CatalogDiscoveryRecord> records;
    for (const auto& work : works(title, kSearchResults)) records.push_back(mapWork(work, CatalogIsbn{}));
    return records;
}

}  // namespace shelvora
