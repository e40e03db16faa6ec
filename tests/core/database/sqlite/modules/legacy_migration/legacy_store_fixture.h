#pragma once

#include <string>
#include <vector>

#include "core/database/legacy_migration/legacy_canonical_bundle.h"
#include "core/database/legacy_migration/legacy_target_lookup.h"
#include "core/database/sqlite/modules/data_quality/data_quality_store_fixture.h"
#include "core/database/sqlite/modules/legacy_migration_module.h"
#include "support/legacy_database_fixture.h"
#include "support/legacy_fixture_conversion.h"

namespace shelvora::testing {

// A store of "org-1" (libraries L1 and L2) with an administrator signed in, and the bundle the
// converters make of the sample legacy file for L1.
class LegacyStoreTest : public DataQualityStoreTest {
protected:
    static inline const std::string kFingerprint = std::string(64, 'a');

    LegacyStoreTest() : _legacyFile(_folder.path() / "old.db") {
        writeLegacySample(_legacyFile);
        _legacy = sqlite::Connection::open(_legacyFile, sqlite::Connection::OpenMode::ReadOnly);
        legacy().prepareLegacyMigrationTargetSchema();
        exec("INSERT OR IGNORE INTO tenants (id, name) VALUES ('org-1', 'Org one'), ('org-2', 'Org two')");
    }

    // The sample file with a loan that is still out and one that came back.
    static void writeLegacySample(const std::filesystem::path& file) {
        LegacyDatabaseFixture::writeSample(file);
        LegacyDatabaseFixture more(file);
        more.row("issuedItem", {{"brrId", "B2"}, {"itemAccn", "ACC-2"}, {"issueDate", "2026-12-01"},
                                {"dueDate", "2026-12-30"}});
        more.row("issuedItem", {{"brrId", "B1"}, {"itemAccn", "ACC-2"}, {"issueDate", "2026-11-01"},
                                {"dueDate", "2026-11-15"}, {"itemReturned", "Yes"}});
    }

    void addInvoice(const std::string& id, const std::string& number, const std::string& member,
                    const std::string& library = "L1") {
        exec("INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, member_id, party_name, invoice_date, "
             "currency_code, subtotal_minor, total_minor, balance_minor, description, created_by, updated_by, created_at, "
             "updated_at) VALUES (?, ?, ?, ?, ?, 'Member', '2026-01-01', 'INR', 100, 100, 100, 'Fine', 'admin', 'admin', "
             "'x', 'x')",
             {id, kOrg, library, number, member});
    }

    LegacyMigrationModule& legacy() { return store().legacyMigration(); }

    legacy_migration::LegacyMigrationSession session(const std::string& runId = "run-1") {
        auto session = LegacyDatabaseFixture::sessionOf(_legacy);
        session.runId = runId;
        session.sourceFileName = "old.db";
        session.sourceSize = 4096;
        session.schemaFingerprint = "schema-1";
        session.family = legacy_migration::LegacySchemaFamily::coreImagePath;
        return session;
    }

    // The sample file converted for the library as the store stands now.
    legacy_migration::LegacyCanonicalBundle convert(const std::string& library = "L1", const std::string& runId = "run-1") {
        const Json state = legacy().getLegacyMigrationTargetState(kOrg, library);
        const auto lookup = legacy().targetLookup(kOrg, library, state);
        LegacyFixtureConversion options;
        options.libraryId = library;
        return convertLegacyFixture(_legacy, session(runId), *lookup, options);
    }
    Json bundle(const std::string& library = "L1") { return convert(library).toDoorBundle(); }

    std::string applyError(const Json& door, bool merge = false, bool reconcile = false) {
        try {
            legacy().applyLegacyMigrationBundle(door, merge, reconcile);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(no error)";
    }

    // Every table a publication writes, for before/after comparisons.
    std::vector<std::string> publishedTables() {
        std::vector<std::string> tables = {"legacy_migration_runs", "legacy_migration_mappings",
                                           "legacy_migration_messages", "legacy_migration_source_records",
                                           "audit_logs", "member_search_fts"};
        for (const char* table : {"member_types", "member_type_fields", "membership_plans", "membership_plan_libraries",
                                  "membership_rule_groups", "membership_rules", "catalogs", "catalog_contributors",
                                  "catalog_classifications", "tenant_catalogs", "library_catalogs", "copies",
                                  "copy_identifiers", "copy_events", "users", "members", "member_libraries",
                                  "member_field_values", "member_membership_periods", "circulation_transactions",
                                  "circulation_events", "copy_search_index", "library_catalog_copy_summary"}) {
            tables.emplace_back(table);
        }
        return tables;
    }
    // The same without the run records, which a failed publication leaves behind on purpose.
    std::vector<std::string> dataTables() {
        auto tables = publishedTables();
        tables.erase(tables.begin());
        return tables;
    }

    // Copies the store's file aside; restoreStore() puts that copy back, so that two publications
    // can start from the same store.
    void keepStoreAside() {
        store().close();
        std::filesystem::copy_file(storeFile(), pristineStore(), std::filesystem::copy_options::overwrite_existing);
        store().init();
        signInAdministrator();
    }
    void restoreStore() {
        store().close();
        putKeptStoreBack();
        store().init();
        signInAdministrator();
    }
    // The file part of restoreStore(), for a store that is closed.
    void putKeptStoreBack() {
        std::filesystem::copy_file(pristineStore(), storeFile(), std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(storeFile().string() + "-wal");
        std::filesystem::remove(storeFile().string() + "-shm");
        std::filesystem::remove(storeFile().string() + "-journal");
    }
    std::filesystem::path storeFile() { return *store().databasePath(); }
    std::filesystem::path pristineStore() { return _folder.path() / "pristine.sqlite"; }

    TemporaryDirectory _folder;
    std::filesystem::path _legacyFile;
    sqlite::Connection _legacy;
};

}  // namespace shelvora::testing
