#include <gtest/gtest.h>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_request.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_service.h"
#include "features/collection_manager/data/catalog_discovery/crossref_catalog_provider.h"
#include "features/collection_manager/data/catalog_discovery/open_alex_catalog_provider.h"
#include "support/error_text.h"
#include "discovery_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeHttpResponse;
using testing::FakeHttpServer;

const CatalogIsbn kIsbn = normalizeCatalogIsbn(std::string_view("978-0-306-40615-7"));

class ScholarlyProvidersTest : public ::testing::Test {
protected:
    ScholarlyProvidersTest() : settings(testing::discoverySettingsFor(server)), crossref(settings), openAlex(settings) {}

    void answer(const std::string& body, int status = 200) {
        server.on("GET", "/works", FakeHttpResponse::json(status, body));
    }

    FakeHttpServer server;
    CatalogDiscoverySettings settings;
    CrossrefCatalogProvider crossref;
    OpenAlexCatalogProvider openAlex;
};

TEST_F(ScholarlyProvidersTest, CrossrefPicksTheWorkListingTheIsbnAndMapsIt) {
    answer(R"({"message": {"items": [
        {"title": ["Not it"], "ISBN": ["9780804429573"]},
        {"title": ["Measuring Things"], "subtitle": ["A study"], "ISBN": ["0-306-40615-2", "978-0-306-40615-7"],
         "author": [{"given": "Ada", "family": "Writer"}, {"name": "The Society"}, {"given": " "}],
         "editor": [{"family": "Editor"}], "publisher": "Press",
         "published-print": {"date-parts": [[2018]]}, "published-online": {"date-parts": [[2017, 2]]},
         "abstract": "<p>Abstract</p>", "DOI": "10.1/x",
         "license": [{"URL": "https://lic.example", "start": {"date-parts": [[2019, 5, 1]]}, "delay-in-days": 0},
                     {"URL": " ", "start": {}, "delay-in-days": null}]},
        "not an object"
    ]}})");
    const auto record = crossref.searchByIsbn(kIsbn);
    const auto request = server.requests().back();
    EXPECT_EQ(request.queryNames(), (std::vector<std::string>{"query.bibliographic", "filter", "rows", "mailto"}));
    EXPECT_EQ(request.queryValue("query.bibliographic"), "9780306406157");
    EXPECT_EQ(request.queryValue("filter"), "type:book");
    EXPECT_EQ(request.queryValue("rows"), "5");
    EXPECT_EQ(request.queryValue("mailto"), "catalogue@example.org");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->title, "Measuring Things");
    EXPECT_EQ(record->source, "Crossref");
    EXPECT_EQ(record->authors, (std::vector<std::string>{"Ada Writer", "The Society"}));
    EXPECT_EQ(record->contributors, std::vector<std::string>{"Editor"});
    EXPECT_EQ(record->publishedYear, "2018");  // no "published": the print date
    EXPECT_EQ(record->isbn10, "0306406152");
    EXPECT_EQ(record->coverUrl, server.url("/covers/b/isbn/9780306406157-L.jpg?default=false"));
    EXPECT_EQ(record->metadata["publishedPrint"], "2018");
    EXPECT_EQ(record->metadata["license"].dump(), R"([{"url":"https://lic.example","start":"2019, 5, 1","delayInDays":"0"}])");
}

TEST_F(ScholarlyProvidersTest, CrossrefSearchesAndFallbacks) {
    answer(R"({"message": {"items": [{"title": ["No ISBN"], "published": {"date-parts": [[2019, 5, 1]]}}]}})");
    const auto records = crossref.searchByAuthor("Writer");
    EXPECT_EQ(server.requests().back().queryValue("query.author"), "Writer");
    EXPECT_EQ(server.requests().back().queryValue("rows"), "10");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].publishedYear, "2019");
    EXPECT_EQ(records[0].coverUrl, "");
    crossref.searchByTitle("Title");
    EXPECT_EQ(server.requests().back().queryValue("query.title"), "Title");

    // Without a contact setting no "mailto" is sent.
    settings.contactEmail.reset();
    CrossrefCatalogProvider(settings).searchByTitle("Title");
    EXPECT_FALSE(server.requests().back().queryValue("mailto").has_value());

    answer(R"({"message": "busy"})");
    EXPECT_TRUE(crossref.searchByTitle("x").empty());
    EXPECT_FALSE(crossref.searchByIsbn(kIsbn).has_value());
    answer("{}", 429);
    EXPECT_EQ(testing::messageOf<CatalogDiscoveryError>([&] { crossref.searchByTitle("x"); }), "Crossref returned 429.");
}

TEST_F(ScholarlyProvidersTest, OpenAlexMapsWorksAndReadsTheirAbstracts) {
    answer(R"({"results": [
        {"display_name": "First result", "publication_year": 2000},
        {"title": "Measuring Things", "ids": {"isbn": "978-0-306-40615-7"}, "publication_year": 2001,
         "authorships": [{"author": {"display_name": "A"}}, {"author": {"display_name": "B"}},
                         {"author": "not an object"}, {"author": {"display_name": "C"}}],
         "primary_location": {"source": {"display_name": "Press"}, "landing_page_url": "https://x.example"},
         "biblio": {"volume": "3", "first_page": "1"},
         "abstract_inverted_index": {"Short": [0], "abstract": [1], "far": [2000000000]},
         "concepts": [{"display_name": "Physics"}], "topics": [{"name": "Units"}, {"display_name": ""}],
         "locations": [{}, {}]}
    ]})");
    const auto record = openAlex.searchByIsbn(kIsbn);
    const auto request = server.requests().back();
    EXPECT_EQ(request.queryNames(), (std::vector<std::string>{"search", "filter", "per-page", "mailto"}));
    EXPECT_EQ(request.queryValue("per-page"), "5");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->title, "Measuring Things");
    EXPECT_EQ(record->authors, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(record->contributors, (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(record->publisher, "Press");
    EXPECT_EQ(record->publishedYear, "2001");
    EXPECT_EQ(record->volume, "3");
    EXPECT_EQ(record->description, "Short abstract far");
    EXPECT_EQ(record->subjects, (std::vector<std::string>{"Physics", "Units"}));
    EXPECT_EQ(record->isbn13, "9780306406157");
    EXPECT_EQ(record->metadata["locationsCount"], 2);
    EXPECT_EQ(record->metadata["landingPageUrl"], "https://x.example");

    // No result mentions the ISBN: the first, with the searched ISBNs.
    answer(R"({"results": [{"display_name": "Only"}]})");
    const auto first = openAlex.searchByIsbn(kIsbn);
    EXPECT_EQ(first->title, "Only");
    EXPECT_EQ(first->isbn10, "0306406152");
}

TEST_F(ScholarlyProvidersTest, OpenAlexSearchesAuthorsAsTitlesAndNeitherServiceSearchesIssns) {
    answer(R"({"results": [{"title": "T"}]})");
    EXPECT_EQ(openAlex.searchByAuthor("Ada Writer").size(), 1u);
    EXPECT_EQ(server.requests().back().queryValue("search"), "Ada Writer");
    EXPECT_EQ(server.requests().back().queryValue("per-page"), "10");
    const std::size_t sent = server.requestCount();
    EXPECT_TRUE(openAlex.searchByIssn("1234567X").empty());
    EXPECT_TRUE(crossref.searchByIssn("1234567X").empty());
    EXPECT_EQ(server.requestCount(), sent);
    answer("{}", 500);
    EXPECT_EQ(testing::messageOf<CatalogDiscoveryError>([&] { openAlex.searchByTitle("x"); }), "OpenAlex returned 500.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
