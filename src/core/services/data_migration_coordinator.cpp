#include "core/services/data_migration_coordinator.h"

#include <algorithm>
#include <exception>
#include <optional>

#include <openssl/crypto.h>

#include "core/database/data_migration_manifest.h"
#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/data_migration_cloud_service.h"
#include "core/services/security_service.h"
#include "core/utils/support_logger.h"

namespace shelvora {

namespace {

using Json = DataMigrationCoordinator::Json;
using data_migration::migrationInt;
using data_migration::migrationText;

constexpr const char* kTransferLog = "DataMigration";
constexpr const char* kToCloud = "standalone_to_cloud";
constexpr const char* kFromCloud = "cloud_to_standalone";
constexpr const char* kCredentialsUnavailable =
    "This migration cannot be resumed because its recovery credentials are unavailable.";

Json mappingRows(const Json& mappings) {
    Json rows = Json::array();
    for (const auto& [source, destination] : mappings.items()) {
        rows.push_back({{"sourceId", source}, {"destinationId", destination}});
    }
    return rows;
}

Json mappingObject(const DataMigrationCoordinator::LibraryMappings& mappings) {
    Json object = Json::object();
    for (const auto& [source, destination] : mappings) object[source] = destination;
    return object;
}

std::vector<std::string> mappingKeys(const Json& mappings) {
    std::vector<std::string> keys;
    for (const auto& [source, destination] : mappings.items()) keys.push_back(source);
    return keys;
}

// A stored mapping as text to text; anything but an object is no mapping at all.
Json storedTextMap(const Json& value) {
    Json map = Json::object();
    if (!value.is_object()) return map;
    for (const auto& [key, entry] : value.items()) map[key] = entry.is_string() ? entry.get<std::string>() : entry.dump();
    return map;
}

Json answerObject(const Json& answer, const char* key) {
    const auto found = answer.find(key);
    return found != answer.end() && found->is_object() ? *found : Json::object();
}

// The resume token of a new job: prepare's job carries it, else the answer of the job's creation.
std::string resumeTokenOf(const Json& preparedJob, const Json& created) {
    for (const Json* source : {&preparedJob, &created}) {
        const std::string token = migrationText(*source, "resumeToken");
        if (!token.empty()) return token;
    }
    return migrationText(answerObject(created, "job"), "resumeToken");
}

// The local run of a prepared job: the job as the cloud answered it, with this installation's
// organization, instance ids and mappings, and the resume token sealed.
Json newRunRecord(const Json& job, const Json& created, const std::string& jobId, const std::string& localTenantId,
                  const std::string& source, const std::string& destination, const Json& libraryMappings,
                  const std::string& direction) {
    Json record = job;
    const std::string token = resumeTokenOf(job, created);
    record.erase("resumeToken");
    if (!record.contains("direction")) record["direction"] = direction;
    record["remoteJobId"] = jobId;
    record["tenantId"] = localTenantId;
    record["sourceInstanceId"] = source;
    record["destinationInstanceId"] = destination;
    record["libraryMappings"] = libraryMappings;
    record["userMappings"] = Json::object();
    record["resumeTokenEncrypted"] = token.empty() ? std::string() : SecurityService::encryptString(token);
    return record;
}

std::string failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const DataMigrationCloudException& error) {
        return error.errorCode() ? error.message() + " (" + *error.errorCode() + ")" : error.message();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace

DataMigrationCoordinator::DataMigrationCoordinator(DataMigrationCloudService& cloudService, SqliteDatabase& database)
    : _cloud(cloudService), _database(database) {}

// --- Negotiation and plan ---------------------------------------------------------------------

std::vector<std::string> DataMigrationCoordinator::negotiatedCategories(const std::vector<std::string>& categories) {
    auto negotiated = DataMigrationManifest::negotiatedCategories(categories);
    const bool needsProvenance = std::any_of(negotiated.begin(), negotiated.end(), [](const std::string& category) {
        return category == "members" || category == "collection" || category == "circulation";
    });
    if (!needsProvenance) return negotiated;
    Json capabilities;
    try {
        capabilities = _cloud.testConnection();
    } catch (...) {
        SupportLogger::error(kTransferLog, "optionalProvenanceNegotiationUnavailable", failureText(std::current_exception()));
        throw;
    }
    const Json features = answerObject(capabilities, "features");
    const auto flag = features.find("legacyMigrationProvenance");
    if (flag != features.end() && flag->is_boolean() && flag->get<bool>()) {
        return DataMigrationManifest::negotiatedCategories(negotiated, true);
    }
    return negotiated;
}

void DataMigrationCoordinator::readPlan(const Json& job, RunContext& run) {
    run.tables.clear();
    const Json summary = answerObject(job, "summary");
    const auto tables = summary.find("tables");
    if (tables != summary.end() && tables->is_array()) {
        for (const auto& entry : *tables) {
            const std::string table = entry.is_object() ? migrationText(entry, "table") : std::string();
            if (!table.empty()) run.tables.push_back(table);
        }
    }
    // Accounts go first: every other table names them (created_by, user_id), and a reference to an
    // account that is not mapped yet would arrive empty.
    std::stable_partition(run.tables.begin(), run.tables.end(), [](const std::string& table) { return table == "users"; });
    run.total = migrationInt(job.contains("expectedRecords") ? job["expectedRecords"] : Json());
}

void DataMigrationCoordinator::reportTable(RunContext& run, const std::string& table, std::size_t records,
                                           const Progress& progress) const {
    run.count += static_cast<long long>(records);
    if (!progress) return;
    const long long shown = run.clampProgress ? std::clamp(run.count, 0LL, std::max(run.total, 0LL)) : run.count;
    progress(table, shown, run.total);
}

bool DataMigrationCoordinator::hasFilePhase(const RunContext& run) {
    return std::any_of(run.tables.begin(), run.tables.end(), [](const std::string& table) {
        return table == "library_card_assets" || table == "print_label_assets";
    });
}

// --- Rows -------------------------------------------------------------------------------------

void DataMigrationCoordinator::sendTables(RunContext& run, const Progress& progress) {
    auto& store = _database.dataMigration();
    for (const auto& table : run.tables) {
        std::optional<std::string> cursor;
        for (std::int64_t sequence = 0;; ++sequence) {
            const Json chunk = store.readDataMigrationChunk(table, run.localTenantId, run.libraryIds, cursor, kChunkSize);
            const Json& records = chunk["records"];
            const Json uploaded =
                _cloud.uploadChunk(migrationText(chunk, "checksum"), run.jobId, records, sequence, table);
            _cloud.processChunk(run.jobId, migrationText(uploaded, "id"));
            reportTable(run, table, records.size(), progress);
            if (chunk.value("done", false)) break;
            cursor = migrationText(chunk, "nextAfter");
        }
    }
}

void DataMigrationCoordinator::receiveTables(RunContext& run, const Progress& progress) {
    auto& store = _database.dataMigration();
    for (const auto& table : run.tables) {
        std::optional<std::string> cursor;
        for (std::int64_t sequence = 0;; ++sequence) {
            const Json chunk = _cloud.exportChunk(cursor, run.jobId, sequence, table);
            const Json records = chunk.contains("records") ? chunk["records"] : Json::array();
            const std::string checksum = migrationText(chunk, "checksum");
            store.applyDataMigrationChunk(checksum, run.libraryMappings, records, run.runId, sequence, table,
                                          run.localTenantId, run.userMappings);
            _cloud.acknowledgeChunk(run.jobId, migrationText(chunk, "chunkId"), checksum);
            reportTable(run, table, records.is_array() ? records.size() : 0, progress);
            const auto done = chunk.find("done");
            if (done != chunk.end() && done->is_boolean() && done->get<bool>()) break;
            const std::string next = migrationText(chunk, "nextAfter");
            // A page that does not move the cursor would be asked for again and again.
            if (next.empty() || (cursor && *cursor == next)) {
                throw DataMigrationCloudException(DataMigrationCloudService::kRequestFailed);
            }
            cursor = next;
        }
    }
}

// --- After the rows ---------------------------------------------------------------------------

Json DataMigrationCoordinator::rebuildAndValidate(const RunContext& run) {
    auto& store = _database.dataMigration();
    store.updateDataMigrationRunState(run.runId, "rebuild_derived_data", "running");
    store.rebuildDataMigrationDerivedData(run.runId, run.localTenantId);
    store.updateDataMigrationRunState(run.runId, "verify", "running");
    return store.validateDataMigrationResult(run.runId, run.localTenantId);
}

void DataMigrationCoordinator::saveCompletedJob(const Json& answer, const Json& run, const RunContext& context) {
    const auto job = answer.find("job");
    if (job == answer.end() || !job->is_object()) return;
    // The finished job gives the counters and states; the instance ids and mappings stay as this
    // installation recorded them, and a finished run needs no resume credentials.
    Json record = *job;
    record.erase("resumeToken");
    for (const char* key : {"sourceInstanceId", "destinationInstanceId", "libraryMappings", "userMappings"}) {
        record[key] = run.contains(key) ? run[key] : Json();
    }
    record["resumeTokenEncrypted"] = "";
    record["remoteJobId"] = migrationText(*job, "id");
    record["tenantId"] = context.localTenantId;
    _database.dataMigration().saveDataMigrationRun(record);
}

void DataMigrationCoordinator::finish(const RunContext& run, bool passed, const Json& answer) {
    const bool warnings = !passed || migrationText(answerObject(answer, "job"), "status") == "completed_with_warnings";
    _database.dataMigration().updateDataMigrationRunState(run.runId,
                                                          warnings ? "complete_with_warnings" : "complete",
                                                          warnings ? "completed_with_warnings" : "completed",
                                                          std::nullopt, std::nullopt, true);
}

namespace {

// Marks the run interrupted without hiding the failure that interrupted it.
void markInterrupted(SqliteDatabase& database, const std::string& runId, const char* code, const char* message) {
    try {
        database.dataMigration().updateDataMigrationRunState(runId, "transfer", "failed", std::string(code),
                                                             std::string(message));
    } catch (const std::exception& error) {
        SupportLogger::error(kTransferLog, "runStateNotSaved", error.what());
    }
}

constexpr const char* kTransferInterrupted = "transfer_interrupted";
constexpr const char* kTransferInterruptedMessage = "Migration paused after an interrupted transfer.";
constexpr const char* kResumeInterrupted = "resume_interrupted";
constexpr const char* kResumeInterruptedMessage = "Migration remains paused after an interrupted retry.";

}  // namespace

// --- The three flows --------------------------------------------------------------------------

Json DataMigrationCoordinator::startRun(RunContext& run, const Json& jobRequest, const Json& sourceSummary) {
    const Json created = _cloud.createJob(jobRequest);
    run.jobId = migrationText(answerObject(created, "job"), "id");
    const Json job = answerObject(_cloud.prepare(run.jobId, sourceSummary), "job");
    const std::string direction = migrationText(jobRequest, "direction");
    const bool toCloud = direction == kToCloud;
    const std::string cloudSide = "cloud-" + migrationText(jobRequest, "tenant_id");
    const std::string instanceId = migrationText(jobRequest, toCloud ? "sourceInstanceId" : "destinationInstanceId");
    const Json record = newRunRecord(job, created, run.jobId, run.localTenantId, toCloud ? instanceId : cloudSide,
                                     toCloud ? cloudSide : instanceId, run.libraryMappings, direction);
    run.runId = migrationText(_database.dataMigration().saveDataMigrationRun(record), "id");
    readPlan(job, run);
    return record;
}

Json DataMigrationCoordinator::standaloneToCloud(const std::vector<std::string>& categories,
                                                 const std::string& cloudTenantId,
                                                 const LibraryMappings& libraryMappings,
                                                 const std::string& localTenantId, const Progress& progress,
                                                 const std::string& instanceId) {
    SupportLogger::action(kTransferLog, "standaloneToCloudStart");
    RunContext run;
    run.localTenantId = localTenantId;
    run.libraryMappings = mappingObject(libraryMappings);
    run.libraryIds = mappingKeys(run.libraryMappings);
    Json record;
    try {
        const auto negotiated = negotiatedCategories(categories);
        const Json summary =
            _database.dataMigration().buildDataMigrationSourceSummary(negotiated, localTenantId, run.libraryIds);
        record = startRun(run,
                          {{"tenant_id", cloudTenantId},
                           {"direction", kToCloud},
                           {"sourceInstanceId", instanceId},
                           {"idempotencyKey", SecurityService::generateUuidV7()},
                           {"categories", negotiated},
                           {"libraryMappings", mappingRows(run.libraryMappings)},
                           {"userMappings", Json::array()}},
                          summary);
    } catch (...) {
        SupportLogger::error(kTransferLog, "standaloneToCloudFailed", failureText(std::current_exception()));
        throw;
    }
    try {
        sendTables(run, progress);
        if (hasFilePhase(run)) uploadFiles(run, progress);
        const Json answer = _cloud.complete(run.jobId, run.tables);
        saveCompletedJob(answer, record, run);
        finish(run, true, answer);
        SupportLogger::action(kTransferLog, "standaloneToCloudSuccess");
        return answer;
    } catch (...) {
        markInterrupted(_database, run.runId, kTransferInterrupted, kTransferInterruptedMessage);
        SupportLogger::error(kTransferLog, "standaloneToCloudFailed", failureText(std::current_exception()));
        throw;
    }
}

Json DataMigrationCoordinator::cloudToStandalone(const std::vector<std::string>& categories,
                                                 const std::string& cloudTenantId, const std::string& instanceId,
                                                 const LibraryMappings& libraryMappings,
                                                 const std::string& localTenantId, const Progress& progress) {
    SupportLogger::action(kTransferLog, "cloudToStandaloneStart");
    RunContext run;
    run.localTenantId = localTenantId;
    run.libraryMappings = mappingObject(libraryMappings);
    try {
        const auto negotiated = negotiatedCategories(categories);
        startRun(run,
                 {{"tenant_id", cloudTenantId},
                  {"direction", kFromCloud},
                  {"sourceInstanceId", "cloud-" + cloudTenantId},
                  {"destinationInstanceId", instanceId},
                  {"idempotencyKey", SecurityService::generateUuidV7()},
                  {"categories", negotiated},
                  {"libraryMappings", mappingRows(run.libraryMappings)},
                  {"userMappings", Json::array()}},
                 Json::object());
    } catch (...) {
        SupportLogger::error(kTransferLog, "cloudToStandaloneFailed", failureText(std::current_exception()));
        throw;
    }
    try {
        receiveTables(run, progress);
        if (hasFilePhase(run)) downloadFiles(run, progress);
        const Json validation = rebuildAndValidate(run);
        const Json answer = _cloud.complete(run.jobId, run.tables, validation);
        finish(run, validation.value("passed", false), answer);
        SupportLogger::action(kTransferLog, "cloudToStandaloneSuccess");
        return answer;
    } catch (...) {
        markInterrupted(_database, run.runId, kTransferInterrupted, kTransferInterruptedMessage);
        SupportLogger::error(kTransferLog, "cloudToStandaloneFailed", failureText(std::current_exception()));
        throw;
    }
}

Json DataMigrationCoordinator::resumeRun(const Json& stored, const Progress& progress) {
    RunContext run;
    run.runId = migrationText(stored, "id");
    run.jobId = migrationText(stored, "remote_job_id");
    run.localTenantId = migrationText(stored, "tenant_id");
    run.clampProgress = true;
    std::string token = SecurityService::decryptString(migrationText(stored, "resume_token_encrypted"));
    if (run.runId.empty() || run.jobId.empty() || token.empty()) {
        SupportLogger::error(kTransferLog, "resumeFailed", kCredentialsUnavailable);
        throw DataMigrationCloudException(kCredentialsUnavailable);
    }
    run.libraryMappings = storedTextMap(stored.contains("libraryMappings") ? stored["libraryMappings"] : Json());
    run.userMappings = storedTextMap(stored.contains("userMappings") ? stored["userMappings"] : Json());
    run.libraryIds = mappingKeys(run.libraryMappings);
    const bool toCloud = migrationText(stored, "direction") == kToCloud;
    try {
        const Json resumed = _cloud.resume(run.jobId, token);
        // The plain token is needed for this one request only.
        OPENSSL_cleanse(token.data(), token.size());
        const Json job = answerObject(resumed, "job");
        readPlan(job, run);
        run.count = migrationInt(job.contains("processedRecords") ? job["processedRecords"] : Json());
        Json answer;
        bool passed = true;
        if (toCloud) {
            sendTables(run, progress);
            if (hasFilePhase(run)) uploadFiles(run, progress);
            answer = _cloud.complete(run.jobId, run.tables);
            Json record = {{"sourceInstanceId", migrationText(stored, "source_instance_id")},
                           {"destinationInstanceId", migrationText(stored, "destination_instance_id")},
                           {"libraryMappings", run.libraryMappings},
                           {"userMappings", run.userMappings}};
            saveCompletedJob(answer, record, run);
        } else {
            receiveTables(run, progress);
            if (hasFilePhase(run)) downloadFiles(run, progress);
            const Json validation = rebuildAndValidate(run);
            passed = validation.value("passed", false);
            answer = _cloud.complete(run.jobId, run.tables, validation);
        }
        finish(run, passed, answer);
        SupportLogger::action(kTransferLog, "resumeSuccess");
        return answer;
    } catch (...) {
        markInterrupted(_database, run.runId, kResumeInterrupted, kResumeInterruptedMessage);
        SupportLogger::error(kTransferLog, "resumeFailed", failureText(std::current_exception()));
        throw;
    }
}

}  // namespace shelvora
