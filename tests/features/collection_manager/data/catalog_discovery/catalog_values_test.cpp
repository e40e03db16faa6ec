#include <gtest/gtest.h>

#include "features/collection_manager/data/catalog_discovery/catalog_cover_urls.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_record.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_settings.h"
#include "features/collection_manager/data/catalog_discovery/catalog_isbn.h"
#include "features/collection_manager/data/catalog_discovery/catalog_page_count.h"
#include "features/collection_manager/data/catalog_discovery/catalog_values.h"
#include "core/utils/text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(CatalogIsbn, NormalisesValidatesAndConverts) {
    struct Case {
        const char* input;
        const char* clean;
        const char* isbn10;
        const char* isbn13;
        const char* version;
    };
    const std::vector<Case> cases = {
        {"0-306-40615-2", "0306406152", "0306406152", "9780306406157", "10"},
        {"978-0-306-40615-7", "9780306406157", "0306406152", "9780306406157", "13"},
        {"080442957x", "080442957X", "080442957X", "9780804429573", "10"},
        {"9780804429573", "9780804429573", "080442957X", "9780804429573", "13"},
        {"979-10-90636-07-1", "9791090636071", "", "9791090636071", "13"},
        {" 0 306 40615 2 ", "0306406152", "0306406152", "9780306406157", "10"},
        {"0-306-40615-3", "0306406153", "", "", ""},
        {"12345", "12345", "", "", ""},
        {"X306406152", "X306406152", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const CatalogIsbn isbn = normalizeCatalogIsbn(std::string_view(c.input));
        // A recognised ISBN is kept in its clean form; anything else as typed, trimmed.
        EXPECT_EQ(isbn.input, isbn.isValid() ? std::string(c.clean) : trim(c.input));
        EXPECT_EQ(isbn.clean, c.clean);
        EXPECT_EQ(isbn.isbn10, c.isbn10);
        EXPECT_EQ(isbn.isbn13, c.isbn13);
        EXPECT_EQ(isbn.version, c.version);
        EXPECT_EQ(isbn.isValid(), std::string(c.version) != "");
    }
    EXPECT_EQ(normalizeCatalogIsbn(std::string_view("0306406152")).searchKey(), "9780306406157");
    EXPECT_EQ(normalizeCatalogIsbn(std::string_view("0306406152")).toJson().dump(),
              R"({"input":"0306406152","clean":"0306406152","isbn10":"0306406152","isbn13":"9780306406157","version":"10"})");
}

TEST(CatalogIsbn, TakesTheFirstSetEntryOfAMap) {
    EXPECT_EQ(normalizeCatalogIsbnValue(Json{{"isbn13", "9780306406157"}}).version, "13");
    const CatalogIsbn fromTen = normalizeCatalogIsbnValue(Json{{"input", nullptr}, {"isbn10", "0306406152"}});
    EXPECT_EQ(fromTen.version, "10");
    EXPECT_EQ(fromTen.input, "0306406152");
    EXPECT_FALSE(normalizeCatalogIsbnValue(Json{{"other", "0306406152"}}).isValid());
}

TEST(CatalogPageCount, ReadsNumbersAndPaginationStatements) {
    const std::vector<std::pair<Json, std::string>> cases = {
        {"345", "345"},
        {"0345", "345"},
        {"0", ""},
        {"100000", "100000"},
        {"100001", ""},
        {345, "345"},
        {"xii, 345 p. ; 24 cm", "345"},
        {"1,024 pages", "1024"},
        {"ix, 212p.", "212"},
        {"Pagination: 250", "250"},
        {"viii, 1,200,000 p.", ""},
        {"12 cm", ""},
        {"350\xC2\xA0p.", "350"},
        {"1 v. (unpaged)", ""},
        {"xvi, 300 P", "300"},
        {nullptr, ""},
        // Thousands groups: the longest chain first, then a whole run of digits.
        {"12,345 p.", "12345"},
        {"1,234,5 p.", "5"},
        {"1,2345 pages", "2345"},
        // Longer than any pagination statement: not read at all.
        {std::string(600, 'x') + " 345 p.", ""},
        {"1,234" + std::string(600, ',') + " 345 p.", ""},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(normalizeCatalogPageCount(value), expected);
    }
    EXPECT_EQ(firstValidCatalogPageCount({"", "12 cm", "200 p."}), "200");
}

TEST(CatalogValues, CleansTextsListsAndMaps) {
    using catalog_values::cleanText;
    EXPECT_EQ(cleanText(Json("/languages/eng")), "eng");
    EXPECT_EQ(cleanText(Json("A history of things /")), "A history of things");
    EXPECT_EQ(cleanText(Json("{Foo}")), "Foo");
    EXPECT_EQ(cleanText(Json::array({"A", "", nullptr, "B"})), "A, B");
    EXPECT_EQ(cleanText(Json{{"type", "/type/text"}, {"value", "Text"}}), "Text");
    EXPECT_EQ(cleanText(Json{{"Hello", {0, 2}}, {"world", {1}}}), "Hello world Hello");
    EXPECT_EQ(cleanText(Json{{"InvertedIndex", {{"b", {1}}, {"a", {0}}}}}), "a b");
    EXPECT_EQ(cleanText(Json::object()), "");
    EXPECT_EQ(cleanText(Json(1999)), "1999");
    EXPECT_EQ(cleanText(Json(nullptr)), "");

    EXPECT_EQ(catalog_values::stringList(Json::array({"OL123A", "Writer One", "ol9a"})),
              std::vector<std::string>{"Writer One"});
    EXPECT_EQ(catalog_values::stringList(Json("OL123A")), std::vector<std::string>{"OL123A"});
    EXPECT_EQ(catalog_values::extractYear("c1999."), "1999");
    EXPECT_EQ(catalog_values::extractYear("99"), "");
    EXPECT_EQ(catalog_values::digitsAndX("1234-567x"), "1234567X");
}

TEST(CatalogValues, InvertedIndexPositionsFromTheAnswerCannotGrowWithoutBound) {
    // A position of two billion is one entry of an ordered map, not a vector of that size.
    const Json far = {{"first", {0}}, {"last", {2000000000}}, {"skipped", "not a list"}, {"odd", {"x", 1.5}}};
    EXPECT_EQ(catalog_values::invertedIndexToText(far), "first last");
    EXPECT_EQ(catalog_values::invertedIndexToText(Json{{"w", {"3"}}, {"v", {-1}}}), "v w");

    Json many = Json::object();
    for (int i = 0; i < 6000; ++i) many["w" + std::to_string(i)] = Json::array({i});
    const std::string text = catalog_values::invertedIndexToText(many);
    EXPECT_EQ(std::count(text.begin(), text.end(), ' ') + 1,
              static_cast<long>(catalog_values::kMaxInvertedIndexWords));
}

TEST(CatalogDiscoveryRecord, ReadsACentralRecordLeniently) {
    const auto minimal = CatalogDiscoveryRecord::fromJson(Json{{"title", "Only a title"}, {"confidence", "high"}});
    EXPECT_EQ(minimal.provider, "shelvora");
    EXPECT_EQ(minimal.confidence, 100);
    EXPECT_FALSE(minimal.source.has_value());
    EXPECT_EQ(minimal.title, "Only a title");
    EXPECT_EQ(minimal.publisher, "");
    EXPECT_TRUE(minimal.authors.empty());
    EXPECT_TRUE(minimal.metadata.is_object());

    const auto full = CatalogDiscoveryRecord::fromJson(Json{{"provider", "openlibrary"},
                                                            {"source", "OL1M"},
                                                            {"confidence", 77},
                                                            {"published_year", 2001},
                                                            {"isbn_13", "9780306406157"},
                                                            {"cover_url", "https://covers.example/x.jpg"},
                                                            {"authors", {"OL5A", "Writer"}},
                                                            {"pagination", "xii, 300 p."},
                                                            {"metadata", "not an object"}});
    EXPECT_EQ(full.provider, "openlibrary");
    EXPECT_EQ(full.source, "OL1M");
    EXPECT_EQ(full.confidence, 77);
    EXPECT_EQ(full.publishedYear, "2001");
    EXPECT_EQ(full.isbn13, "9780306406157");
    EXPECT_EQ(full.coverUrl, "https://covers.example/x.jpg");
    EXPECT_EQ(full.authors, std::vector<std::string>{"Writer"});
    EXPECT_EQ(full.numberOfPages, "300");
    EXPECT_EQ(full.metadata, Json::object());
}

TEST(CatalogCoverUrls, HandsOutOnlyAddressesThatDownloadsAccept) {
    CatalogDiscoverySettings settings;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://covers.openlibrary.org/b/id/1-L.jpg", "https://covers.openlibrary.org/b/id/1-L.jpg"},
        {"http://covers.openlibrary.org/b/id/1-L.jpg", "https://covers.openlibrary.org/b/id/1-L.jpg"},
        {"HTTP://Covers.OpenLibrary.org/b/id/1-L.jpg", "https://Covers.OpenLibrary.org/b/id/1-L.jpg"},
        {"https://images.example.org/c.jpg", "https://images.example.org/c.jpg"},
        {"http://images.example.org/c.jpg", ""},
        {"http://covers.openlibrary.org@evil.example/c.jpg", ""},
        {"http://127.0.0.1:8080/c.jpg", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"  ", ""},
    };
    for (const auto& [url, expected] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(catalog_covers::safeCoverUrl(url, settings), expected);
    }
    // The configured cover host (a loopback one in tests) is trusted as configured.
    settings.openLibraryCoversUrl = "http://127.0.0.1:9/covers";
    EXPECT_EQ(catalog_covers::safeCoverUrl("http://127.0.0.1:9/covers/b/id/1-L.jpg", settings),
              "http://127.0.0.1:9/covers/b/id/1-L.jpg");
    EXPECT_EQ(catalog_covers::openLibraryCoverByIsbn(settings, "9780306406157"),
              "http://127.0.0.1:9/covers/b/isbn/9780306406157-L.jpg?default=false");
    EXPECT_EQ(catalog_covers::openLibraryCoverByIsbn(settings, ""), "");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
