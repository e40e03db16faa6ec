#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora::legacy_migration {
class LegacyMigrationService;
class LegacyRemapSourceReader;
}  // namespace shelvora::legacy_migration

namespace shelvora {

class MigrationRemapRepository;
class SqliteDatabase;

// A legacy database file prepared as a remap source: its analysed session (whose working copy
// stays on disk until the source is closed), the repository it was prepared with, the header the
// remap stages under, the first manifest page, and one read-only connection to the working copy.
struct PreparedMigrationRemapSource {
    using Json = nlohmann::ordered_json;

    legacy_migration::LegacyMigrationSession session;
    std::shared_ptr<MigrationRemapRepository> repository;
    Json header = Json::object();
    Json firstManifest = Json::object();
    std::unique_ptr<legacy_migration::LegacyRemapSourceReader> reader;
    bool closed = false;

    PreparedMigrationRemapSource();
    ~PreparedMigrationRemapSource();
};

// Prepares the legacy database itself as a remap source: a verified working copy, the proof that a
// completed migration of exactly this file exists, the header built in memory, and the records
// read page by page from the migration's mappings. Synchronous; runs on a worker.
class MigrationRemapSourceService {
public:
    using Json = nlohmann::ordered_json;
    // Receives each record in order; answering false stops the stream.
    using RecordSink = std::function<bool(Json&&)>;

    static constexpr const char* kLogSource = "MigrationRemapSource";
    static constexpr long long kManifestPerPage = 25;
    static constexpr std::size_t kMaxRecordBytes = 1048576;

    // Answers the IANA zone the migration turned legacy days into (see legacyOrganizationZone).
    using OrganizationZone = std::function<std::string()>;

    // `organizationZone` is asked once per `prepare`, on its worker; none reads dates in UTC.
    explicit MigrationRemapSourceService(std::shared_ptr<legacy_migration::LegacyMigrationService> legacy,
                                         OrganizationZone organizationZone = {});
    virtual ~MigrationRemapSourceService();

    // Fails with MigrationRemapException "source_invalid", "completed_legacy_source_required" or
    // "source_manifest_invalid"; analysis and repository errors pass unchanged. A failure leaves
    // no working copy behind.
    virtual std::shared_ptr<PreparedMigrationRemapSource> prepare(
        const std::string& legacyFilePath, std::shared_ptr<MigrationRemapRepository> repository);
    // Fails with "source_manifest_changed" or "source_manifest_invalid" when the manifest no
    // longer agrees with the header.
    virtual void records(PreparedMigrationRemapSource& prepared, const RecordSink& sink);
    // Closes the connection and deletes the working copy; closing twice does nothing.
    virtual void close(PreparedMigrationRemapSource& prepared);

    // The organization's zone as the migration reads it from the local store, for the library.
    static OrganizationZone localOrganizationZone(SqliteDatabase& store, std::string tenantId, std::string libraryId);

    // The manifest request of one page, optionally reading on after the last mapping of the
    // previous page.
    static Json manifestRequest(const std::string& fingerprint, long long page, const Json& after = nullptr);
    // The 18 mapping descriptions of the header, from the session's columns and the legacy labels.
    static Json fieldMappings(const legacy_migration::LegacyMigrationSession& session, const Json& labels);

private:
    std::shared_ptr<legacy_migration::LegacyMigrationService> _legacy;
    OrganizationZone _zone;
};

}  // namespace shelvora
