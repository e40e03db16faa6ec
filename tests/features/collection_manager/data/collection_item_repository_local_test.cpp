#include "features/collection_manager/data/collection_item_repository.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/errors/errors.h"
#include "core/utils/background_executor.h"
#include "support/error_text.h"
#include "support/fake_clock.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::messageOf;

class LocalCollectionRepositoryTest : public testing::ItemCreationStoreTest {
protected:
    LocalCollectionRepositoryTest() {
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backend.background = background;
        backend.discoverCover = [this](const std::string& isbn) -> std::optional<DiscoveredCover> {
            searched.push_back(isbn);
            return DiscoveredCover{"https://covers.example.org/" + isbn + ".jpg", "merged"};
        };
        repository = std::make_unique<CollectionItemRepository>(std::move(backend), clock);
    }

    std::string createItem(const std::string& title, const std::string& type, const std::string& isbn) {
        Json item = payload(title, {"L1"}, copyRows(1, title + "-"));
        item["materialTypeKey"] = type;
        item["materialTypeName"] = type == "map" ? "Map" : "Book";
        if (!isbn.empty()) item["dataFields"]["basic"]["isbn13"] = isbn;
        return repository->create(item)["id"].get<std::string>();
    }

    // An import row that passes validation: one shelved copy in the library.
    static Json importRow(const std::string& title, const std::string& library, const std::string& prefix) {
        Json row = payload(title, {library}, copyRows(1, prefix));
        row["copyRows"][0]["shelfLocation"] = "Stack A";
        return row;
    }

    std::shared_ptr<ManualBackgroundExecutor> background = std::make_shared<ManualBackgroundExecutor>();
    std::vector<std::string> searched;
    std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
    std::unique_ptr<CollectionItemRepository> repository;
};

}  // namespace

TEST_F(LocalCollectionRepositoryTest, TheStoreAnswersTheSameShapesAsTheCloud) {
    const std::string dune = createItem("Dune", "book", "9780441013593");
    createItem("Emma", "book", "");
    const auto page = repository->list("L1", 10, 0, "");
    EXPECT_EQ(page.total, 2);
    ASSERT_EQ(page.items.size(), 2u);
    CollectionItemRepository::ListOptions deferred;
    deferred.deferTotal = true;
    EXPECT_EQ(repository->list("L1", 100, 0, "", deferred).total, -1);
    EXPECT_THROW(repository->list("L1", 101, 0, ""), StateError);

    const auto copies = repository->listCopies(dune, 0);
    EXPECT_EQ(copies.total, 1);
    EXPECT_EQ(copies.items[0]["accessionNumber"], "Dune-1");
    EXPECT_EQ(repository->fetchExactCatalog(dune, "L1")["id"], dune);
    EXPECT_EQ(messageOf<StateError>([&] { repository->fetchExactCatalog("missing", "L1"); }),
              "Catalog is not available.");
    EXPECT_EQ(repository->count({}), 2);
    EXPECT_EQ(repository->listIds({}, 0, "title", true).total, 2);
    // Only the item with an ISBN queued a contribution for the shared catalogue.
    background->drain();
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalog_contribution_suggestions"), 1);
}

TEST_F(LocalCollectionRepositoryTest, TheCoverFetchKeepsEachItemsMaterialType) {
    const std::string map = createItem("Old Map", "map", "9780000000002");
    const std::string noIsbn = createItem("Emma", "book", "");
    const auto result = repository->batchFetchCovers({map, noIsbn, "missing", map});
    EXPECT_EQ(result.processed, 3);
    EXPECT_EQ(result.updated, 1);
    EXPECT_EQ(result.missingIsbn, 1);
    EXPECT_EQ(result.notFound, 1);
    EXPECT_EQ(searched, std::vector<std::string>{"9780000000002"});
    const Json item = repository->fetchExactCatalog(map, "L1");
    EXPECT_EQ(item["typeKey"], "map");
    EXPECT_EQ(item["dataFields"]["basic"]["coverImage"]["thirdPartyImageUrl"],
              "https://covers.example.org/9780000000002.jpg");
}

TEST_F(LocalCollectionRepositoryTest, BatchDeleteCountsWhatItDeletedAndSkipped) {
    const std::string a = createItem("A", "book", "");
    const std::string b = createItem("B", "book", "");
    const auto result = repository->batchDeleteWithFallback({a, " " + a + " ", b});
    EXPECT_EQ(result.deleted, 2);
    EXPECT_EQ(result.processed, 2);
    EXPECT_EQ(result.deletedIds, (std::vector<std::string>{a, b}));
    EXPECT_TRUE(result.skipReasonCounts.empty());
    EXPECT_EQ(result.unavailableSkipped(), 0);
}

TEST_F(LocalCollectionRepositoryTest, ImportJobsReplayChunksRefuseGapsAndImportThroughCreation) {
    const Json job = repository->createImportJob(2, "key-1");
    const std::string id = job["job"]["id"];
    EXPECT_EQ(job["job"]["status"], "draft");
    EXPECT_EQ(repository->createImportJob(2, "key-1")["job"]["id"], id);

    const Json rows = Json::array({importRow("One", "L1", "ONE-"), importRow("Two", "L1", "TWO-")});
    const Json appended = repository->appendImportJobRows(id, rows, 1);
    EXPECT_EQ(appended["appended"], 2);
    EXPECT_EQ(appended["inserted"], 2);
    EXPECT_EQ(repository->appendImportJobRows(id, rows, 1)["inserted"], 0);
    Json changed = rows;
    changed[1]["dataFields"]["basic"]["title"] = "Other";
    EXPECT_THROW(repository->appendImportJobRows(id, changed, 1), StateError);
    EXPECT_EQ(messageOf<StateError>([&] { repository->appendImportJobRows(id, rows, 5); }),
              "collection_import_upload_gap");

    repository->startImportJob(id);
    EXPECT_EQ(messageOf<StateError>([&] { repository->appendImportJobRows(id, rows, 3); }),
              "This import job can no longer accept rows.");
    const Json processed = repository->processImportJob(id, 1);
    EXPECT_EQ(processed["processed"], 1);
    EXPECT_EQ(processed["hasMore"], true);
    const Json finished = repository->processImportJob(id, 50);
    EXPECT_EQ(finished["hasMore"], false);
    EXPECT_EQ(finished["job"]["status"], "completed");
    EXPECT_EQ(finished["summary"]["imported"], 2);
    EXPECT_EQ(repository->fetchImportJobRows(id)["total"], 0);
    EXPECT_EQ(messageOf<StateError>([&] { repository->cancelImportJob(id); }), "This import job is already finished.");
    EXPECT_EQ(repository->count({}), 2);
    EXPECT_EQ(repository->uploadImportCoverZip("/nowhere.zip", "book"), Json::object());
}

// Rows that need no rewriting are stored as they came; a list with an image given as bytes or a
// periodical's master row stores every row in its rewritten form, as before.
TEST_F(LocalCollectionRepositoryTest, AppendedRowsAreStoredInTheirSafeForm) {
    const Json plain = Json::array({importRow("One", "L1", "ONE-"), importRow("Two", "L1", "TWO-")});
    Json covered = importRow("Covered", "L1", "COV-");
    covered["dataFields"]["basic"]["coverImage"] = Json{{"bytes", Json::binary({1, 2, 3})}, {"extension", "png"}};
    Json journal = importRow("Journal", "L1", "J-");
    journal["materialTypeKey"] = "journal";
    journal["copyCount"] = 2;
    journal["copyRows"][0]["receivedAt"] = "2026-12-01T00:00:00Z";
    const Json mixed = Json::array({importRow("Three", "L1", "THREE-"), covered, journal});
    const auto stored = [&](const std::string& job) {
        std::vector<std::string> texts;
        store().withConnection([&](sqlite::Connection& db) {
            for (const auto& row : db.query("SELECT payload_json FROM collection_import_job_item_payloads WHERE "
                                            "collection_import_job_id = ? ORDER BY row_number",
                                            {job})) {
                texts.push_back(row["payload_json"].get<std::string>());
            }
        });
        return texts;
    };
    const std::string plainJob = repository->createImportJob()["job"]["id"];
    repository->appendImportJobRows(plainJob, plain, 1);
    EXPECT_EQ(stored(plainJob), (std::vector<std::string>{plain[0].dump(), plain[1].dump()}));

    const std::string mixedJob = repository->createImportJob()["job"]["id"];
    repository->appendImportJobRows(mixedJob, mixed, 1);
    const auto texts = stored(mixedJob);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], mixed[0].dump());
    const Json cover = Json::parse(texts[1])["dataFields"]["basic"]["coverImage"];
    EXPECT_EQ(cover.dump(), R"({"extension":"png","dataUrl":"data:image/png;base64,AQID"})");
    const Json master = Json::parse(texts[2]);
    EXPECT_EQ(master["copyCount"], 2);
    ASSERT_EQ(master["copyRows"].size(), 2u);
    EXPECT_EQ(master["copyRows"][0]["receivedAt"], "2026-12-01T00:00:00Z");
    // A copy the row did not give is received "now", by the repository's clock.
    EXPECT_EQ(master["copyRows"][1]["receivedAt"], "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(master["copyRows"][1]["periodicalStatus"], "received");
}

TEST_F(LocalCollectionRepositoryTest, ACancelledJobKeepsItsFailedRowsReadable) {
    const std::string id = repository->createImportJob()["job"]["id"];
    // The library check of the append passes; the row's copies then fail in the create path.
    Json broken = importRow("Broken", "L1", "B-");
    broken["copyRows"][0]["accessionNumber"] = "B\t1";
    repository->appendImportJobRows(id, Json::array({broken, importRow("Fine", "L1", "F-")}));
    repository->startImportJob(id);
    repository->processImportJob(id, 1);
    const Json failed = repository->fetchImportJobRows(id);
    ASSERT_EQ(failed["total"], 1);
    EXPECT_EQ(failed["items"][0]["rowNumber"], 1);
    const Json cancelled = repository->cancelImportJob(id);
    EXPECT_EQ(cancelled["job"]["status"], "cancelled");
    EXPECT_EQ(cancelled["summary"]["requested"], 2);
    EXPECT_EQ(cancelled["summary"]["failed"], 1);
    EXPECT_EQ(messageOf<StateError>([&] { repository->startImportJob(id); }), "This import job has been cancelled.");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
