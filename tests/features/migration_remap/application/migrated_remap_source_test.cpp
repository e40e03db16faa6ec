#include <gtest/gtest.h>

#include "core/database/legacy_migration/legacy_catalogue_converter.h"
#include "core/database/legacy_migration/legacy_circulation_converter.h"
#include "core/database/legacy_migration/legacy_member_converter.h"
#include "core/database/legacy_migration/legacy_membership_converter.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/legacy_migration/legacy_organization_zone.h"
#include "core/database/sqlite/modules/migration_remap/remap_store_fixture.h"
#include "core/database/sqlite/sqlite_database.h"
#include "features/migration_remap/application/migration_remap_coordinator.h"
#include "features/migration_remap/application/migration_remap_source_service.h"
#include "features/migration_remap/application/scripted_remap_repository.h"
#include "features/migration_remap/data/local_migration_remap_repository.h"
#include "support/in_memory_legacy_target_lookup.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"
#include "support/legacy_copy_tool_path.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
namespace fs = std::filesystem;
constexpr const char* kZone = "Asia/Dhaka";

// A previous database migrated into the store by the real converters: its records, the run and
// the mapping of every legacy row, as a completed migration leaves them.
class MigratedRemapSourceTest : public testing::RemapStoreTest {
protected:
    MigratedRemapSourceTest() : legacyFile(folder.path() / "library.sl3") {
        {
            testing::LegacyDatabaseFixture db(legacyFile);
            db.coreTables().itemTable().historyTables();
            for (const char* column : {"brrContact", "entryDate", "renewDate"}) {
                db.execute(std::string("ALTER TABLE borrowerDetails ADD COLUMN ") + column + " TEXT");
            }
            for (const char* column : {"itemLocation", "rackNo", "itemPublisher", "itemLanguage", "itemClassification"}) {
                db.execute(std::string("ALTER TABLE itemDetails ADD COLUMN ") + column + " TEXT");
            }
            for (const char* column : {"returnDate"}) db.execute(std::string("ALTER TABLE issuedItem ADD COLUMN ") + column + " TEXT");
            // The organization's own "Student" type and "Annual" plan are reused; "Teachers" and
            // "Monthly" are made (the type as "Teacher").
            db.row("borrowerSettings", {{"catId", "1"}, {"catName", "Student"}});
            db.row("borrowerSettings", {{"catId", "2"}, {"catName", "Teachers"}});
            db.row("borrowerSettings", {{"catId", "3"}, {"catName", "students"}});
            db.table("mbershipSetting", {"membrshpName", "planName"});
            db.row("mbershipSetting", {{"membrshpName", "Annual"}});
            // The first candidate column NULL, the plan's name in a later one.
            db.row("mbershipSetting", {{"membrshpName", nullptr}, {"planName", "Monthly"}});
            db.row("borrowerDetails", {{"brrId", "B1"}, {"brrName", "Amina Rahman"}, {"brrEmail", "Amina@Example.com"},
                                       {"brrContact", "017-1234 5678"}, {"entryDate", "05/01/2020"}, {"renewDate", "2027-01-05"},
                                       {"brrCategory", "Student"}, {"memPlan", "Annual"}});
            db.row("borrowerDetails", {{"brrId", "B2"}, {"brrName", "Rafiq Islam"}, {"entryDate", "2021-03-04"},
                                       {"brrCategory", "Teachers"}, {"memPlan", "Monthly"}});
            // Named by the card number in the migration.
            db.row("borrowerDetails", {{"brrId", "B3"}});
            db.item("ACC-1", "Gitanjali", {{"itemCat", "Book"}, {"itemAuthor", "Tagore"}, {"itemLocation", "Shelf A"}});
            db.item("ACC-2", "Pather Panchali", {{"itemCat", "Book"}, {"itemPublisher", "Signet"}});
            // Language and classification, and a shelf in the second candidate column only.
            db.item("ACC-3", "Aparajito",
                    {{"itemCat", "Book"}, {"itemLanguage", "Bengali"}, {"itemClassification", "891.44"}, {"rackNo", "R-7"}});
            db.row("issuedItem", {{"brrId", "B1"}, {"itemAccn", "ACC-1"}, {"issueDate", "2026-12-01"},
                                  {"dueDate", "15/12/2026"}, {"itemReturned", "no"}});
            db.row("issuedItem", {{"brrId", "B2"}, {"itemAccn", "ACC-2"}, {"issueDate", "2026-11-01"},
                                  {"dueDate", "2026-11-15"}, {"itemReturned", "yes"}, {"returnDate", "2026-11-10"}});
        }
        legacy = std::make_shared<LegacyMigrationService>(serviceOptions());
    }

    // The organization's zone is set before the migration, which reads it as the store gives it.
    void SetUp() override {
        exec("INSERT INTO library_info (organization_id, timezone) VALUES (?, ?)", {kOrg, organizationZone()});
        exec("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('type-own', ?, 'Student', 'STUDENT')", {kOrg});
        migrate();
    }
    virtual std::string organizationZone() const { return kZone; }

    LegacyMigrationServiceOptions serviceOptions() {
        LegacyMigrationServiceOptions options;
        options.workingRoot = [this] { return folder.path() / "work"; };
        options.gateway = WindowsLegacyDecryptGateway(testing::legacyCopyToolPath());
        return options;
    }

    void migrate() {
        const auto session = legacy->analyze(legacyFile.string());
        fingerprint = session.sourceFingerprint;
        {
            auto copy = SqliteDatabase::openOutsideFile(session.workingCopyPath, std::nullopt,
                                                        sqlite::Connection::OpenMode::ReadOnly);
            testing::InMemoryLegacyTargetLookup target;
            target.types = Json::array({Json{{"id", "type-own"}, {"name", "Student"}}});
            target.plans = Json::array({Json{{"id", "plan-own"}, {"name", "Annual"}}});
            LegacyCanonicalBundle bundle;
            LegacyConversionContext context{copy, session, kOrg, "L1", "2026-12-19T04:00:00.000Z", target, bundle,
                                            kActor, legacyOrganizationZone(store(), kOrg, "L1"), "2026-12-19"};
            LegacyMembershipConverter membership(context);
            const LegacyKeyedIds types = membership.buildMemberTypes({});
            const LegacyKeyedIds plans = membership.buildMembershipPlans();
            LegacyMemberConverter members(context);
            members.convertBorrowers(types, plans, {});
            LegacyCatalogueConverter catalogue(context);
            const auto collection = catalogue.build({}, LegacyCollectionCategories{});
            LegacyCirculationConverter circulation(context, members.memberIndex(), collection);
            circulation.convertIssues();
            publish(bundle);
            copy.close();
        }
        legacy->discard(session);
    }

    // Writes the bundle's rows as the store's publication would (only columns the tables have).
    void publish(const LegacyCanonicalBundle& bundle) {
        LegacyRun run;
        run.fingerprint = fingerprint;
        addLegacyRun(run);
        // The zone its days were read in, as the transformation keeps it with the run.
        exec("UPDATE legacy_migration_runs SET timezone = ?", {organizationZone()});
        for (const auto& [table, rows] : bundle.tables.items()) {
            std::vector<std::string> columns;
            store().withConnection([&](sqlite::Connection& db) { columns = db.columnNames(table); });
            for (const auto& row : rows) {
                std::string names, marks;
                sqlite::Params params;
                for (const auto& [column, value] : row.items()) {
                    if (std::find(columns.begin(), columns.end(), column) == columns.end()) continue;
                    names += (names.empty() ? "\"" : ", \"") + column + "\"";
                    marks += marks.empty() ? "?" : ", ?";
                    if (value.is_null()) params.emplace_back(nullptr);
                    else if (value.is_string()) params.emplace_back(value.get<std::string>());
                    else if (value.is_number_integer()) params.emplace_back(value.get<long long>());
                    else params.emplace_back(value.dump());
                }
                exec("INSERT OR REPLACE INTO \"" + table + "\" (" + names + ") VALUES (" + marks + ")", params);
            }
        }
        for (const auto& mapping : bundle.mappings) {
            addMapping(mapping["source_table"], mapping["source_key"], mapping["target_table"],
                       mapping["target_id"].get<std::string>(), mapping["metadata_json"].get<std::string>());
        }
    }

    std::vector<Json> allFindings(const std::string& runId) {
        LocalMigrationRemapRepository repository(store(), kOrg, "L1", kActor);
        std::vector<Json> found;
        for (const char* entity : {"collection", "member"}) {
            for (long long page = 1;; ++page) {
                const Json answer = repository.findings(runId, entity, page, 100);
                for (const auto& item : answer["items"]) found.push_back(item);
                if (answer["items"].size() < 100) break;
            }
        }
        return found;
    }

    // The zone as the page reads it for the remap.
    MigrationRemapSourceService::OrganizationZone storedZone() {
        return MigrationRemapSourceService::localOrganizationZone(store(), kOrg, "L1");
    }

    // The findings of an analysis of the prepared file.
    std::vector<Json> analysedFindings() {
        auto repository = std::make_shared<LocalMigrationRemapRepository>(store(), kOrg, "L1", kActor);
        auto coordinator =
            std::make_shared<MigrationRemapCoordinator>(repository, std::make_shared<MigrationRemapSourceService>(legacy, storedZone()));
        coordinator->prepareLegacy(legacyFile.string());
        coordinator->analyze();
        const auto state = coordinator->state();
        EXPECT_EQ(state.error.value_or("(none)"), "(none)");
        const auto found = state.run.contains("id") ? allFindings(state.run["id"].get<std::string>()) : std::vector<Json>{};
        coordinator->dispose();
        return found;
    }

    testing::TemporaryDirectory folder;
    fs::path legacyFile;
    std::shared_ptr<LegacyMigrationService> legacy;
    std::string fingerprint;
};

TEST_F(MigratedRemapSourceTest, ASourcePreparedBeforeAnyEditAnalysesToEqualOnlyLoansIncluded) {
    auto repository = std::make_shared<LocalMigrationRemapRepository>(store(), kOrg, "L1", kActor);
    auto sources = std::make_shared<MigrationRemapSourceService>(legacy, storedZone());
    auto coordinator = std::make_shared<MigrationRemapCoordinator>(repository, sources);
    coordinator->prepareLegacy(legacyFile.string());
    ASSERT_EQ(coordinator->state().error.value_or("(none)"), "(none)");
    const auto header = coordinator->state().sourceHeader;
    EXPECT_EQ(header["field_mappings"].size(), 18u);
    EXPECT_EQ(header["legacy_run"]["id"], kRun);
    coordinator->analyze();
    const auto state = coordinator->state();
    ASSERT_EQ(state.error.value_or("(none)"), "(none)");
    EXPECT_EQ(state.run["status"], "ready");
    const auto findings = allFindings(state.run["id"].get<std::string>());
    std::set<std::string> tables;
    for (const auto& item : findings) {
        tables.insert(item["target_table"].get<std::string>());
        EXPECT_EQ(item["status"], "equal") << item.dump();
    }
    EXPECT_TRUE(tables.count("circulation_transactions")) << findings.size();
    EXPECT_TRUE(tables.count("members"));
    EXPECT_TRUE(tables.count("copies"));
    // The types and plans the migration made compare equal; the organization's own, reused,
    // give no finding at all.
    std::multiset<std::string> settings;
    for (const auto& item : findings) {
        const std::string table = item["target_table"];
        if (table == "member_types" || table == "membership_plans") settings.insert(table + ":" + item.value("target_id", std::string()));
    }
    EXPECT_EQ(settings.count("member_types:type-own"), 0u);
    EXPECT_EQ(settings.count("membership_plans:plan-own"), 0u);
    EXPECT_TRUE(tables.count("member_types"));      // "Teacher", made from "Teachers"
    EXPECT_TRUE(tables.count("membership_plans"));  // "Monthly", named in the later column
    coordinator->dispose();
    // The working copy of the prepared source is gone with it.
    EXPECT_TRUE(fs::is_empty(folder.path() / "work"));
}

TEST_F(MigratedRemapSourceTest, AFileWithoutACompletedMigrationLeavesNoWorkingCopy) {
    exec("UPDATE legacy_migration_runs SET status = 'failed'");
    MigrationRemapSourceService sources(legacy, storedZone());
    auto repository = std::make_shared<LocalMigrationRemapRepository>(store(), kOrg, "L1", kActor);
    try {
        sources.prepare(legacyFile.string(), repository);
        FAIL() << "prepared";
    } catch (const MigrationRemapException& error) {
        EXPECT_EQ(error.code(), "unproven_migration");  // the store refuses the manifest itself
    }
    EXPECT_TRUE(fs::is_empty(folder.path() / "work"));
}

TEST_F(MigratedRemapSourceTest, TheManifestMustProveACompletedMigrationOfThisVeryFile) {
    const auto manifest = [&](const Json& runChanges, const Json& total) {
        Json run = {{"id", kRun}, {"status", "completed"}, {"completed_at", "2026-11-01T10:00:00.000Z"},
                    {"source_fingerprint", fingerprint}, {"library_id", "L1"}};
        for (const auto& [key, value] : runChanges.items()) run[key] = value;
        return Json{{"legacy_run", run}, {"mappings", Json::array()}, {"total", total}};
    };
    const struct {
        Json manifest;
        const char* code;
    } cases[] = {
        {manifest({{"status", "failed"}}, 3), "completed_legacy_source_required"},
        {manifest({{"source_fingerprint", std::string(64, 'f')}}, 3), "completed_legacy_source_required"},
        {manifest({{"completed_at", ""}}, 3), "completed_legacy_source_required"},
        {manifest({{"id", nullptr}}, 3), "completed_legacy_source_required"},
        {manifest(Json::object(), -1), "source_manifest_invalid"},
        {manifest(Json::object(), nullptr), "source_manifest_invalid"},
        {manifest(Json::object(), "3"), "(none)"},
    };
    MigrationRemapSourceService sources(legacy, storedZone());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manifest.dump());
        auto repository = std::make_shared<testing::ScriptedRemapRepository>(
            [&](const std::string&, const Json&) { return c.manifest; });
        std::string code = "(none)";
        try {
            auto prepared = sources.prepare(legacyFile.string(), repository);
            EXPECT_EQ(prepared->header["record_count"], 3);
            EXPECT_EQ(prepared->header["legacy_run"].size(), 6u);
            sources.close(*prepared);
        } catch (const MigrationRemapException& error) {
            code = error.code();
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(repository->callsOf("source_manifest").at(0)["source_fingerprint"], fingerprint);
        EXPECT_TRUE(fs::is_empty(folder.path() / "work"));
    }
}

// The open loan is due "15/12/2026": the migration keeps the last millisecond of that day in the
// organization's zone, which is another instant than the day's end in UTC.
struct OrganizationZoneCase {
    const char* zone;
    const char* openLoanDueAt;
};

class MigratedRemapSourceZoneTest : public MigratedRemapSourceTest,
                                    public ::testing::WithParamInterface<OrganizationZoneCase> {
protected:
    std::string organizationZone() const override { return GetParam().zone; }

    static std::vector<Json> loanFindings(const std::vector<Json>& findings) {
        std::vector<Json> loans;
        for (const auto& item : findings) {
            if (item["target_table"] == "circulation_transactions") loans.push_back(item);
        }
        return loans;
    }
};

TEST_P(MigratedRemapSourceZoneTest, AnUnchangedLibraryProposesNoLoanDates) {
    const auto due = store().withConnection([](sqlite::Connection& db) {
        return db.queryOne("SELECT due_at FROM circulation_transactions WHERE closed_at IS NULL");
    });
    ASSERT_TRUE(due);
    EXPECT_EQ((*due)["due_at"], GetParam().openLoanDueAt);
    const auto findings = analysedFindings();
    EXPECT_FALSE(loanFindings(findings).empty());
    for (const auto& item : findings) EXPECT_EQ(item["status"], "equal") << item.dump();
}

// The days were read in the zone of the migration: a later change of the organization's zone
// proposes no loan date.
TEST_P(MigratedRemapSourceZoneTest, ALaterZoneChangeProposesNoLoanDate) {
    exec("UPDATE library_info SET timezone = 'America/New_York' WHERE organization_id = ?", {kOrg});
    const auto findings = analysedFindings();
    EXPECT_FALSE(loanFindings(findings).empty());
    for (const auto& item : findings) EXPECT_EQ(item["status"], "equal") << item.dump();
}

TEST_P(MigratedRemapSourceZoneTest, AChangedDueDateIsStillFound) {
    exec("UPDATE circulation_transactions SET due_at = '2026-12-22T10:00:00.000Z' WHERE closed_at IS NULL");
    std::vector<Json> different;
    for (const auto& item : analysedFindings()) {
        if (item["status"] != "equal") different.push_back(item);
    }
    ASSERT_EQ(different.size(), 1u) << Json(different).dump();
    EXPECT_EQ(different[0]["target_table"], "circulation_transactions");
    EXPECT_NE(different[0].dump().find(GetParam().openLoanDueAt), std::string::npos) << different[0].dump();
}

INSTANTIATE_TEST_SUITE_P(FarFromUtc, MigratedRemapSourceZoneTest,
                         ::testing::Values(OrganizationZoneCase{"Asia/Dhaka", "2026-12-15T17:59:59.999Z"},
                                           OrganizationZoneCase{"America/Los_Angeles", "2026-12-16T07:59:59.999Z"}),
                         [](const ::testing::TestParamInfo<OrganizationZoneCase>& info) {
                             std::string name = info.param.zone;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
