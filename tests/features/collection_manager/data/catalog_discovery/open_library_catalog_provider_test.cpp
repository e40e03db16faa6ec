#include "features/collection_manager/data/catalog_discovery/open_library_catalog_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/api/http_client.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_request.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_service.h"
#include "support/error_text.h"
#include "support/test_environment.h"
#include "discovery_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeHttpResponse;
using testing::FakeHttpServer;

class OpenLibraryProviderTest : public ::testing::Test {
protected:
    OpenLibraryProviderTest() : settings(testing::discoverySettingsFor(server)), provider(settings) {}

    std::vector<std::string> requestedPaths() const {
        std::vector<std::string> paths;
        for (const auto& request : server.requests()) paths.push_back(request.path);
        return paths;
    }

    FakeHttpServer server;
    CatalogDiscoverySettings settings;
    OpenLibraryCatalogProvider provider;
};

TEST_F(OpenLibraryProviderTest, MapsAnEditionWithItsResolvedAuthors) {
    server.on("GET", "/isbn/9780306406157.json", FakeHttpResponse::json(200, R"({
        "key": "/books/OL1M", "title": "Measuring Things /", "subtitle": "{A} study",
        "authors": [{"key": "/authors/OL1A"}, {"key": "/authors/OL404A"}, {"key": "/authors/OL2A"}],
        "publishers": ["First Press", "Second"], "publish_date": "c1999.",
        "number_of_pages": 0, "pagination": "xii, 345 p.",
        "description": {"type": "/type/text", "value": "  Kept {as} sent  "},
        "languages": [{"key": "/languages/eng"}, {"key": "/languages/fre"}],
        "identifiers": {"isbn_13": ["9780306406157"]},
        "table_of_contents": [{"title": "One", "pagenum": "1"}, {"title": " ", "level": ""}],
        "oclc_numbers": ["42"], "lc_classifications": ["QA76"], "dewey_decimal_class": ["005"]
    })"));
    server.on("GET", "/authors/OL1A.json", FakeHttpResponse::json(200, R"({"name": "Ada Writer"})"));
    server.on("GET", "/authors/OL2A.json", FakeHttpResponse::json(200, R"({"name": "Bo Second"})"));

    const auto record = provider.searchByIsbn(normalizeCatalogIsbn(std::string_view("0306406152")));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->source, "/books/OL1M");
    EXPECT_EQ(record->confidence, 95);
    EXPECT_EQ(record->title, "Measuring Things");
    EXPECT_EQ(record->subtitle, "A study");
    EXPECT_EQ(record->authors, (std::vector<std::string>{"Ada Writer", "Bo Second"}));  // the 404 author is left out
    EXPECT_EQ(record->publisher, "First Press");
    EXPECT_EQ(record->publishedYear, "1999");
    EXPECT_EQ(record->numberOfPages, "345");
    EXPECT_EQ(record->description, "  Kept {as} sent  ");
    EXPECT_EQ(record->language, "eng, fre");
    EXPECT_EQ(record->isbn10, "0306406152");
    EXPECT_EQ(record->isbn13, "9780306406157");
    EXPECT_EQ(record->lcc, "QA76");
    EXPECT_EQ(record->ddc, "005");
    // No "covers": the address by the derived ISBN-13.
    EXPECT_EQ(record->coverUrl, server.url("/covers/b/isbn/9780306406157-L.jpg?default=false"));
    EXPECT_EQ(record->metadata["numberOfPages"], "0");
    EXPECT_EQ(record->metadata["tableOfContents"].dump(), R"([{"title":"One","label":"","page":"1","level":""}])");
    EXPECT_EQ(record->metadata["oclcNumbers"].dump(), R"(["42"])");
}

TEST_F(OpenLibraryProviderTest, AuthorKeysOfAnotherFormAreNeverRequested) {
    server.on("GET", "/isbn/9780306406157.json", FakeHttpResponse::json(200, R"({
        "title": "T", "covers": [123],
        "authors": [{"key": "https://example.org/x"}, {"key": "/authors/../x"}, {"key": "/authors/OL1A/../../admin"},
                    {"key": "/authors/OL7A?x=1"}, {"key": " "}, "OL9A"]
    })"));
    const auto record = provider.searchByIsbn(normalizeCatalogIsbn(std::string_view("9780306406157")));
    ASSERT_TRUE(record);
    EXPECT_EQ(requestedPaths(), std::vector<std::string>{"/isbn/9780306406157.json"});
    EXPECT_THAT(record->authors, ::testing::Not(::testing::Contains("OL9A")));
    EXPECT_EQ(record->coverUrl, server.url("/covers/b/id/123-L.jpg?default=false"));
}

TEST_F(OpenLibraryProviderTest, AtMostSixAuthorsAreAsked) {
    Json authors = Json::array();
    for (int i = 1; i <= 8; ++i) authors.push_back({{"key", "/authors/OL" + std::to_string(i) + "A"}});
    server.on("GET", "/isbn/9780306406157.json", FakeHttpResponse::json(200, Json{{"authors", authors}}.dump()));
    const auto record = provider.searchByIsbn(normalizeCatalogIsbn(std::string_view("9780306406157")));
    EXPECT_EQ(server.requestCount(), 7u);
    // None resolved: the keys' identifiers are not names.
    EXPECT_TRUE(record->authors.empty());
}

TEST_F(OpenLibraryProviderTest, StatusesBodiesAndLimits) {
    const CatalogIsbn isbn = normalizeCatalogIsbn(std::string_view("9780306406157"));
    // 404: no record (the service reports the provider as missed).
    EXPECT_FALSE(provider.searchByIsbn(isbn).has_value());

    server.on("GET", "/isbn/9780306406157.json", FakeHttpResponse::json(200, R"(["not an object"])"));
    EXPECT_FALSE(provider.searchByIsbn(isbn).has_value());

    server.on("GET", "/isbn/9780306406157.json", FakeHttpResponse::json(500, "{}"));
    EXPECT_EQ(testing::messageOf<CatalogDiscoveryError>([&] { provider.searchByIsbn(isbn); }),
              "Open Library returned 500.");

    // An answer larger than the cap fails before it is decoded.
    server.on("GET", "/isbn/9780306406157.json",
              FakeHttpResponse::json(200, R"({"title":")" + std::string(settings.maxBodyBytes, 'a') + "\"}"));
    EXPECT_THROW(provider.searchByIsbn(isbn), HttpTransportError);

    // Nesting deep enough to exhaust a recursive reader is refused.
    server.on("GET", "/isbn/9780306406157.json",
              FakeHttpResponse::json(200, std::string(20000, '[') + std::string(20000, ']')));
    EXPECT_THROW(provider.searchByIsbn(isbn), CatalogDiscoveryError);

    server.on("GET", "/isbn/9780306406157.json", FakeHttpResponse::json(200, "{not json"));
    EXPECT_THROW(provider.searchByIsbn(isbn), CatalogDiscoveryError);
}

TEST_F(OpenLibraryProviderTest, ThroughTheServiceA404IsMissedAndA500Failed) {
    const CatalogDiscoveryService service(nullptr, settings,
                                          {std::make_shared<OpenLibraryCatalogProvider>(settings)});
    EXPECT_EQ(service.searchByIsbn("9780306406157").outcomes,
              (std::vector<CatalogProviderOutcome>{{"openlibrary", CatalogProviderStatus::missed}}));
    server.on("GET", "/isbn/9780306406157.json", FakeHttpResponse::json(500, "{}"));
    std::optional<std::string> error;
    const auto result = service.searchByIsbn("9780306406157", [&](const CatalogProviderProgress& progress) {
        if (progress.status == CatalogProviderStatus::failed) error = progress.error;
    });
    EXPECT_EQ(result.outcomes.at(0).status, CatalogProviderStatus::failed);
    EXPECT_EQ(error, "Open Library returned 500.");
}

TEST_F(OpenLibraryProviderTest, SearchesMapTheirDocuments) {
    server.on("GET", "/search.json", FakeHttpResponse::json(200, R"({"docs": [
        {"title": "Found", "author_name": ["A One", "OL5A"], "first_publish_year": 1999,
         "publish_year": [2001, 1999], "isbn": ["080442957X", "9780804429573"], "publisher": ["P"],
         "language": ["eng"], "lccn": ["2001012345"]},
        {"title": "Only ten with X", "isbn": ["080442957X"], "cover_i": 77},
        "not an object"
    ]})"));
    const auto records = provider.searchByTitle("Found & more");
    const auto request = server.requests().back();
    EXPECT_EQ(request.queryNames(), (std::vector<std::string>{"title", "limit", "fields"}));
    EXPECT_EQ(request.queryValue("title"), "Found & more");
    EXPECT_EQ(request.queryValue("limit"), "10");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].source, "Open Library");
    EXPECT_EQ(records[0].authors, std::vector<std::string>{"A One"});
    EXPECT_EQ(records[0].publishedYear, "1999");
    EXPECT_EQ(records[0].metadata["publishYears"].dump(), R"(["2001","1999"])");
    EXPECT_EQ(records[0].isbn13, "9780804429573");
    EXPECT_EQ(records[0].isbn10, "");  // an ISBN-10 ending in X has nine digits
    EXPECT_EQ(records[0].lccn, "2001012345");
    EXPECT_EQ(records[0].coverUrl, server.url("/covers/b/isbn/9780804429573-L.jpg?default=false"));
    EXPECT_EQ(records[1].coverUrl, server.url("/covers/b/id/77-L.jpg?default=false"));

    provider.searchByIssn("1234567X");
    EXPECT_EQ(server.requests().back().queryValue("issn"), "1234567X");
    EXPECT_THAT(*server.requests().back().queryValue("fields"), ::testing::HasSubstr(",issn,"));
    provider.searchByAuthor("Writer");
    EXPECT_EQ(server.requests().back().queryValue("author"), "Writer");

    server.on("GET", "/search.json", FakeHttpResponse::json(200, R"({"docs": "none"})"));
    EXPECT_TRUE(provider.searchByTitle("x").empty());
    server.on("GET", "/search.json", FakeHttpResponse::json(503, "{}"));
    EXPECT_EQ(testing::messageOf<CatalogDiscoveryError>([&] { provider.searchByTitle("x"); }),
              "Open Library returned 503.");
}

TEST_F(OpenLibraryProviderTest, RequestsAndAnswersReachTheSupportLogOnlyWhileItIsOn) {
    server.on("GET", "/search.json", FakeHttpResponse::json(200, R"({"docs":[]})"));
    {
        testing::SupportLogRecording recording;
        provider.searchByTitle("Logged");
        const std::string url = server.url("/search.json?title=Logged&limit=10&fields=") +
                                HttpClient::encodeQueryValue("title,subtitle,author_name,contributor,publisher,"
                                                             "first_publish_year,publish_year,language,isbn,cover_i,"
                                                             "subject,ddc,lcc,lccn");
        EXPECT_THAT(recording.text(), ::testing::HasSubstr("CatalogDiscovery[openlibrary] REQUEST " + url));
        EXPECT_THAT(recording.text(),
                    ::testing::HasSubstr("CatalogDiscovery[openlibrary] RESPONSE 200 " + url + "\n{\"docs\":[]}"));
    }
    testing::IsolatedDataFolder quiet;
    provider.searchByTitle("Quiet");
    EXPECT_FALSE(std::filesystem::exists(quiet.dataDirectory() / "support.log"));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
