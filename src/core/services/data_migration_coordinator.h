#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

class DataMigrationCloudService;
class SqliteDatabase;

// Runs one data transfer between this installation's local database and a cloud organization,
// in either direction, and resumes an interrupted one: negotiates the categories, creates and
// prepares the cloud job, records the run locally with its encrypted resume token, moves the rows
// table by table in chunks of at most 500, moves the managed files, rebuilds and validates what an
// import derives, completes the job and writes the run's final state.
//
// Synchronous and Qt-free: the page runs it on a worker. It keeps nothing between calls; what a
// resume needs is in the local run and the cloud job. A failure after the run was saved marks the
// run interrupted (so it is offered again) and is passed on unchanged; a failure before leaves no
// local state. Cloud refusals arrive as DataMigrationCloudException, store refusals as
// StateError or std::invalid_argument.
class DataMigrationCoordinator {
public:
    using Json = nlohmann::ordered_json;
    // Called after every chunk and file: `label` is the table name or "files"; for a table,
    // `completed` is the records moved so far in the whole run and `total` the run's expected
    // records.
    using Progress = std::function<void(const std::string& label, long long completed, long long total)>;
    // Source library id to destination library id, in the order chosen; keys are local library
    // ids for a transfer to the cloud and cloud library ids for one from it.
    using LibraryMappings = std::vector<std::pair<std::string, std::string>>;

    // Both must outlive the coordinator; the cloud service is already signed in.
    DataMigrationCoordinator(DataMigrationCloudService& cloudService, SqliteDatabase& database);

    // Sends the local organization's data of the categories to the cloud organization. Answers
    // the cloud's answer to completing the job.
    Json standaloneToCloud(const std::vector<std::string>& categories, const std::string& cloudTenantId,
                           const LibraryMappings& libraryMappings, const std::string& localTenantId,
                           const Progress& progress, const std::string& instanceId);
    // Brings the cloud organization's data of the categories into the local organization; the
    // caller has taken a verified local backup first. Answers the cloud's answer to completing
    // the job.
    Json cloudToStandalone(const std::vector<std::string>& categories, const std::string& cloudTenantId,
                           const std::string& instanceId, const LibraryMappings& libraryMappings,
                           const std::string& localTenantId, const Progress& progress);
    // Resumes a run as getRecoverableDataMigrationRuns decodes it: every table again from its
    // first chunk, then the files, relying on both sides treating a replay as a no-op.
    Json resumeRun(const Json& run, const Progress& progress);

    // Files larger than this are reported to the cloud as too large and never sent or fetched.
    static constexpr long long kFileSizeLimit = 52428800;  // 50 MiB
    // Rows per chunk.
    static constexpr int kChunkSize = 500;

    // The folders below the system's temporary folder that downloads go through.
    static constexpr const char* kDownloadFolderPrefix = "shelvora-migration-downloads-";

    // The temporary name of a downloaded file: "shelvora-migration-" + checksum + the listed
    // name's extension in lower case when it is "." and 1 to 10 letters or digits, else none.
    static std::string temporaryDownloadName(const std::string& checksum, const std::string& listedName);
    // Download folders left behind by processes that ended during a download; removed before
    // every download phase.
    static void removeAbandonedDownloads();

private:
    // One run as the flows carry it from table to table.
    struct RunContext {
        std::string runId;
        std::string jobId;
        std::string localTenantId;
        std::vector<std::string> tables;
        long long total = 0;
        long long count = 0;
        // Progress of a resume is held within 0..total.
        bool clampProgress = false;
        Json libraryMappings = Json::object();
        Json userMappings = Json::object();
        std::vector<std::string> libraryIds;
    };

    std::vector<std::string> negotiatedCategories(const std::vector<std::string>& categories);
    // Creates and prepares the cloud job of the request and saves its local run; answers the
    // run record as saved.
    Json startRun(RunContext& run, const Json& jobRequest, const Json& sourceSummary);
    // The run's tables and expected total from a job object.
    static void readPlan(const Json& job, RunContext& run);
    void reportTable(RunContext& run, const std::string& table, std::size_t records, const Progress& progress) const;

    void sendTables(RunContext& run, const Progress& progress);
    void receiveTables(RunContext& run, const Progress& progress);
    void uploadFiles(const RunContext& run, const Progress& progress);
    void downloadFiles(const RunContext& run, const Progress& progress);
    static bool hasFilePhase(const RunContext& run);
    // The rebuild and the validation after an import, each announced in the run's state.
    Json rebuildAndValidate(const RunContext& run);
    // Rewrites the run with the job the cloud answered on completion, keeping the run's own
    // instance ids and mappings.
    void saveCompletedJob(const Json& answer, const Json& run, const RunContext& context);
    void finish(const RunContext& run, bool passed, const Json& answer);

    DataMigrationCloudService& _cloud;
    SqliteDatabase& _database;
};

}  // namespace shelvora
