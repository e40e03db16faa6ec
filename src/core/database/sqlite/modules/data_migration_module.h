#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

class SqliteDatabase;

// The local memory and the local side of a data transfer between this installation and a cloud
// organization (db.dataMigration()): the runs with their applied chunks, key mappings and skipped
// records; the organization's rows read out in checksummed chunks and its files listed; incoming
// chunks merged without ever overwriting a local record; transferred files put in place; the
// member search rebuilt and the result validated.
//
// Every operation needs the signed-in actor's full access and works only in the session's
// organization; refusals are StateError "The current staff role cannot perform this action.".
// Malformed calls are std::invalid_argument, refused states StateError, both with fixed English
// sentences. Each write is one transaction and then raises the change counter. Table and column
// names come only from the transfer manifest and the tables' own column lists.
class DataMigrationModule {
public:
    using Json = nlohmann::ordered_json;

    explicit DataMigrationModule(SqliteDatabase& database);

    // --- Runs ---------------------------------------------------------------------------------

    // Inserts or rewrites the run of the map's "remoteJobId" (else "id"): every described column
    // is rewritten, a missing key resets it. Answers the stored values with the local "id".
    Json saveDataMigrationRun(const Json& run);
    void updateDataMigrationRunState(const std::string& runId, const std::string& stage, const std::string& status,
                                     const std::optional<std::string>& failureCode = std::nullopt,
                                     const std::optional<std::string>& failureMessage = std::nullopt,
                                     bool finished = false);
    // The organization's newest runs by creation, decoded; the limit is held within 1..100.
    std::vector<Json> getDataMigrationHistory(const std::string& organizationId, int limit = 50);
    // Runs that may be resumed ("draft", "prepared", "running", "paused", "failed"), 20 most
    // recently updated, decoded.
    std::vector<Json> getRecoverableDataMigrationRuns(const std::string& organizationId);
    // A run row with "categories", "libraryMappings", "userMappings" and "summary" decoded.
    static Json decodeDataMigrationRun(const Json& row);

    // --- Export -------------------------------------------------------------------------------

    // {"table", "records", "nextAfter", "done", "checksum"}: up to pageSize (1..500) of the
    // organization's rows of the table after the cursor, in cursor order.
    Json readDataMigrationChunk(const std::string& table, const std::string& organizationId,
                                const std::vector<std::string>& libraryIds, const std::optional<std::string>& cursor,
                                int pageSize);
    // {"tables": [{"table", "records", "checksum"}], "estimatedBytes", "warnings"}.
    Json buildDataMigrationSourceSummary(const std::vector<std::string>& categories, const std::string& organizationId,
                                         const std::vector<std::string>& libraryIds = {});
    // {"files", "nextAfter", "done"}: the organization's next 25 transferable files after the
    // cursor ("<table>:<key>"), each a regular file inside the data folder.
    Json listDataMigrationFiles(const std::optional<std::string>& cursor, const std::string& organizationId);

    // --- Import -------------------------------------------------------------------------------

    // Merges one incoming chunk into the organization: {"created", "matched", "skipped",
    // "failed", "status", "idempotent"}. A chunk already applied with the same checksum changes
    // nothing.
    Json applyDataMigrationChunk(const std::string& checksum, const Json& libraryMappings, const Json& records,
                                 const std::string& runId, long long sequence, const std::string& table,
                                 const std::string& organizationId, const Json& userMappings);

    // --- Files, derived data, validation ---------------------------------------------------

    // Checks a downloaded file against its checksum and copies it below
    // <mediaRoot>/migration-assets/<table>/<record id> for the record the run mapped it to:
    // {"status", "path", "byteSize"}. A file the record had before the transfer is never replaced.
    Json applyDataMigrationFile(const std::string& checksum, const std::filesystem::path& mediaRoot,
                                const std::string& runId, const std::string& sourceId,
                                const std::filesystem::path& downloadedFile, const std::string& table,
                                const std::string& organizationId);
    // The folder below which transferred files are kept: "media" in the local data folder, so
    // the desk shows them and full backups carry them.
    static std::filesystem::path mediaRoot();
    // {"membersSearchIndex"}: the organization's member search texts rebuilt when the run moved
    // members.
    Json rebuildDataMigrationDerivedData(const std::string& runId, const std::string& organizationId);
    // {"passed", "checks"}, also kept under "validation" in the run's summary.
    Json validateDataMigrationResult(const std::string& runId, const std::string& organizationId);

    // Test seam: called at named steps of a chunk application ("record-merged", "chunk-recorded",
    // "run-updated", "committed"), so a test can end the process at any of them.
    // Also after each batch of a member search rebuild ("member-search-batch").
    void setCrashPointForTesting(std::function<void(std::string_view)> crashPoint);
    // Test seam: members per batch of the member search rebuild, so that a small store crosses
    // many batches.
    void setMemberSearchBatchForTesting(std::size_t members);

private:
    // The organization of the call after the actor's full access; a different one is refused.
    std::string requireOwnOrganization(const std::string& organizationId);
    void requireFullAccess() const;
    // Makes sure the tables of the stores that create theirs on first use exist, so a transfer
    // into a new installation finds every local table.
    void ensureStoreTables();
    void crashPoint(std::string_view step) const;

    SqliteDatabase& _database;
    std::atomic<std::uint64_t> _preparedOpening{0};
    std::function<void(std::string_view)> _crashPoint;
    std::size_t _memberSearchBatch;
};

}  // namespace shelvora
