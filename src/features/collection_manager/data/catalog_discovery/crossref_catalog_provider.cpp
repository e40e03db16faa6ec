#include "features/collection_manager/data/catalog_discovery/crossref_catalog_provider.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"
#include "features/collection_manager/data/catalog_discovery/catalog_cover_urls.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_request.h"
#include "features/collection_manager/data/catalog_discovery/catalog_values.h"
#include "features/collection_manager/data/catalog_discovery/open_library_records.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using catalog_values::cleanText;
using catalog_values::member;
using catalog_values::stringList;

constexpr std::size_t kIsbnRows = 5;
constexpr std::size_t kSearchRows = 10;

// The cleaned "date-parts" of a date object ("2019, 5, 1").
std::string dateParts(const Json& date) { return date.is_object() ? cleanText(member(date, "date-parts")) : ""; }

// "given family" of each person, else the name of an organisation.
std::vector<std::string> people(const Json& value) {
    std::vector<std::string> names;
    if (!value.is_array()) return names;
    for (const auto& person : value) {
        if (!person.is_object()) continue;
        std::vector<std::string> parts;
        for (const char* key : {"given", "family"}) {
            if (const Json& part = member(person, key); !part.is_null()) parts.push_back(catalog_values::textForm(part));
        }
        std::string name = join(parts, " ");
        if (name.empty()) name = catalog_values::textForm(member(person, "name"));
        name = catalog_values::cleanString(name);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

Json licences(const Json& value) {
    Json entries = Json::array();
    if (!value.is_array()) return entries;
    for (const auto& licence : value) {
        Json entry = {{"url", cleanText(member(licence, "URL"))},
                      {"start", dateParts(member(licence, "start"))},
                      {"delayInDays", cleanText(member(licence, "delay-in-days"))}};
        catalog_values::appendUnlessBlank(entries, std::move(entry));
    }
    return entries;
}

std::string publishedYear(const Json& work) {
    for (const char* key : {"published", "published-print", "published-online"}) {
        const Json& date = member(work, key);
        if (!date.is_object()) continue;
        const auto parts = stringList(member(date, "date-parts"));
        if (!parts.empty()) return catalog_values::extractYear(join(parts, " "));
    }
    return "";
}

}  // namespace

CatalogDiscoveryRecord CrossrefCatalogProvider::mapWork(const Json& work, const CatalogIsbn& isbn,
                                                        const CatalogDiscoverySettings& settings) {
    CatalogDiscoveryRecord record;
    record.provider = catalog_provider::kCrossref;
    record.confidence = kConfidence;
    record.source = "Crossref";
    const auto isbns = stringList(member(work, "ISBN"));
    record.isbn10 = open_library::findIsbn(isbns, 10);
    if (record.isbn10.empty()) record.isbn10 = isbn.isbn10;
    record.isbn13 = open_library::findIsbn(isbns, 13);
    if (record.isbn13.empty()) record.isbn13 = isbn.isbn13;
    record.title = catalog_values::firstText(stringList(member(work, "title")));
    record.subtitle = catalog_values::firstText(stringList(member(work, "subtitle")));
    record.authors = people(member(work, "author"));
    record.contributors = people(member(work, "editor"));
    record.publisher = cleanText(member(work, "publisher"));
    record.publishedYear = publishedYear(work);
    record.edition = cleanText(member(work, "edition"));
    record.volume = cleanText(member(work, "volume"));
    record.description = cleanText(member(work, "abstract"));
    record.subjects = stringList(member(work, "subject"));
    record.language = cleanText(member(work, "language"));
    record.coverUrl = catalog_covers::openLibraryCoverByIsbn(settings, !record.isbn13.empty() ? record.isbn13 : record.isbn10);
    record.metadata = {{"doi", cleanText(member(work, "DOI"))},
                       {"url", cleanText(member(work, "URL"))},
                       {"type", cleanText(member(work, "type"))},
                       {"issue", cleanText(member(work, "issue"))},
                       {"page", cleanText(member(work, "page"))},
                       {"containerTitle", catalog_values::firstText(stringList(member(work, "container-title")))},
                       {"shortContainerTitle", catalog_values::firstText(stringList(member(work, "short-container-title")))},
                       {"publishedPrint", dateParts(member(work, "published-print"))},
                       {"publishedOnline", dateParts(member(work, "published-online"))},
                       {"referenceCount", cleanText(member(work, "reference-count"))},
                       {"license", licences(member(work, "license"))}};
    return record;
}

std::vector<Json> CrossrefCatalogProvider::works(const std::string& queryKey, const std::string& query,
                                                 std::size_t rows) const {
    catalog_request::QueryParams params{{queryKey, query}, {"filter", "type:book"}, {"rows", std::to_string(rows)}};
    if (_settings.contactEmail) params.emplace_back("mailto", *_settings.contactEmail);
    const Json body =
        catalog_request::getJson("crossref", "Crossref", catalog_request::address(_settings.crossrefUrl, "/works", params),
                                 _settings.scholarlyServiceTimeout, _settings.maxBodyBytes);
    std::vector<Json> found;
    for (const Json* item : catalog_values::objectElements(member(member(body, "message"), "items"), rows)) {
        found.push_back(*item);
    }
    return found;
}

std::optional<CatalogDiscoveryRecord> CrossrefCatalogProvider::searchByIsbn(const CatalogIsbn& isbn) const {
    const auto found = works("query.bibliographic", isbn.searchKey(), kIsbnRows);
    if (found.empty()) return std::nullopt;
    std::vector<std::string> wanted;
    for (const std::string* number : {&isbn.isbn13, &isbn.isbn10, &isbn.clean}) {
        if (!number->empty()) wanted.push_back(catalog_values::digitsOnly(*number));
    }
    const auto listsWanted = [&](const Json& work) {
        for (const auto& listed : stringList(member(work, "ISBN"))) {
            const std::string digits = catalog_values::digitsOnly(listed);
            if (!digits.empty() && std::find(wanted.begin(), wanted.end(), digits) != wanted.end()) return true;
        }
        return false;
    };
    const auto match = std::find_if(found.begin(), found.end(), listsWanted);
    return mapWork(match != found.end() ? *match : found.front(), isbn, _settings);
}

std::vector<CatalogDiscoveryRecord> CrossrefCatalogProvider::search(const std::string& queryKey,
                                                                    const std::string& query) const {
    std::vector<CatalogDiscoveryRecord> records;
    for (const auto& work : works(queryKey, query, kSearchRows)) records.push_back(mapWork(work, CatalogIsbn{}, _settings));
    return records;
}

std::vector<CatalogDiscoveryRecord> CrossrefCatalogProvider::searchByTitle(const std::string& title) const {
    return search("query.title", title);
}

std::vector<CatalogDiscoveryRecord> CrossrefCatalogProvider::searchByAuthor(const std::string& author) const {
    return search("query.author", author);
}

}  // namespace shelvora
