#include "features/collection_manager/data/catalog_discovery/open_library_catalog_provider.h"

#include <future>

#include <nlohmann/json.hpp>

#include "core/api/http_client.h"
#include "core/utils/text.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_request.h"
#include "features/collection_manager/data/catalog_discovery/catalog_values.h"
#include "features/collection_manager/data/catalog_discovery/open_library_records.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kServiceName = "Open Library";
constexpr const char* kSearchFields =
    "title,subtitle,author_name,contributor,publisher,first_publish_year,publish_year,language,isbn,cover_i,subject,"
    "ddc,lcc,lccn";
constexpr const char* kIssnSearchFields =
    "title,subtitle,author_name,contributor,publisher,first_publish_year,publish_year,language,isbn,issn,cover_i,"
    "subject,ddc,lcc,lccn";

}  // namespace

std::optional<CatalogDiscoveryRecord> OpenLibraryCatalogProvider::searchByIsbn(const CatalogIsbn& isbn) const {
    const std::string url = catalog_request::address(
        _settings.openLibraryUrl, "/isbn/" + HttpClient::encodePathSegment(isbn.searchKey()) + ".json");
    const auto response = catalog_request::get("openlibrary", url, _settings.libraryServiceTimeout, _settings.maxBodyBytes);
    if (response.status == 404) return std::nullopt;
    catalog_request::requireSuccess(response, kServiceName);
    const Json edition = catalog_request::decodeJson(response.body);
    if (!edition.is_object()) return std::nullopt;
    const auto authors = edition.find("authors");
    const auto names = authors == edition.end() ? std::vector<std::string>{} : resolveAuthors(*authors);
    return open_library::mapEdition(edition, isbn, names, _settings);
}

std::vector<std::string> OpenLibraryCatalogProvider::resolveAuthors(const Json& authors) const {
    if (!authors.is_array()) return {};
    // Only keys of the expected form become request paths: a key from the answer could
    // otherwise name another path or, as a full address, another host.
    std::vector<std::string> keys;
    for (const auto& author : authors) {
        if (!author.is_object() || keys.size() == kMaxAuthors) continue;
        const auto key = author.find("key");
        if (key == author.end()) continue;
        std::string text = trim(catalog_values::textForm(*key));
        if (open_library::isAuthorKey(text)) keys.push_back(std::move(text));
    }
    std::vector<std::future<std::string>> lookups;
    for (const auto& key : keys) {
        lookups.push_back(std::async(std::launch::async, [this, key]() -> std::string {
            try {
                const auto response = catalog_request::get("openlibrary-author",
                                                           catalog_request::address(_settings.openLibraryUrl, key + ".json"),
                                                           _settings.libraryServiceTimeout, _settings.maxBodyBytes);
                if (!response.isSuccess()) return "";
                const Json author = catalog_request::decodeJson(response.body);
                const auto name = author.is_object() ? author.find("name") : author.end();
                return author.is_object() && name != author.end() ? catalog_values::cleanText(*name) : "";
            } catch (const std::exception&) {
                return "";  // a failed author never fails the edition
            }
        }));
    }
    std::vector<std::string> names;
    for (auto& lookup : lookups) {
        std::string name = lookup.get();
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

std::vector<CatalogDiscoveryRecord> OpenLibraryCatalogProvider::search(const char* key, const std::string& query,
                                                                       const char* fields) const {
    const std::string url = catalog_request::address(
        _settings.openLibraryUrl, "/search.json",
        {{key, query}, {"limit", std::to_string(kSearchLimit)}, {"fields", fields}});
    const Json body =
        catalog_request::getJson("openlibrary", kServiceName, url, _settings.libraryServiceTimeout, _settings.maxBodyBytes);
    std::vector<CatalogDiscoveryRecord> records;
    for (const Json* doc : catalog_values::objectElements(catalog_values::member(body, "docs"), kSearchLimit)) {
        records.push_back(open_library::mapSearchDoc(*doc, _settings));
    }
    return records;
}

std::vector<CatalogDiscoveryRecord> OpenLibraryCatalogProvider::searchByTitle(const std::string& title) const {
    return search("title", title, kSearchFields);
}

std::vector<CatalogDiscoveryRecord> OpenLibraryCatalogProvider::searchByAuthor(const std::string& author) const {
    return search("author", author, kSearchFields);
}

std::vector<CatalogDiscoveryRecord> OpenLibraryCatalogProvider::searchByIssn(const std::string& issn) const {
    return search("issn", issn, kIssnSearchFields);
}

}  // namespace shelvora
