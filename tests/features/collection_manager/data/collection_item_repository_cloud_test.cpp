#include "features/collection_manager/data/collection_item_repository.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "features/collection_manager/domain/digital_resource_storage.h"
#include "support/error_text.h"
#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using collection_repository::CollectionCopyValidationException;
using testing::FakeCloudApi;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using testing::messageOf;

std::vector<std::string> numberedIds(int count) {
    std::vector<std::string> ids;
    for (int i = 1; i <= count; ++i) ids.push_back("id-" + std::to_string(i));
    return ids;
}

class CloudCollectionRepositoryTest : public ::testing::Test {
protected:
    CloudCollectionRepositoryTest() {
        cloud.signIn();
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Cloud; };
        backend.tenantId = [this] { return tenant; };
        backend.cloudApi = [api = cloud.client()] { return api; };
        backend.cloudDataDirectory = [this] { return folder.path(); };
        backend.temporaryDirectory = [this] { return folder.path(); };
        repository = std::make_unique<CollectionItemRepository>(std::move(backend));
    }

    std::vector<FakeHttpRequest> requestsTo(const std::string& path) const {
        std::vector<FakeHttpRequest> matching;
        for (const auto& request : cloud.server.requests()) {
            if (request.path == path) matching.push_back(request);
        }
        return matching;
    }

    FakeCloudApi cloud;
    testing::TemporaryDirectory folder;
    std::optional<std::string> tenant = std::string(" org-7 ");
    std::unique_ptr<CollectionItemRepository> repository;
};

}  // namespace

TEST_F(CloudCollectionRepositoryTest, ListSendsTheFiltersInOrderAndReadsAMissingTotalAsUncounted) {
    cloud.server.on("GET", "/collection/items",
                    FakeHttpResponse::json(200, R"({"items":[{"id":"a","title":"Dune"},"junk"]})"));
    CollectionItemRepository::ListOptions options;
    options.materialTypeKeys = {" book", "book", "", "map"};
    options.deferTotal = true;
    const auto page = repository->list("L 1", 25, 50, "dune & co", options);
    EXPECT_EQ(page.total, -1);
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0]["title"], "Dune");
    const auto request = cloud.lastRequest();
    EXPECT_EQ(request.queryNames(),
              (std::vector<std::string>{"tenant_id", "limit", "offset", "search", "search_field", "search_match",
                                        "smart_list", "material_type", "category", "material_type_keys",
                                        "material_type_mode", "library_id", "status", "identifier_state", "sort_key",
                                        "sort_asc", "include_copy_rows", "defer_total"}));
    EXPECT_EQ(request.queryValue("tenant_id"), "org-7");
    EXPECT_EQ(request.queryValue("material_type_keys"), "book,map");
    EXPECT_EQ(request.queryValue("search"), "dune & co");
    EXPECT_EQ(request.queryValue("defer_total"), "1");

    EXPECT_EQ(messageOf<StateError>([&] { repository->list("", 101, 0, ""); }),
              "Collection pages are limited to 100 records per request.");
    // Without an organization nothing is sent (never the mode's name as the organization).
    tenant = "  ";
    const auto sent = cloud.server.requestCount();
    EXPECT_THROW(repository->list("", 10, 0, ""), StateError);
    EXPECT_THROW(repository->batchDelete({"a"}), StateError);
    EXPECT_EQ(cloud.server.requestCount(), sent);
}

TEST_F(CloudCollectionRepositoryTest, ARefusedCopySaveNamesTheRowOfTheWholeIdentifier) {
    std::string message = "Barcode B-17 is already used.";
    cloud.server.on("PUT", "/collection/items/item%201/copies", [&](const FakeHttpRequest&) {
        return FakeHttpResponse::json(422, Json{{"message", message}}.dump());
    });
    CollectionItemRepository::CopyTableUpdate update;
    update.copyRows = Json::array({Json{{"barcode", "B-1"}}, Json{{"barcode", "B-17"}, {"bytes", Json::binary({1})}}});
    update.item = Json{{"category", Json{{"name", " Science "}}}, {"dataFields", {{"basic", {{"title", "T"}}}}}};
    try {
        repository->updateCopies(" item 1 ", update);
        ADD_FAILURE() << "no failure";
    } catch (const CollectionCopyValidationException& error) {
        EXPECT_EQ(error.field, "barcode");
        EXPECT_EQ(error.rowIndex, 1);
    }
    const Json body = Json::parse(cloud.lastRequest().body);
    EXPECT_EQ(body["category"], "Science");
    EXPECT_EQ(body["copyCount"], 2);
    EXPECT_FALSE(body["copyRows"][1].contains("bytes"));

    message = "Server busy";
    EXPECT_EQ(messageOf<cloud::CloudServiceError>([&] { repository->updateCopies("item 1", update); }), "Server busy");
    EXPECT_EQ(messageOf<StateError>([&] { repository->updateCopies("  ", update); }), "Collection item is required.");
}

// A saved copy table and a saved catalogue record both come back as the answer's item, which the
// page shows in place of its row; an answer without an item object reads as an empty one.
TEST_F(CloudCollectionRepositoryTest, CopyAndCatalogueSavesReturnTheAnswersItem) {
    Json answer = Json{{"item", {{"id", "item 1"}, {"title", "Dune"}, {"copyCount", 2}}}};
    cloud.server.on("PUT", "/collection/items/item%201/copies",
                    [&](const FakeHttpRequest&) { return FakeHttpResponse::json(200, answer.dump()); });
    cloud.server.on("PUT", "/collection/items/item%201/catalog",
                    [&](const FakeHttpRequest&) { return FakeHttpResponse::json(200, answer.dump()); });
    CollectionItemRepository::CopyTableUpdate update;
    update.copyRows = Json::array({Json{{"barcode", "B-1"}}});
    update.item = Json{{"dataFields", {{"basic", {{"title", "Dune"}}}}}};
    const Json fields = {{"basic", {{"title", "Dune"}}}};
    const std::vector<std::pair<const char*, std::function<Json()>>> saves = {
        {"copies", [&] { return repository->updateCopies("item 1", update); }},
        {"catalog", [&] { return repository->updateCatalog("item 1", "book", std::string("Book"), fields); }},
    };
    for (const auto& [name, save] : saves) {
        SCOPED_TRACE(name);
        answer = Json{{"item", {{"id", "item 1"}, {"title", "Dune"}, {"copyCount", 2}}}};
        EXPECT_EQ(save(), answer["item"]);
        answer = Json{{"item", "junk"}};
        EXPECT_EQ(save(), Json::object());
    }
    EXPECT_EQ(Json::parse(requestsTo("/collection/items/item%201/catalog").front().body)["materialTypeKey"], "book");
}

TEST_F(CloudCollectionRepositoryTest, CopyBatchLimitsAreCheckedBeforeAnyRequest) {
    cloud.server.on("POST", "/collection/copies/batch-action", FakeHttpResponse::json(200, R"({"affected":2})"));
    const auto empty = repository->batchCopyAction("delete", {" ", ""});
    EXPECT_EQ(empty["affected"], 0);
    EXPECT_EQ(messageOf<StateError>([&] { repository->batchCopyAction("delete", numberedIds(1001)); }),
              "Copy batch selections are limited to 1000 copies per request.");
    CollectionItemRepository::CopyBatchOptions options;
    options.criteria = Json{{"limit", "5001"}};
    EXPECT_EQ(messageOf<StateError>([&] { repository->batchCopyAction("update", {}, options); }),
              "Copy batch criteria are limited to 5000 copies per request.");
    EXPECT_EQ(cloud.server.requestCount(), 0u);

    options.criteria = Json{{"limit", "many"}};
    options.preview = true;
    options.reason = "  ";
    EXPECT_EQ(repository->batchCopyAction("update", {}, options)["affected"], 2);
    EXPECT_EQ(cloud.lastRequest().body,
              R"({"tenant_id":"org-7","action":"update","copyIds":[],"criteria":{"limit":"many"},"updates":{},)"
              R"("rows":[],"preview":true})");
}

TEST_F(CloudCollectionRepositoryTest, BatchDeleteRetriesAFailedSliceItemByItem) {
    cloud.server.on("POST", "/collection/items/batch-delete", [](const FakeHttpRequest& request) {
        const Json ids = Json::parse(request.body)["ids"];
        for (const auto& id : ids) {
            if (id == "id-150") return FakeHttpResponse::json(409, R"({"message":"Item id-150 is issued."})");
        }
        return FakeHttpResponse::json(200, Json{{"deleted", ids.size()},
                                                {"deleted_ids", ids},
                                                {"copies_deleted", "3"},
                                                {"skipped", 0},
                                                {"skip_reason_counts", {{"issued", "1"}}}}
                                               .dump());
    });
    auto ids = numberedIds(250);
    ids.push_back(" id-1 ");
    std::vector<long long> progress;
    const auto result =
        repository->batchDeleteWithFallback(ids, [&](const CollectionBatchDeleteResult& r) { progress.push_back(r.processed); });

    const auto requests = requestsTo("/collection/items/batch-delete");
    std::vector<std::size_t> sizes;
    for (const auto& request : requests) sizes.push_back(Json::parse(request.body)["ids"].size());
    std::vector<std::size_t> expected = {100, 100};
    expected.insert(expected.end(), 100, 1);
    expected.push_back(50);
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(result.processed, 250);
    EXPECT_EQ(result.deleted, 249);
    EXPECT_EQ(result.deletedIds.size(), 249u);
    EXPECT_EQ(result.failedIds, std::vector<std::string>{"id-150"});
    EXPECT_EQ(result.message, "Item id-150 is issued.");
    EXPECT_EQ(result.skipReasonCounts.at("issued"), 101);
    EXPECT_EQ(progress.front(), 100);
    EXPECT_EQ(progress.back(), 250);
    EXPECT_EQ(progress.size(), 1u + 100u + 1u);

    EXPECT_EQ(messageOf<StateError>([&] { repository->batchDelete(numberedIds(501)); }),
              "Collection batch items are limited to 500 per request.");
    const auto sent = cloud.server.requestCount();
    EXPECT_EQ(repository->batchDelete({" ", ""}).deleted, 0);
    EXPECT_EQ(cloud.server.requestCount(), sent);
}

TEST_F(CloudCollectionRepositoryTest, CoverFetchRunsInSlicesOfTen) {
    cloud.server.on("POST", "/collection/items/batch-fetch-covers", [](const FakeHttpRequest& request) {
        const auto count = Json::parse(request.body)["ids"].size();
        if (count == 5) return FakeHttpResponse::json(200, R"({"updated":"2","notFound":1})");
        return FakeHttpResponse::json(200, R"({"processed":10,"updated":4,"missingIsbn":"x"})");
    });
    std::vector<int> progress;
    const auto result = repository->batchFetchCovers(numberedIds(25), [&](int done, int total) {
        EXPECT_EQ(total, 25);
        progress.push_back(done);
    });
    EXPECT_EQ(requestsTo("/collection/items/batch-fetch-covers").size(), 3u);
    EXPECT_EQ(progress, (std::vector<int>{10, 20, 25}));
    EXPECT_EQ(result.processed, 25);
    EXPECT_EQ(result.updated, 10);
    EXPECT_EQ(result.notFound, 1);
    EXPECT_EQ(result.missingIsbn, 0);
}

TEST_F(CloudCollectionRepositoryTest, ImportLimitsAreRefusedBeforeAnyCallAndPeriodicalRowsGetTheirIssues) {
    Json rows = Json::array();
    for (int i = 0; i < 1001; ++i) rows.push_back(Json{{"materialTypeKey", "book"}});
    EXPECT_EQ(messageOf<StateError>([&] { repository->appendImportJobRows("job-1", rows); }),
              "Collection import rows are limited to 1000 per request.");
    EXPECT_EQ(messageOf<StateError>([&] { repository->processImportJob("job-1", 5001); }),
              "Collection import processing is limited to 5000 rows per request.");
    const Json tooManyIssues = Json::array({Json{{"materialTypeKey", " Journal "}, {"copyCount", 1500}}});
    EXPECT_EQ(messageOf<StateError>([&] { repository->appendImportJobRows("job-1", tooManyIssues); }),
              "Copy table saves are limited to 1000 rows per request.");
    EXPECT_EQ(cloud.server.requestCount(), 0u);

    const Json magazine = Json{{"materialTypeKey", " Magazine "},
                               {"copyCount", 3},
                               {"copyFields", {{"standard", {{"shelfLocation", "P1"}, {"status", "available"}}}}},
                               {"copyRows", Json::array({Json{{"status", "damaged"}, {"issue", "May"}}})}};
    const Json normalized = CollectionItemRepository::normalizePeriodicalImportMasterRow(magazine, "2026-05-01T00:00:00Z");
    ASSERT_EQ(normalized["copyRows"].size(), 3u);
    EXPECT_EQ(normalized["copyRows"][0]["status"], "damaged");
    EXPECT_EQ(normalized["copyRows"][0]["issue"], "May");
    EXPECT_EQ(normalized["copyRows"][2].dump(),
              R"({"shelfLocation":"P1","status":"available","receivedAt":"2026-05-01T00:00:00Z","periodicalStatus":"received"})");
    EXPECT_EQ(CollectionItemRepository::normalizePeriodicalImportMasterRow(Json{{"materialTypeKey", "book"}}, "now"),
              (Json{{"materialTypeKey", "book"}}));

    cloud.server.on("POST", "/collection/items/import-jobs", FakeHttpResponse::json(200, R"({"job":{"id":"j"}})"));
    EXPECT_EQ(repository->createImportJob(std::nullopt, "   ")["job"]["id"], "j");
    EXPECT_EQ(cloud.lastRequest().body, R"({"tenant_id":"org-7","mode":"create","dryRun":false})");

    // The failed rows of a job come as one page of 25.
    cloud.server.on("GET", "/collection/items/import-jobs/j%201/rows", FakeHttpResponse::json(200, R"({"items":[]})"));
    repository->fetchImportJobRows("j 1");
    EXPECT_EQ(cloud.lastRequest().query, "tenant_id=org-7&offset=0&limit=25&errorsOnly=1");
}

namespace {

// The text of a multipart form field of a request body.
std::string digitalFormPart(const std::string& body, const std::string& name) {
    const auto header = body.find("name=\"" + name + "\"");
    if (header == std::string::npos) return "<absent>";
    const auto start = body.find("\r\n\r\n", header) + 4;
    return body.substr(start, body.find("\r\n", start) - start);
}

CollectionMaterialTypePreset digitalEbookType() {
    return CollectionMaterialTypePreset::fromJson(Json{{"key", "ebook"}, {"name", "eBook"}, {"nature", "Digital"}});
}

}  // namespace

// A newly chosen file of a copy goes up to the digital-resources address with the organization,
// its storage path, the copy's library and the upload key, and the row keeps the stored path; a
// refused upload fails with the caller's sentence and sends no second file.
TEST_F(CloudCollectionRepositoryTest, ChosenDigitalFilesAreUploadedAndTheRowsKeepTheirStoredPaths) {
    const auto source = folder.path() / "Report.pdf";
    std::ofstream(source) << "%PDF-1.7 report";
    const Json chosen = {{"name", "Report.pdf"}, {"extension", "pdf"}, {"resourceKey", "k1"}, {"sourcePath", source.string()}};
    const Json payload = {{"copyFields", Json::object()},
                          {"copyRows", Json::array({Json{{"accessionNumber", "EB/1 a"}, {"chooseFile", chosen}},
                                                    Json{{"accessionNumber", "EB-2"}, {"chooseFile", "/org-7/old.pdf"}}})}};
    cloud.server.on("POST", "/collection/items/digital-resources", FakeHttpResponse::json(200, R"({"ok":true})"));
    const Json stored = repository->storeDigitalResources(digitalEbookType(), " L1 ", payload, "Could not upload.");
    const auto uploads = requestsTo("/collection/items/digital-resources");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(digitalFormPart(uploads[0].body, "tenant_id"), "org-7");
    EXPECT_EQ(digitalFormPart(uploads[0].body, "storage_path"), "org-7/Collections/eBooks/EB-1-a-k1.pdf");
    EXPECT_EQ(digitalFormPart(uploads[0].body, "library_id"), "L1");
    EXPECT_EQ(digitalFormPart(uploads[0].body, "idempotency_key"), "collection-digital:k1");
    EXPECT_NE(uploads[0].body.find("%PDF-1.7 report"), std::string::npos);
    EXPECT_EQ(stored["copyRows"][0]["chooseFile"], "/org-7/Collections/eBooks/EB-1-a-k1.pdf");
    EXPECT_EQ(stored["copyRows"][0]["digitalStorageProvider"], "cloudflare-r2");
    EXPECT_EQ(stored["copyRows"][1]["chooseFile"], "/org-7/old.pdf");  // already stored: not sent again

    cloud.server.on("POST", "/collection/items/digital-resources",
                    FakeHttpResponse::json(507, R"({"message":"Storage quota exceeded."})"));
    EXPECT_EQ(messageOf<DigitalResourceError>(
                  [&] { repository->storeDigitalResources(digitalEbookType(), "L1", payload, "Could not upload."); }),
              "Could not upload.");
    // A physical record's payload is passed on untouched, without a request.
    const auto sent = cloud.server.requestCount();
    const auto book = CollectionMaterialTypePreset::fromJson(Json{{"key", "book"}, {"name", "Book"}, {"nature", "Physical"}});
    EXPECT_EQ(repository->storeDigitalResources(book, "L1", payload, "x"), payload);
    EXPECT_EQ(cloud.server.requestCount(), sent);
}

// Locally the chosen file is copied into the data folder's "Collections" under the type's folder.
TEST(LocalDigitalResourcesTest, AChosenFileIsCopiedIntoTheDataFolder) {
    testing::TemporaryDirectory folder;
    CollectionRepositoryBackend backend;
    backend.mode = [] { return AppMode::Local; };
    backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
    backend.localDataDirectory = [&folder] { return folder.path() / "data"; };
    CollectionItemRepository repository(std::move(backend));
    const auto source = folder.path() / "talk.mp3";
    std::ofstream(source) << "ID3 talk";
    const Json payload = {{"copyRows", Json::array({Json{{"accessionNumber", "AU-7"},
                                                        {"uploadAudioFile",
                                                         Json{{"name", "talk.mp3"}, {"resourceKey", "r9"},
                                                              {"sourcePath", source.string()}}}}})}};
    const auto audio = CollectionMaterialTypePreset::fromJson(Json{{"key", "audiobook"}, {"name", "Audio Book"}, {"nature", "Digital"}});
    const Json stored = repository.storeDigitalResources(audio, "", payload, "Could not store.");
    EXPECT_EQ(stored["copyRows"][0]["uploadAudioFile"], "Local/Collections/AudioBooks/AU-7-r9.mp3");
    std::ifstream copied(folder.path() / "data" / "Collections" / "AudioBooks" / "AU-7-r9.mp3");
    std::string content((std::istreambuf_iterator<char>(copied)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "ID3 talk");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
