#include "features/collection_manager/presentation/collections/collections_copy_callbacks.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "features/collection_manager/data/collection_item_repository.h"
#include "support/error_text.h"
#include "support/fake_cloud_api.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeHttpResponse;

}  // namespace

// Saving the copies dialog of an eBook in cloud mode: the newly chosen file is uploaded first (to
// the record's library), then the copy table goes out with the stored path instead of the file on
// the user's disk. A refused upload stops the save before the table is sent.
TEST(CollectionsCopyCallbacksTest, ACloudCopySaveUploadsTheChosenFileFirst) {
    testing::FakeCloudApi cloud;
    cloud.signIn();
    testing::TemporaryDirectory folder;
    CollectionRepositoryBackend backend;
    backend.mode = [] { return AppMode::Cloud; };
    backend.tenantId = [] { return std::optional<std::string>("org-7"); };
    backend.cloudApi = [api = cloud.client()] { return api; };
    backend.cloudDataDirectory = [&folder] { return folder.path(); };
    backend.temporaryDirectory = [&folder] { return folder.path(); };
    auto repository = std::make_shared<CollectionItemRepository>(std::move(backend));
    const auto source = folder.path() / "Guide.epub";
    std::ofstream(source) << "epub bytes";

    std::vector<std::string> order;
    cloud.server.on("POST", "/collection/items/digital-resources", [&](const testing::FakeHttpRequest&) {
        order.push_back("upload");
        return FakeHttpResponse::json(200, R"({"ok":true})");
    });
    Json sentRows;
    cloud.server.on("PUT", "/collection/items/item-1/copies", [&](const testing::FakeHttpRequest& request) {
        order.push_back("save");
        sentRows = Json::parse(request.body)["copyRows"];
        return FakeHttpResponse::json(200, Json{{"item", {{"id", "item-1"}, {"title", "Guide"}, {"copies", 1}}}}.dump());
    });

    SessionCollectionRow record;
    record.id = "item-1";
    record.title = "Guide";
    record.typeKey = "ebook";
    record.libraryIds = {"L2"};
    const auto callbacks = collectionCopiesCallbacks(repository, {}, "L9");
    const Json rows = Json::array({Json{{"accessionNumber", "E-1"},
                                        {"chooseFile", Json{{"name", "Guide.epub"}, {"resourceKey", "g1"},
                                                            {"sourcePath", source.string()}}}}});
    const SessionCollectionRow saved = callbacks.saveCopyRows(record, rows, Json::object());
    EXPECT_EQ(saved.copies, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"upload", "save"}));
    ASSERT_EQ(sentRows.size(), 1u);
    EXPECT_EQ(sentRows[0]["chooseFile"], "/org-7/Collections/eBooks/E-1-g1.epub");
    EXPECT_EQ(sentRows[0]["digitalStorageScope"], "cloud");
    const auto uploads = cloud.server.requests();
    ASSERT_FALSE(uploads.empty());
    EXPECT_NE(uploads.front().body.find("name=\"library_id\"\r\n\r\nL2\r\n"), std::string::npos);

    order.clear();
    cloud.server.on("POST", "/collection/items/digital-resources", [&](const testing::FakeHttpRequest&) {
        order.push_back("upload");
        return FakeHttpResponse::json(500, R"({"message":"Storage offline"})");
    });
    EXPECT_EQ(testing::messageOf<std::exception>([&] { callbacks.saveCopyRows(record, rows, Json::object()); }),
              "The digital file could not be uploaded. Your entries are preserved. Use Save again to retry.");
    EXPECT_EQ(order, std::vector<std::string>{"upload"});
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
