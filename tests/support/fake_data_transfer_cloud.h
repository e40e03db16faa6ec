#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_http_server.h"

namespace shelvora::testing {

// The cloud service's side of the data transfer protocol, on 127.0.0.1 over FakeHttpServer, for
// tests and benchmarks of DataMigrationCloudService and the coordinator. It answers every request
// the client sends and keeps, per cloud organization, its records by table, its libraries and
// its files; transfer jobs with their resume token, summary, counters, chunks and files.
//
// What it checks the way a careful server would: the administrator's sign-in and bearer token
// (every call but sign-in and capabilities), that the organization is the administrator's, the
// job's resume token, an uploaded chunk's checksum over the records it decoded (re-encoded with
// the store's canonical JSON), an acknowledged checksum, an uploaded file's SHA-256. Replaying a
// chunk sequence with the same checksum is idempotent; with other data it is refused (409).
// Processed records are added to the organization's table unless a record with the same key
// ("uuid" for "users", else "id") is there already (then they count as matched).
//
// Export pages hold up to 500 records in the order they were seeded or processed; "nextAfter"
// is the position after the page as text. Everything is guarded: the server thread and the test
// may call it at once.
class FakeDataTransferCloud {
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char* kAdminUserId = "admin@cloud.example";
    static constexpr const char* kAdminPassword = "Cloud-Admin-Pass-1";
    // The cloud organization the administrator owns.
    static constexpr const char* kTenantId = "cloud-tenant-1";
    static constexpr const char* kTenantName = "Cloud Library Organization";
    static constexpr int kExportPageSize = 500;
    static constexpr int kFilePageSize = 25;

    // Listens at once on 127.0.0.1 with a port of the system's choosing.
    FakeDataTransferCloud();
    ~FakeDataTransferCloud();
    FakeDataTransferCloud(const FakeDataTransferCloud&) = delete;
    FakeDataTransferCloud& operator=(const FakeDataTransferCloud&) = delete;

    // "http://127.0.0.1:<port>": the base URL the client is given.
    std::string baseUrl() const;
    FakeHttpServer& server() { return _server; }

    // --- Accounts and organizations ------------------------------------------------------------
    // The administrator's credentials (the defaults above) and the organizations it owns (the
    // one above by default), as "owned_tenants" of the sign-in answer.
    void setAdministrator(const std::string& userId, const std::string& password);
    void setOwnedTenants(const Json& tenants);
    // The token the next sign-in answers (a fresh random one by default); blank or absent makes
    // the sign-in answer without "access_token".
    void setIssuedToken(std::optional<std::string> token);
    // Tokens that are accepted besides those issued by sign-in (an application session, say).
    void acceptToken(const std::string& token);
    // The token of the last successful sign-in, or none.
    std::optional<std::string> issuedToken() const;
    // "features" → "legacyMigrationProvenance" of the capabilities (absent when false).
    void setLegacyProvenance(bool supported);

    // --- Data of an organization ---------------------------------------------------------------
    void seedLibraries(const std::string& tenantId, const Json& libraries);
    // Appends the records (a list of objects) to the organization's table.
    void seedRecords(const std::string& tenantId, const std::string& table, const Json& records);
    // The organization's table as it stands (an empty list when it has none).
    Json records(const std::string& tenantId, const std::string& table) const;
    // The tables of the organization that hold records.
    std::vector<std::string> tables(const std::string& tenantId) const;
    // One file of the organization, served for download under (table, sourceId). `listedByteSize`
    // replaces the size the file list announces (an oversized file without a big fixture).
    // Returns the file id.
    std::string seedFile(const std::string& tenantId, const std::string& table, const std::string& sourceId,
                         const std::string& name, const std::string& bytes,
                         std::optional<std::int64_t> listedByteSize = std::nullopt);
    // The bytes stored for (table, sourceId), from a seed or an upload.
    std::optional<std::string> fileBytes(const std::string& tenantId, const std::string& table,
                                         const std::string& sourceId) const;

    // --- Jobs ----------------------------------------------------------------------------------
    // The job objects, in creation order.
    Json jobs() const;
    Json job(const std::string& jobId) const;
    // The chunks of a job: each "id", "table", "sequence", "checksum", "recordCount", "status"
    // ("uploaded", "processed", "exported", "acknowledged").
    Json chunks(const std::string& jobId) const;
    // The bodies of the job's "/files/.../failed" reports, in order.
    Json fileFailures(const std::string& jobId) const;
    // The file ids acknowledged for the job, in order.
    std::vector<std::string> acknowledgedFiles(const std::string& jobId) const;
    // The last "/complete" body of the job.
    std::optional<Json> completion(const std::string& jobId) const;
    // "/complete" answers "completed_with_warnings" instead of "completed".
    void setCompleteWithWarnings(bool withWarnings);

    // --- Failure switches ----------------------------------------------------------------------
    // The next `times` requests whose path contains `pathPart` (every path when empty) are
    // answered with `status` (401, 429 with Retry-After, 500, ...) and an error body, before
    // anything is handled.
    void failNext(int status, int times = 1, const std::string& pathPart = "");
    // Counting chunk requests (uploads and exports alike) from now, the one after the first
    // `chunks` is handled but its connection is dropped before the answer: the client sees a
    // transport failure although an upload was stored. Once; later chunks are answered.
    void dropConnectionAfterChunks(int chunks);
    // Export answers carry a checksum that does not match their records.
    void setCorruptExportChecksums(bool corrupt);
    // Downloads serve bytes of the listed length whose SHA-256 differs from the listed checksum.
    void setCorruptFileDownloads(bool corrupt);

    // Every request received, in order (bodies kept).
    std::vector<FakeHttpRequest> requests() const;
    // Requests whose path starts with the prefix.
    std::vector<FakeHttpRequest> requestsTo(const std::string& pathPrefix) const;

    struct State;

private:
    FakeHttpResponse handle(const FakeHttpRequest& request);

    std::unique_ptr<State> _state;
    FakeHttpServer _server;
};

}  // namespace shelvora::testing
