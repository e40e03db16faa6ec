#include "features/collection_manager/data/catalog_discovery/library_of_congress_catalog_provider.h"

#include <algorithm>

#include "core/utils/text.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_request.h"
#include "features/collection_manager/data/catalog_discovery/catalog_values.h"

namespace shelvora {

std::string LibraryOfCongressCatalogProvider::escapeSruQuery(std::string_view text) {
    std::string escaped;
    for (char c : trim(text)) {
        if (c == '\\') escaped += '\\';
        if (c == '"') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::vector<CatalogDiscoveryRecord> LibraryOfCongressCatalogProvider::searchSru(const std::string& query,
                                                                                int maximumRecords) const {
    const std::string url = catalog_request::address(_settings.libraryOfCongressUrl, "/sru/lcdb",
                                                     {{"version", "1.1"},
                                                      {"operation", "searchRetrieve"},
                                                      {"query", query},
                                                      {"startRecord", "1"},
                                                      {"maximumRecords", std::to_string(maximumRecords)},
                                                      {"recordSchema", "mods"}});
    const auto response = catalog_request::get("loc-sru", url, _settings.libraryServiceTimeout, _settings.maxBodyBytes);
    catalog_request::requireSuccess(response, "Library of Congress");
    auto records = parseSruResponse(response.body);
    // No more than asked for, whatever the answer holds.
    if (records.size() > static_cast<std::size_t>(maximumRecords)) records.resize(static_cast<std::size_t>(maximumRecords));
    return records;
}

std::optional<CatalogDiscoveryRecord> LibraryOfCongressCatalogProvider::searchByIsbn(const CatalogIsbn& isbn) const {
    // The ISBN is digits (and X) only, so it needs no escaping.
    auto records = searchSru("bath.isbn=\"" + isbn.searchKey() + "\"", kIsbnRecords);
    if (records.empty()) return std::nullopt;
    std::vector<std::string> wanted;
    for (const std::string* number : {&isbn.isbn10, &isbn.isbn13, &isbn.clean}) {
        if (!number->empty()) wanted.push_back(catalog_values::digitsOnly(*number));
    }
    auto isWanted = [&](const std::string& value) {
        const std::string digits = catalog_values::digitsOnly(value);
        return !digits.empty() && std::find(wanted.begin(), wanted.end(), digits) != wanted.end();
    };
    auto match = std::find_if(records.begin(), records.end(),
                              [&](const auto& record) { return isWanted(record.isbn10) || isWanted(record.isbn13); });
    const CatalogDiscoveryRecord& chosen = match != records.end() ? *match : records.front();
    return chosen.copyWith(std::nullopt, chosen.isbn10.empty() ? std::optional(isbn.isbn10) : std::nullopt,
                           chosen.isbn13.empty() ? std::optional(isbn.isbn13) : std::nullopt);
}

std::vector<CatalogDiscoveryRecord> LibraryOfCongressCatalogProvider::searchByTitle(const std::string& title) const {
    return searchSru("dc.title=\"" + escapeSruQuery(title) + "\"", kSearchRecords);
}

std::vector<CatalogDiscoveryRecord> LibraryOfCongressCatalogProvider::searchByAuthor(const std::string& author) const {
    return searchSru("dc.creator=\"" + escapeSruQuery(author) + "\"", kSearchRecords);
}

std::vector<CatalogDiscoveryRecord> LibraryOfCongressCatalogProvider::searchByIssn(const std::string& issn) const {
    return searchSru("bath.issn=\"" + escapeSruQuery(issn) + "\"", kSearchRecords);
}

}  // namespace shelvora
