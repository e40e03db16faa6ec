#include "data_migration_fixture.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

class DataMigrationRuns : public DataMigrationStoreTest {
protected:
    Json save(Json run) {
        if (!run.contains("tenantId")) run["tenantId"] = kOrg;
        return module().saveDataMigrationRun(run);
    }
    Json stored(const std::string& id) { return *row("SELECT * FROM data_migration_runs WHERE id = ?", {id}); }
};

TEST_F(DataMigrationRuns, SavesFindTheRunByItsJobKeyAndRewriteEverything) {
    const Json first = save({{"remoteJobId", nullptr}, {"id", " J1 "}, {"processedRecords", 7}, {"status", "prepared"}});
    EXPECT_EQ(first["remote_job_id"], "J1");
    clock().advance(std::chrono::seconds(5));
    const Json second = save({{"remoteJobId", "J1"}, {"expectedRecords", "12"}});
    EXPECT_EQ(second["id"], first["id"]);
    EXPECT_EQ(count("data_migration_runs"), 1);
    const Json row = stored(first["id"]);
    EXPECT_EQ(row["created_at"], first["created_at"]);
    EXPECT_NE(row["updated_at"], first["updated_at"]);
    // A key missing from the second save resets its column.
    EXPECT_EQ(row["processed_records"], 0);
    EXPECT_EQ(row["status"], "draft");
    EXPECT_EQ(row["stage"], "connect");
    EXPECT_EQ(row["expected_records"], 12);
    EXPECT_EQ(row["categories_json"], "[]");
    EXPECT_EQ(row["library_mappings_json"], "{}");
    EXPECT_TRUE(row["summary_json"].is_null());
}

TEST_F(DataMigrationRuns, SavedValuesAreReadLooselyAndSafely) {
    struct Case {
        Json run;
        const char* column;
        Json expected;
    };
    const std::vector<Case> cases = {
        {{{"expectedRecords", "12"}}, "expected_records", 12},
        {{{"expectedRecords", "12.5"}}, "expected_records", 0},
        {{{"expectedRecords", "abc"}}, "expected_records", 0},
        {{{"destinationInstanceId", "   "}}, "destination_instance_id", nullptr},
        {{{"destinationInstanceId", " here "}}, "destination_instance_id", "here"},
        {Json::object(), "source_instance_id", ""},
        {{{"resumeTokenEncrypted", ""}}, "resume_token_encrypted", nullptr},
        {{{"summary", {{"tables", Json::array()}}}}, "summary_json", R"({"tables":[]})"},
    };
    int n = 0;
    for (const auto& c : cases) {
        Json run = c.run;
        run["remoteJobId"] = "job-" + std::to_string(++n);
        EXPECT_EQ(stored(save(run)["id"])[c.column], c.expected) << c.run.dump();
    }
    EXPECT_EQ(refusal([&] { save({{"remoteJobId", "  "}}); }), "Remote job ID is required.");
    EXPECT_EQ(refusal([&] { save({{"remoteJobId", "x"}, {"tenantId", "org-b"}}); }),
              "The current staff role cannot perform this action.");
    signInStaff({"settings.update"});
    EXPECT_EQ(refusal([&] { save({{"remoteJobId", "x"}}); }), "The current staff role cannot perform this action.");
}

TEST_F(DataMigrationRuns, StateUpdatesClearWhatTheyAreNotGiven) {
    const std::string id = save({{"remoteJobId", "J1"}})["id"];
    module().updateDataMigrationRunState(id, "transfer", "failed", "transfer_interrupted", "Lost", true);
    Json row = stored(id);
    EXPECT_EQ(row["failure_code"], "transfer_interrupted");
    EXPECT_FALSE(row["finished_at"].is_null());
    module().updateDataMigrationRunState(id, "merge", "running");
    row = stored(id);
    EXPECT_EQ(row["status"], "running");
    EXPECT_TRUE(row["failure_code"].is_null());
    EXPECT_TRUE(row["failure_message"].is_null());
    EXPECT_TRUE(row["finished_at"].is_null());
    EXPECT_FALSE(row["last_heartbeat_at"].is_null());
    EXPECT_NO_THROW(module().updateDataMigrationRunState("no-such-run", "merge", "running"));
}

TEST_F(DataMigrationRuns, HistoryAndRecoverableRunsAreTheOrganizationsNewest) {
    for (int i = 0; i < 60; ++i) {
        clock().advance(std::chrono::seconds(1));
        save({{"remoteJobId", "h" + std::to_string(i)}, {"status", i % 2 == 0 ? "failed" : "completed"}});
    }
    exec("INSERT INTO data_migration_runs (id, remote_job_id, tenant_id, direction, protocol_version, "
         "source_instance_id, categories_json, status, created_at, updated_at) VALUES ('other', 'o1', 'org-b', 'x', "
         "'1', '', '[]', 'failed', '2027-01-01', '2027-01-01')");
    const auto history = module().getDataMigrationHistory(kOrg);
    ASSERT_EQ(history.size(), 50u);
    EXPECT_EQ(history.front()["remote_job_id"], "h59");
    EXPECT_EQ(history.back()["remote_job_id"], "h10");
    EXPECT_EQ(module().getDataMigrationHistory(kOrg, 500).size(), 60u);

    save({{"remoteJobId", "warned"}, {"status", "completed_with_warnings"}});
    const auto recoverable = module().getRecoverableDataMigrationRuns(kOrg);
    ASSERT_EQ(recoverable.size(), 20u);
    EXPECT_EQ(recoverable.front()["remote_job_id"], "h58");
    for (const auto& run : recoverable) EXPECT_EQ(run["status"], "failed");
    EXPECT_EQ(refusal([&] { module().getDataMigrationHistory("org-b"); }),
              "The current staff role cannot perform this action.");
}

TEST_F(DataMigrationRuns, DecodingNeverFailsOnStoredJson) {
    const Json decoded = DataMigrationModule::decodeDataMigrationRun({{"categories_json", "not json"},
                                                                      {"library_mappings_json", "[1, 2]"},
                                                                      {"user_mappings_json", R"({"u":"1"})"},
                                                                      {"summary_json", nullptr}});
    EXPECT_EQ(decoded["categories"], Json::array());
    EXPECT_EQ(decoded["libraryMappings"], Json::object());
    EXPECT_EQ(decoded["userMappings"], (Json{{"u", "1"}}));
    EXPECT_EQ(decoded["summary"], Json::object());
    EXPECT_EQ(DataMigrationModule::decodeDataMigrationRun({{"categories_json", R"("members")"}})["categories"],
              "members");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
