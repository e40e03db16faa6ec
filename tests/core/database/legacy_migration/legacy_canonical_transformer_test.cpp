#include "core/database/legacy_migration/legacy_canonical_transformer.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "core/database/legacy_migration/legacy_bundle_spool.h"
#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/database/legacy_migration/legacy_transform_report.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/errors/errors.h"
#include "core/utils/base64.h"
#include "support/fake_clock.h"
#include "support/in_memory_legacy_target_lookup.h"
#include "support/legacy_database_fixture.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;
using namespace legacy_migration;
using testing::InMemoryLegacyTargetLookup;
using testing::LegacyDatabaseFixture;
using Area = LegacyMigrationArea;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels-of-a-cover";

std::set<Area> allAreas() { return {allLegacyMigrationAreas().begin(), allLegacyMigrationAreas().end()}; }

// A small legacy file with every area: two borrowers, categories Novel and Book with extra fields,
// three items (one cover), an issue, a reservation, two payments and two auxiliary tables.
class LegacyCanonicalTransformerTest : public ::testing::Test {
protected:
    LegacyCanonicalTransformerTest() : fixture(folder.path() / "old.db") {
        fixture.coreTables();
        fixture.table("itemDetails", {"itemTitle", "itemAccession", "itemCat", "itemAuthor", "itemIsbn", "addInfo1",
                                      "imagePath"});
        fixture.table("itemSettings", {"catId", "catName", "capInfo"});
        fixture.table("reservationList", {"brrId", "itemAccn", "reserveDate", "status"});
        fixture.table("paymentDetails", {"memberId", "amount", "isPaid", "payDate"});
        fixture.table("userDetails", {"userName", "userPassword", "loginToken"});
        fixture.table("noticeTemplate", {"title", "body"});
        fixture.row("borrowerSettings", {{"catId", "1"}, {"catName", "Student"}, {"capInfo", "1:Roll number"}});
        fixture.row("itemSettings", {{"catId", "7"}, {"catName", "Novel"}, {"capInfo", "1:Publisher$2-Shelf"}});
        fixture.row("itemSettings", {{"catId", "8"}, {"catName", "Book"}, {"capInfo", "1:Publisher$3:Donor"}});
        fixture.row("itemSettings", {{"catId", "9"}, {"catName", "Music CD"}});
        fixture.row("borrowerDetails", {{"brrId", "B1"}, {"brrName", "Amina"}, {"brrCategory", "Student"}});
        fixture.row("borrowerDetails", {{"brrId", "B2"}, {"brrName", "Rafiq"}, {"brrCategory", "Student"}});
        fixture.item("ACC-1", "Gitanjali", {{"itemCat", "Novel"}, {"itemAuthor", "Tagore"}, {"itemIsbn", "9780306406157"},
                                            {"addInfo1", "Visva-Bharati"}, {"imagePath", base64Encode(kPng)}});
        fixture.item("ACC-2", "Gitanjali", {{"itemCat", "Book"}, {"itemAuthor", "Tagore"}, {"itemIsbn", "978-0-306-40615-7"}});
        fixture.item("ACC-3", "Songs", {{"itemCat", "Music CD"}});
        fixture.row("issuedItem", {{"brrId", "B1"}, {"itemAccn", "ACC-1"}, {"issueDate", "2026-12-01"},
                                   {"dueDate", "2026-12-15"}});
        fixture.row("issuedItem", {{"brrId", "B9"}, {"itemAccn", "ACC-2"}, {"issueDate", "2026-11-01"},
                                   {"dueDate", "2026-11-15"}, {"itemReturned", "1"}});
        fixture.row("issuedItem", {{"brrId", "B1"}, {"itemAccn", "NOPE"}, {"issueDate", "2026-11-01"}});
        fixture.row("reservationList", {{"brrId", "B2"}, {"itemAccn", "ACC-3"}, {"reserveDate", "2026-12-02"}});
        fixture.row("paymentDetails", {{"memberId", "B1"}, {"amount", "Rs. 500"}, {"isPaid", "yes"}, {"payDate", "2026-10-01"}});
        fixture.row("paymentDetails", {{"memberId", "B2"}, {"amount", "2.50"}, {"payDate", "2026-10-02"}});
        fixture.row("userDetails", {{"userName", "admin"}, {"userPassword", "hunter2"}, {"loginToken", "t"}});
        fixture.row("noticeTemplate", {{"title", "Overdue"}, {"body", "Please return"}});

        target.types = Json::array();
        request.actingUserId = "staff-1";
        request.tenantId = "tenant-1";
        request.libraryId = "library-1";
        request.mediaDirectory = folder.path() / "media";
        request.selection.areas = allAreas();
        request.targetState = Json{{"tenant", {{"dialing_code", "+880"}, {"currency_code", "BDT"}}},
                                   {"timezone", "Asia/Dhaka"},
                                   {"material_types", Json::array({Json{{"id", "mt-book"}, {"material_key", "book"},
                                                                        {"name", "Book"},
                                                                        {"data_fields_json",
                                                                         R"({"custom":[{"key":"legacy_publisher"}],"core":1})"}}})}};
        request.progress = [this](const LegacyMigrationProgress& progress) { stages.push_back(progress.stage); };
    }

    LegacyMigrationSession session() {
        auto session = fixture.session();
        session.runId = "run-1";
        session.family = LegacySchemaFamily::coreImagePath;
        session.workingCopyPath = fixture.file().string();
        session.sourcePath = fixture.file().string();
        session.sourceFileName = "old.db";
        session.schemaFingerprint = "schema-1";
        for (const auto& table : session.tables) {
            session.counts[table] =
                fixture.connection().query("SELECT COUNT(*) AS n FROM " + quoteIdentifier(table))[0]["n"].get<std::int64_t>();
        }
        return session;
    }

    LegacyCanonicalBundle transform() {
        return LegacyCanonicalTransformer(nullptr, clock).transform(session(), target, request);
    }

    static std::vector<std::string> keysOf(const Json& map) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : map.items()) keys.push_back(key);
        return keys;
    }

    testing::TemporaryDirectory folder;
    LegacyDatabaseFixture fixture;
    InMemoryLegacyTargetLookup target;
    testing::FakeClock clock{std::chrono::sys_days(std::chrono::year(2026) / 12 / 19) + std::chrono::hours(4)};
    LegacyTransformRequest request;
    std::vector<std::string> stages;
};

TEST_F(LegacyCanonicalTransformerTest, SessionsThatMayNotBeMigratedOpenNothing) {
    auto unknown = session();
    unknown.family = LegacySchemaFamily::unknown;
    unknown.workingCopyPath = (folder.path() / "absent.db").string();
    auto fatal = session();
    fatal.workingCopyPath = unknown.workingCopyPath;
    LegacyMigrationMessage blocking;
    blocking.severity = LegacyMigrationSeverity::fatal;
    blocking.code = "legacy_table_without_rowid";
    fatal.messages.push_back(blocking);
    for (const auto& candidate : {unknown, fatal}) {
        try {
            LegacyCanonicalTransformer(nullptr, clock).transform(candidate, target, request);
            ADD_FAILURE() << "transform went on";
        } catch (const StateError& error) {
            EXPECT_STREQ(error.what(), "This legacy database is not safe to migrate.");
        }
    }
    EXPECT_FALSE(fs::exists(folder.path() / "absent.db"));
}

TEST_F(LegacyCanonicalTransformerTest, AWholeFileBecomesOneBundleWithItsReport) {
    const auto bundle = transform();
    const auto& report = bundle.report;

    EXPECT_EQ(stages.front(), "membership");
    EXPECT_EQ(std::count(stages.begin(), stages.end(), "payments"), 1);
    // Novel and Book are both books: the organization's Book type gains the fields of both, once each.
    const auto& types = bundle.rows("collection_material_types");
    ASSERT_EQ(types.size(), 1u);
    const Json fields = Json::parse(types[0]["data_fields_json"].get<std::string>());
    EXPECT_EQ(fields["core"], 1);
    std::vector<std::string> custom;
    for (const auto& field : fields["custom"]) custom.push_back(field["key"]);
    EXPECT_EQ(custom, (std::vector<std::string>{"legacy_publisher", "legacy_shelf", "legacy_donor"}));
    std::vector<std::string> categoryTargets;
    for (const auto& mapping : bundle.mappings) {
        if (mapping["source_table"] == "itemSettings") categoryTargets.push_back(mapping["target_id"]);
    }
    EXPECT_EQ(categoryTargets, (std::vector<std::string>{"mt-book", "mt-book", ""}));  // no local audio type

    // Auxiliary rows are kept whatever the areas, without secrets.
    ASSERT_EQ(bundle.sourceRecords.size(), 2u);
    EXPECT_EQ(bundle.sourceRecords[0]["source_table"], "userDetails");
    const Json kept = Json::parse(bundle.sourceRecords[0]["record_json"].get<std::string>());
    EXPECT_FALSE(kept.contains("userPassword"));
    EXPECT_FALSE(kept.contains("loginToken"));
    EXPECT_EQ(kept["userName"], "admin");

    EXPECT_EQ(report["expected_target_counts"]["copies"], 3);
    EXPECT_EQ(report["expected_target_counts"]["account_invoices"], 2);
    EXPECT_EQ(report["expected_target_counts"]["circulation_transactions"], 3);  // two issues and a reservation
    EXPECT_EQ(report["reference_recovery_counts"]["members"], 1);                 // B9
    EXPECT_EQ(report["media"], (Json{{"detected", 1}, {"exported", 1}, {"imported", 0}, {"skipped", 0}}));
    EXPECT_EQ(report["catalogue_aggregation"]["catalogue_records"], 2);
    EXPECT_EQ(report["catalogue_aggregation"]["rows_aggregated_as_copies"], 1);
    EXPECT_EQ(report["catalogue_aggregation"]["isbn_groups"], 1);
    EXPECT_EQ(report["catalogue_aggregation"]["metadata_conflict_groups"], 1);  // Novel against Book
    EXPECT_EQ(report["custom_fields"], (Json{{"collection_definitions", 4}, {"member_definitions", 1}}));
    EXPECT_EQ(report["outcomes"]["skipped"], 1);
    EXPECT_EQ(report["outcomes"]["unsupported_records_preserved"], 2);
    EXPECT_EQ(report["validation"]["skipped_by_source"], (Json{{"issuedItem", 1}}));
    const auto& members = report["validation"]["reconciliation"]["members"];
    EXPECT_EQ(members, (Json{{"source", 2}, {"ready", 2}, {"recovered_references", 1}, {"target_total", 3}, {"skipped", 0}}));
    for (const auto& [name, ratio] : report["validation"]["relationships"].items()) EXPECT_EQ(ratio["percent"], 100.0) << name;
    EXPECT_EQ(report["selected_areas"].size(), 6u);
    EXPECT_EQ(report["legacy_family"], "legacy-core-image-path");

    // Organization's money and zone: "Rs. 500" paid in taka, a due date at the end of the Dhaka day.
    EXPECT_EQ(bundle.rows("account_payments")[0]["amount_minor"], 50000);
    EXPECT_EQ(bundle.rows("account_payments")[0]["currency_code"], "BDT");
    EXPECT_EQ(bundle.rows("circulation_transactions")[0]["due_at"], "2026-12-15T17:59:59.999Z");

    EXPECT_EQ(bundle.run["id"], "run-1");
    EXPECT_EQ(bundle.run["started_at"], "2026-12-19T04:00:00.000Z");
    EXPECT_EQ(keysOf(bundle.toDoorBundle()),
              (std::vector<std::string>{"run", "tables", "mappings", "source_records", "messages", "report"}));

    // The same file against the same organization gives the same bundle.
    EXPECT_EQ(transform().toDoorBundle(), bundle.toDoorBundle());
}

// The report names the first warnings in the order they came and counts every one by its code;
// the messages hold them all.
TEST_F(LegacyCanonicalTransformerTest, TheReportNamesTheFirstWarningsAndCountsEveryOne) {
    for (int i = 0; i < 60; ++i) fixture.borrower("X" + std::to_string(i), "Member " + std::to_string(i));
    const auto bundle = transform();
    std::int64_t warnings = 0;
    std::map<std::string, std::int64_t> byCode;
    Json first = Json::array();
    bundle.forEachMessage([&](const Json& message) {
        if (message["severity"] != "warning") return;
        ++warnings;
        ++byCode[message["code"].get<std::string>()];
        if (first.size() < kLegacyReportedWarnings) first.push_back({{"code", message["code"]}, {"message", message["message"]}});
    });
    ASSERT_GT(warnings, static_cast<std::int64_t>(kLegacyReportedWarnings));
    EXPECT_EQ(bundle.report["warnings"].size(), kLegacyReportedWarnings);
    EXPECT_EQ(bundle.report["warnings"], first);
    EXPECT_EQ(bundle.report["warning_count"], warnings);
    EXPECT_EQ(bundle.report["warning_counts"], Json(byCode));
}

TEST_F(LegacyCanonicalTransformerTest, OnlyTheSelectedAreasAndTheirImagesRemain) {
    fs::create_directories(request.mediaDirectory / "old");
    std::ofstream(request.mediaDirectory / "old" / "stray.png") << "x";
    request.selection.areas = {Area::collection};
    const auto bundle = transform();

    for (const auto& table : bundle.tableNames()) {
        EXPECT_TRUE(table.find("catalog") != std::string::npos || table.find("cop") != std::string::npos ||
                    table == "collection_material_types")
            << table;
    }
    EXPECT_EQ(keysOf(bundle.report["expected_target_counts"]), bundle.tableNames());
    for (const auto& mapping : bundle.mappings) {
        const std::string source = mapping["source_table"];
        EXPECT_TRUE(source == "itemDetails" || source == "itemSettings") << source;
    }
    // Member types and plans were built (their warnings stay) but their rows went with the filter.
    EXPECT_FALSE(bundle.hasTable("member_types"));
    // Covers were not selected: nothing was exported and the stray file is gone.
    EXPECT_EQ(bundle.mediaExported, 0);
    EXPECT_FALSE(fs::exists(request.mediaDirectory / "old" / "stray.png"));
    EXPECT_TRUE(fs::exists(request.mediaDirectory / "old"));
    EXPECT_EQ(bundle.sourceRecords.size(), 2u);

    request.mediaDirectory = folder.path() / "no-such-folder";
    EXPECT_EQ(transform().report["media"]["exported"], 0);
    EXPECT_FALSE(fs::exists(request.mediaDirectory));
}

TEST_F(LegacyCanonicalTransformerTest, InvalidTextIsReportedOncePerTable) {
    fixture.execute("INSERT INTO borrowerDetails (brrId, brrName) VALUES ('B3', CAST(x'48E9FF6C6C6F' AS TEXT))");
    fixture.execute("INSERT INTO borrowerDetails (brrId, brrName) VALUES ('B4', CAST(x'FF' AS TEXT))");
    const auto bundle = transform();
    std::vector<Json> warnings;
    for (const auto& message : bundle.messages) {
        if (message["code"] == "legacy_text_encoding_replaced") warnings.push_back(message);
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0]["source_table"], "borrowerDetails");
    EXPECT_EQ(warnings[0]["details_json"], R"({"cells":2})");
}

TEST_F(LegacyCanonicalTransformerTest, ASpooledBundleHoldsTheSameRowsInPrivateFiles) {
    const Json inMemory = transform().toDoorBundle();
    request.spoolDirectory = folder.path() / "work";
    fs::create_directories(request.spoolDirectory);
    request.spoolRowsInMemory = 2;
    fs::path spoolFolder;
    {
        const auto spooled = transform();
        ASSERT_TRUE(spooled.spool);
        spoolFolder = spooled.spool->folder();
        struct stat info {};
        ASSERT_EQ(::stat(spoolFolder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        for (const auto& entry : fs::directory_iterator(spoolFolder)) {
            ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u);
        }
        EXPECT_LT(spooled.mappings.size(), 2u);
        EXPECT_GT(spooled.mappingCount(), 10);
        EXPECT_EQ(spooled.toDoorBundle(), inMemory);
    }
    EXPECT_FALSE(fs::exists(spoolFolder));
}

TEST(LegacyTransformReport, RelationshipRatiosCountRowsWhoseRecordsAreInTheBundle) {
    const std::vector<std::tuple<std::int64_t, std::int64_t, double>> percents{
        {2, 3, 66.67}, {1, 3, 33.33}, {0, 0, 100.0}, {1, 8, 12.5}, {0, 5, 0.0}, {5, 5, 100.0}};
    for (const auto& [valid, total, expected] : percents)
        EXPECT_EQ(LegacyCanonicalTransformer::percent(valid, total), expected) << valid << "/" << total;

    LegacyCanonicalBundle bundle;
    LegacyBundleFigures figures;
    bundle.observer = &figures;
    bundle.addRow("library_catalogs", Json{{"id", "lc-1"}});
    bundle.addRow("copies", Json{{"id", "c-1"}, {"library_catalog_id", "lc-1"}});
    bundle.addRow("copies", Json{{"id", "c-2"}, {"library_catalog_id", "lc-missing"}});
    bundle.addRow("copies", Json{{"id", "c-3"}, {"library_catalog_id", nullptr}});
    bundle.addRow("members", Json{{"id", "m-1"}});
    bundle.addRow("circulation_transactions", Json{{"member_id", "m-1"}, {"copy_id", "c-2"}});
    bundle.addMapping(Json{{"source_table", "issuedItem"}, {"target_table", "circulation_transactions"}, {"outcome", "skipped"}});
    bundle.addMapping(Json{{"target_table", "copies"}, {"outcome", "skipped"}});
    bundle.addMapping(Json{{"source_table", "issuedItem"}, {"target_table", "circulation_transactions"}, {"outcome", "skipped"}});
    bundle.addMapping(Json{{"source_table", "lostDamage"}, {"target_table", "copy_events"}, {"outcome", "skipped"}});
    bundle.addMapping(Json{{"source_table", "borrowerDetails"}, {"target_table", "members"}, {"outcome", "skipped"}});
    bundle.retainTables({"library_catalogs", "copies", "members", "circulation_transactions"});
    // The area filter took the mappings into unselected tables with it: the member mapping stays.
    const Json validation = legacyPreflightValidation(bundle, {{"issuedItem", 4}}, figures.tally(), figures.relationships());
    const auto& ratios = validation["relationships"];
    EXPECT_EQ(ratios["copies_with_catalogue"], (Json{{"valid", 1}, {"total", 3}, {"percent", 33.33}}));
    EXPECT_EQ(ratios["identifiers_with_copy"], (Json{{"valid", 0}, {"total", 0}, {"percent", 100.0}}));
    EXPECT_EQ(ratios["circulation_with_member"]["percent"], 100.0);
    EXPECT_EQ(ratios["circulation_with_copy"]["percent"], 100.0);
    EXPECT_EQ(validation["skipped_by_source"], (Json{{"issuedItem", 2}, {"unknown", 1}, {"borrowerDetails", 1}}));
    EXPECT_EQ(bundle.mappings.size(), 4u);
    EXPECT_EQ(validation["reconciliation"]["circulation"], (Json{{"source", 4}, {"ready", 1}, {"skipped", 2}}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
