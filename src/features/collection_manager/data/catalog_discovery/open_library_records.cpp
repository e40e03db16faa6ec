#include "features/collection_manager/data/catalog_discovery/open_library_records.h"

#include <nlohmann/json.hpp>

#include "core/utils/text.h"
#include "features/collection_manager/data/catalog_discovery/catalog_cover_urls.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_settings.h"
#include "features/collection_manager/data/catalog_discovery/catalog_page_count.h"
#include "features/collection_manager/data/catalog_discovery/catalog_values.h"
#include "features/collection_manager/data/catalog_discovery/open_library_catalog_provider.h"

namespace shelvora::open_library {
namespace {

using Json = nlohmann::ordered_json;
using catalog_values::cleanText;
using catalog_values::member;
using catalog_values::firstText;
using catalog_values::stringList;

std::string firstOf(const Json& object, const char* key) { return firstText(stringList(member(object, key))); }

Json stringArray(const std::vector<std::string>& values) { return Json(values); }

// The table of contents: entries with any of title, label, page or level.
Json tableOfContents(const Json& value) {
    Json entries = Json::array();
    if (!value.is_array()) return entries;
    for (const auto& entry : value) {
        Json item = {{"title", cleanText(member(entry, "title"))},
                     {"label", cleanText(member(entry, "label"))},
                     {"page", cleanText(member(entry, "pagenum"))},
                     {"level", cleanText(member(entry, "level"))}};
        catalog_values::appendUnlessBlank(entries, std::move(item));
    }
    return entries;
}

Json editionMetadata(const Json& edition) {
    const std::string numberOfPages = cleanText(member(edition, "number_of_pages"));
    const Json& identifiers = member(edition, "identifiers");
    return {{"fullTitle", cleanText(member(edition, "full_title"))},
            {"publishDate", cleanText(member(edition, "publish_date"))},
            {"publishPlaces", stringArray(stringList(member(edition, "publish_places")))},
            {"publishCountry", cleanText(member(edition, "publish_country"))},
            {"copyrightDate", cleanText(member(edition, "copyright_date"))},
            {"numberOfPages", numberOfPages.empty() ? cleanText(member(edition, "pagination")) : numberOfPages},
            {"pagination", cleanText(member(edition, "pagination"))},
            {"physicalFormat", cleanText(member(edition, "physical_format"))},
            {"physicalDimensions", cleanText(member(edition, "physical_dimensions"))},
            {"weight", cleanText(member(edition, "weight"))},
            {"series", stringArray(stringList(member(edition, "series")))},
            {"tableOfContents", tableOfContents(member(edition, "table_of_contents"))},
            {"sourceRecords", stringArray(stringList(member(edition, "source_records")))},
            {"localIds", stringArray(stringList(member(edition, "local_id")))},
            {"oclcNumbers", stringArray(stringList(member(edition, "oclc_numbers")))},
            {"otherTitles", stringArray(stringList(member(edition, "other_titles")))},
            {"genres", stringArray(stringList(member(edition, "genres")))},
            {"identifiers", identifiers.is_object() ? identifiers : Json::object()}};
}

std::string languages(const Json& value) {
    std::vector<std::string> codes;
    for (const auto& language : stringList(value)) codes.push_back(language.substr(language.rfind('/') + 1));
    return join(codes, ", ");
}

}  // namespace

bool isAuthorKey(std::string_view key) {
    constexpr std::string_view prefix = "/authors/OL";
    if (key.size() < prefix.size() + 2 || key.substr(0, prefix.size()) != prefix || key.back() != 'A') return false;
    for (char c : key.substr(prefix.size(), key.size() - prefix.size() - 1)) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string findIsbn(const std::vector<std::string>& values, std::size_t length) {
    for (const auto& value : values) {
        std::string digits = catalog_values::digitsOnly(value);
        if (digits.size() == length) return digits;
    }
    return "";
}

CatalogDiscoveryRecord mapEdition(const Json& edition, const CatalogIsbn& isbn, const std::vector<std::string>& authorNames,
                                  const CatalogDiscoverySettings& settings) {
    CatalogDiscoveryRecord record;
    record.provider = catalog_provider::kOpenLibrary;
    record.confidence = OpenLibraryCatalogProvider::kConfidence;
    if (const Json& key = member(edition, "key"); !key.is_null()) record.source = catalog_values::textForm(key);
    record.title = cleanText(member(edition, "title"));
    record.subtitle = cleanText(member(edition, "subtitle"));
    record.authors = authorNames.empty() ? stringList(member(edition, "authors")) : authorNames;
    record.contributors = stringList(member(edition, "contributors"));
    record.publisher = firstOf(edition, "publishers");
    record.publishedYear = catalog_values::extractYear(catalog_values::textForm(member(edition, "publish_date")));
    record.edition = cleanText(member(edition, "edition_name"));
    record.volume = firstOf(edition, "volume");
    record.numberOfPages = normalizeCatalogPageCount(member(edition, "number_of_pages"));
    if (record.numberOfPages.empty()) record.numberOfPages = normalizeCatalogPageCount(member(edition, "pagination"));
    const Json& description = member(edition, "description");
    record.description = description.is_object() ? catalog_values::textForm(member(description, "value"))
                                                 : cleanText(description);
    record.subjects = stringList(member(edition, "subjects"));
    record.language = languages(member(edition, "languages"));
    const Json& identifiers = member(edition, "identifiers");
    record.isbn10 = firstText({firstOf(identifiers, "isbn_10"), isbn.isbn10});
    record.isbn13 = firstText({firstOf(identifiers, "isbn_13"), isbn.isbn13});
    record.issn = firstOf(edition, "issn");
    record.lcc = firstOf(edition, "lc_classifications");
    record.ddc = firstOf(edition, "dewey_decimal_class");
    const Json& covers = member(edition, "covers");
    if (covers.is_array() && !covers.empty()) {
        record.coverUrl = catalog_covers::openLibraryCoverById(settings, catalog_values::textForm(covers.front()));
    } else {
        for (const std::string* candidate : std::initializer_list<const std::string*>{&record.isbn13, &isbn.isbn13, &isbn.clean}) {
            if (candidate->empty()) continue;
            record.coverUrl = catalog_covers::openLibraryCoverByIsbn(settings, *candidate);
            break;
        }
    }
    record.metadata = editionMetadata(edition);
    return record;
}

CatalogDiscoveryRecord mapSearchDoc(const Json& doc, const CatalogDiscoverySettings& settings) {
    CatalogDiscoveryRecord record;
    record.provider = catalog_provider::kOpenLibrary;
    record.confidence = OpenLibraryCatalogProvider::kConfidence;
    record.source = "Open Library";
    record.title = cleanText(member(doc, "title"));
    record.subtitle = cleanText(member(doc, "subtitle"));
    record.authors = stringList(member(doc, "author_name"));
    record.contributors = stringList(member(doc, "contributor"));
    record.publisher = firstOf(doc, "publisher");
    const Json& firstYear = member(doc, "first_publish_year");
    record.publishedYear = !firstYear.is_null() ? cleanText(firstYear) : firstOf(doc, "publish_year");
    record.edition = firstOf(doc, "edition");
    record.volume = firstOf(doc, "volume");
    record.subjects = stringList(member(doc, "subject"));
    record.language = firstOf(doc, "language");
    const auto isbns = stringList(member(doc, "isbn"));
    record.isbn13 = findIsbn(isbns, 13);
    record.isbn10 = findIsbn(isbns, 10);
    record.issn = firstOf(doc, "issn");
    record.lccn = firstOf(doc, "lccn");
    record.lcc = firstOf(doc, "lcc");
    record.ddc = firstOf(doc, "ddc");
    const std::string coverId = catalog_values::textForm(member(doc, "cover_i"));
    record.coverUrl = !coverId.empty() ? catalog_covers::openLibraryCoverById(settings, coverId)
                                       : catalog_covers::openLibraryCoverByIsbn(settings, record.isbn13);
    record.metadata = {{"publishYears", stringArray(stringList(member(doc, "publish_year")))},
                       {"firstSentence", firstText(stringList(member(doc, "first_sentence")))},
                       {"publishPlaces", stringArray(stringList(member(doc, "publish_place")))},
                       {"editions", cleanText(member(doc, "edition_count"))},
                       {"seed", stringArray(stringList(member(doc, "seed")))},
                       {"ia", stringArray(stringList(member(doc, "ia")))}};
    return record;
}

}  // namespace shelvora::open_library
