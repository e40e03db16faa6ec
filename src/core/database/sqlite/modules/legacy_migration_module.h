#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora {

class SqliteDatabase;

namespace legacy_migration {
class LegacyTargetLookup;
struct LegacyCanonicalBundle;
}  // namespace legacy_migration

namespace legacy_store {
class PublicationSource;
}

// The store side of a migration from the previous library program (db.legacyMigration()): what
// the target library already holds, the publication of a converted bundle in one transaction
// (plain, merge or reconciliation), the clearing before a replacement, the check of the
// published relationships and the run records that prove where a record came from.
// Every operation needs a signed-in actor with full access in the organization it names; failures
// are std::runtime_error (StateError for access) with an English sentence.
class LegacyMigrationModule {
public:
    using Json = nlohmann::ordered_json;
    // (steps done, total steps, stage name) while a library is cleared.
    using ClearProgress = std::function<void(int done, int total, const std::string& stage)>;
    // Test seam: called at the named moments of a publication ("run_written", "row" after each
    // row, "table:<name>", "derived_data", "audit", "bookkeeping", "before_commit", "committed")
    // and of a clearing ("cleared:<stage>"), so a test can stop the process there.
    using CrashPoint = std::function<void(std::string_view moment)>;

    explicit LegacyMigrationModule(SqliteDatabase& database);
    ~LegacyMigrationModule();

    // "is_fresh", "counts" (copies, circulation_transactions, members), "member_types",
    // "member_type_fields", "membership_plans", "material_types" and "tenant".
    Json getLegacyMigrationTargetState(const std::string& tenantId, const std::string& libraryId);
    // The decoded run of the organization and source, or nothing.
    std::optional<Json> getLegacyMigrationRun(const std::string& tenantId, const std::string& sourceFingerprint);
    // Publishes the bundle ("run", "tables", "mappings", "source_records", "messages", "report")
    // in one transaction and answers the decoded completed run. A failure inside the transaction
    // leaves the store as it was and a "failed" run record behind.
    Json applyLegacyMigrationBundle(const Json& bundle, bool merge = false, bool reconcile = false);
    // The same for a bundle as the conversion made it: a spooled list is read from its file row
    // by row as it is published, never gathered into memory.
    Json applyLegacyMigrationBundle(const legacy_migration::LegacyCanonicalBundle& bundle, bool merge = false,
                                    bool reconcile = false);
    // "valid" and "failures": nine counts of broken relationships in the library. Writes nothing.
    Json validateLegacyMigrationResult(const std::string& tenantId, const std::string& libraryId);
    // Stores the final report on the completed run.
    void finalizeLegacyMigrationRun(const std::string& runId, const Json& report);
    // Deletes the library's loans, catalogue and members that belong to no other library, in one
    // transaction; answers the rows deleted per table. Accounts, types, plans and staff stay.
    Json clearLegacyMigrationTargetData(const std::string& tenantId, const std::string& libraryId,
                                        const ClearProgress& onProgress = {});

    // The conversion's questions about the organization, answered by index probes. The target
    // state gives the lists; the probes read the store when asked.
    std::unique_ptr<legacy_migration::LegacyTargetLookup> targetLookup(const std::string& tenantId,
                                                                        const std::string& libraryId,
                                                                        const Json& targetState);

    // Makes sure the member, material-type and catalogue tables a publication writes exist.
    void prepareLegacyMigrationTargetSchema();

    void setCrashPointForTesting(CrashPoint crashPoint) { _crashPoint = std::move(crashPoint); }

private:
    // Full access, in the actor's own organization when the session names one.
    void requireAccess(const std::string& tenantId) const;
    Json publish(const legacy_store::PublicationSource& bundle, bool merge, bool reconcile);
    void crashPoint(std::string_view moment) const {
        if (_crashPoint) _crashPoint(moment);
    }
    std::string now() const;

    SqliteDatabase& _database;
    CrashPoint _crashPoint;
};

}  // namespace shelvora
