#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/utils/background_executor.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/domain/add_item_copy_rows.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

class AddItemCopyRowsLocalTest : public testing::ItemCreationStoreTest {
protected:
    AddItemCopyRowsLocalTest() {
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
        backend.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        backend.background = background;
        repository = std::make_unique<CollectionItemRepository>(std::move(backend));
    }

    std::shared_ptr<ManualBackgroundExecutor> background = std::make_shared<ManualBackgroundExecutor>();
    std::unique_ptr<CollectionItemRepository> repository;
};

}  // namespace

// A book entered with three auto-numbered copies is saved with the numbers its preview showed.
TEST_F(AddItemCopyRowsLocalTest, ThreeAutoNumberedCopiesKeepThePreviewedNumbers) {
    setAccessionModeAuto();
    repository->create(payload("Earlier", {"L1"}, copyRows(1)));  // an earlier copy of the series

    AddItemCopyRows::Setup setup;
    setup.libraries = {{"L1", "Main"}, {"L2", "Branch"}};
    setup.activeLibraryId = "L1";
    setup.previewAvailable = true;
    Json values = {{"dataFields", {{"basic", {{"title", "Dune"}, {"author", "Frank Herbert"}}}}},
                   {"copyFields", {{"standard", {{"libraryId", "L1"}, {"status", "Available"}}}}},
                   {"copyCount", 1},
                   {"copyRows", Json::array({Json{{"libraryId", "L1"}, {"status", "Available"}}})}};
    const auto accession =
        withGlobalAccessionMode(EntryAccessionSettings{}.copyWith({.totalDigits = 4, .prefix = "DUNE"}), "auto");
    AddItemCopyRows rows(setup, values, accession, {});
    rows.updateCopyCount(3);
    ASSERT_TRUE(rows.takePreviewDue());
    const auto request = rows.refreshAccessionPreview();
    ASSERT_TRUE(request);
    rows.acceptAccessionPreview(request->generation, repository->previewAccessionNumbers(
                                                         request->libraryId, request->accessionSettings, request->values));
    ASSERT_FALSE(rows.saveBlockedByPreview());
    std::vector<std::string> shown;
    for (const Json& row : rows.rows()) shown.push_back(row["accessionNumber"].get<std::string>());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 3u);

    // The save sends no numbers while they are generated: the store assigns them.
    rows.clearAccessionValues();
    Json item = payload("Dune", {"L1"}, rows.values()["copyRows"]);
    item["copyFields"] = rows.values()["copyFields"];
    item["copyCount"] = 3;
    item["accessionSettings"] = rows.accessionSettings().toMap();
    const std::string id = repository->create(item)["id"].get<std::string>();
    std::vector<std::string> stored;
    for (const Json& copy : repository->listCopies(id, 0).items) stored.push_back(copy["accessionNumber"].get<std::string>());
    std::sort(stored.begin(), stored.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(stored, shown);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
