#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>

#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/data_quality/quality_findings.h"
#include "core/database/sqlite/modules/data_quality/quality_source_tally.h"
#include "core/database/sqlite/modules/data_quality_module.h"
#include "core/database/sqlite/modules/data_quality/data_quality_store_fixture.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class DataQualityScanTest : public testing::DataQualityStoreTest {
protected:
    void as(const std::string& actor) { store().setCurrentActorContext(true, {}, actor); }
    // A scan of "local-admin" and one of "other-admin", started and run batch by batch in turn,
    // so that their findings and entries interleave in id order.
    std::pair<std::string, std::string> scansSideBySide() {
        as("local-admin");
        const std::string mine = start()["id"].get<std::string>();
        as("other-admin");
        const std::string theirs = start()["id"].get<std::string>();
        for (bool running = true; running;) {
            as("local-admin");
            running = process(mine)["status"] == "running";
            as("other-admin");
            running = process(theirs)["status"] == "running" || running;
        }
        as("local-admin");
        return {mine, theirs};
    }
};

TEST_F(DataQualityScanTest, StartSortsTheScopeCountsEachRecordOnceAndStartsOnMembers) {
    addMember("m1", {.name = "Anna", .libraries = {"L1", "L2"}});
    addMember("m2", {.name = "Omar", .libraries = {"L2"}});
    addRecord("lc1", {.title = "Atlas"});
    addRecord("lc2", {.title = "Gone", .deletedAt = "2026-01-01"});
    addCopy("cp1", "lc1");
    addCopy("cp2", "lc2");  // its record is deleted: left out
    addCopy("cp3", "missing");

    const Json scan = start(accessTo({"L2", "L1", "L1"}, {"L1"}));
    EXPECT_EQ(scan["scope"], (Json{{"memberLibraryIds", {"L1", "L2"}}, {"collectionLibraryIds", {"L1"}}}));
    EXPECT_EQ(scan["status"], "running");
    EXPECT_EQ(scan["phase"], "members");
    EXPECT_EQ(scan["processed"], 0);
    EXPECT_EQ(scan["total"], 2 + 1 + 2);
    ASSERT_EQ(scan["summary"].size(), 6u);
    EXPECT_EQ(scan["summary"][0], (Json{{"category", "duplicate_members"}, {"total", 0}, {"confirmed", 0}, {"candidates", 0}}));
    EXPECT_EQ(scan["summary"][5]["category"], "unlinked_copies");
    EXPECT_EQ(scan["started_at"], scan["updated_at"]);
    EXPECT_TRUE(scan["completed_at"].is_null());

    const auto [done, calls] = runToEnd(scan["id"].get<std::string>(), accessTo({"L1", "L2"}, {"L1"}));
    EXPECT_EQ(done["status"], "completed");
    EXPECT_EQ(done["phase"], "completed");
    EXPECT_EQ(done["processed"], 5);
    EXPECT_FALSE(done["completed_at"].is_null());
    // The copy without a record is the one unlinked copy.
    EXPECT_EQ(summaryTotal(done, "unlinked_copies"), 1);
}

TEST_F(DataQualityScanTest, StartRefusals) {
    EXPECT_EQ(failureOf([&] { start(accessTo({}, {})); }), "Data quality requires module view access.");
    EXPECT_EQ(failureOf([&] { start(accessTo({"X9"}, {})); }), "Data quality scope is not available.");
    signInStaff({"members.view"}, {"L2"});
    EXPECT_EQ(failureOf([&] { start(accessTo({"L1"}, {})); }), "The current staff account cannot access this library.");
    store().setCurrentActorContext(true, {}, std::string(""));
    EXPECT_EQ(failureOf([&] { start(); }), "Data quality requires an authenticated staff account.");
    EXPECT_EQ(count("data_quality_scans"), 0);
}

TEST_F(DataQualityScanTest, PhasesEndOnAShortBatchSoExactlyOneHundredRowsTakeTwo) {
    for (int i = 0; i < 100; ++i) addMember("m" + std::to_string(1000 + i), {.name = "Member " + std::to_string(i)});
    const std::string id = start(accessTo({"L1"}, {}))["id"].get<std::string>();
    Json scan = process(id);
    EXPECT_EQ(scan["phase"], "members");
    EXPECT_EQ(scan["processed"], 100);
    EXPECT_EQ(row("SELECT cursor FROM data_quality_scans")->at("cursor"), "m1099");
    scan = process(id);
    EXPECT_EQ(scan["phase"], "catalog");
    EXPECT_EQ(scan["processed"], 100);
    EXPECT_TRUE(row("SELECT cursor FROM data_quality_scans")->at("cursor").is_null());
}

TEST_F(DataQualityScanTest, OnlyCollectionLibrariesSkipMembersAndLateRowsRaiseTheTotal) {
    addMember("m1", {.name = "Anna"});
    addRecord("lc1", {.title = "Atlas"});
    const std::string id = start(accessTo({}, {"L1"}))["id"].get<std::string>();
    Json scan = process(id, accessTo({}, {"L1"}));
    EXPECT_EQ(scan["phase"], "catalog");
    EXPECT_EQ(scan["processed"], 0);
    EXPECT_EQ(scan["total"], 1);
    addRecord("lc2", {.title = "Bridges"});
    scan = process(id, accessTo({}, {"L1"}));
    EXPECT_EQ(scan["processed"], 2);
    EXPECT_EQ(scan["total"], 2);
}

TEST_F(DataQualityScanTest, AStartCountsTheCopiesTheScanWalksAfterEveryKindOfCopyWrite) {
    addRecord("lc1", {.title = "Atlas"});
    addRecord("lc2", {.title = "Bridges", .library = "L2"});
    // What the scan's record and copy sources walk, counted from the rows themselves.
    const auto walked = [&](const std::vector<std::string>& libraries) {
        std::string in;
        sqlite::Params params;
        for (int half = 0; half < 2; ++half) {
            params.emplace_back(kOrg);
            for (const auto& id : libraries) params.emplace_back(id);
        }
        for (std::size_t i = 0; i < libraries.size(); ++i) in += i == 0 ? "?" : ", ?";
        return row("SELECT (SELECT COUNT(*) FROM library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id WHERE "
                   "lc.tenant_id = ? AND lc.library_id IN (" + in + ") AND (lc.deleted_at IS NULL OR lc.deleted_at = "
                   "'')) + (SELECT COUNT(*) FROM copies cp LEFT JOIN library_catalogs lc ON lc.id = cp.library_catalog_id "
                   "WHERE cp.tenant_id = ? AND cp.library_id IN (" + in + ") AND (cp.deleted_at IS NULL OR "
                   "cp.deleted_at = '') AND (lc.id IS NULL OR lc.deleted_at IS NULL OR lc.deleted_at = '')) AS n",
                   params)
            ->at("n")
            .get<long long>();
    };
    const std::vector<std::pair<std::string, std::function<void()>>> writes{
        {"added", [&] {
             for (const char* id : {"cp1", "cp2", "cp3", "cp4"}) addCopy(id, "lc1");
             addCopy("cp5", "lc2", "L2");
             addCopy("cp6", "missing");
         }},
        {"marked deleted", [&] { exec("UPDATE copies SET deleted_at = '2026-01-01' WHERE id = 'cp1'"); }},
        {"blank mark", [&] { exec("UPDATE copies SET deleted_at = '' WHERE id = 'cp1'"); }},
        {"moved library", [&] { exec("UPDATE copies SET library_id = 'L2' WHERE id = 'cp2'"); }},
        {"other organization", [&] { exec("UPDATE copies SET tenant_id = 'org-2' WHERE id = 'cp3'"); }},
        {"another library", [&] { exec("UPDATE copies SET library_id = 'L3' WHERE id = 'cp4'"); }},
        {"removed", [&] { exec("DELETE FROM copies WHERE id = 'cp6'"); }},
        {"record deleted", [&] { exec("UPDATE library_catalogs SET deleted_at = '2026-01-01' WHERE id = 'lc2'"); }},
        {"other columns", [&] { exec("UPDATE copies SET status = 'lost', accession_number = 'B-1'"); }},
    };
    for (const auto& [name, write] : writes) {
        write();
        for (const std::vector<std::string>& libraries : {std::vector<std::string>{"L1"}, {"L2"}, {"L1", "L2"}}) {
            SCOPED_TRACE(name + " / " + std::to_string(libraries.size()) + " " + libraries.front());
            EXPECT_EQ(start(accessTo({}, libraries))["total"], walked(libraries));
        }
    }

    // A tally whose trigger was lost (its table rebuilt, say) is counted again from the copies.
    exec("DROP TRIGGER data_quality_copy_tally_insert");
    addCopy("cp7", "lc1");
    store().withConnection([](sqlite::Connection& db) { data_quality::ensureQualityReviewTables(db); });
    addCopy("cp8", "lc1");
    EXPECT_EQ(start(accessTo({}, {"L1"}))["total"], walked({"L1"}));
}

TEST_F(DataQualityScanTest, TalliedMembersAndRecordsFollowEveryKindOfWriteToEitherTable) {
    // What the start's count queries give for one library, counted from the rows themselves.
    const auto counted = [&](const std::string& phase, const std::string& library) {
        const std::string sql =
            phase == "members"
                ? "SELECT COUNT(DISTINCT ml.member_id) AS n FROM member_libraries ml JOIN members m ON m.id = "
                  "ml.member_id AND m.tenant_id = ml.tenant_id WHERE ml.tenant_id = ? AND ml.library_id = ?"
                : "SELECT COUNT(*) AS n FROM library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id WHERE "
                  "lc.tenant_id = ? AND lc.library_id = ? AND (lc.deleted_at IS NULL OR lc.deleted_at = '')";
        return row(sql, {kOrg, library})->at("n").get<long long>();
    };
    const auto tallied = [&](const std::string& phase, const std::vector<std::string>& libraries) {
        return store().withConnection(
            [&](sqlite::Connection& db) { return data_quality::qualityTalliedSources(db, kOrg, libraries, phase); });
    };
    const auto link = [&](const std::string& id, const std::string& member, const std::string& library) {
        exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES (?, ?, ?, ?)",
             {id, kOrg, member, library});
    };
    const auto sharedRecord = [&](const std::string& id) {
        exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES (?, ?, 'T', 'x', "
             "'x')",
             {id, id});
    };
    addMember("m1", {.name = "Anna", .libraries = {"L1", "L2"}});
    addMember("m2", {.name = "Omar"});
    addRecord("lc1", {.title = "Atlas"});
    addRecord("lc2", {.title = "Bridges", .library = "L2"});
    // Members come from the dashboard's tally, which the dashboard keeps from its first opening.
    store().withConnection([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
    const std::vector<std::pair<std::string, std::function<void()>>> writes{
        {"seeded", [] {}},
        {"member added", [&] { addMember("m3", {.name = "Rina", .libraries = {"L2"}}); }},
        {"link before its member", [&] { link("m4-L1", "m4", "L1"); }},
        {"member after its link", [&] { addMember("m4", {.name = "Late", .libraries = {}}); }},
        {"link moved", [&] { exec("UPDATE member_libraries SET library_id = 'L2' WHERE id = 'm2-L1'"); }},
        {"link of another organization", [&] { exec("UPDATE member_libraries SET tenant_id = 'org-2' WHERE id = 'm3-L2'"); }},
        {"member of another organization", [&] { exec("UPDATE members SET tenant_id = 'org-2' WHERE id = 'm1'"); }},
        {"member back", [&] { exec("UPDATE members SET tenant_id = ? WHERE id = 'm1'", {kOrg}); }},
        {"member renamed", [&] { exec("UPDATE members SET id = 'm1b' WHERE id = 'm1'"); }},
        {"member removed", [&] { exec("DELETE FROM members WHERE id = 'm2'"); }},
        {"link removed", [&] { exec("DELETE FROM member_libraries WHERE id = 'm4-L1'"); }},
        {"record before its shared record", [&] { addRecord("lc3", {.title = "Late"}, "cat-late");
                                                  exec("DELETE FROM catalogs WHERE id = 'cat-late'"); }},
        {"shared record after its record", [&] { sharedRecord("cat-late"); }},
        {"record marked deleted", [&] { exec("UPDATE library_catalogs SET deleted_at = '2026-01-01' WHERE id = 'lc1'"); }},
        {"blank mark", [&] { exec("UPDATE library_catalogs SET deleted_at = '' WHERE id = 'lc1'"); }},
        {"record moved", [&] { exec("UPDATE library_catalogs SET library_id = 'L2' WHERE id = 'lc1'"); }},
        {"shared record removed", [&] { exec("DELETE FROM catalogs WHERE id = 'cat-lc2'"); }},
        {"shared record renamed", [&] { exec("UPDATE catalogs SET id = 'cat-x' WHERE id = 'cat-late'"); }},
        {"record relinked", [&] { exec("UPDATE library_catalogs SET catalog_id = 'cat-x' WHERE id = 'lc3'"); }},
        {"record of another organization", [&] { exec("UPDATE library_catalogs SET tenant_id = 'org-2' WHERE id = 'lc1'"); }},
        {"record removed", [&] { exec("DELETE FROM library_catalogs WHERE id = 'lc2'"); }},
        {"other columns", [&] {
             exec("UPDATE library_catalogs SET material_type_key = 'dvd'");
             exec("UPDATE members SET full_name = 'Someone'");
             exec("UPDATE catalogs SET primary_title = 'Other'");
         }},
    };
    for (const auto& [name, write] : writes) {
        write();
        SCOPED_TRACE(name);
        // The first start makes the tallies where the upgrade found no member tables yet.
        EXPECT_EQ(start(accessTo({"L2"}, {"L1"}))["total"], counted("members", "L2") + counted("catalog", "L1"));
        for (const char* phase : {"members", "catalog"}) {
            EXPECT_EQ(tallied(phase, {"L1"}), counted(phase, "L1")) << phase;
            EXPECT_EQ(tallied(phase, {"L2"}), counted(phase, "L2")) << phase;
        }
        EXPECT_EQ(tallied("catalog", {"L1", "L2"}), counted("catalog", "L1") + counted("catalog", "L2"));
        // A member of both libraries counts once: several libraries' members are counted, not summed.
        EXPECT_EQ(tallied("members", {"L1", "L2"}), std::nullopt);
    }
    // Over both libraries the members are counted by the query, each once.
    EXPECT_EQ(start(accessTo({"L1", "L2"}, {}))["total"],
              row("SELECT COUNT(DISTINCT ml.member_id) AS n FROM member_libraries ml JOIN members m ON m.id = "
                  "ml.member_id AND m.tenant_id = ml.tenant_id WHERE ml.tenant_id = ? AND ml.library_id IN ('L1', 'L2')",
                  {kOrg})->at("n").get<long long>());

    // A tally whose trigger was lost is counted again from the rows.
    exec("DROP TRIGGER " + std::string(dashboard::kDashboardTallyTriggerPrefix) + "members_insert");
    EXPECT_EQ(tallied("members", {"L1"}), std::nullopt);
    link("m5-L1", "m5", "L1");
    addMember("m5", {.name = "Lost", .libraries = {}});
    store().withConnection([](sqlite::Connection& db) { dashboard::ensureDashboardTallies(db); });
    EXPECT_EQ(tallied("members", {"L1"}), counted("members", "L1"));
    exec("DROP TRIGGER data_quality_catalog_tally_catalog_insert");
    EXPECT_EQ(tallied("catalog", {"L1"}), std::nullopt);
    addRecord("lc9", {.title = "Lost"});
    store().withConnection([](sqlite::Connection& db) { data_quality::ensureQualityReviewTables(db); });
    EXPECT_EQ(tallied("catalog", {"L1"}), counted("catalog", "L1"));

    // The shared record's insert trigger of an earlier version (which counted even for a record no
    // holding finds) is made again with its condition, and still counts a record that came late.
    exec("DROP TRIGGER data_quality_catalog_tally_catalog_insert");
    exec("CREATE TRIGGER data_quality_catalog_tally_catalog_insert AFTER INSERT ON catalogs BEGIN SELECT 1; END");
    store().withConnection([](sqlite::Connection& db) { data_quality::ensureQualityReviewTables(db); });
    EXPECT_NE(row("SELECT sql FROM sqlite_master WHERE name = 'data_quality_catalog_tally_catalog_insert'")
                  ->at("sql").get<std::string>().find("WHEN EXISTS"),
              std::string::npos);
    addRecord("lc10", {.title = "Later"}, "cat-later");
    exec("DELETE FROM catalogs WHERE id = 'cat-later'");
    sharedRecord("cat-later");
    sharedRecord("cat-alone");
    EXPECT_EQ(tallied("catalog", {"L1"}), counted("catalog", "L1"));
}

TEST_F(DataQualityScanTest, FindingsNeedTheirMinimumAndVariantsAndCountARecordOnce) {
    addMember("m1", {.name = "Anna Karim", .card = "C-7"});
    addMember("m2", {.name = "Anna Karim", .card = "c-7 "});
    addMember("m3", {.name = "Omar Faruk", .card = "C-8"});
    addMember("m4", {.name = "omar  faruk"});
    // Both ISBN forms of one book on one record, and the same book on a second record.
    addRecord("lc1", {.title = "Atlas", .isbn10 = "0-306-40615-2", .isbn13 = "9780306406157"});
    addRecord("lc2", {.title = "Atlas", .isbn13 = "978-0-306-40615-7"});
    const std::string id = start()["id"].get<std::string>();
    const auto [scan, calls] = runToEnd(id);
    ASSERT_EQ(scan["status"], "completed");

    // The card conflict and both name matches; "Anna Karim" stored twice alike has no variants.
    EXPECT_EQ(visibleRules(id, "duplicate_members"),
              (std::vector<std::string>{"member_id_conflict:2", "member_name_match:2", "member_name_match:2"}));
    EXPECT_EQ(visibleRules(id, "inconsistent_names"), (std::vector<std::string>{"member_name_variants:2"}));
    EXPECT_EQ(visibleRules(id, "duplicate_bibliography"),
              (std::vector<std::string>{"catalog_title_match:2", "catalog_isbn_match:2"}));
    EXPECT_EQ(summaryTotal(scan, "duplicate_members"), 3);
    EXPECT_EQ(scan["summary"][0]["confirmed"], 1);
    EXPECT_EQ(scan["summary"][0]["candidates"], 2);
    EXPECT_EQ(findings(id)["total"], 3 + 1 + 2);
    // Single-record findings are kept but never shown.
    EXPECT_GT(count("data_quality_findings"), 6);
}

// A batch stages its findings together: records of one finding met in the same batch, in later
// batches and again after the scan is set back must each count once, and a finding becomes
// visible once, in whichever batch brings its second record or its first variant.
TEST_F(DataQualityScanTest, FindingsSpanningBatchesCountEachRecordOnceWhenReadAgain) {
    // Members m1000 to m1249 of 120 names and 200 cards; the third "Reader 0" to "Reader 9" are
    // spelled differently, in the third batch.
    exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 249) "
         "INSERT INTO members (id, tenant_id, user_id, membership_plan_id, member_type_id, full_name, "
         "library_card_number, status, created_at, updated_at) SELECT 'm' || (1000 + i), ?, 'user-' || i, 'mp', "
         "'type-1', CASE WHEN i >= 240 THEN 'READER  ' ELSE 'Reader ' END || (i % 120), 'C-' || (i % 200), 'active', "
         "'x', 'x' FROM n",
         {kOrg});
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) SELECT id || '-L1', tenant_id, id, 'L1' "
         "FROM members WHERE id LIKE 'm1%'");
    const std::string id = start(accessTo({"L1"}, {}))["id"].get<std::string>();
    auto expectFindings = [&](const Json& scan) {
        EXPECT_EQ(summaryTotal(scan, "duplicate_members"), 120 + 50);
        EXPECT_EQ(summaryTotal(scan, "inconsistent_names"), 10);
        const auto variants = visibleRules(id, "inconsistent_names");
        EXPECT_EQ(variants, std::vector<std::string>(10, "member_name_variants:3"));
        EXPECT_EQ(row("SELECT COUNT(*) AS n FROM data_quality_entries")->at("n"),
                  row("SELECT SUM(record_count) AS n FROM data_quality_findings")->at("n"));
        EXPECT_EQ(row("SELECT COUNT(*) AS n FROM data_quality_findings WHERE rule = 'member_name_match' AND "
                      "record_count = 3")->at("n"),
                  10);
        // A finding's records are numbered 1, 2, ... in the order they were staged, across batches.
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM data_quality_findings f WHERE record_count != (SELECT COUNT(DISTINCT "
                             "e.id) FROM data_quality_entries e WHERE e.finding_id = f.id AND e.id BETWEEN 1 AND "
                             "f.record_count)"),
                  0);
        // One key per finding, each naming its own finding.
        EXPECT_EQ(count("data_quality_finding_keys"), count("data_quality_findings"));
        EXPECT_EQ(countWhere("SELECT COUNT(*) FROM data_quality_finding_keys k JOIN data_quality_findings f ON f.id = "
                             "k.finding_id AND f.scan_id = k.scan_id AND f.category = k.category AND f.rule = k.rule"),
                  count("data_quality_findings"));
    };
    auto [scan, calls] = runToEnd(id, accessTo({"L1"}, {}));
    ASSERT_EQ(scan["status"], "completed");
    for (const auto& entry : scan["summary"]) {
        if (entry["category"] == "duplicate_members") {
            EXPECT_EQ(entry["confirmed"], 50);
            EXPECT_EQ(entry["candidates"], 120);
        }
    }
    expectFindings(scan);
    const long long made = count("data_quality_findings");

    exec("UPDATE data_quality_scans SET status = 'running', phase = 'members', cursor = 'm1150', processed = 0 "
         "WHERE id = ?",
         {id});
    std::tie(scan, calls) = runToEnd(id, accessTo({"L1"}, {}));
    ASSERT_EQ(scan["status"], "completed");
    expectFindings(scan);
    // Every key read again found its finding: none was made twice.
    EXPECT_EQ(count("data_quality_findings"), made);
}

TEST_F(DataQualityScanTest, PagesOfFindingsAndRecordsWithTheirAllowedActions) {
    for (int i = 0; i < 30; ++i) addRecord("lc" + std::to_string(100 + i), {.title = "T" + std::to_string(i), .cover = nullptr});
    addMember("m1", {.name = "Anna", .card = "C-1"});
    addMember("m2", {.name = "Bina", .card = "C-1", .libraries = {"L1"}});
    addCopy("cp1", "nowhere");
    const Json access = accessTo({"L1"}, {"L1"}, {}, {"L1"});
    const std::string id = start(access)["id"].get<std::string>();
    runToEnd(id, access);

    const Json first = findings(id, "missing_covers", 0, access);
    EXPECT_EQ(first["page"], 1);
    EXPECT_EQ(first["perPage"], 25);
    EXPECT_EQ(first["total"], 30);
    EXPECT_EQ(first["items"].size(), 25u);
    EXPECT_EQ(findings(id, "missing_covers", 2, access)["items"].size(), 5u);
    const Json cover = first["items"][0];
    EXPECT_EQ(cover["severity"], "warning");
    EXPECT_EQ(cover["evidence"], (Json{{"field", "cover"}, {"value", ""}, {"comparisonValue", "lc100"}}));
    EXPECT_EQ(cover["entities"][0]["allowedActions"], (Json{"review", "edit"}));

    EXPECT_EQ(failureOf([&] { findings(id, "covers", 1, access); }), "Unknown data quality category.");
    EXPECT_THROW(findings(id, "covers", 1, access), std::invalid_argument);

    const Json member = findings(id, "duplicate_members", 1, access)["items"][0];
    const Json records = quality().getDataQualityFindingEntities(kOrg, id, member["id"].get<std::string>(), access, 1);
    EXPECT_EQ(records["total"], 2);
    EXPECT_EQ(records["items"][0]["allowedActions"], (Json{"review"}));
    EXPECT_EQ(records["items"][0]["label"], "Anna");
    const Json copy = findings(id, "unlinked_copies", 1, access)["items"][0];
    EXPECT_EQ(copy["entities"][0]["allowedActions"], (Json{"review"}));

    // A single-record finding, one of another scan's id space, and text ids are refused alike.
    const auto hidden = row("SELECT id FROM data_quality_findings WHERE record_count = 1 AND rule = 'member_name_match'");
    ASSERT_TRUE(hidden);
    for (const std::string finding : {std::to_string(hidden->at("id").get<long long>()), std::string("999999"), std::string("1 OR 1")}) {
        EXPECT_EQ(failureOf([&] { quality().getDataQualityFindingEntities(kOrg, id, finding, access, 1); }),
                  "Data quality finding is not available.")
            << finding;
    }
}

// The page of all checks merges the categories' visible findings in finding order: every page
// lists what a plain read of the scan's visible findings by id lists, whatever their categories
// and however another actor's scan, run side by side, interleaves its findings with them.
TEST_F(DataQualityScanTest, ThePageOfAllChecksListsEveryCategoryInFindingOrder) {
    for (int i = 0; i < 24; ++i) {
        const std::string n = std::to_string(i);
        addRecord("lc" + n, {.title = "Title " + std::to_string(i / 3), .isbn13 = i % 4 == 0 ? sqlite::Value("9780000000000") : nullptr,
                             .cover = i % 2 == 0 ? sqlite::Value(nullptr) : sqlite::Value("c.jpg")});
        if (i % 5 == 0) addCopy("cp" + n, "nowhere");
    }
    for (int i = 0; i < 6; ++i) {
        addMember("m" + std::to_string(i), {.name = i % 2 == 0 ? "Anna" : "anna", .card = "C-" + std::to_string(i / 2)});
    }
    const auto [id, other] = scansSideBySide();
    std::vector<std::string> expected;
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& found : db.query("SELECT finding_id FROM data_quality_visible_findings WHERE scan_id = ? ORDER "
                                          "BY finding_id",
                                          {id})) {
            expected.push_back(std::to_string(found.at("finding_id").get<long long>()));
        }
    });
    ASSERT_GT(expected.size(), 25u);
    ASSERT_GE(countWhere("SELECT COUNT(DISTINCT category) FROM data_quality_visible_findings WHERE scan_id = ?", {id}), 4);
    std::vector<std::string> listed;
    std::set<std::string> categories;
    for (long long page = 1; page <= 3; ++page) {
        const Json answer = findings(id, std::nullopt, page);
        EXPECT_EQ(answer["total"], static_cast<long long>(expected.size()));
        for (const auto& item : answer["items"]) {
            listed.push_back(item["id"].get<std::string>());
            categories.insert(item["category"].get<std::string>());
        }
    }
    EXPECT_EQ(listed, expected);
    EXPECT_GE(categories.size(), 4u);
    // Every listed finding opens; a finding of the other scan does not.
    for (const auto& finding : listed) {
        EXPECT_NO_THROW(quality().getDataQualityFindingEntities(kOrg, id, finding, fullAccess(), 1)) << finding;
    }
    const auto foreign = row("SELECT finding_id FROM data_quality_visible_findings WHERE scan_id = ?", {other});
    ASSERT_TRUE(foreign);
    EXPECT_EQ(failureOf([&] {
                  quality().getDataQualityFindingEntities(kOrg, id, std::to_string(foreign->at("finding_id").get<long long>()),
                                                          fullAccess(), 1);
              }),
              "Data quality finding is not available.");
}

TEST_F(DataQualityScanTest, StoppedAndFinishedScansStayAsTheyAre) {
    addMember("m1", {.name = "Anna"});
    const std::string id = start()["id"].get<std::string>();
    const Json cancelled = quality().cancelDataQualityScan(kOrg, id, fullAccess())["scan"];
    EXPECT_EQ(cancelled["status"], "cancelled");
    EXPECT_EQ(cancelled["phase"], "members");
    EXPECT_FALSE(cancelled["completed_at"].is_null());
    EXPECT_EQ(process(id), cancelled);

    const std::string second = start()["id"].get<std::string>();
    const Json done = runToEnd(second).first;
    EXPECT_EQ(quality().cancelDataQualityScan(kOrg, second, fullAccess())["scan"], done);
    EXPECT_EQ(process(second), done);
}

TEST_F(DataQualityScanTest, AScanBelongsToItsActorAndItsScope) {
    const std::string id = start(accessTo({"L1", "L2"}, {"L1"}))["id"].get<std::string>();
    EXPECT_EQ(failureOf([&] { process(id, accessTo({"L1"}, {"L1"})); }), "Data quality scan access has changed.");
    EXPECT_EQ(failureOf([&] { quality().getDataQualityScan("org-2", id, accessTo({"L1", "L2"}, {"L1"})); }),
              "Data quality scan is not available.");
    store().setCurrentActorContext(true, {}, std::string("other-admin"));
    EXPECT_EQ(failureOf([&] { process(id, accessTo({"L1", "L2"}, {"L1"})); }), "Data quality scan is not available.");
    EXPECT_EQ(row("SELECT processed FROM data_quality_scans")->at("processed"), 0);
}

TEST_F(DataQualityScanTest, ARecordWithMalformedMetadataStillLetsTheScanComplete) {
    // Records from an older database: today's triggers read the metadata and would refuse it.
    for (const auto& trigger : rows("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'library_catalogs'")) {
        exec("DROP TRIGGER " + sqlite::quoteIdentifier(trigger["name"].get<std::string>()));
    }
    addRecord("lc1", {.title = "Atlas", .metadata = "{not json"});
    addRecord("lc2", {.title = "Atlas", .metadata = "[1]"});
    const std::string id = start(accessTo({}, {"L1"}))["id"].get<std::string>();
    const Json scan = runToEnd(id, accessTo({}, {"L1"})).first;
    EXPECT_EQ(scan["status"], "completed");
    EXPECT_EQ(summaryTotal(scan, "duplicate_bibliography"), 1);
}

TEST_F(DataQualityScanTest, AFailingBatchRollsBackLogsAndFailsTheScan) {
    testing::SupportLogRecording log;
    addMember("m1", {.name = "Anna \"Ann\" Karim"});
    const std::string id = start(accessTo({"L1"}, {}))["id"].get<std::string>();
    exec("DROP TABLE data_quality_entries");
    const auto counter = store().changeCounter();
    const Json scan = process(id, accessTo({"L1"}, {}));
    EXPECT_EQ(scan["status"], "failed");
    EXPECT_EQ(scan["error_code"], "scan_failed");
    EXPECT_EQ(scan["processed"], 0);
    EXPECT_EQ(count("data_quality_findings"), 0);
    EXPECT_EQ(store().changeCounter(), counter);
    EXPECT_NE(log.text().find("DataQualityModule: ERROR process | SqliteError: "), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("Ann"), std::string::npos);
    EXPECT_EQ(process(id, accessTo({"L1"}, {})), scan);
}

TEST_F(DataQualityScanTest, StartingAgainRemovesTheActorsEarlierScansInShortTransactions) {
    addMember("m1", {.name = "Anna", .card = "C-1"});
    addMember("m2", {.name = "Anna", .card = "C-1"});
    for (int i = 0; i < 5; ++i) addRecord("lc" + std::to_string(i), {.title = "Same", .cover = nullptr});
    const std::string first = start()["id"].get<std::string>();
    runToEnd(first);
    store().setCurrentActorContext(true, {}, std::string("other-admin"));
    const std::string others = start()["id"].get<std::string>();
    runToEnd(others);
    store().setCurrentActorContext(true, {}, std::string("local-admin"));
    const long long entries = count("data_quality_entries");
    ASSERT_GT(entries, 20);

    const std::string second = start()["id"].get<std::string>();
    for (const char* table : {"data_quality_findings", "data_quality_scan_counts", "data_quality_visible_findings"}) {
        EXPECT_EQ(row("SELECT COUNT(*) AS n FROM " + std::string(table) + " WHERE scan_id = ?", {first})->at("n"), 0) << table;
    }
    EXPECT_EQ(row("SELECT COUNT(*) AS n FROM data_quality_scans WHERE id = ?", {first})->at("n"), 0);
    EXPECT_EQ(count("data_quality_entries") * 2, entries);  // the other actor's scan stays
    EXPECT_NE(second, first);

    // Removal in steps of three rows: every step is a transaction of its own.
    int steps = 0;
    data_quality::removeQualityScan(
        [&](const std::function<void(sqlite::Connection&)>& step) {
            ++steps;
            store().executeTransaction(step);
        },
        others, 3);
    EXPECT_GT(steps, entries / 2 / 3);
    EXPECT_EQ(count("data_quality_entries"), 0);
    EXPECT_EQ(row("SELECT COUNT(*) AS n FROM data_quality_scans")->at("n"), 1);
}

// Two actors' scans run side by side, so their findings and entries interleave in id order; one
// is removed in steps of a few rows, as keys are taken by key range and findings by id range. A
// removal stopped midway, after some of the keys or after all of them, with a batch of the scan
// staged while it stood still, leaves what a whole removal leaves once it is taken up again.
TEST_F(DataQualityScanTest, RemovingAScanInStepsTakesOnlyItsRowsAndAStoppedRemovalTakenUpAgainFinishes) {
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        addMember("m" + n + "a", {.name = "Anna " + n, .card = "C-" + n});
        addMember("m" + n + "b", {.name = "anna  " + n, .card = "C-" + n});
        addMember("s" + n, {.name = "Solo " + n});
    }
    for (int i = 0; i < 7; ++i) addRecord("lc" + std::to_string(i), {.title = "Same", .cover = nullptr});
    addRecord("isbn", {.title = "Broken", .isbn13 = "9780000000000"});
    // Every row that belongs to the scan, in one text.
    const auto rowsOf = [&](const std::string& scan) {
        return row("SELECT COALESCE((SELECT group_concat(id || rule || record_count || has_variants, ',') "
                   "FROM (SELECT * FROM data_quality_findings WHERE scan_id = ?1 ORDER BY id)), '') || '|' || "
                   "COALESCE((SELECT group_concat(e.id || e.finding_id || e.entity_key, ',') FROM (SELECT e.* FROM "
                   "data_quality_entries e JOIN data_quality_findings f ON f.id = e.finding_id WHERE f.scan_id = ?1 "
                   "ORDER BY e.finding_id, e.id) e), '') || '|' || COALESCE((SELECT group_concat(category || finding_id, ',') FROM "
                   "data_quality_visible_findings WHERE scan_id = ?1), '') || '|' || COALESCE((SELECT "
                   "group_concat(category || total || confirmed || candidates, ',') FROM data_quality_scan_counts WHERE "
                   "scan_id = ?1), '') || '|' || COALESCE((SELECT group_concat(category || rule || key_hash || finding_id, ',') "
                   "FROM data_quality_finding_keys WHERE scan_id = ?1), '') || '|' || (SELECT COUNT(*) FROM "
                   "data_quality_scans WHERE id = ?1) AS text",
                   {scan})
            ->at("text")
            .get<std::string>();
    };
    const auto rowsLeft = [&](const std::string& scan) {
        return countWhere(
            "SELECT (SELECT COUNT(*) FROM data_quality_entries e JOIN data_quality_findings f ON f.id = e.finding_id "
            "WHERE f.scan_id = ?1) + (SELECT COUNT(*) FROM data_quality_findings WHERE scan_id = ?1) + (SELECT "
            "COUNT(*) FROM data_quality_visible_findings WHERE scan_id = ?1) + (SELECT COUNT(*) FROM "
            "data_quality_finding_keys WHERE scan_id = ?1)",
            {scan});
    };

    // A removal in steps of `rows`, stopped after `keySteps` steps past those that take the keys
    // (a negative count: that many steps before the keys are all gone), or never stopped.
    struct Stop {
        int rows;
        std::optional<int> keySteps;
    };
    for (const auto& [rows, keySteps] : {Stop{3}, Stop{5}, Stop{9}, Stop{4000}, Stop{3, -3}, Stop{3, 0}, Stop{3, 2},
                                         Stop{5, -1}, Stop{9, 1}, Stop{4000, 0}}) {
        SCOPED_TRACE(std::to_string(rows) + " rows, stopped " + (keySteps ? std::to_string(*keySteps) : "never"));
        const auto [removed, kept] = scansSideBySide();
        ASSERT_LT(countWhere("SELECT MIN(id) FROM data_quality_findings WHERE scan_id = ?", {kept}),
                  countWhere("SELECT MAX(id) FROM data_quality_findings WHERE scan_id = ?", {removed}));
        // One finding holds more entries than a small step takes.
        ASSERT_EQ(countWhere("SELECT MAX(record_count) FROM data_quality_findings WHERE scan_id = ?", {removed}), 7);
        const std::string keptRows = rowsOf(kept);

        const long long keys = countWhere("SELECT COUNT(*) FROM data_quality_finding_keys WHERE scan_id = ?", {removed});
        ASSERT_EQ(keys, countWhere("SELECT COUNT(*) FROM data_quality_findings WHERE scan_id = ?", {removed}));
        const int afterSteps = keySteps ? static_cast<int>((keys + rows - 1) / rows) + *keySteps : 0;
        ASSERT_TRUE(!keySteps || afterSteps > 0);
        long long before = rowsLeft(removed);
        int steps = 0;
        bool stopping = keySteps.has_value();
        const auto remove = [&] {
            data_quality::removeQualityScan(
                [&](const std::function<void(sqlite::Connection&)>& step) {
                    if (stopping && steps == afterSteps) throw std::runtime_error("stopped");
                    ++steps;
                    store().executeTransaction(step);
                    const long long left = rowsLeft(removed);
                    EXPECT_LE(before - left, rows);
                    before = left;
                },
                removed, rows);
        };
        if (keySteps) {
            EXPECT_THROW(remove(), std::runtime_error);
            EXPECT_EQ(countWhere("SELECT COUNT(*) FROM data_quality_finding_keys WHERE scan_id = ?", {removed}) == 0,
                      *keySteps >= 0);
            ASSERT_EQ(steps, afterSteps);
            // The first batch of the scan again, while the removal stands still: its records' keys
            // are staged anew, whether their keys were taken away already or not.
            exec("UPDATE data_quality_scans SET status = 'running', phase = 'members', cursor = NULL WHERE id = ?",
                 {removed});
            as("local-admin");
            process(removed);
            ASSERT_GT(countWhere("SELECT COUNT(*) FROM data_quality_finding_keys WHERE scan_id = ?", {removed}), 0);
            before = rowsLeft(removed);
            stopping = false;
        }
        remove();
        // The keys go in steps of their own.
        if (!keySteps) EXPECT_EQ(steps > 2, rows < 100) << steps;
        EXPECT_EQ(rowsOf(removed), "|||||0");
        EXPECT_EQ(rowsOf(kept), keptRows);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
