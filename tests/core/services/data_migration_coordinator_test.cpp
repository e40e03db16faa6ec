#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cctype>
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
using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::ordered_json;
using Cloud = FakeDataTransferCloud;
using Coordinator = DataMigrationCoordinator;

constexpr long long kLimit = Coordinator::kFileSizeLimit;
constexpr const char* kInstance = "instance-1";

struct ProgressCall {
    std::string label;
    long long completed;
    long long total;
};


// The download folders of this process below the temporary folder.
std::vector<fs::path> ownDownloadFolders() {
    std::vector<fs::path> found;
    const std::string prefix = std::string(Coordinator::kDownloadFolderPrefix) + std::to_string(::getpid()) + "-";
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    return found;
}

std::string failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const DataMigrationCloudException& error) {
        return error.message();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no failure)";
}

class DataMigrationCoordinatorTest : public DataMigrationRoundTripStores {
protected:
    Coordinator coordinator(SqliteDatabase& database) { return Coordinator(*client, database); }
    Coordinator coordinator() { return coordinator(store()); }

    Coordinator::Progress recorder() {
        return [this](const std::string& label, long long completed, long long total) {
            progress.push_back({label, completed, total});
        };
    }
    Json toCloud(const std::vector<std::string>& categories, const Coordinator::LibraryMappings& libraries = {}) {
        return coordinator().standaloneToCloud(categories, Cloud::kTenantId, libraries, kOrg, recorder(), kInstance);
    }
    Json fromCloud(SqliteDatabase& database, const std::string& organization, const std::vector<std::string>& categories,
                   const Coordinator::LibraryMappings& libraries = {}) {
        return coordinator(database).cloudToStandalone(categories, Cloud::kTenantId, kInstance, libraries, organization,
                                                       recorder());
    }
    std::string lastJobId() const { return cloud.jobs().back()["id"].get<std::string>(); }
    Json runOf(SqliteDatabase& database, const std::string& organization, const std::string& job) {
        for (const auto& run : database.dataMigration().getDataMigrationHistory(organization)) {
            if (run["remote_job_id"] == job) return run;
        }
        return Json();
    }
    // A file of the size inside the data folder, holding nothing but zeros (sparse on disk).
    fs::path sparseFile(const std::string& name, std::uintmax_t size) {
        const fs::path file = DataMigrationModule::mediaRoot() / "cards" / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).put('\0');
        fs::resize_file(file, size);
        return file;
    }
    void addCardAsset(const std::string& id, const fs::path& file) {
        insert("library_card_assets", {{"id", id}, {"tenant_id", kOrg}, {"name", id}, {"file_path", file.string()},
                                       {"mime_type", "image/png"}});
    }

    Cloud cloud;
    std::shared_ptr<DataMigrationCloudService> client = signedInTransferClient(cloud);
    std::vector<ProgressCall> progress;
};

// --- Negotiation and the plan -----------------------------------------------------------------

TEST_F(DataMigrationCoordinatorTest, CapabilitiesAreAskedOnlyWhenMembersCollectionOrCirculationMove) {
    struct Case {
        std::vector<std::string> categories;
        bool cloudOffersProvenance;
        bool asked;
        bool provenance;
    };
    const std::vector<Case> cases = {
        {{"organization"}, true, false, false},
        {{"staff", "audit"}, true, false, false},
        {{"members"}, true, true, true},
        {{"circulation"}, false, true, false},
        {{"collection", "legacy_provenance"}, false, true, false},
    };
    for (const auto& c : cases) {
        cloud.setLegacyProvenance(c.cloudOffersProvenance);
        const auto before = cloud.requestsTo("/data-migrations/capabilities").size();
        toCloud(c.categories);
        EXPECT_EQ(cloud.requestsTo("/data-migrations/capabilities").size() - before, c.asked ? 1u : 0u)
            << c.categories.front();
        const auto categories = cloud.jobs().back()["categories"].get<std::vector<std::string>>();
        EXPECT_EQ(std::count(categories.begin(), categories.end(), "legacy_provenance"), c.provenance ? 1 : 0)
            << c.categories.front();
    }
}

TEST_F(DataMigrationCoordinatorTest, AFailedCapabilityQueryStartsNothing) {
    cloud.failNext(500, 1, "/capabilities");
    EXPECT_EQ(failureOf([&] { toCloud({"members"}); }), "The Cloud service failed.");
    EXPECT_TRUE(cloud.jobs().empty());
    EXPECT_TRUE(module().getDataMigrationHistory(kOrg).empty());
}

TEST_F(DataMigrationCoordinatorTest, ATransferToTheCloudSendsEachTableFromSequenceZeroAndRecordsTheRun) {
    addHoliday("01-01");
    addHoliday("02-01");
    const Json answer = toCloud({"organization"}, {{"lib-2", "cloud-lib-2"}, {"lib-1", "cloud-lib-1"}});
    const std::string job = lastJobId();

    // The job request, key by key in the protocol's order.
    const Json request = Json::parse(cloud.requestsTo("/data-migrations").front().body);
    std::vector<std::string> keys;
    for (const auto& [key, value] : request.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"tenant_id", "direction", "sourceInstanceId", "idempotencyKey",
                                              "categories", "libraryMappings", "userMappings"}));
    EXPECT_EQ(request["direction"], "standalone_to_cloud");
    EXPECT_EQ(request["sourceInstanceId"], kInstance);
    EXPECT_EQ(request["idempotencyKey"].get<std::string>().substr(14, 1), "7");
    EXPECT_EQ(request["libraryMappings"], Json::parse(R"([{"sourceId":"lib-2","destinationId":"cloud-lib-2"},
                                                         {"sourceId":"lib-1","destinationId":"cloud-lib-1"}])"));
    EXPECT_EQ(request["userMappings"], Json::array());

    // One chunk per table, sequence 0, empty tables included; holidays of both libraries' org.
    std::map<std::string, int> chunksPerTable;
    for (const auto& chunk : cloud.chunks(job)) {
        EXPECT_EQ(chunk["sequence"], 0) << chunk.dump();
        EXPECT_EQ(chunk["status"], "processed") << chunk.dump();
        ++chunksPerTable[chunk["table"].get<std::string>()];
    }
    EXPECT_EQ(chunksPerTable, (std::map<std::string, int>{{"tenants", 1},
                                                         {"libraries", 1},
                                                         {"library_locations", 1},
                                                         {"organization_calendar_settings", 1},
                                                         {"organization_holidays", 1}}));
    EXPECT_EQ(cloud.records(Cloud::kTenantId, "organization_holidays").size(), 2u);
    EXPECT_EQ(*cloud.completion(job), Json({{"completedTables", {"tenants", "libraries", "library_locations",
                                                                  "organization_calendar_settings",
                                                                  "organization_holidays"}}}));
    EXPECT_EQ(answer["job"]["status"], "completed");

    const Json run = runOf(store(), kOrg, job);
    EXPECT_EQ(run["status"], "completed");
    EXPECT_EQ(run["stage"], "complete");
    EXPECT_FALSE(run["finished_at"].is_null());
    EXPECT_EQ(run["source_instance_id"], kInstance);
    EXPECT_EQ(run["destination_instance_id"], "cloud-cloud-tenant-1");
    EXPECT_EQ(run["libraryMappings"], Json({{"lib-2", "cloud-lib-2"}, {"lib-1", "cloud-lib-1"}}));
    EXPECT_TRUE(run["resume_token_encrypted"].is_null());  // a finished run keeps no credentials
    EXPECT_EQ(run["processed_records"], cloud.job(job)["processedRecords"]);

    // Progress after each chunk: the running count of the whole run against the expected total.
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress.back().label, "organization_holidays");
    EXPECT_EQ(progress.back().completed, progress.back().total);
    EXPECT_EQ(progress.back().total, cloud.job(job)["expectedRecords"].get<long long>());
}

TEST_F(DataMigrationCoordinatorTest, AccountsMoveBeforeTheTablesThatNameThem) {
    addAccount("u-1", "one@example.org", 1);
    toCloud({"staff"});
    std::vector<std::string> order;
    for (const auto& chunk : cloud.chunks(lastJobId())) order.push_back(chunk["table"]);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "users");
    EXPECT_EQ(std::count(order.begin(), order.end(), "users"), 1);
}

TEST_F(DataMigrationCoordinatorTest, AFirstExportPageThatIsDoneAppliesOneChunkAndCompletesTheImport) {
    cloud.seedRecords(Cloud::kTenantId, "organization_holidays",
                      Json::parse(R"([{"id":"h-1","tenant_id":"cloud-tenant-1","holiday_date":"2026-05-01",
                                       "reason":"May Day","created_at":"2026-01-01","updated_at":"2026-01-01"}])"));
    const Json answer = fromCloud(store(), kOrg, {"organization"});
    const std::string job = lastJobId();
    int exports = 0;
    for (const auto& request : cloud.requestsTo("/data-migrations/" + job + "/export/")) {
        ++exports;
        EXPECT_THAT(request.path, ::testing::EndsWith("/0")) << request.path;
    }
    EXPECT_EQ(exports, 5);
    EXPECT_EQ(row("SELECT reason FROM organization_holidays WHERE id = 'h-1'")->at("reason"), "May Day");
    const Json run = runOf(store(), kOrg, job);
    EXPECT_EQ(run["status"], "completed");
    EXPECT_EQ(run["stage"], "complete");
    EXPECT_EQ(run["direction"], "cloud_to_standalone");
    EXPECT_EQ(run["source_instance_id"], "cloud-cloud-tenant-1");
    EXPECT_EQ(run["destination_instance_id"], kInstance);
    // The validation went to the cloud with the completed tables.
    const Json completion = *cloud.completion(job);
    EXPECT_EQ(completion["validation"]["passed"], true);
    EXPECT_EQ(completion["completedTables"].size(), 5u);
    EXPECT_EQ(answer["job"]["status"], "completed");
    for (const auto& chunk : cloud.chunks(job)) EXPECT_EQ(chunk["status"], "acknowledged") << chunk.dump();
}

TEST_F(DataMigrationCoordinatorTest, TheFinalStateFollowsTheValidationAndTheCloudsVerdict) {
    struct Case {
        bool cloudWarns;
        bool danglingReference;
        const char* status;
        const char* stage;
    };
    for (const Case c : {Case{false, false, "completed", "complete"},
                         Case{true, false, "completed_with_warnings", "complete_with_warnings"},
                         Case{false, true, "completed_with_warnings", "complete_with_warnings"}}) {
        cloud.setCompleteWithWarnings(c.cloudWarns);
        if (c.danglingReference) {
            // A row naming a parent that does not exist: the foreign-key check of the validation fails.
            exec("PRAGMA foreign_keys = OFF");
            exec("INSERT INTO data_migration_chunks (id, migration_run_id, table_name, sequence, checksum, created_at, "
                 "updated_at) VALUES ('orphan', 'no-such-run', 'tenants', 0, 'x', 'now', 'now')");
            exec("PRAGMA foreign_keys = ON");
        }
        fromCloud(store(), kOrg, {"organization"});
        const Json run = runOf(store(), kOrg, lastJobId());
        EXPECT_EQ(run["status"], c.status) << c.cloudWarns << c.danglingReference;
        EXPECT_EQ(run["stage"], c.stage) << c.cloudWarns << c.danglingReference;
        EXPECT_EQ(cloud.completion(lastJobId())->at("validation")["passed"], !c.danglingReference);
    }
}

// --- Files ------------------------------------------------------------------------------------

TEST_F(DataMigrationCoordinatorTest, AFileOfExactlyTheLimitIsSentAndOneByteMoreIsReported) {
    addCardAsset("asset-at", sparseFile("at-limit.png", kLimit));
    addCardAsset("asset-over", sparseFile("over-limit.png", kLimit + 1));
    cloud.server().keepRequestBodies(false);
    toCloud({"files"});
    const std::string job = lastJobId();
    const auto sent = cloud.fileBytes(Cloud::kTenantId, "library_card_assets", "asset-at");
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->size(), static_cast<std::size_t>(kLimit));
    EXPECT_FALSE(cloud.fileBytes(Cloud::kTenantId, "library_card_assets", "asset-over").has_value());
    const Json failures = cloud.fileFailures(job);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0]["code"], "file_too_large");
    EXPECT_EQ(failures[0]["sourceId"], "asset-over");
    EXPECT_EQ(failures[0]["byteSize"], kLimit + 1);
    EXPECT_EQ(runOf(store(), kOrg, job)["status"], "completed");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().label, "files");
    EXPECT_EQ(progress.back().completed, 1);
    EXPECT_EQ(progress.back().total, 1);
}

TEST_F(DataMigrationCoordinatorTest, DownloadedFilesAreCheckedAppliedAcknowledgedAndTheirTemporaryFolderRemoved) {
    const Json asset = {{"tenant_id", Cloud::kTenantId}, {"name", "Card"}, {"file_path", "cloud/card.png"},
                        {"mime_type", "image/png"}};
    Json assets = Json::array();
    for (const char* id : {"asset-1", "asset-2"}) {
        Json record = asset;
        record["id"] = id;
        assets.push_back(record);
    }
    cloud.seedRecords(Cloud::kTenantId, "library_card_assets", assets);
    // Listed at exactly the limit (the bytes are few): fetched; listed one byte over: reported.
    const std::string applied = cloud.seedFile(Cloud::kTenantId, "library_card_assets", "asset-1", "Front.PNG",
                                               "front bytes", kLimit);
    cloud.seedFile(Cloud::kTenantId, "library_card_assets", "asset-2", "Back.png", "back bytes", kLimit + 1);
    // A file of a record that never arrived: the store refuses it, the run goes on.
    cloud.seedFile(Cloud::kTenantId, "library_card_assets", "asset-9", "Lost.png", "lost bytes");
    fromCloud(store(), kOrg, {"files"});
    const std::string job = lastJobId();

    EXPECT_EQ(cloud.acknowledgedFiles(job), std::vector<std::string>{applied});
    const Json failures = cloud.fileFailures(job);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0]["code"], "file_too_large");
    EXPECT_EQ(failures[0]["sourceId"], "asset-2");
    EXPECT_EQ(failures[1]["code"], "file_invalid");
    EXPECT_EQ(failures[1]["sourceId"], "asset-9");
    for (const auto& request : cloud.requestsTo("/data-migrations/" + job + "/files/library_card_assets/asset-2")) {
        EXPECT_NE(request.method, "GET") << "an oversized file was downloaded";
    }
    const fs::path placed = row("SELECT file_path FROM library_card_assets WHERE id = 'asset-1'")->at("file_path");
    EXPECT_EQ(placed.parent_path(), DataMigrationModule::mediaRoot() / "migration-assets" / "library_card_assets" / "asset-1");
    EXPECT_EQ(placed.extension(), ".png");
    std::ifstream in(placed, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "front bytes");
    EXPECT_TRUE(ownDownloadFolders().empty());
    EXPECT_EQ(runOf(store(), kOrg, job)["status"], "completed");
}

TEST_F(DataMigrationCoordinatorTest, ADownloadWhoseBytesDoNotMatchTheListIsReportedInvalid) {
    cloud.seedRecords(Cloud::kTenantId, "library_card_assets",
                      Json::parse(R"([{"id":"asset-1","tenant_id":"t","name":"Card","file_path":"x",
                                       "mime_type":"image/png"}])"));
    cloud.seedFile(Cloud::kTenantId, "library_card_assets", "asset-1", "Front.png", "front bytes");
    cloud.setCorruptFileDownloads(true);
    fromCloud(store(), kOrg, {"files"});
    const Json failures = cloud.fileFailures(lastJobId());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0]["code"], "file_invalid");
    EXPECT_TRUE(cloud.acknowledgedFiles(lastJobId()).empty());
    EXPECT_EQ(row("SELECT file_path FROM library_card_assets WHERE id = 'asset-1'")->at("file_path"), "");
    EXPECT_TRUE(ownDownloadFolders().empty());
}

TEST_F(DataMigrationCoordinatorTest, AListedChecksumCountsInAnyLetterCaseAndOnlyWhenItIsASha256) {
    cloud.seedRecords(Cloud::kTenantId, "library_card_assets",
                      Json::parse(R"([{"id":"asset-1","tenant_id":"t","name":"Card","file_path":"x",
                                       "mime_type":"image/jpeg"}])"));
    const std::string bytes = "front bytes";
    const std::string fileId = cloud.seedFile(Cloud::kTenantId, "library_card_assets", "asset-1", "Front.JPG", bytes);
    std::string upper = data_migration::migrationHash(bytes);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    const std::vector<std::string> unusable = {"../../../../tmp/planted", std::string(63, 'a'),
                                               std::string(63, 'a') + "g", std::string(65, 'a'), ""};
    // The cloud's file list, answered in place of the fake's once the job exists.
    Json files = Json::array({{{"id", fileId}, {"table", "library_card_assets"}, {"sourceId", "asset-1"},
                               {"name", "Front.JPG"}, {"byteSize", bytes.size()}, {"checksum", upper}}});
    for (const auto& checksum : unusable) {
        files.push_back({{"id", "other"}, {"table", "library_card_assets"}, {"sourceId", "asset-1"},
                         {"name", "x.png"}, {"byteSize", 3}, {"checksum", checksum}});
    }
    bool listed = false;
    coordinator().cloudToStandalone({"files"}, Cloud::kTenantId, kInstance, {}, kOrg,
                                    [&](const std::string&, long long, long long) {
                                        if (listed) return;
                                        listed = true;
                                        cloud.server().on("GET", "/data-migrations/" + lastJobId() + "/files",
                                                          FakeHttpResponse::json(200, Json({{"files", files},
                                                                                            {"done", true},
                                                                                            {"nextAfter", "1"}})
                                                                                          .dump()));
                                    });
    const std::string job = lastJobId();
    EXPECT_EQ(cloud.acknowledgedFiles(job), std::vector<std::string>{fileId});
    const Json failures = cloud.fileFailures(job);
    ASSERT_EQ(failures.size(), unusable.size());
    for (std::size_t i = 0; i < unusable.size(); ++i) {
        EXPECT_EQ(failures[i]["code"], "file_invalid") << unusable[i];
        EXPECT_EQ(failures[i]["checksum"], unusable[i]);
    }
    int downloads = 0;
    for (const auto& request : cloud.requestsTo("/data-migrations/" + job + "/files/")) {
        downloads += request.method == "GET" ? 1 : 0;
    }
    EXPECT_EQ(downloads, 1);
    const fs::path placed = row("SELECT file_path FROM library_card_assets WHERE id = 'asset-1'")->at("file_path");
    EXPECT_EQ(placed.extension(), ".jpg");
    EXPECT_FALSE(fs::exists("/tmp/planted"));
}

TEST_F(DataMigrationCoordinatorTest, AResumeSkipsEmptyTableNamesAndHoldsItsProgressWithinTheTotal) {
    addHoliday("04-01");
    cloud.dropConnectionAfterChunks(0);
    EXPECT_THROW(toCloud({"organization"}), DataMigrationCloudException);
    const std::string job = lastJobId();
    // The cloud counts more records done than it expects, and names tables without a name.
    cloud.server().on("POST", "/data-migrations/" + job + "/resume",
                      FakeHttpResponse::json(200, R"({"job":{"id":")" + job + R"(","status":"running",
                          "summary":{"tables":[{"table":""},{"table":"organization_holidays"},{"table":null},{}]},
                          "expectedRecords":1,"processedRecords":5}})"));
    const auto before = cloud.requests().size();
    progress.clear();
    coordinator().resumeRun(module().getRecoverableDataMigrationRuns(kOrg).at(0), recorder());
    const auto requests = cloud.requests();
    for (std::size_t i = before; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].path.find("//"), std::string::npos) << requests[i].path;
    }
    EXPECT_EQ(cloud.completion(job)->at("completedTables"), Json::array({"organization_holidays"}));
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].completed, 1);
    EXPECT_EQ(progress[0].total, 1);
}

TEST_F(DataMigrationCoordinatorTest, TheSupportLogNamesEachOutcomeAndNeverTheCredentials) {
    SupportLogRecording log;
    toCloud({"organization"});
    cloud.dropConnectionAfterChunks(1);
    EXPECT_THROW(toCloud({"organization"}), DataMigrationCloudException);
    const Json failed = module().getRecoverableDataMigrationRuns(kOrg).at(0);
    coordinator().resumeRun(failed, recorder());
    const std::string text = log.text();
    for (const char* line : {"DataMigration: ACTION standaloneToCloudStart", "DataMigration: ACTION standaloneToCloudSuccess",
                             "DataMigration: ERROR standaloneToCloudFailed", "DataMigration: ACTION resumeSuccess"}) {
        EXPECT_THAT(text, HasSubstr(line));
    }
    const std::string resumeToken = SecurityService::decryptString(failed["resume_token_encrypted"].get<std::string>());
    ASSERT_FALSE(resumeToken.empty());
    EXPECT_THAT(text, Not(HasSubstr(resumeToken)));
    EXPECT_THAT(text, Not(HasSubstr(*cloud.issuedToken())));
}

TEST(DataMigrationCoordinatorNames, TheTemporaryNameKeepsOnlyAShortLowerCaseExtension) {
    const std::string sum(64, 'a');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"photo.JPG", ".jpg"},   {"scan.tar.GZ", ".gz"}, {"a.1234567890", ".1234567890"},
        {"a.12345678901", ""},   {"a.p-g", ""},          {"a.jp g", ""},
        {"noextension", ""},     {".hidden", ""},        {"dots.", ""},
        {"../../up.png", ".png"}, {"a.pñg", ""},          {"", ""},
    };
    for (const auto& [name, extension] : cases) {
        EXPECT_EQ(Coordinator::temporaryDownloadName(sum, name), "shelvora-migration-" + sum + extension) << name;
    }
}

TEST(DataMigrationCoordinatorNames, DownloadFoldersOfEndedProcessesAreRemovedAndOthersKept) {
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const fs::path temp = fs::temp_directory_path();
    const fs::path abandoned = temp / (std::string(Coordinator::kDownloadFolderPrefix) + std::to_string(ended) + "-test1");
    const fs::path live = temp / (std::string(Coordinator::kDownloadFolderPrefix) + std::to_string(::getppid()) + "-test2");
    const fs::path link = temp / (std::string(Coordinator::kDownloadFolderPrefix) + std::to_string(ended) + "-test3");
    TemporaryDirectory outside;
    fs::create_directories(abandoned);
    std::ofstream(abandoned / "shelvora-migration-x.png") << "left over";
    fs::create_directories(live);
    std::ofstream(outside.path() / "keep.txt") << "keep";
    fs::create_directory_symlink(outside.path(), link);

    Coordinator::removeAbandonedDownloads();

    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(outside.path() / "keep.txt"));
    fs::remove_all(live);
    fs::remove(link);
}

// --- Resumption -------------------------------------------------------------------------------

TEST_F(DataMigrationCoordinatorTest, AResumeWithoutUsableCredentialsSendsNothing) {
    const std::string readable = SecurityService::encryptString("token");
    const std::vector<Json> runs = {
        {{"id", "run-1"}, {"remote_job_id", "job-1"}, {"tenant_id", kOrg}, {"resume_token_encrypted", "not:encrypted"}},
        {{"id", "run-1"}, {"remote_job_id", "job-1"}, {"tenant_id", kOrg}, {"resume_token_encrypted", nullptr}},
        {{"id", "run-1"}, {"remote_job_id", ""}, {"tenant_id", kOrg}, {"resume_token_encrypted", readable}},
        {{"id", ""}, {"remote_job_id", "job-1"}, {"tenant_id", kOrg}, {"resume_token_encrypted", readable}},
    };
    const auto before = cloud.requests().size();
    for (const auto& run : runs) {
        EXPECT_EQ(failureOf([&] { coordinator().resumeRun(run, recorder()); }),
                  "This migration cannot be resumed because its recovery credentials are unavailable.")
            << run.dump();
    }
    EXPECT_EQ(cloud.requests().size(), before);
}

TEST_F(DataMigrationCoordinatorTest, AFailedResumeStaysRecoverableAndTheNextOneFinishes) {
    addHoliday("03-01");
    cloud.dropConnectionAfterChunks(2);
    EXPECT_THAT(failureOf([&] { toCloud({"organization"}); }), Not(HasSubstr("no failure")));
    const std::string job = lastJobId();
    auto recoverable = module().getRecoverableDataMigrationRuns(kOrg);
    ASSERT_EQ(recoverable.size(), 1u);
    EXPECT_EQ(recoverable[0]["status"], "failed");
    EXPECT_EQ(recoverable[0]["stage"], "transfer");
    EXPECT_EQ(recoverable[0]["failure_code"], "transfer_interrupted");
    EXPECT_EQ(recoverable[0]["failure_message"], "Migration paused after an interrupted transfer.");
    // The resume token is kept encrypted, never as the cloud sent it.
    const std::string sealed = recoverable[0]["resume_token_encrypted"];
    const std::string token = SecurityService::decryptString(sealed);
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(sealed.find(token), std::string::npos);

    cloud.failNext(500, 1, "/complete");
    EXPECT_EQ(failureOf([&] { coordinator().resumeRun(recoverable[0], recorder()); }), "The Cloud service failed.");
    recoverable = module().getRecoverableDataMigrationRuns(kOrg);
    ASSERT_EQ(recoverable.size(), 1u);
    EXPECT_EQ(recoverable[0]["failure_code"], "resume_interrupted");
    EXPECT_EQ(recoverable[0]["failure_message"], "Migration remains paused after an interrupted retry.");

    progress.clear();
    coordinator().resumeRun(recoverable[0], recorder());
    EXPECT_TRUE(module().getRecoverableDataMigrationRuns(kOrg).empty());
    EXPECT_EQ(runOf(store(), kOrg, job)["status"], "completed");
    EXPECT_EQ(cloud.records(Cloud::kTenantId, "organization_holidays").size(), 1u);
    for (const auto& call : progress) EXPECT_LE(call.completed, call.total) << call.label;
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
