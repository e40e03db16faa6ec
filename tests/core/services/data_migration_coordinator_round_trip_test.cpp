#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/database/sqlite/modules/data_migration/data_migration_round_trip_stores.h"
#include "core/services/data_migration_cloud_service.h"
#include "core/services/data_migration_coordinator.h"
#include "core/services/data_migration_transfer_client.h"
#include "support/fake_data_transfer_cloud.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Cloud = FakeDataTransferCloud;
using Coordinator = DataMigrationCoordinator;


// Store A's libraries on the cloud side, and the cloud's libraries in store B.
const Coordinator::LibraryMappings kToCloudLibraries = {{"lib-1", "lib-1"}, {"lib-2", "lib-2"}};
const Coordinator::LibraryMappings kIntoBLibraries = {{"lib-1", "lib-b1"}, {"lib-2", "lib-b2"}};

// Store A sent to the fake cloud; store B made once and copied for every import.
class DataMigrationCoordinatorRoundTrip : public DataMigrationRoundTripStores {
protected:
    void SetUp() override {
        seedStoreA();
        Coordinator(*client, store())
            .standaloneToCloud(seededCategories(), Cloud::kTenantId, kToCloudLibraries, kOrg, nullptr, "instance-a");
        pristineB = _data.root() / "b-pristine" / "b.sqlite";
        createStoreB(pristineB);
        bFile = _data.root() / "b" / "b.sqlite";
    }

    // A copy of the pristine store B, open.
    std::unique_ptr<SqliteDatabase> freshB() {
        fs::create_directories(bFile.parent_path());
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(bFile.string() + suffix);
        fs::copy_file(pristineB, bFile);
        return openStore(bFile, kOrgB);
    }
    Json importInto(SqliteDatabase& b) {
        return Coordinator(*client, b).cloudToStandalone(seededCategories(), Cloud::kTenantId, "instance-b",
                                                         kIntoBLibraries, kOrgB, nullptr);
    }
    static Json onlyRun(SqliteDatabase& b) {
        const auto history = b.dataMigration().getDataMigrationHistory(kOrgB);
        return history.size() == 1 ? history[0] : Json();
    }
    // The run's outcome counters and states, and the store's rows.
    static std::string outcome(SqliteDatabase& b) {
        const Json run = onlyRun(b);
        Json counters = Json::object();
        for (const char* key : {"status", "stage", "expected_records", "processed_records", "created_records",
                                "matched_records", "skipped_records", "failed_records", "failure_code"}) {
            counters[key] = run.value(key, Json());
        }
        return counters.dump() + "\n" + seededDigest(b, kOrgB);
    }

    Cloud cloud;
    std::shared_ptr<DataMigrationCloudService> client = signedInTransferClient(cloud);
    fs::path pristineB;
    fs::path bFile;
};

TEST_F(DataMigrationCoordinatorRoundTrip, StoreAThroughTheCloudIntoStoreBGivesEveryTableBackWhole) {
    for (const auto& table : seededTables()) {
        const auto cloudTable = table == "user_identities" ? "member_identities" : table;
        EXPECT_EQ(cloud.records(Cloud::kTenantId, cloudTable).size(), static_cast<std::size_t>(kRows)) << table;
    }
    auto b = freshB();
    importInto(*b);
    const Json run = onlyRun(*b);
    EXPECT_EQ(run["status"], "completed");
    EXPECT_EQ(run["failed_records"], 0);
    EXPECT_EQ(run["skipped_records"], 0);
    for (const auto& table : seededTables()) {
        const std::string mine = digest(store(), table, kOrg);
        EXPECT_FALSE(mine.empty()) << table;
        EXPECT_EQ(digest(*b, table, kOrgB), mine) << table;
    }
}

TEST_F(DataMigrationCoordinatorRoundTrip, AConnectionDroppedAtAnyChunkLeavesARunThatResumesToTheCleanResult) {
    std::string clean;
    {
        auto b = freshB();
        importInto(*b);
        clean = outcome(*b);
    }
    const auto chunksPerImport = static_cast<int>(cloud.chunks(cloud.jobs().back()["id"]).size());
    ASSERT_GT(chunksPerImport, 20);
    std::mt19937 random(20261220);
    for (int round = 0; round < 20; ++round) {
        const int dropAt = std::uniform_int_distribution<int>(0, chunksPerImport - 1)(random);
        auto b = freshB();
        cloud.dropConnectionAfterChunks(dropAt);
        EXPECT_THROW(importInto(*b), DataMigrationCloudException) << "dropped after " << dropAt;
        const auto recoverable = b->dataMigration().getRecoverableDataMigrationRuns(kOrgB);
        ASSERT_EQ(recoverable.size(), 1u) << "dropped after " << dropAt;
        EXPECT_EQ(recoverable[0]["failure_code"], "transfer_interrupted");

        long long highest = 0;
        long long total = -1;
        Coordinator(*client, *b).resumeRun(recoverable[0], [&](const std::string&, long long completed, long long of) {
            EXPECT_LE(completed, of);
            highest = std::max(highest, completed);
            total = of;
        });
        EXPECT_EQ(highest, total);
        EXPECT_EQ(outcome(*b), clean) << "dropped after " << dropAt;
        EXPECT_TRUE(b->dataMigration().getRecoverableDataMigrationRuns(kOrgB).empty());
    }
}

TEST_F(DataMigrationCoordinatorRoundTrip, AnUploadDroppedHalfWayResumesToWhatAWholeUploadLeftInTheCloud) {
    const std::string sentJob = cloud.jobs().back()["id"];
    const auto chunks = static_cast<int>(cloud.chunks(sentJob).size());
    const auto cloudState = [](Cloud& other) {
        std::string text;
        for (const auto& table : other.tables(Cloud::kTenantId)) text += table + other.records(Cloud::kTenantId, table).dump() + "\n";
        const Json job = other.jobs().back();
        for (const char* key : {"status", "processedRecords", "createdRecords", "matchedRecords"}) text += job[key].dump();
        return text;
    };
    const std::string whole = cloudState(cloud);
    std::mt19937 random(1220);
    for (int round = 0; round < 3; ++round) {
        Cloud other;
        auto otherClient = signedInTransferClient(other);
        other.dropConnectionAfterChunks(std::uniform_int_distribution<int>(0, chunks - 1)(random));
        EXPECT_THROW(Coordinator(*otherClient, store())
                         .standaloneToCloud(seededCategories(), Cloud::kTenantId, kToCloudLibraries, kOrg, nullptr,
                                            "instance-a"),
                     DataMigrationCloudException);
        const auto recoverable = module().getRecoverableDataMigrationRuns(kOrg);
        ASSERT_EQ(recoverable.size(), 1u);
        Coordinator(*otherClient, store()).resumeRun(recoverable[0], nullptr);
        EXPECT_EQ(cloudState(other), whole);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
