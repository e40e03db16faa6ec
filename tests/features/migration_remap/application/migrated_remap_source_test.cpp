#include <gtest/gtest.h>

#include "core/database/legacy_migration/legacy_bundle_transform.h"
#include "core/database/legacy_migration/legacy_canonical_transformer.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/sqlite/modules/migration_remap/remap_store_fixture.h"
#include "core/database/sqlite/sqlite_database.h"
#include "features/migration_remap/application/migration_remap_coordinator.h"
#include "features/migration_remap/application/migration_remap_source_service.h"
#include "features/migration_remap/application/scripted_remap_repository.h"
#include "features/migration_remap/data/local_migration_remap_repository.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"
#include "support/legacy_copy_tool_path.h"
#include "support/fake_clock.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace legacy_migration;
namespace fs = std::filesystem;
constexpr const char* kZone = "Asia/Dhaka";

// The migration's time, pinned on the store's clock and the service's.
std::shared_ptr<testing::FakeClock> migratedRemapClock() {
    using namespace std::chrono;
    return std::make_shared<testing::FakeClock>(sys_days{year{2026} / 12 / 19} + hours{4} + minutes{5} + seconds{6});
}
constexpr const char* kMigratedAt = "2026-12-19T04:05:06.000Z";

// A previous database migrated into the store by the migration service: its records, the run and
// the mapping of every legacy row, as a completed migration leaves them.
class MigratedRemapSourceTest : public testing::RemapStoreTest {
protected:
    MigratedRemapSourceTest() : MigratedRemapSourceTest(migratedRemapClock()) {}
    explicit MigratedRemapSourceTest(std::shared_ptr<testing::FakeClock> pinned)
        : RemapStoreTest(pinned), clock(std::move(pinned)), legacyFile(folder.path() / "library.sl3") {
        {
            testing::LegacyDatabaseFixture db(legacyFile);
            db.coreTables().itemTable().historyTables();
            for (const char* column : {"brrContact", "entryDate", "renewDate"}) {
                db.execute(std::string("ALTER TABLE borrowerDetails ADD COLUMN ") + column + " TEXT");
            }
            for (const char* column : {"itemLocation", "rackNo", "itemPublisher", "itemLanguage", "itemClassification", "itemIsbn"}) {
                db.execute(std::string("ALTER TABLE itemDetails ADD COLUMN ") + column + " TEXT");
            }
            for (const char* column : {"returnDate"}) db.execute(std::string("ALTER TABLE issuedItem ADD COLUMN ") + column + " TEXT");
            // Item categories whose ids are not their rowids: "Book" is catId 1 in the second row.
            db.table("itemSettings", {"catId", "catName"});
            db.row("itemSettings", {{"catId", "2"}, {"catName", "Journal"}});
            db.row("itemSettings", {{"catId", "1"}, {"catName", "Book"}});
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
            // Two rows of one title (one ISBN): the record takes the spelling and language most
            // rows agree on, and the first row's classification; the second row differs in each.
            db.item("ACC-4", "Gora",
                    {{"itemCat", "Book"}, {"itemIsbn", "9780143039563"}, {"itemLanguage", "Bengali"},
                     {"itemClassification", "891.443"}, {"itemPublisher", "Penguin"}});
            db.item("ACC-5", "GORA ",
                    {{"itemCat", "Journal"}, {"itemIsbn", "978-0-14-303956-3"}, {"itemLanguage", "Bangla"},
                     {"itemClassification", "891.44"}});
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
        exec("INSERT INTO membership_plans (id, tenant_id, name, code) VALUES ('plan-own', ?, 'Annual', 'ANNUAL')", {kOrg});
        migrate();
    }
    virtual std::string organizationZone() const { return kZone; }

    LegacyMigrationServiceOptions serviceOptions() {
        LegacyMigrationServiceOptions options;
        options.workingRoot = [this] { return folder.path() / "work"; };
        options.gateway = WindowsLegacyDecryptGateway(testing::legacyCopyToolPath());
        return options;
    }

    // The service's full migration into the store, its days read in the organization's zone.
    void migrate() {
        auto options = serviceOptions();
        options.clock = clock.get();
        options.database = &store();
        options.transform = canonicalLegacyTransform(LegacyCanonicalTransformer(nullptr, *clock));
        options.mediaRoot = [this] { return folder.path() / "media"; };
        options.reportRoot = [this] { return folder.path() / "reports"; };
        LegacyMigrationService service(std::move(options));
        LegacyMigrationRequest request;
        request.actorId = kActor;
        request.backupDirectory = (folder.path() / "backups").string();
        request.libraryId = "L1";
        request.tenantId = kOrg;
        request.selection.areas = {LegacyMigrationArea::members, LegacyMigrationArea::collection,
                                   LegacyMigrationArea::circulation};
        request.session = service.analyze(legacyFile.string());
        fingerprint = request.session.sourceFingerprint;
        const auto result = service.migrate(request);
        ASSERT_EQ(result.report.value("status", ""), "completed") << result.report.dump();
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

    std::shared_ptr<testing::FakeClock> clock;
    // The findings of an analysis whose values differ from the records'.
    std::vector<Json> differentFindings() {
        std::vector<Json> different;
        for (const auto& item : analysedFindings()) {
            if (item["status"] != "equal") different.push_back(item);
        }
        return different;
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
    EXPECT_EQ(header["legacy_run"]["id"], (*row("SELECT id FROM legacy_migration_runs"))["id"]);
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

// The migration's stamps are the pinned time, and the one record a librarian changed after it is
// the one finding a remap offers.
TEST_F(MigratedRemapSourceTest, OnlyAMovedCopyIsFoundAndTheMigrationsStampsAreItsClocks) {
    for (const char* sql : {"SELECT started_at AS t FROM legacy_migration_runs", "SELECT completed_at AS t FROM legacy_migration_runs",
                            "SELECT MIN(created_at) AS t FROM catalogs", "SELECT MAX(updated_at) AS t FROM catalogs",
                            "SELECT MAX(updated_at) AS t FROM members", "SELECT MAX(updated_at) AS t FROM copies"}) {
        EXPECT_EQ((*row(sql))["t"], kMigratedAt) << sql;
    }
    exec("UPDATE copies SET shelf_location = 'Shelf Z' WHERE accession_number = 'ACC-1'");
    const std::vector<Json> different = differentFindings();
    ASSERT_EQ(different.size(), 1u) << Json(different).dump();
    EXPECT_EQ(different[0]["target_table"], "copies");
    EXPECT_EQ(different[0]["field"], "shelf_location");
    EXPECT_TRUE(different[0].value("selectable", false)) << different[0].dump();
    EXPECT_NE(different[0].dump().find("Shelf A"), std::string::npos) << different[0].dump();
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
    const std::vector<Json> different = differentFindings();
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
