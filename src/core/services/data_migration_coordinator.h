#pragma once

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

private:
    DataMigrationCloudService& _cloud;
    SqliteDatabase& _database;
};

}  // namespace shelvora
