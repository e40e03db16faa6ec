#include <gtest/gtest.h>

#include <fstream>

#include "core/database/sqlite/modules/library_locations/location_store_seed.h"
#include "features/library_locations/data/library_location_repository.h"
#include "features/library_locations/data/shelf_items_repository.h"
#include "support/error_text.h"
#include "support/fake_clock.h"
#include "support/fake_cloud_api.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using testing::FakeCloudApi;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using testing::LocationStoreTest;
using Json = nlohmann::ordered_json;

void writeBytes(const fs::path& file, std::size_t size) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << std::string(size, 'x');
}

std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

class LocalLocationRepositoryTest : public LocationStoreTest {
protected:
    LocalLocationRepositoryTest() {
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backend.localDataDirectory = [this] { return data(); };
        _repository = std::make_unique<LibraryLocationRepository>(std::move(backend), _clock);
    }

    fs::path data() const { return _folder.path() / "local"; }
    fs::path picture(const std::string& name, std::size_t size = 10) {
        const fs::path file = _folder.path() / "chosen" / name;
        writeBytes(file, size);
        return file;
    }
    LocationSaveRequest request(const std::string& code) {
        LocationSaveRequest save;
        save.organizationId = kTenant;
        save.libraryId = kLibrary;
        save.code = code;
        return save;
    }
    std::size_t storedPictures() {
        std::size_t files = 0;
        if (!fs::exists(data() / "locations")) return 0;
        for (const auto& entry : fs::recursive_directory_iterator(data() / "locations")) files += entry.is_regular_file();
        return files;
    }
    LibraryLocationRepository& repository() { return *_repository; }

    std::shared_ptr<testing::FakeClock> _clock = std::make_shared<testing::FakeClock>();

private:
    testing::TemporaryDirectory _folder;
    std::unique_ptr<LibraryLocationRepository> _repository;
};

}  // namespace

TEST_F(LocalLocationRepositoryTest, PicturesAreCopiedReplacedAndRemovedWithTheirLocation) {
    auto create = request("A-1");
    create.newPicturePath = picture("Front.PNG").string();
    const Json created = repository().save(create);
    const fs::path first = created["imageUrl"].get<std::string>();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(_clock->now().time_since_epoch()).count();
    EXPECT_EQ(first, data() / "locations" / kTenant / kLibrary / std::to_string(micros) /
                         (std::to_string(micros) + ".png"));
    EXPECT_TRUE(fs::exists(first));

    auto untouched = request("A-1");
    untouched.locationId = created["id"].get<std::string>();
    untouched.currentPicturePath = first.string();
    EXPECT_EQ(repository().save(untouched)["imageUrl"], first.string());
    EXPECT_TRUE(fs::exists(first));

    auto replace = untouched;
    replace.newPicturePath = picture("side.jpg").string();
    replace.removePicture = true;
    _clock->advance(std::chrono::seconds(1));
    const fs::path second = repository().save(replace)["imageUrl"].get<std::string>();
    EXPECT_EQ(second.parent_path().filename(), created["id"].get<std::string>());
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));

    auto remove = untouched;
    remove.currentPicturePath = second.string();
    remove.removePicture = true;
    EXPECT_TRUE(repository().save(remove)["imageUrl"].is_null());
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(LocalLocationRepositoryTest, PictureSizesAndMissingFilesAreChecked) {
    auto exact = request("S-1");
    exact.newPicturePath = picture("exact.png", 8 * 1024 * 1024).string();
    EXPECT_FALSE(repository().save(exact)["imageUrl"].is_null());
    auto over = request("S-2");
    over.newPicturePath = picture("over.png", 8 * 1024 * 1024 + 1).string();
    EXPECT_EQ(failureOf([&] { repository().save(over); }), "Shelf location images must be 8 MB or smaller.");
    auto gone = request("S-3");
    gone.newPicturePath = (data() / "nowhere.png").string();
    EXPECT_EQ(failureOf([&] { repository().save(gone); }), "Selected image is no longer available.");
    auto badFolder = request("S-4");
    badFolder.libraryId = "..";
    badFolder.newPicturePath = picture("ok.png").string();
    EXPECT_NE(failureOf([&] { repository().save(badFolder); }), "(no error)");
    EXPECT_EQ(storedPictures(), 1u);
}

TEST_F(LocalLocationRepositoryTest, APictureOutsideTheLocationsFolderIsNeverDeleted) {
    const fs::path outside = data() / "members" / "photo.png";
    writeBytes(outside, 4);
    const fs::path sneaky = data() / "locations" / ".." / "members" / "photo.png";
    for (const auto& path : {outside, sneaky}) {
        const Json created = repository().save(request("P-1"));
        auto remove = request("P-1");
        remove.locationId = created["id"].get<std::string>();
        remove.currentPicturePath = path.string();
        remove.removePicture = true;
        repository().save(remove);
        EXPECT_TRUE(fs::exists(outside)) << path;
        repository().deleteLocation(created["id"], path.string());
        EXPECT_TRUE(fs::exists(outside)) << path;
    }
}

TEST_F(LocalLocationRepositoryTest, AFailedWriteLeavesNoPictureAndAnInUseDeleteKeepsIt) {
    repository().save(request("D-1"));
    auto duplicate = request("d-1");
    duplicate.newPicturePath = picture("dup.png").string();
    EXPECT_EQ(failureOf([&] { repository().save(duplicate); }), "This shelf location code already exists.");
    EXPECT_EQ(storedPictures(), 0u);

    auto used = request("U-1");
    used.newPicturePath = picture("used.png").string();
    const Json location = repository().save(used);
    shelvedCopy("u1", "U-1");
    EXPECT_EQ(failureOf([&] { repository().deleteLocation(location["id"], location["imageUrl"].get<std::string>()); }),
              "This location is used by 1 item(s). Reassign those items before deleting it.");
    EXPECT_TRUE(fs::exists(location["imageUrl"].get<std::string>()));
    exec("UPDATE copies SET deleted_at = '2026-03-01T00:00:00Z'");
    repository().deleteLocation(location["id"], location["imageUrl"].get<std::string>());
    EXPECT_EQ(storedPictures(), 0u);
}

TEST_F(LocalLocationRepositoryTest, SuggestionsAndStockChecksGoThroughTheStore) {
    for (const auto* code : {"Shelf-1", "Shelf-2", "Other"}) repository().save(request(code));
    EXPECT_EQ(repository().shelfCodeSuggestions(kTenant, kLibrary, "shelf"),
              (std::vector<std::string>{"Shelf-1", "Shelf-2"}));
    EXPECT_EQ(failureOf([&] { repository().createInventorySession(false, kLibrary, {}, "Check", kTenant); }),
              "Choose a shelf location before starting verification.");
    EXPECT_EQ(count("inventory_sessions"), 0);
    const Json session = repository().createInventorySession(true, kLibrary, {}, "Check", kTenant);
    EXPECT_EQ(session["locationCodes"], (Json::array({"Other", "Shelf-1", "Shelf-2"})));
    EXPECT_EQ(repository().inventorySessionPage(kTenant, kLibrary, 1, "all")["pagination"]["total"], 1);
}

// Outside the local-store fixture: a cloud session against the fake REST server.
class CloudLocationRepositoryTest : public ::testing::Test {
protected:
    CloudLocationRepositoryTest() {
        cloud.signIn();
        auto client = cloud.client();
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Cloud; };
        backend.cloudApi = [client] { return client; };
        repository = std::make_unique<LibraryLocationRepository>(std::move(backend));
    }
    void answer(const std::string& method, const std::string& path, const Json& body, int status = 200) {
        cloud.server.on(method, path, FakeHttpResponse::json(status, body.dump()));
    }

    FakeCloudApi cloud;
    std::unique_ptr<LibraryLocationRepository> repository;
};

TEST_F(CloudLocationRepositoryTest, ReadsSendTheirQueryInOrderAndTakeWrappedOrPlainAnswers) {
    const Json page{{"locations", Json::array({{{"id", "l1"}, {"code", "A-1"}}})}, {"total", 1}, {"page", 1},
                    {"per_page", 20}, {"last_page", 1}};
    for (const Json& body : {page, Json{{"data", page}}}) {
        answer("GET", "/library-locations", body);
        EXPECT_EQ(repository->page("org 1", "L1", 20, "  east wall ", 2), page);
        const FakeHttpRequest sent = cloud.lastRequest();
        EXPECT_EQ(sent.query, "tenant_id=org+1&library_id=L1&search=east+wall&page=2&per_page=20");
    }
    answer("GET", "/library-locations", {{"data", {{"locations", Json::array({{{"id", "l1"}}, "junk", 3})}}}});
    EXPECT_EQ(repository->list("org", "L1"), (std::vector<Json>{{{"id", "l1"}}}));
    EXPECT_EQ(cloud.lastRequest().query, "tenant_id=org&library_id=L1");

    answer("GET", "/inventory-sessions/s%201", {{"data", {{"session", {{"id", "s 1"}}}}}});
    EXPECT_EQ(repository->inventoryDetail("L1", "A-1", 3, "missing", "s 1", "org", 50)["session"]["id"], "s 1");
    EXPECT_EQ(cloud.lastRequest().query,
              "tenant_id=org&library_id=L1&result=missing&search=&location_code=A-1&page=3&per_page=50");
    answer("GET", "/inventory-sessions", {{"sessions", Json::array()}});
    repository->inventorySessionPage("org", "L1", 1, "active");
    EXPECT_EQ(cloud.lastRequest().query, "tenant_id=org&library_id=L1&page=1&status=active");
}

TEST_F(CloudLocationRepositoryTest, WritesPostTheirBodiesAndUnwrapTheirMember) {
    testing::TemporaryDirectory folder;
    writeBytes(folder.path() / "p.png", 3);
    answer("POST", "/library-locations/l%2F1", {{"data", {{"location", {{"id", "l/1"}, {"code", "A-1"}}}}}});
    LocationSaveRequest save{.organizationId = "org", .libraryId = "L1", .locationId = "l/1", .code = "A-1",
                             .name = "East", .description = "", .newPicturePath = (folder.path() / "p.png").string(),
                             .removePicture = true};
    EXPECT_EQ(repository->save(save)["id"], "l/1");
    const std::string multipart = cloud.lastRequest().body;
    for (const auto* part : {"name=\"tenant_id\"", "name=\"remove_image\"", "name=\"image\""}) {
        EXPECT_NE(multipart.find(part), std::string::npos) << part;
    }
    answer("POST", "/library-locations", {{"location", "not a map"}});
    save.locationId.reset();
    EXPECT_EQ(failureOf([&] { repository->save(save); }), "Unable to save the location.");

    answer("DELETE", "/library-locations/l1", Json::object());
    repository->deleteLocation("l1", std::nullopt);
    EXPECT_EQ(cloud.lastRequest().method, "DELETE");
    answer("DELETE", "/library-locations/l2", {{"message", "Location is in use."}}, 422);
    EXPECT_EQ(failureOf([&] { repository->deleteLocation("l2", std::nullopt); }), "Location is in use.");

    answer("POST", "/inventory-sessions", {{"data", {{"session", {{"id", "s1"}}}}}});
    EXPECT_EQ(repository->createInventorySession(false, "L1", {"A-1"}, "Check", "org"), (Json{{"id", "s1"}}));
    EXPECT_EQ(testing::sentBody(cloud),
              R"({"tenant_id":"org","library_id":"L1","name":"Check","location_codes":["A-1"],"all_locations":false})");
    answer("POST", "/inventory-sessions/s1/scan", {{"duplicate", false}, {"item", {{"id", "i1"}}}});
    EXPECT_EQ(repository->scanInventory("ACC 1", "L1", "scan", "A-1", "s1", "org")["item"]["id"], "i1");
    EXPECT_EQ(testing::sentBody(cloud),
              R"({"tenant_id":"org","library_id":"L1","identifier":"ACC 1","observed_location":"A-1","method":"scan"})");
    answer("POST", "/inventory-sessions/s1/items/i1/resolve", {{"id", "i1"}, {"resolution", "ignore"}});
    EXPECT_EQ(repository->resolveInventory("ignore", "i1", "L1", "s1", "org")["resolution"], "ignore");
    EXPECT_EQ(testing::sentBody(cloud), R"({"tenant_id":"org","library_id":"L1","action":"ignore","note":""})");
    answer("POST", "/inventory-sessions/s1/complete", {{"session", 5}});
    EXPECT_EQ(failureOf([&] { repository->completeInventory("L1", "s1", "org"); }), "Inventory action failed.");

    const auto before = cloud.server.requestCount();
    EXPECT_EQ(failureOf([&] { repository->createInventorySession(false, "L1", {}, "Check", "org"); }),
              "Choose a shelf location before starting verification.");
    EXPECT_EQ(cloud.server.requestCount(), before);
}

TEST(ShelfItemsRepositoryTest, AllReadsInPagesOfAHundredAndReportsProgress) {
    std::vector<std::pair<int, int>> calls;
    const auto shelfOf = [&](long long total) {
        return ShelfItemsRepository([](std::string_view key) { return key == "collections.view"; },
                                    [&calls, total](const std::string&, int limit, int offset, const std::string& search,
                                                    const std::string& shelf) {
                                        EXPECT_EQ(search, "atlas");
                                        EXPECT_EQ(shelf, "A-1");
                                        calls.emplace_back(limit, offset);
                                        CollectionItemPageResult result;
                                        result.total = total;
                                        for (long long i = offset; i < std::min<long long>(total, offset + limit); ++i) {
                                            result.items.push_back({{"id", i}});
                                        }
                                        return result;
                                    });
    };
    std::vector<std::pair<long long, long long>> progress;
    auto shelf = shelfOf(250);
    EXPECT_EQ(shelf.all("L1", [&](long long loaded, long long total) { progress.emplace_back(loaded, total); },
                        " atlas ", "A-1")
                  .size(),
              250u);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{100, 0}, {100, 100}, {100, 200}}));
    EXPECT_EQ(progress, (std::vector<std::pair<long long, long long>>{{100, 250}, {200, 250}, {250, 250}}));

    calls.clear();
    EXPECT_TRUE(shelfOf(0).all("L1", nullptr, "atlas", "A-1").empty());
    EXPECT_EQ(calls.size(), 1u);

    ShelfItemsRepository refused([](std::string_view) { return false; },
                                 [](const std::string&, int, int, const std::string&, const std::string&) {
                                     return CollectionItemPageResult{};
                                 });
    EXPECT_EQ(failureOf([&] { refused.page("L1", 10, 0, "", "A-1"); }), "Shelf inventory is unavailable.");
    EXPECT_EQ(failureOf([&] { shelfOf(1).page("L1", 10, 0, "atlas", " "); }), "Shelf inventory is unavailable.");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
