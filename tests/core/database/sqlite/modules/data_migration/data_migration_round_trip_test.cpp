#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "core/database/data_migration_manifest.h"
#include "data_migration_round_trip_stores.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

struct Chunk {
    std::string table;
    long long sequence;
    Json records;
    std::string checksum;
};

// Applies the chunks in order under the job's run, saved first when it is new (a resumed run is
// not saved again, which would reset its counters); answers the run's local id.
std::string applyAll(SqliteDatabase& store, const std::string& job, const std::vector<Chunk>& chunks) {
    auto& module = store.dataMigration();
    std::string run;
    for (const auto& saved : module.getDataMigrationHistory("org-b")) {
        if (saved["remote_job_id"] == job) run = saved["id"];
    }
    if (run.empty()) run = module
                                .saveDataMigrationRun({{"remoteJobId", job},
                                                       {"tenantId", "org-b"},
                                                       {"direction", "cloud_to_standalone"},
                                                       {"protocolVersion", "1"},
                                                       {"categories", Json::array({"organization", "staff", "members", "collection", "circulation",
                                                                                  "accounts", "visitors", "reading_room"})}})
                                ["id"].get<std::string>();
    const Json libraries = {{"lib-1", "lib-b1"}, {"lib-2", "lib-b2"}};
    for (const auto& chunk : chunks) {
        module.applyDataMigrationChunk(chunk.checksum, libraries, chunk.records, run, chunk.sequence, chunk.table,
                                       "org-b", Json::object());
    }
    return run;
}

class DataMigrationRoundTrip : public DataMigrationRoundTripStores {
protected:
    void SetUp() override {
        seedStoreA();
        const auto tables = DataMigrationManifest::transferOrder(seededCategories());
        for (const auto& table : tables) {
            std::optional<std::string> cursor;
            for (long long sequence = 0;; ++sequence) {
                Json page;
                try {
                    page = module().readDataMigrationChunk(table, kOrg, {"lib-1", "lib-2"}, cursor, 2);
                } catch (const StateError&) {
                    break;  // a table this installation does not keep
                }
                chunks.push_back({table, sequence, page["records"], page["checksum"]});
                if (page["done"]) break;
                cursor = page["nextAfter"].get<std::string>();
            }
        }
        bFile = _data.root() / "b" / "b.sqlite";
        createStoreB(bFile);
    }

    std::vector<Chunk> chunks;
    std::filesystem::path bFile;
};

TEST_F(DataMigrationRoundTrip, AnotherStoreReceivesEveryTableWholeAndASecondTransferChangesNothing) {
    auto b = openStore(bFile, "org-b");
    const std::string run = applyAll(*b, "job-1", chunks);
    EXPECT_TRUE(b->withConnection([&](sqlite::Connection& db) {
        return db.query("SELECT code, table_name FROM data_migration_conflicts").empty();
    })) << b->withConnection([&](sqlite::Connection& db) {
        std::string text;
        for (const auto& r : db.query("SELECT code, table_name FROM data_migration_conflicts")) text += r.dump();
        return text;
    });
    for (const auto& table : seededTables()) {
        const std::string mine = digest(store(), table, kOrg);
        EXPECT_FALSE(mine.empty()) << table;
        EXPECT_EQ(digest(*b, table, "org-b"), mine) << table;
    }
    const std::string before = b->withConnection([&](sqlite::Connection& db) {
        std::string text;
        for (const auto& table : seededTables()) text += digest(*b, table, "org-b");
        return text + db.queryValue("SELECT COUNT(*) FROM users")->toJson().dump();
    });
    applyAll(*b, "job-1", chunks);  // the same run again: every chunk a replay
    const std::string second = applyAll(*b, "job-2", chunks);
    const Json counters = *b->withConnection([&](sqlite::Connection& db) {
        return db.queryOne("SELECT created_records, skipped_records, failed_records FROM data_migration_runs WHERE id = ?",
                           {second});
    });
    EXPECT_EQ(counters["created_records"], 0);
    EXPECT_EQ(counters["failed_records"], 0);
    const std::string after = b->withConnection([&](sqlite::Connection& db) {
        std::string text;
        for (const auto& table : seededTables()) text += digest(*b, table, "org-b");
        return text + db.queryValue("SELECT COUNT(*) FROM users")->toJson().dump();
    });
    EXPECT_EQ(after, before);
    (void)run;
}

// What a run leaves in a store: its counters, its mappings and the organization's rows.
std::string runState(SqliteDatabase& store, const std::string& job) {
    return store.withConnection([&](sqlite::Connection& db) {
        std::string text;
        const auto run = db.queryOne(
            "SELECT id, processed_records, created_records, matched_records, skipped_records, failed_records, "
            "checkpoint_sequence FROM data_migration_runs WHERE remote_job_id = ?",
            {job});
        if (!run) return text;
        Json counters = *run;
        counters.erase("id");
        text += counters.dump() + "\n";
        for (const auto& r : db.query("SELECT table_name, source_key_hash, destination_id, resolution FROM "
                                      "data_migration_mappings WHERE migration_run_id = ? ORDER BY table_name, "
                                      "source_key_hash",
                                      {run->at("id").get<std::string>()})) {
            text += r.dump() + "\n";
        }
        for (const auto& r : db.query("SELECT table_name, sequence, checksum FROM data_migration_chunks WHERE "
                                      "migration_run_id = ? ORDER BY table_name, sequence",
                                      {run->at("id").get<std::string>()})) {
            text += r.dump() + "\n";
        }
        return text;
    });
}

TEST_F(DataMigrationRoundTrip, AKillAtAnyMomentOfTheChunksLeavesWhatARerunCompletesAsACleanRunWould) {
    const auto pristine = _data.root() / "b-pristine.sqlite";
    std::filesystem::copy_file(bFile, pristine);
    const auto rowsOf = [&](SqliteDatabase& b) {
        std::string text;
        for (const auto& table : seededTables()) text += digest(b, table, "org-b");
        return text;
    };
    // The clean run, counting the moments a kill may fall on.
    int moments = 0;
    std::string clean;
    {
        auto b = openStore(bFile, "org-b");
        b->dataMigration().setCrashPointForTesting([&](std::string_view) { ++moments; });
        applyAll(*b, "job-1", chunks);
        clean = runState(*b, "job-1") + rowsOf(*b);
    }
    ASSERT_GT(moments, 50);
    std::mt19937 random(20261219);
    for (int round = 0; round < 8; ++round) {
        std::filesystem::copy_file(pristine, bFile, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(bFile.string() + "-wal");
        std::filesystem::remove(bFile.string() + "-shm");
        const int killAt = std::uniform_int_distribution<int>(1, moments)(random);
        const pid_t pid = ::fork();
        if (pid == 0) {
            int reached = 0;
            auto b = openStore(bFile, "org-b");
            b->dataMigration().setCrashPointForTesting([&](std::string_view) {
                if (++reached == killAt) ::raise(SIGKILL);
            });
            try {
                applyAll(*b, "job-1", chunks);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "kill at " << killAt;
        auto b = openStore(bFile, "org-b");
        applyAll(*b, "job-1", chunks);
        EXPECT_EQ(runState(*b, "job-1") + rowsOf(*b), clean) << "kill at moment " << killAt << " of " << moments;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
