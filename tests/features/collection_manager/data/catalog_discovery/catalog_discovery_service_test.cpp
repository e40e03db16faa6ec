#include "features/collection_manager/data/catalog_discovery/catalog_discovery_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "features/collection_manager/data/catalog_discovery/catalog_record_merge.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_request.h"
#include "support/error_text.h"
#include "support/fake_cloud_api.h"
#include "support/test_environment.h"
#include "discovery_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpResponse;
using testing::ScriptedProvider;
using testing::recordOf;
using Status = CatalogProviderStatus;

constexpr const char* kIsbn = "978-0-306-40615-7";

// The progress values a search reported, in order.
class ProgressLog {
public:
    CatalogProgressCallback callback() {
        return [this](const CatalogProviderProgress& progress) {
            std::lock_guard lock(_mutex);
            _steps.push_back(progress);
        };
    }
    std::vector<std::string> of(const std::string& provider) const {
        std::vector<std::string> statuses;
        for (const auto& step : _steps) {
            if (step.provider == provider) statuses.push_back(name(step.status));
        }
        return statuses;
    }
    const std::vector<CatalogProviderProgress>& steps() const { return _steps; }

private:
    static std::string name(Status status) {
        switch (status) {
        case Status::searching: return "searching";
        case Status::fulfilled: return "fulfilled";
        case Status::missed: return "missed";
        case Status::failed: return "failed";
        }
        return "";
    }
    std::mutex _mutex;
    std::vector<CatalogProviderProgress> _steps;
};

class CatalogDiscoveryServiceTest : public ::testing::Test {
protected:
    CatalogDiscoveryServiceTest() {
        for (const char* name : {"openlibrary", "loc", "crossref", "openalex"}) {
            providers.push_back(std::make_shared<ScriptedProvider>(name));
        }
        settings.centralTimeout = 300ms;
    }

    ScriptedProvider& provider(std::size_t index) { return *providers[index]; }

    CatalogDiscoveryService service() {
        return CatalogDiscoveryService(cloud.client(), settings,
                                       {providers.begin(), providers.end()});
    }

    void centralAnswers(FakeHttpResponse response) {
        cloud.server.on("GET", CatalogDiscoveryService::kCentralPath, std::move(response));
    }

    FakeCloudApi cloud;
    CatalogDiscoverySettings settings;
    std::vector<std::shared_ptr<ScriptedProvider>> providers;
    ProgressLog progress;
};

TEST_F(CatalogDiscoveryServiceTest, ACentralHitAsksNoProvider) {
    centralAnswers(FakeHttpResponse::json(
        200, R"({"found":true,"record":{"title":"Central title","cover_url":"http://covers.openlibrary.org/b/id/7-L.jpg"}})"));
    const auto result = service().searchByIsbn(kIsbn, progress.callback());

    EXPECT_EQ(cloud.lastRequest().queryValue("isbn"), "9780306406157");
    EXPECT_EQ(result.status, CatalogDiscoveryStatus::found);
    ASSERT_TRUE(result.primaryRecord && result.mergedRecord);
    EXPECT_EQ(result.primaryRecord->title, "Central title");
    EXPECT_EQ(*result.primaryRecord, *result.mergedRecord);
    // Plain-http covers of the known cover host are upgraded before they reach a screen.
    EXPECT_EQ(result.primaryRecord->coverUrl, "https://covers.openlibrary.org/b/id/7-L.jpg");
    EXPECT_EQ(result.outcomes, (std::vector<CatalogProviderOutcome>{{"shelvora", Status::fulfilled}}));
    EXPECT_EQ(progress.of("shelvora"), (std::vector<std::string>{"searching", "fulfilled"}));
    for (const auto& scripted : providers) EXPECT_EQ(scripted->calls, 0);
}

TEST_F(CatalogDiscoveryServiceTest, CentralAnswersWithoutARecordFallThroughToTheProviders) {
    for (const char* body : {R"({"found":false})", R"({"found":"true","record":{"title":"x"}})",
                             R"({"found":true,"record":"x"})"}) {
        SCOPED_TRACE(body);
        centralAnswers(FakeHttpResponse::json(200, body));
        provider(2).isbnRecord = recordOf("crossref", "Crossref title");
        const auto result = service().searchByIsbn(kIsbn);
        EXPECT_EQ(result.primaryRecord->provider, "crossref");
    }
    centralAnswers(FakeHttpResponse::json(500, R"({"message":"down"})"));
    ProgressLog log;
    service().searchByIsbn(kIsbn, log.callback());
    EXPECT_EQ(log.of("shelvora"), (std::vector<std::string>{"searching", "missed"}));
}

TEST_F(CatalogDiscoveryServiceTest, ACentralTimeOutReportsFailedThenMissedAndAsksTheProviders) {
    centralAnswers(FakeHttpResponse::json(200, R"({"found":true,"record":{"title":"late"}})").delayed(2s));
    provider(0).isbnRecord = recordOf("openlibrary", "Open Library title", 95);
    const auto result = service().searchByIsbn(kIsbn, progress.callback());

    EXPECT_EQ(progress.of("shelvora"), (std::vector<std::string>{"searching", "failed", "missed"}));
    EXPECT_TRUE(progress.steps()[1].error.has_value());
    EXPECT_EQ(progress.steps()[1].stage, CatalogDiscoveryStage::central);
    EXPECT_EQ(result.status, CatalogDiscoveryStatus::found);
    EXPECT_EQ(result.primaryRecord->title, "Open Library title");
    EXPECT_EQ(result.outcomes.size(), 4u);
}

TEST_F(CatalogDiscoveryServiceTest, ProviderOutcomesFollowProviderOrderWhateverFails) {
    centralAnswers(FakeHttpResponse::json(200, R"({"found":false})"));
    provider(0).failure = "Open Library returned 500.";
    provider(2).isbnRecord = recordOf("crossref", "  Crossref title /", 88);
    provider(2).isbnRecord->metadata = {{"doi", "10.1/x"}};
    const auto result = service().searchByIsbn(kIsbn, progress.callback());

    EXPECT_EQ(result.outcomes, (std::vector<CatalogProviderOutcome>{{"openlibrary", Status::failed},
                                                                    {"loc", Status::missed},
                                                                    {"crossref", Status::fulfilled},
                                                                    {"openalex", Status::missed}}));
    EXPECT_EQ(progress.of("openlibrary"), (std::vector<std::string>{"searching", "failed"}));
    EXPECT_EQ(progress.of("crossref"), (std::vector<std::string>{"searching", "fulfilled"}));
    ASSERT_TRUE(result.mergedRecord);
    EXPECT_EQ(result.primaryRecord->title, "  Crossref title /");
    EXPECT_EQ(result.mergedRecord->provider, "merged");
    EXPECT_EQ(result.mergedRecord->confidence, 88);
    EXPECT_EQ(result.mergedRecord->title, "Crossref title");
    EXPECT_FALSE(result.mergedRecord->source.has_value());
    EXPECT_EQ(result.mergedRecord->metadata.dump(), R"({"crossref":{"doi":"10.1/x"}})");

    for (auto& scripted : providers) scripted->failure = "down";
    const auto none = service().searchByIsbn(kIsbn);
    EXPECT_EQ(none.status, CatalogDiscoveryStatus::notFound);
    EXPECT_FALSE(none.primaryRecord || none.mergedRecord);
}

TEST_F(CatalogDiscoveryServiceTest, InvalidInputSendsNothingAndReportsNothing) {
    const auto service = this->service();
    EXPECT_EQ(service.searchByIsbn("0-306-40615-3", progress.callback()).status, CatalogDiscoveryStatus::invalid);
    EXPECT_EQ(service.searchByTitle("   ", progress.callback()).status, CatalogDiscoveryStatus::invalid);
    EXPECT_EQ(service.searchByAuthor("", progress.callback()).status, CatalogDiscoveryStatus::invalid);
    EXPECT_EQ(service.searchByIssn("1234-567", progress.callback()).status, CatalogDiscoveryStatus::invalid);
    EXPECT_EQ(service.searchByOclc("12a45").status, CatalogDiscoveryStatus::invalid);
    EXPECT_TRUE(progress.steps().empty());
    EXPECT_EQ(cloud.server.requestCount(), 0u);
    for (const auto& scripted : providers) EXPECT_EQ(scripted->calls, 0);
}

TEST(CatalogRecordMerge, TakesEachFieldFromItsOwnOrderOfSources) {
    auto openLibrary = recordOf("openlibrary", "OL title", 95);
    openLibrary.authors = {"OL Author"};
    openLibrary.publisher = "OL Press";
    openLibrary.subjects = {"OL subject"};
    openLibrary.numberOfPages = "abc";
    openLibrary.coverUrl = "https://covers/ol.jpg";
    auto loc = recordOf("loc", "LoC title", 100);
    loc.authors = {"LoC Author"};
    loc.publisher = "LoC Press";
    loc.subjects = {"LoC subject"};
    loc.numberOfPages = "320";
    loc.lccn = "2001012345";
    auto crossref = recordOf("crossref", "", 88);
    crossref.description = "Crossref abstract";
    loc.description = "LoC note";

    const auto merged = *mergeCatalogDiscoveryRecords({openLibrary, loc, crossref});
    EXPECT_EQ(merged.title, "LoC title");  // the best record (highest confidence) first
    EXPECT_EQ(merged.authors, std::vector<std::string>{"OL Author"});
    EXPECT_EQ(merged.publisher, "OL Press");
    EXPECT_EQ(merged.subjects, std::vector<std::string>{"LoC subject"});
    EXPECT_EQ(merged.numberOfPages, "320");  // Open Library's is not a valid count
    EXPECT_EQ(merged.description, "Crossref abstract");
    EXPECT_EQ(merged.lccn, "2001012345");
    EXPECT_EQ(merged.coverUrl, "https://covers/ol.jpg");
    EXPECT_EQ(merged.confidence, 100);
    EXPECT_EQ(merged.metadata.dump(), R"({"openlibrary":{},"loc":{},"crossref":{}})");
    EXPECT_FALSE(mergeCatalogDiscoveryRecords({}).has_value());
}

TEST_F(CatalogDiscoveryServiceTest, ListSearchesShareCoversDedupeAndKeepFortyInPriorityOrder) {
    // Ten distinct candidates from each of five names (one unknown), joined in provider order.
    auto unknown = std::make_shared<ScriptedProvider>("other");
    providers.push_back(unknown);
    for (auto& scripted : providers) {
        for (int i = 0; i < 10; ++i) {
            auto record = recordOf(scripted->name(), scripted->name() + " book " + std::to_string(i));
            scripted->listRecords.push_back(record);
        }
    }
    std::reverse(providers.begin(), providers.end());  // priority, not the order of answers, decides
    const auto result = service().searchByTitle("  book ", progress.callback());

    EXPECT_EQ(result.query, "book");
    EXPECT_EQ(result.status, CatalogDiscoveryStatus::found);
    ASSERT_EQ(result.candidates.size(), CatalogDiscoveryService::kMaxCandidates);
    EXPECT_EQ(result.candidates.front().provider, "openlibrary");
    EXPECT_EQ(result.candidates.back().provider, "openalex");
    EXPECT_EQ(progress.of("shelvora"), std::vector<std::string>{"missed"});
    EXPECT_EQ(progress.of("loc"), (std::vector<std::string>{"searching", "fulfilled"}));
}

TEST_F(CatalogDiscoveryServiceTest, SameBooksAreDroppedAndCoversSharedByIsbnBeforeTitle) {
    auto book = recordOf("openlibrary", "The Same Book");
    book.isbn13 = "9780306406157";
    book.publisher = "Press";
    book.publishedYear = "1999";
    book.coverUrl = "https://covers.example/by-isbn.jpg";
    provider(0).listRecords = {book};

    auto sameAgain = book;
    sameAgain.provider = "openalex";
    sameAgain.coverUrl = "";
    auto titleTwin = recordOf("openalex", "the same, book!");
    titleTwin.publishedYear = "1999";
    auto isbnTwin = recordOf("openalex", "Other title");
    isbnTwin.isbn13 = "978-0306406157";
    auto blank = recordOf("openalex", "  ");
    provider(3).listRecords = {sameAgain, titleTwin, isbnTwin, blank};

    auto titleCover = recordOf("crossref", "The Same Book");
    titleCover.publishedYear = "1999";
    titleCover.coverUrl = "https://covers.example/by-title.jpg";
    provider(2).listRecords = {titleCover};

    const auto result = service().searchByTitle("same");
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& candidate : result.candidates) seen.emplace_back(candidate.provider + ":" + candidate.title, candidate.coverUrl);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"openlibrary:The Same Book", "https://covers.example/by-isbn.jpg"},
                        {"crossref:The Same Book", "https://covers.example/by-title.jpg"},
                        {"openalex:the same, book!", "https://covers.example/by-title.jpg"},
                        {"openalex:Other title", "https://covers.example/by-isbn.jpg"},
                    }));
}

TEST_F(CatalogDiscoveryServiceTest, IssnSearchesTakeTheCleanedNumberAndShareNoCovers) {
    struct IssnProvider : ScriptedProvider {
        using ScriptedProvider::ScriptedProvider;
        mutable std::string asked;
        std::vector<CatalogDiscoveryRecord> searchByIssn(const std::string& issn) const override {
            asked = issn;
            return listRecords;
        }
    };
    auto issn = std::make_shared<IssnProvider>("openlibrary");
    auto withCover = recordOf("openlibrary", "Journal");
    withCover.coverUrl = "https://covers.example/j.jpg";
    issn->listRecords = {withCover, recordOf("openlibrary", "Journal", 95)};
    issn->listRecords[1].publisher = "Other";
    providers[0] = issn;
    const auto result = service().searchByIssn("1234-567x");
    EXPECT_EQ(issn->asked, "1234567X");
    EXPECT_EQ(result.query, "1234567X");
    ASSERT_EQ(result.candidates.size(), 2u);
    EXPECT_EQ(result.candidates[1].coverUrl, "");
    // Providers without an ISSN search answer nothing.
    EXPECT_EQ(result.outcomes[1].status, Status::missed);
}

TEST_F(CatalogDiscoveryServiceTest, AllProvidersFailingGivesNotFound) {
    for (auto& scripted : providers) scripted->failure = "down";
    const auto result = service().searchByAuthor("Writer", progress.callback());
    EXPECT_EQ(result.status, CatalogDiscoveryStatus::notFound);
    EXPECT_TRUE(result.candidates.empty());
    for (const auto& outcome : result.outcomes) EXPECT_EQ(outcome.status, Status::failed);
    EXPECT_EQ(progress.steps().size(), 9u);  // central missed, then searching and failed per provider
}

TEST(CatalogDiscoveryProviders, HostileAnswersFailTheirStepAndSpareTheOthers) {
    testing::FakeHttpServer server;
    testing::FakeHttpServer openAlexServer;
    auto settings = testing::discoverySettingsFor(server);
    settings.openAlexUrl = openAlexServer.url();
    server.on("GET", "/isbn/9780306406157.json",
              FakeHttpResponse::json(200, R"({"title":"Edition","authors":[{"key":"https://example.org/x"}]})"));
    server.on("GET", "/sru/lcdb", FakeHttpResponse::text(200, R"(<?xml version="1.0"?>
<!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/passwd">]><r><mods><titleInfo><title>&x;</title></titleInfo></mods></r>)"));
    server.on("GET", "/works", FakeHttpResponse::json(200, R"({"message":{"items":[{"title":["Work"],
        "abstract":{"far":[2000000000],"near":[0]}}]}})"));
    openAlexServer.on("GET", "/works",
                      FakeHttpResponse::json(200, R"({"results":[{"title":")" + std::string(settings.maxBodyBytes, 'x') + "\"}]}"));

    const CatalogDiscoveryService service(nullptr, settings);
    const auto result = service.searchByIsbn("9780306406157");
    EXPECT_EQ(result.outcomes, (std::vector<CatalogProviderOutcome>{{"openlibrary", Status::fulfilled},
                                                                    {"loc", Status::failed},
                                                                    {"crossref", Status::fulfilled},
                                                                    {"openalex", Status::failed}}));
    ASSERT_TRUE(result.mergedRecord);
    EXPECT_EQ(result.mergedRecord->description, "near far");
    for (const auto& request : server.requests()) EXPECT_NE(request.path, "/x");
    EXPECT_EQ(server.requestCount(), 3u);  // the edition, the SRU search and Crossref; no author
}

TEST(CatalogDiscoveryOclc, LooksTheNumberUpInTheBooksService) {
    testing::FakeHttpServer server;
    server.on("GET", "/api/books",
              FakeHttpResponse::json(200, R"({"OCLC:12345":{"title":"Found by OCLC",
                  "authors":[{"name":" Writer "},{"name":""},"x"],
                  "cover":{"medium":"http://covers.openlibrary.org/b/id/9-M.jpg"}}})"));
    const CatalogDiscoveryService service(nullptr, testing::discoverySettingsFor(server));
    const auto result = service.searchByOclc(" 12345 ");
    const auto request = server.requests().back();
    EXPECT_EQ(request.queryValue("bibkeys"), "OCLC:12345");
    EXPECT_EQ(request.queryNames(), (std::vector<std::string>{"bibkeys", "format", "jscmd"}));
    ASSERT_EQ(result.status, CatalogDiscoveryStatus::found);
    EXPECT_EQ(result.query, "Found by OCLC");
    const auto& record = result.candidates.at(0);
    EXPECT_EQ(record.authors, std::vector<std::string>{"Writer"});
    EXPECT_EQ(record.coverUrl, "https://covers.openlibrary.org/b/id/9-M.jpg");
    EXPECT_EQ(record.metadata.dump(), R"({"oclcNumbers":["12345"]})");

    EXPECT_EQ(service.searchByOclc("999").status, CatalogDiscoveryStatus::notFound);  // no entry for that number
    server.on("GET", "/api/books", FakeHttpResponse::json(500, "{}"));
    EXPECT_EQ(testing::messageOf<CatalogDiscoveryError>([&] { service.searchByOclc("12345"); }),
              "Open Library returned 500.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
