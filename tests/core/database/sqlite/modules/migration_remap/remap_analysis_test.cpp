#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/database/sqlite/modules/migration_remap/remap_finding_buckets.h"
#include "core/database/sqlite/modules/migration_remap/remap_limits.h"
#include "core/database/sqlite/modules/migration_remap/remap_store_fixture.h"
#include "core/database/sqlite/modules/migration_remap/remap_values.h"
#include "core/database/sqlite/query_plan_check.h"

namespace shelvora::testing {
namespace {

const std::string kTitle = "local_metadata_json.dataFields.basic.title";
const std::string kPlace = "local_metadata_json.dataFields.publication.placeOfPublication";
const std::string kPages = "local_metadata_json.dataFields.basic.numberOfPages";

class RemapAnalysisTest : public RemapStoreTest {
protected:
    RemapAnalysisTest() {
        addLegacyRun();
        addRecord("h1", {.title = "Gitanjali"});
        for (const char* copy : {"c1", "c2", "c3"}) {
            addCopy(copy, "h1");
            exec("UPDATE copies SET shelf_location = 'Shelf A' WHERE id = ?", {copy});
        }
        addMapping("itemDetails", "1", "copies", "c1");
        addMapping("itemDetails", "2", "copies", "c2");
        addMapping("itemDetails", "3", "copies", "c3");
        addMapping("itemDetails", "1", "library_catalogs", "h1");
        addMapping("itemDetails", "1", "catalogs", "cat-h1");
    }

    Json findingFor(const std::string& runId, const std::string& sourceKey, const std::string& field) {
        for (const auto& item : proposals(runId)) {
            if (item["source_key"] == sourceKey && item["field"] == field) return item;
        }
        return Json();
    }
    void storeBaseline(const std::string& table, const std::string& id, const std::string& field, const Json& valueMap) {
        exec("INSERT OR REPLACE INTO migration_remap_baselines (legacy_run_id, target_table, target_id, field, value_json, "
             "updated_at) VALUES (?, ?, ?, ?, ?, 'x')",
             {kRun, table, id, field, valueMap.dump()});
    }
    // 83 proposals of one ready run: keys that sort as text ("10" before "9"), several fields and
    // tables per legacy row, members and collection, three statuses.
    void seedProposals(const std::string& runId) {
        exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 82) "
             "INSERT INTO migration_remap_proposals (id, run_id, source_table, source_key, target_table, target_id, field, "
             "current_json, proposed_json, status, risk, selectable, reason, created_at, updated_at) "
             "SELECT printf('p%03d', 82 - i), ?, CASE WHEN i % 4 = 0 THEN 'borrowerDetails' ELSE 'itemDetails' END, "
             "CAST(i / 3 AS TEXT), CASE WHEN i % 4 = 0 THEN 'members' WHEN i % 2 = 0 THEN 'library_catalogs' ELSE 'copies' "
             "END, 't' || i, 'field_' || (i % 2), '{}', '{}', CASE i % 3 WHEN 0 THEN 'blocked' WHEN 1 THEN 'equal' "
             "ELSE 'baseline_unknown' END, 'review', 0, 'r', 'x', 'x' FROM n",
             {runId});
        exec("UPDATE migration_remap_runs SET status = 'ready' WHERE id = ?", {runId});
    }
    static Json recoveryRecord(const std::string& key, const Json& values) {
        return {{"source_table", "itemDetails"}, {"source_key", key}, {"target_table", "library_catalogs"},
                {"source_values", values}, {"recover_collection_fields", true}};
    }
};

TEST_F(RemapAnalysisTest, UnchangedRecordsGiveOnlyEqualAndAStaffEditIsReviewedAgainstTheLegacyValue) {
    const Json records = Json::array({copyRecord("1", {{"shelf_location", "Shelf A"}, {"library_catalog_id", "h1"}}),
                                      copyRecord("2", {{"shelf_location", "Shelf A"}}),
                                      copyRecord("3", {{"shelf_location", "Shelf A"}})});
    const std::string unchanged = analysedRun(records);
    for (const auto& item : proposals(unchanged)) {
        EXPECT_EQ(item["status"], "equal") << item.dump();
        EXPECT_EQ(item["selectable"], false);
    }
    EXPECT_EQ(findingFor(unchanged, "1", "library_catalog_id")["risk"], "relationship_review");

    // Staff moved copy 2 after the migration: no remap has set the field, so the legacy value is
    // offered for review.
    exec("UPDATE copies SET shelf_location = 'Shelf B' WHERE id = 'c2'");
    const std::string edited = analysedRun(records, "key-2");
    const Json review = findingFor(edited, "2", "shelf_location");
    EXPECT_EQ(review["status"], "baseline_unknown");
    EXPECT_EQ(review["risk"], "review");
    EXPECT_EQ(review["selectable"], true);
    EXPECT_EQ(review["current"], shelvora::remap::present("Shelf B"));
    EXPECT_EQ(review["proposed"], shelvora::remap::present("Shelf A"));
    EXPECT_EQ(review["baseline"], nullptr);

    // A remap applied "Shelf B" earlier and the record still holds it: a new legacy value is a safe
    // change; once staff edit the field again it is theirs.
    storeBaseline("copies", "c2", "shelf_location", shelvora::remap::present("Shelf B"));
    const Json safe = findingFor(analysedRun(records, "key-3"), "2", "shelf_location");
    EXPECT_EQ(safe["status"].get<std::string>() + "/" + safe["risk"].get<std::string>(), "safe_change/normal");
    exec("UPDATE copies SET shelf_location = 'Shelf C' WHERE id = 'c2'");
    const Json edit = findingFor(analysedRun(records, "key-4"), "2", "shelf_location");
    EXPECT_EQ(edit["status"], "post_migration_edit");
    EXPECT_EQ(edit["selectable"], false);
}

TEST_F(RemapAnalysisTest, RecordLevelFindingsResolutionFailuresAndDates) {
    exec("DELETE FROM copies WHERE id = 'c3'");
    const std::string runId = analysedRun(Json::array({
        copyRecord("1", Json::object(), {{"manual_review_reason", "source_row_missing"}}),
        copyRecord("2", Json::object()),
        copyRecord("3", {{"shelf_location", "Shelf A"}}),
        copyRecord("9", {{"shelf_location", "Shelf A"}}),
        copyRecord("4", {{"shelf_location", Json{{"present", false}}}}, {{"manual_review_reason", "invalid_source_date"}}),
    }));
    EXPECT_EQ(verdict(runId, "__record__"), "blocked/source_row_missing");
    EXPECT_EQ(findingFor(runId, "2", "__record__"), Json());
    EXPECT_EQ(findingFor(runId, "3", "shelf_location")["status"], "missing_target");
    EXPECT_EQ(findingFor(runId, "3", "shelf_location")["target_id"], "c3");
    EXPECT_EQ(findingFor(runId, "9", "shelf_location")["reason"], "unproven_identity");
    EXPECT_EQ(findingFor(runId, "9", "shelf_location")["target_id"], nullptr);
    EXPECT_EQ(findingFor(runId, "4", "shelf_location")["reason"], "invalid_source_date");

    exec("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('type-1', ?, 'Student', 'STUDENT')", {kOrg});
    addMember("m1", {.name = "Rina"});
    addMapping("borrowerDetails", "1", "members", "m1");
    const auto member = [&](const Json& values) {
        return Json{{"source_table", "borrowerDetails"}, {"source_key", "1"}, {"target_table", "members"},
                    {"source_values", values}};
    };
    struct Case {
        Json value;
        std::string verdict;
    };
    const std::vector<Case> dates = {
        {"2024-02-30", "blocked/invalid_date"},
        {20240105, "blocked/invalid_date"},
        {nullptr, "equal/equal"},
        {"2024-02-29", "baseline_unknown/baseline_unknown"},
    };
    int key = 10;
    for (const auto& c : dates) {
        const std::string run = analysedRun(Json::array({member({{"membership_expiry_date", c.value}})}),
                                            "date-" + std::to_string(++key));
        EXPECT_EQ(verdict(run, "membership_expiry_date"), c.verdict) << c.value.dump();
    }
    // A blank legacy value never blanks a field the member needs; one it may lack takes it.
    const std::vector<std::pair<Json, std::string>> blanks = {
        {{{"full_name", nullptr}}, "blocked/unmapped_field"},
        {{{"full_name", "   "}}, "blocked/unmapped_field"},
        {{{"full_name", "Rina Akter"}}, "baseline_unknown/baseline_unknown"},
        {{{"email", nullptr}}, "equal/equal"},
        {{{"phone", "017"}}, "baseline_unknown/baseline_unknown"},
    };
    for (const auto& [values, expected] : blanks) {
        const std::string field = values.begin().key();
        const std::string run = analysedRun(Json::array({member(values)}), "blank-" + std::to_string(++key));
        EXPECT_EQ(verdict(run, field), expected) << values.dump();
    }
}

TEST_F(RemapAnalysisTest, ReferencesResolveThroughMappingsAndAliases) {
    addRecord("h2", {.title = "Other"});
    addMapping("itemDetails", "7", "library_catalogs", "h2");
    addRecord("h9", {.title = "Elsewhere", .library = "L2"});
    addMapping("itemDetails", "8", "library_catalogs", "h9");
    const auto ref = [](const Json& target) { return Json{{"legacy_ref", target}}; };
    const auto byRow = [&](const std::string& key) {
        return ref({{"target_table", "library_catalogs"}, {"source_table", "itemDetails"}, {"source_key", key}});
    };
    const std::string runId = analysedRun(Json::array({
        copyRecord("1", {{"library_catalog_id", byRow("7")}}),
        copyRecord("2", {{"library_catalog_id", byRow("8")}}),
        copyRecord("3", {{"library_catalog_id", byRow("99")}}),
        copyRecord("5", {{"library_catalog_id", ref({{"target_table", "copies"}, {"source_table", "x"}, {"source_key", "7"}})}}),
    }));
    const Json moved = findingFor(runId, "1", "library_catalog_id");
    EXPECT_EQ(moved["proposed"], shelvora::remap::present("h2"));
    EXPECT_EQ(moved["status"], "baseline_unknown");
    EXPECT_EQ(moved["risk"], "relationship_review");
    EXPECT_EQ(findingFor(runId, "5", "library_catalog_id")["reason"], "relationship_scope");
    EXPECT_EQ(findingFor(runId, "2", "library_catalog_id")["reason"], "relationship_scope");
    EXPECT_EQ(findingFor(runId, "3", "library_catalog_id")["reason"], "relationship_not_proven");

    // Loans name their copy by accession: two staged copies with one accession are ambiguous, and
    // a copy that was never staged proves nothing.
    exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, member_id, copy_id, transaction_type, status, "
         "opened_at, due_at, created_at, updated_at) VALUES ('t1', ?, 'L1', 'm1', 'c1', 'issue', 'returned', '2024-01-01', '2024-01-15', 'x', 'x')",
         {kOrg});
    addMapping("issuedItem", "1", "circulation_transactions", "t1");
    addMapping("issuedItem", "2", "circulation_transactions", "t1");
    const auto loan = [&](const std::string& key, const std::string& accession) {
        return Json{{"source_table", "issuedItem"}, {"source_key", key}, {"target_table", "circulation_transactions"},
                    {"source_values", {{"copy_id", ref({{"target_table", "copies"}, {"lookup", "accession"}, {"value", accession}})}}}};
    };
    const auto accessionOf = [](const std::string& key, const std::string& accession) {
        return copyRecord(key, Json::object(), {{"source_aliases", {{"accession", accession}}}});
    };
    const std::string loans = analysedRun(
        Json::array({accessionOf("1", "ACC-1"), accessionOf("2", " acc-1 "), accessionOf("3", "ACC-3"),
                     loan("1", "ACC-1"), loan("2", "ACC-404")}),
        "loans");
    EXPECT_EQ(findingFor(loans, "1", "copy_id")["reason"], "relationship_ambiguous");
    EXPECT_EQ(findingFor(loans, "2", "copy_id")["reason"], "relationship_not_proven");
    const std::string single = analysedRun(Json::array({accessionOf("3", "ACC-3"), loan("1", "acc-3")}), "single");
    EXPECT_EQ(findingFor(single, "1", "copy_id")["proposed"], shelvora::remap::present("c3"));
}

// Every statement an analysis call runs for its records, planned on a store without gathered
// figures: each reads or writes by an index, and none sorts.
TEST_F(RemapAnalysisTest, EveryStatementOfAnAnalysisCallReadsByAnIndex) {
    exec("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('type-1', ?, 'Student', 'STUDENT')", {kOrg});
    addMember("m1", {.name = "Rina"});
    addMapping("borrowerDetails", "1", "members", "m1");
    exec("INSERT INTO circulation_transactions (id, tenant_id, library_id, member_id, copy_id, transaction_type, status, "
         "opened_at, due_at, created_at, updated_at) VALUES ('t1', ?, 'L1', 'm1', 'c1', 'issue', 'returned', "
         "'2024-01-01', '2024-01-15', 'x', 'x')",
         {kOrg});
    addMapping("issuedItem", "1", "circulation_transactions", "t1");
    const auto ref = [](const Json& target) { return Json{{"legacy_ref", target}}; };
    const Json records = Json::array({
        copyRecord("1", {{"shelf_location", "Shelf A"},
                         {"library_catalog_id",
                          ref({{"target_table", "library_catalogs"}, {"source_table", "itemDetails"}, {"source_key", "1"}})}},
                   {{"source_aliases", {{"accession", "ACC-1"}}}}),
        recoveryRecord("1", {{kTitle, "Gitanjali"}}),
        {{"source_table", "borrowerDetails"}, {"source_key", "1"}, {"target_table", "members"},
         {"source_values", {{"full_name", "Rina"}, {"membership_expiry_date", "2030-01-01"}}}},
        {{"source_table", "issuedItem"}, {"source_key", "1"}, {"target_table", "circulation_transactions"},
         {"source_values", {{"due_at", "2024-01-15"},
                            {"copy_id", ref({{"target_table", "copies"}, {"lookup", "accession"}, {"value", "ACC-1"}})},
                            {"member_id", ref({{"target_table", "members"}, {"source_table", "borrowerDetails"},
                                               {"source_key", "1"}})}}}},
    });
    const std::string runId = startRun();
    stageAll(runId, records);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'"), 0);
    std::vector<std::string> statements;
    {
        StatementTrace trace(store());
        act("analyze", {{"run_id", runId}});
        statements = trace.statements();
    }
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM migration_remap_sources WHERE processed = 0"), 0);
    const std::set<std::string> tables = {
        "migration_remap_runs", "migration_remap_sources", "migration_remap_proposals", "migration_remap_baselines",
        "migration_remap_aliases", "migration_remap_proposal_counts", "legacy_migration_mappings",
        "legacy_migration_runs", "copies", "library_catalogs", "catalogs", "catalog_contributors", "members",
        "member_libraries", "circulation_transactions", "users"};
    EXPECT_EQ(wholeTableScans(store(), statements, tables), std::vector<std::string>{});
    // Sorts only of rows one key bounds: one catalogue record's authors, one run's few counts.
    const std::vector<std::string> boundedSorts = {"FROM catalog_contributors WHERE catalog_id = ?",
                                                   "FROM migration_remap_proposal_counts WHERE run_id = ?"};
    std::vector<std::string> sorts;
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& sql : std::set<std::string>(statements.begin(), statements.end())) {
            const bool bounded = std::any_of(boundedSorts.begin(), boundedSorts.end(),
                                             [&](const std::string& part) { return sql.find(part) != std::string::npos; });
            std::string error;
            for (const auto& step : planSteps(db, sql, error)) {
                if (!bounded && step.find("TEMP B-TREE") != std::string::npos) sorts.push_back(step + ": " + sql);
            }
        }
    });
    EXPECT_EQ(sorts, std::vector<std::string>{});
    // The legacy run's proof, asked on every call, steps to the first mapping that made a record.
    int proofs = 0;
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& sql : std::set<std::string>(statements.begin(), statements.end())) {
            if (sql.find("FROM legacy_migration_runs lr") == std::string::npos) continue;
            ++proofs;
            std::string error;
            const auto steps = planSteps(db, sql, error);
            EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const std::string& step) {
                return step.find("INDEX legacy_migration_mapping_proof") != std::string::npos;
            })) << sql << error;
        }
    });
    EXPECT_GE(proofs, 1);
}

// The larger page cache lasts from a run's first analysis call until the run is ready, fails or
// is cancelled; the store's usual cache then comes back.
TEST_F(RemapAnalysisTest, AnAnalysisHoldsTheLargerPageCacheOnlyWhileItsRunIsAnalysed) {
    const auto cacheSize = [&] { return countWhere("PRAGMA cache_size"); };
    const long long usual = cacheSize();
    const Json records = Json::array({copyRecord("1", {{"shelf_location", "Shelf A"}}),
                                      copyRecord("2", {{"shelf_location", "Shelf A"}})});
    const std::string runId = startRun();
    stageAll(runId, records);
    EXPECT_EQ(act("analyze", {{"run_id", runId}, {"limit", 1}})["run"]["status"], "analyzing");
    EXPECT_LT(cacheSize(), usual) << "a size in KiB is negative: the larger, the lower";
    for (int call = 0; call < 10 && act("analyze", {{"run_id", runId}, {"limit", 1}})["run"]["status"] != "ready"; ++call) {
    }
    EXPECT_EQ(cacheSize(), usual);

    const std::string cancelled = startRun("key-2");
    stageAll(cancelled, records);
    act("analyze", {{"run_id", cancelled}, {"limit", 1}});
    EXPECT_LT(cacheSize(), usual);
    act("cancel", {{"run_id", cancelled}});
    EXPECT_EQ(cacheSize(), usual);

    // A call that fails gives the cache back too.
    const std::string failing = startRun("key-3");
    stageAll(failing, Json::array({copyRecord("2", {{"library_catalog_id",
                                                     {{"legacy_ref", {{"target_table", "library_catalogs"},
                                                                      {"source_table", "  "},
                                                                      {"source_key", "1"}}}}}})}));
    EXPECT_EQ(codeOf("analyze", {{"run_id", failing}}, true), "remap_invalid_request");
    EXPECT_EQ(cacheSize(), usual);
}

// A run's staging and analysis calls commit without waiting for the disk, each putting the
// store's own durability back before it lets the store go: the desk's commits between them wait
// for the disk as ever.
TEST_F(RemapAnalysisTest, StagingAndAnalysisLeaveTheStoresDurabilityAsItWas) {
    const long long usual = countWhere("PRAGMA synchronous");
    Json records = Json::array();
    for (int key = 1; key <= 400; ++key) records.push_back(copyRecord(std::to_string(key), {{"shelf_location", "Shelf A"}}));
    const std::string runId = startRun();
    for (long long batch = 0; batch < 2; ++batch) {
        stageAll(runId, Json(records.begin() + batch * 200, records.begin() + (batch + 1) * 200), batch, batch == 1);
        EXPECT_EQ(countWhere("PRAGMA synchronous"), usual);
    }
    for (int call = 0; call < 20; ++call) {
        const bool ready = act("analyze", {{"run_id", runId}})["run"]["status"] == "ready";
        EXPECT_EQ(countWhere("PRAGMA synchronous"), usual);
        if (ready) break;
    }
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM migration_remap_proposals WHERE run_id = ?", {runId}), 400);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM migration_remap_sources WHERE run_id = ? AND processed = 0", {runId}), 0);
}

// A call hands the store back once it has written its share of findings, finishing the record it
// is on; the next goes on from there, and every record's findings are written once.
TEST_F(RemapAnalysisTest, AnAnalysisCallStopsAfterItsShareOfFindingsAndTheNextGoesOn) {
    // Three findings a record, a share no multiple of three: each call ends past its share.
    const long long perCall = (static_cast<long long>(remap::kMaxFindingsWrittenPerCall) + 2) / 3;
    ASSERT_NE(remap::kMaxFindingsWrittenPerCall % 3, 0U);
    Json records = Json::array();
    for (long long key = 1; key <= 2 * perCall + 1; ++key) {
        records.push_back({{"source_table", "itemDetails"}, {"source_key", std::to_string(key)},
                           {"target_table", "library_catalogs"},
                           {"source_values", {{kTitle, "Gitanjali"}, {kPlace, "Dhaka"}, {kPages, "120"}}}});
    }
    const std::string runId = startRun();
    stageAll(runId, records);
    std::vector<long long> processed;
    for (int call = 0; call < 10; ++call) {
        const Json run = act("analyze", {{"run_id", runId}})["run"];
        if (processed.empty() || processed.back() != run["processed"]) processed.push_back(run["processed"]);
        if (run["status"] == "ready") break;
    }
    EXPECT_EQ(processed, (std::vector<long long>{perCall, 2 * perCall, 2 * perCall + 1}));
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM migration_remap_proposals WHERE run_id = ?", {runId}),
              3 * (2 * perCall + 1));
    EXPECT_EQ(countWhere("SELECT COUNT(DISTINCT source_key) FROM migration_remap_proposals WHERE run_id = ?", {runId}),
              2 * perCall + 1);
}

TEST_F(RemapAnalysisTest, CatalogueFieldRecoveryAndTheAmbiguityPass) {
    exec("UPDATE library_catalogs SET local_metadata_json = ? WHERE id = 'h1'",
         {R"({"dataFields": {"basic": {"subtitle": "", "edition": "2nd"}}})"});
    addRecord("h2", {.title = "Gora"});
    addMapping("itemDetails", "2", "library_catalogs", "h2");
    addMapping("itemDetails", "3", "library_catalogs", "h2");
    addMapping("itemDetails", "4", "library_catalogs", "h2");
    const std::string runId = analysedRun(Json::array({
        recoveryRecord("1", {{kTitle, " Gitanjali "},
                             {"local_metadata_json.dataFields.basic.subtitle", "Song Offerings"},
                             {"local_metadata_json.dataFields.publication.edition", "3rd"},
                             {kPages, 350}}),
        recoveryRecord("2", {{kTitle, "Gora: A Novel"}, {kPlace, "Kolkata"}, {kPages, 0}}),
        recoveryRecord("3", {{kPlace, "Dhaka"}, {kPages, "many"}}),
        recoveryRecord("4", {{kPlace, "Kolkata"}, {kPages, 100001}}),
    }));
    EXPECT_EQ(findingFor(runId, "1", kTitle)["reason"], "missing_collection_field");
    EXPECT_EQ(findingFor(runId, "1", kTitle)["selectable"], true);
    EXPECT_EQ(findingFor(runId, "1", "local_metadata_json.dataFields.basic.subtitle")["status"], "post_migration_edit");
    // The edition held under "basic" is the canonical one for "publication".
    EXPECT_EQ(findingFor(runId, "1", "local_metadata_json.dataFields.publication.edition")["status"], "post_migration_edit");
    EXPECT_EQ(findingFor(runId, "1", kPages)["reason"], "missing_collection_field");
    EXPECT_EQ(findingFor(runId, "2", kTitle)["status"], "post_migration_edit");
    for (const char* key : {"2", "3", "4"}) {
        EXPECT_EQ(findingFor(runId, key, kPages)["reason"], "invalid_number") << key;
        EXPECT_EQ(findingFor(runId, key, kPlace)["status"].get<std::string>() + "/" +
                      findingFor(runId, key, kPlace)["reason"].get<std::string>(),
                  "blocked/ambiguous_match")
            << key;
    }
    // The kept counts follow the ambiguity pass's changes.
    Json counted = Json::object();
    for (const auto& group : rows("SELECT status, COUNT(*) AS total FROM migration_remap_proposals WHERE run_id = ? "
                                  "GROUP BY status",
                                  {runId})) {
        counted[group["status"].get<std::string>()] = group["total"];
    }
    EXPECT_EQ(act("findings", {{"run_id", runId}})["run"]["summary"], counted);
    EXPECT_EQ(counted["blocked"], 6);
    const std::string agreeing = analysedRun(
        Json::array({recoveryRecord("2", {{kPlace, "Kolkata"}}), recoveryRecord("4", {{kPlace, "Kolkata"}})}), "agree");
    EXPECT_EQ(findingFor(agreeing, "2", kPlace)["reason"], "missing_collection_field");
    EXPECT_EQ(findingFor(agreeing, "4", kPlace)["reason"], "missing_collection_field");
}

TEST_F(RemapAnalysisTest, SixHundredRecordsTakeThreeCallsAndFindingsFilter) {
    // One finding a record: a call analyses as many records as it may write findings.
    const auto perCall = static_cast<long long>(std::min<std::size_t>(remap::kMaxFindingsWrittenPerCall,
                                                                      remap::kMaxAnalyzedPerCall));
    Json records = Json::array();
    for (long long i = 0; i < 3 * perCall; ++i) {
        records.push_back(copyRecord("k" + std::to_string(i), {{"shelf_location", "Shelf A"}}));
    }
    const std::string runId = startRun();
    for (long long batch = 0; batch < 3; ++batch) {
        Json part(records.begin() + batch * perCall, records.begin() + (batch + 1) * perCall);
        stageAll(runId, part, batch, batch == 2);
    }
    EXPECT_EQ(codeOf("findings", {{"run_id", runId}}, true), "(none)");
    std::vector<std::string> statuses;
    for (int call = 0; call < 3; ++call) statuses.push_back(act("analyze", {{"run_id", runId}})["run"]["status"]);
    EXPECT_EQ(statuses, (std::vector<std::string>{"analyzing", "analyzing", "ready"}));
    const Json ready = act("analyze", {{"run_id", runId}});
    EXPECT_EQ(ready["run"]["processed"], 3 * perCall);
    EXPECT_EQ(ready["run"]["summary"]["blocked"], 3 * perCall);

    const std::string mixed = analysedRun(Json::array({
        copyRecord("1", {{"shelf_location", "Shelf B"}}),
        copyRecord("2", {{"shelf_location", "Shelf A"}}),
        copyRecord("9", {{"shelf_location", "Shelf A"}}),
        {{"source_table", "itemDetails"}, {"source_key", "1"}, {"target_table", "catalog_publications"},
         {"source_values", {{"edition", "1st"}}}},
    }), "mixed");
    const auto page = [&](const Json& more) { return act("findings", with({{"run_id", mixed}}, more)); };
    const Json blockedCollection = page({{"entity", "collection"}, {"status", "blocked"}});
    EXPECT_EQ(blockedCollection["total"], 1);
    EXPECT_EQ(blockedCollection["selectable_total"], 0);
    EXPECT_EQ(blockedCollection["entity"], "collection");
    EXPECT_EQ(page({{"entity", "member"}})["total"], 1);
    EXPECT_EQ(page({{"entity", "collection"}})["selectable_total"], 1);
    EXPECT_EQ(page({{"entity", "everything"}})["entity"], nullptr);
    EXPECT_EQ(page({{"entity", "everything"}})["total"], 4);
    EXPECT_EQ(page({{"status", ""}})["total"], 4);
    // Every page, also those read from the end, holds its share of the one order.
    std::vector<Json> all;
    const Json whole = page({{"per_page", 100}});
    for (const auto& item : whole["items"]) all.push_back(item["id"]);
    for (long long perPage : {1, 3}) {
        std::vector<Json> paged;
        for (long long number = 1; number <= 5; ++number) {
            const Json part = page({{"per_page", perPage}, {"page", number}});
            for (const auto& item : part["items"]) paged.push_back(item["id"]);
        }
        EXPECT_EQ(paged, all) << perPage;
    }
    EXPECT_TRUE(page({{"per_page", 3}, {"page", 3}})["items"].empty());
    const Json small = page({{"per_page", 0}, {"page", 2}});
    EXPECT_EQ(small["per_page"], 1);
    EXPECT_EQ(small["items"].size(), 1u);
    EXPECT_EQ(small["items"][0]["source_key"], "1");
    EXPECT_FALSE(small["items"][0].contains("revision"));
    EXPECT_EQ(small["items"][0]["source_value"], small["items"][0]["proposed"]);
}

TEST_F(RemapAnalysisTest, FindingsAndPreviewRowsNameTheirRecordsAsStaffKnowThem) {
    addMember("m1", {.name = "Amina", .card = "AB-1"});
    addMapping("borrowerDetails", "1", "members", "m1");
    addMapping("itemDetails", "4", "copies", "c-gone");
    exec("UPDATE copies SET accession_number = '  ', barcode = NULL WHERE id = 'c2'");
    const std::string runId = analysedRun(Json::array({
        copyRecord("1", {{"shelf_location", "Shelf B"}}),
        copyRecord("2", {{"shelf_location", "Shelf B"}}),
        copyRecord("4", {{"shelf_location", "Shelf B"}}),
        {{"source_table", "itemDetails"}, {"source_key", "1"}, {"target_table", "library_catalogs"},
         {"source_values", {{"material_type_key", "book"}}}},
        {{"source_table", "borrowerDetails"}, {"source_key", "1"}, {"target_table", "members"},
         {"source_values", {{"full_name", "Amina Khatun"}}}},
    }));
    std::map<std::string, Json> labels;
    std::string selectable;
    for (const auto& item : proposals(runId)) {
        labels[item["target_table"].get<std::string>() + ":" + item["source_key"].get<std::string>()] =
            item.contains("label") ? item["label"] : Json("(none)");
        const bool firstCopy = item["target_table"] == "copies" && item["source_key"] == "1";
        if (item["selectable"] == true && firstCopy) selectable = item["id"];
    }
    EXPECT_EQ(labels, (std::map<std::string, Json>{{"copies:1", "A-c1 · Gitanjali"},
                                                   {"copies:2", "Gitanjali"},
                                                   {"copies:4", "(none)"},
                                                   {"library_catalogs:1", "Gitanjali"},
                                                   {"members:1", "Amina (AB-1)"}}));
    ASSERT_FALSE(selectable.empty());
    const Json preview = act("preview", {{"run_id", runId}, {"proposal_ids", {selectable}}});
    EXPECT_EQ(preview["items"][0]["label"], "A-c1 · Gitanjali");
}

TEST_F(RemapAnalysisTest, KeysetPagesHoldTheSameFindingsAsNumberedPages) {
    const std::string runId = startRun();
    seedProposals(runId);
    const auto ids = [](const Json& answer) {
        std::vector<std::string> list;
        for (const auto& item : answer["items"]) list.push_back(item["id"].get<std::string>());
        return list;
    };
    const auto keyOf = [](const Json& item) {
        Json key = Json::object();
        for (const char* name : {"source_table", "source_key", "target_table", "field", "id"}) key[name] = item[name];
        return key;
    };
    constexpr long long kPerPage = 3;
    const Json filters[] = {Json::object(), Json{{"status", "blocked"}}, Json{{"entity", "collection"}},
                            Json{{"entity", "member"}, {"status", "equal"}}};
    for (const Json& filter : filters) {
        const Json base = with({{"run_id", runId}, {"per_page", kPerPage}}, filter);
        const long long total = act("findings", base)["total"].get<long long>();
        const long long pages = (total + kPerPage - 1) / kPerPage;
        ASSERT_GT(pages, 2) << filter.dump();
        std::vector<Json> numbered;
        for (long long number = 1; number <= pages; ++number) numbered.push_back(act("findings", with(base, {{"page", number}})));
        // Forward from page 1 by "after", back from the last page by "before": page for page the
        // same findings, the counts and the page number as asked.
        Json shown = numbered.front();
        for (long long number = 2; number <= pages; ++number) {
            shown = act("findings", with(base, {{"page", number}, {"after", keyOf(shown["items"].back())}}));
            EXPECT_EQ(ids(shown), ids(numbered[number - 1])) << filter.dump() << " after, page " << number;
            EXPECT_EQ(shown["page"], number);
            EXPECT_EQ(shown["total"], total);
        }
        EXPECT_TRUE(act("findings", with(base, {{"after", keyOf(shown["items"].back())}}))["items"].empty());
        // The key alone decides where the page starts.
        EXPECT_EQ(ids(act("findings", with(base, {{"after", keyOf(numbered[1]["items"].back())}}))), ids(numbered[2]));
        EXPECT_EQ(ids(act("findings", with(base, {{"page", 5}, {"before", keyOf(numbered[2]["items"].front())}}))),
                  ids(numbered[1]));
        shown = numbered.back();
        for (long long number = pages - 1; number >= 1; --number) {
            shown = act("findings", with(base, {{"page", number}, {"before", keyOf(shown["items"].front())}}));
            EXPECT_EQ(ids(shown), ids(numbered[number - 1])) << filter.dump() << " before, page " << number;
        }
    }
    // A key missing one of its fields, or holding a number, is no keyset: the page number serves.
    const Json third = act("findings", {{"run_id", runId}, {"per_page", kPerPage}, {"page", 3}});
    Json partial = keyOf(third["items"].back());
    partial.erase("field");
    EXPECT_EQ(ids(act("findings", {{"run_id", runId}, {"per_page", kPerPage}, {"page", 3}, {"after", partial}})), ids(third));
    Json numeric = keyOf(third["items"].back());
    numeric["source_key"] = 5;
    EXPECT_EQ(ids(act("findings", {{"run_id", runId}, {"per_page", kPerPage}, {"page", 3}, {"before", numeric}})), ids(third));

    // Each keyset read walks an order index from the key: no scan, no sort.
    planAsAtScale(store(), {{"migration_remap_proposals", 1000000, {{"run_id", 1000000}, {"status", 300000}}}});
    StatementTrace trace(store());
    const Json key = keyOf(third["items"].back());
    for (const Json& filter : filters) {
        for (const char* side : {"after", "before"}) act("findings", with({{"run_id", runId}, {side, key}}, filter));
    }
    std::vector<std::string> slow;
    int planned = 0;
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& sql : trace.statements()) {
            if (sql.find("FROM migration_remap_proposals WHERE") == std::string::npos) continue;
            ++planned;
            sqlite3_stmt* plan = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db.handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr), SQLITE_OK);
            while (sqlite3_step(plan) == SQLITE_ROW) {
                const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
                if (detail.rfind("SCAN", 0) == 0 || detail.find("TEMP B-TREE") != std::string::npos) {
                    slow.push_back(detail + ": " + sql);
                }
            }
            sqlite3_finalize(plan);
        }
    });
    EXPECT_EQ(planned, 8);
    EXPECT_EQ(slow, std::vector<std::string>{});
}

TEST_F(RemapAnalysisTest, ARunIsReadyOnlyOnceTheCallsAfterItsLastRecordHaveCutItsFindings) {
    // One staged record, and more proposals already written than one call cuts.
    const std::string runId = startRun();
    stageAll(runId, Json::array({copyRecord("2", {{"shelf_location", "Shelf B"}})}));
    const long long written = remap::kFindingCutSliceRows + 5000;
    exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
         "INSERT INTO migration_remap_proposals (id, run_id, source_table, source_key, target_table, target_id, field, "
         "current_json, proposed_json, status, risk, selectable, reason, created_at, updated_at) "
         "SELECT printf('w%06d', i), ?, 'itemDetails', CAST(i / 7 AS TEXT), 'copies', 'c' || i, 'field_' || (i % 7), '{}', "
         "'{}', CASE WHEN i % 5 = 0 THEN 'equal' ELSE 'blocked' END, 'review', 0, 'r', 'x', 'x' FROM n",
         {written, runId});
    const Json first = act("analyze", {{"run_id", runId}});
    EXPECT_EQ(first["run"]["status"], "analyzing");
    EXPECT_EQ(first["run"]["processed"], 1);
    EXPECT_EQ(first["run"]["summary"].value("baseline_unknown", 0), 1);
    const Json page = {{"run_id", runId}, {"per_page", 100}, {"page", 180}, {"status", "blocked"}};
    const Json midway = act("findings", page);
    const Json second = act("analyze", {{"run_id", runId}});
    EXPECT_EQ(second["run"]["status"], "ready");
    EXPECT_EQ(second["run"]["processed"], 1);
    const Json ready = act("findings", page);
    EXPECT_EQ(ready["items"].size(), 100u);
    EXPECT_EQ(ready["items"], midway["items"]);
    EXPECT_EQ(ready["total"], midway["total"]);
    const auto counted = store().withConnection([&](sqlite::Connection& db) {
        return db.queryValue("SELECT SUM(total) FROM migration_remap_finding_buckets WHERE run_id = ?", {runId})
            ->toJson()
            .get<long long>();
    });
    EXPECT_EQ(counted, written + 1);
    EXPECT_EQ(act("analyze", {{"run_id", runId}})["run"]["status"], "ready");
}

TEST_F(RemapAnalysisTest, PagesByNumberHoldTheOrderedFindingsAsProposalsComeAndChange) {
    const std::string runId = startRun();
    seedProposals(runId);
    // Buckets of 7 against pages of 3, so that pages start anywhere in a bucket and span two.
    const auto cutInBuckets = [&] {
        store().withConnection([&](sqlite::Connection& db) { remap::writeFindingBuckets(db, runId, 7); });
    };
    cutInBuckets();
    const auto query = [&](const std::string& sql, const sqlite::Params& params) {
        return store().withConnection([&](sqlite::Connection& db) { return db.query(sql, params); });
    };
    constexpr long long kPerPage = 3;
    const std::pair<Json, std::string> filters[] = {
        {Json::object(), "1"},
        {{{"status", "blocked"}}, "status = 'blocked'"},
        {{{"entity", "collection"}}, "target_table IN ('catalogs', 'library_catalogs', 'copies', 'collection_material_types')"},
        {{{"entity", "member"}, {"status", "equal"}},
         "status = 'equal' AND target_table NOT IN ('catalogs', 'library_catalogs', 'copies', 'collection_material_types')"},
    };
    const auto expectOrderedPages = [&](const std::string& when) {
        for (const auto& [filter, condition] : filters) {
            std::vector<std::string> ordered;
            for (const auto& row : query("SELECT id FROM migration_remap_proposals WHERE run_id = ? AND " + condition +
                                             " ORDER BY source_table, source_key, target_table, field, id",
                                         {runId})) {
                ordered.push_back(row.at("id").get<std::string>());
            }
            const long long pages = (static_cast<long long>(ordered.size()) + kPerPage - 1) / kPerPage;
            ASSERT_GT(pages, 2) << filter.dump();
            // Every page in a jumbled order (no page read before helps the next), and one past the end.
            for (long long step = 0; step <= pages; ++step) {
                const long long number = (step * 5) % (pages + 1) + 1;
                const Json answer = act("findings", with({{"run_id", runId}, {"per_page", kPerPage}, {"page", number}}, filter));
                std::vector<std::string> shown;
                for (const auto& item : answer["items"]) shown.push_back(item["id"].get<std::string>());
                const auto first = std::min(ordered.size(), static_cast<std::size_t>((number - 1) * kPerPage));
                const auto last = std::min(ordered.size(), first + static_cast<std::size_t>(kPerPage));
                EXPECT_EQ(shown, std::vector<std::string>(ordered.begin() + first, ordered.begin() + last))
                    << when << " " << filter.dump() << " page " << number;
                EXPECT_EQ(answer["total"], static_cast<long long>(ordered.size())) << when << " " << filter.dump();
            }
        }
    };
    expectOrderedPages("as cut");

    // Proposals a preview adds later (before the first key, amid the run, after the last) and
    // statuses that change fall in the buckets by their keys.
    exec("WITH added(source_table, key, target_table, status) AS (VALUES ('aaa', '0', 'members', 'blocked'), "
         "('itemDetails', '10', 'copies', 'equal'), ('itemDetails', '15', 'circulation_events', 'equal'), "
         "('zzz', '9', 'copies', 'blocked')), k(i) AS (VALUES (1), (2), (3)) "
         "INSERT INTO migration_remap_proposals (id, run_id, source_table, source_key, target_table, target_id, field, "
         "current_json, proposed_json, status, risk, selectable, reason, created_at, updated_at) "
         "SELECT 'q' || key || i, ?, source_table, key, target_table, 'n' || i, 'field_' || i, '{}', '{}', status, 'review', 0, "
         "'r', 'x', 'x' FROM added CROSS JOIN k",
         {runId});
    exec("UPDATE migration_remap_proposals SET status = 'equal' WHERE run_id = ? AND status = 'blocked' AND id < 'p030'",
         {runId});
    exec("UPDATE migration_remap_proposals SET status = 'blocked' WHERE run_id = ? AND id LIKE 'p07%'", {runId});
    expectOrderedPages("after additions and new statuses");

    // A lost trigger: the counts are made again from the bounds when the store is prepared.
    exec("DROP TRIGGER migration_remap_finding_buckets_update");
    exec("UPDATE migration_remap_proposals SET status = 'blocked' WHERE run_id = ? AND id LIKE 'p04%'", {runId});
    store().withConnection([&](sqlite::Connection& db) { remap::ensureFindingBuckets(db); });
    expectOrderedPages("after the counts were made again");

    // The last analyze call of a run cuts it.
    const std::string analysed = analysedRun(Json::array({copyRecord("1", {{"shelf_location", "Shelf B"}}),
                                                          copyRecord("2", {{"shelf_location", "Shelf B"}})}),
                                           "key-2");
    EXPECT_EQ(query("SELECT bucket FROM migration_remap_finding_bounds WHERE run_id = ?", {analysed}).size(), 1u);
    EXPECT_EQ(query("SELECT 1 FROM migration_remap_proposals WHERE run_id = ?", {analysed}).size(),
              query("SELECT SUM(total) AS n FROM migration_remap_finding_buckets WHERE run_id = ?", {analysed})
                  .front()
                  .at("n")
                  .get<std::size_t>());

    // A ready run without buckets (analysed before they existed) is cut when the store is
    // prepared; a run cut anew answers the same.
    exec("DELETE FROM migration_remap_finding_bounds WHERE run_id = ?", {runId});
    store().withConnection([&](sqlite::Connection& db) { remap::ensureFindingBuckets(db); });
    EXPECT_EQ(query("SELECT id FROM migration_remap_finding_bounds WHERE run_id = ?", {runId}).size(), 1u);
    cutInBuckets();
    expectOrderedPages("cut again");

    // A cut spread over calls, each in its own transaction, two buckets a call, with proposals
    // added, removed and moved where the cut has passed, in the bucket it stopped in and past it
    // (the proposal its next slice starts from among them). Until its last slice the run is still
    // analysing and its pages are read without the buckets.
    exec("UPDATE migration_remap_runs SET status = 'analyzing' WHERE id = ?", {runId});
    store().withConnection([&](sqlite::Connection& db) { remap::restartFindingBuckets(db, runId); });
    const auto slice = [&] {
        bool complete = false;
        store().executeTransaction([&](sqlite::Connection& db) { complete = remap::cutFindingBuckets(db, runId, 14, 7); });
        return complete;
    };
    const auto bucketsAsCounted = [&] {
        // Each proposal in the bucket of the last bound at or before it, against the kept counts.
        const auto listed = [](const std::vector<Json>& rows) {
            std::vector<std::string> lines;
            for (const auto& row : rows) lines.push_back(row.dump());
            return lines;
        };
        const auto counted = query(
            "SELECT bucket, status, collection, COUNT(*) AS total FROM (SELECT (SELECT b.bucket FROM "
            "migration_remap_finding_bounds b WHERE b.run_id = p.run_id AND (b.source_table, b.source_key, b.target_table, "
            "b.field, b.id) <= (p.source_table, p.source_key, p.target_table, p.field, p.id) ORDER BY b.source_table DESC, "
            "b.source_key DESC, b.target_table DESC, b.field DESC, b.id DESC LIMIT 1) AS bucket, p.status, "
            "(p.target_table IN ('catalogs', 'library_catalogs', 'copies', 'collection_material_types')) AS collection "
            "FROM migration_remap_proposals p WHERE p.run_id = ?) GROUP BY 1, 2, 3 ORDER BY 1, 2, 3",
            {runId});
        const auto kept = query("SELECT bucket, status, collection, total FROM migration_remap_finding_buckets WHERE "
                                "run_id = ? AND total <> 0 ORDER BY 1, 2, 3",
                                {runId});
        EXPECT_EQ(listed(kept), listed(counted));
        return query("SELECT bucket FROM migration_remap_finding_bounds WHERE run_id = ?", {runId}).size();
    };
    const auto reshape = [&](const std::string& tag) {
        exec("WITH added(source_table, key, target_table, status) AS (VALUES ('aaa', '5', 'members', 'equal'), "
             "('borrowerDetails', '0', 'members', 'blocked'), ('borrowerDetails', '3', 'copies', 'equal'), "
             "('borrowerDetails', '5', 'members', 'equal'), ('itemDetails', '1', 'copies', 'blocked'), "
             "('zzz', '1', 'members', 'equal')) INSERT INTO migration_remap_proposals (id, run_id, source_table, source_key, "
             "target_table, target_id, field, current_json, proposed_json, status, risk, selectable, reason, created_at, "
             "updated_at) SELECT ?1 || key || source_table, ?2, source_table, key, target_table, ?1, 'field_9', '{}', '{}', "
             "status, 'review', 0, 'r', 'x', 'x' FROM added",
             {tag, runId});
        exec("DELETE FROM migration_remap_proposals WHERE run_id = ? AND (source_table, source_key, target_table, field, id) "
             "= (SELECT source_table, source_key, target_table, field, id FROM migration_remap_finding_bounds WHERE run_id = ? "
             "ORDER BY bucket DESC LIMIT 1)",
             {runId, runId});
        exec("DELETE FROM migration_remap_proposals WHERE run_id = ? AND id IN ('p001', 'p040', 'p081', 'q02')", {runId});
        exec("UPDATE migration_remap_proposals SET status = CASE status WHEN 'equal' THEN 'blocked' ELSE 'equal' END "
             "WHERE run_id = ? AND (id LIKE 'p06%' OR id LIKE 'p00%' OR id LIKE 'p03%')",
             {runId});
    };
    EXPECT_FALSE(slice());
    expectOrderedPages("while the cut runs");
    reshape("s1");
    EXPECT_FALSE(slice());
    reshape("s2");
    expectOrderedPages("while the cut runs, reshaped");
    int slices = 2;
    while (!slice()) ++slices;
    EXPECT_GT(slices, 4);
    EXPECT_GT(bucketsAsCounted(), 10u);
    EXPECT_TRUE(slice()) << "a complete cut stays complete";
    exec("UPDATE migration_remap_runs SET status = 'ready' WHERE id = ?", {runId});
    expectOrderedPages("cut over several calls");
    reshape("s3");
    bucketsAsCounted();
    expectOrderedPages("cut over several calls, then reshaped");

    // A jump sums the bucket counts and reads from one bound: no scan, no sort.
    planAsAtScale(store(), {{"migration_remap_proposals", 1000000, {{"run_id", 1000000}, {"status", 300000}}},
                            {"migration_remap_finding_buckets", 5000, {{"run_id", 5000}, {"bucket", 5}}},
                            {"migration_remap_finding_bounds", 1000, {{"run_id", 1000}}}});
    StatementTrace trace(store());
    for (const auto& [filter, condition] : filters) {
        act("findings", with({{"run_id", runId}, {"per_page", kPerPage}, {"page", 2}}, filter));
    }
    std::vector<std::string> slow;
    int planned = 0;
    store().withConnection([&](sqlite::Connection& db) {
        for (const auto& sql : trace.statements()) {
            if (sql.find("FROM migration_remap_proposals WHERE") == std::string::npos &&
                sql.find("FROM migration_remap_finding_b") == std::string::npos) {
                continue;
            }
            ++planned;
            sqlite3_stmt* plan = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db.handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr), SQLITE_OK);
            while (sqlite3_step(plan) == SQLITE_ROW) {
                const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
                if (detail.rfind("SCAN", 0) == 0 || detail.find("TEMP B-TREE") != std::string::npos) {
                    slow.push_back(detail + ": " + sql);
                }
            }
            sqlite3_finalize(plan);
        }
    });
    EXPECT_EQ(planned, 12);
    EXPECT_EQ(slow, std::vector<std::string>{});
}

TEST_F(RemapAnalysisTest, AFailingRecordRollsTheWholeCallBack) {
    const std::string runId = startRun();
    stageAll(runId, Json::array({copyRecord("1", {{"shelf_location", "Shelf B"}}),
                                 copyRecord("2", {{"library_catalog_id",
                                                   {{"legacy_ref", {{"target_table", "library_catalogs"},
                                                                    {"source_table", "  "},
                                                                    {"source_key", "1"}}}}}})}));
    EXPECT_EQ(codeOf("analyze", {{"run_id", runId}}, true), "remap_invalid_request");
    EXPECT_EQ(count("migration_remap_proposals"), 0);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM migration_remap_sources WHERE processed = 1"), 0);
    EXPECT_EQ(row("SELECT processed FROM migration_remap_runs")->at("processed"), 0);
}

TEST_F(RemapAnalysisTest, ScopeAndResolutionReadEveryRecordThroughAnIndex) {
    exec("INSERT INTO member_types (id, tenant_id, name, code) VALUES ('type-1', ?, 'Student', 'STUDENT')", {kOrg});
    addMember("m1", {.name = "Rina"});
    addMapping("borrowerDetails", "1", "members", "m1");
    addMapping("borrowerDetails", "1", "member_types", "type-1");
    exec("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, value_json, display_value, created_at, "
         "updated_at) VALUES ('fv1', ?, 'm1', 'class', '\"7\"', '7', 'x', 'x')",
         {kOrg});
    exec("INSERT INTO collection_material_types (id, tenant_id, material_key, name, created_at, updated_at) "
         "VALUES ('mt1', ?, 'book', 'Book', 'x', 'x')",
         {kOrg});
    addMapping("itemDetails", "1", "collection_material_types", "mt1");
    planAsAtScale(store(), {{"members", 200000, {{"tenant_id", 200000}, {"member_type_id", 20000}}},
                            {"member_libraries", 200000, {{"tenant_id", 200000}, {"library_id", 100000}}},
                            {"library_catalogs", 1000000, {{"tenant_id", 1000000}, {"library_id", 500000},
                                                           {"material_type_key", 300000}}},
                            {"copies", 1000000, {{"tenant_id", 1000000}, {"library_id", 500000}}},
                            {"legacy_migration_mappings", 330000, {{"migration_run_id", 330000}, {"tenant_id", 330000}}}});
    StatementTrace trace(store());
    analysedRun(Json::array({
        copyRecord("1", {{"shelf_location", "Shelf B"}}),
        {{"source_table", "borrowerDetails"}, {"source_key", "1"}, {"target_table", "members"},
         {"source_values", {{"full_name", "Rina Das"}}}, {"source_aliases", {{"member_id", "M-1"}}}},
        {{"source_table", "borrowerDetails"}, {"source_key", "1"}, {"target_table", "member_types"},
         {"source_values", {{"name", "Pupil"}}}},
        {{"source_table", "borrowerDetails"}, {"source_key", "1"}, {"target_table", "member_field_values"},
         {"source_values", {{"display_value", "8"}}}, {"discriminators", {{"field_key", "class"}}}},
        {{"source_table", "itemDetails"}, {"source_key", "1"}, {"target_table", "collection_material_types"},
         {"source_values", {{"name", "Books"}}}},
        {{"source_table", "itemDetails"}, {"source_key", "1"}, {"target_table", "catalogs"},
         {"source_values", {{"primary_title", "Gitanjali"}}}},
        recoveryRecord("1", {{kTitle, "Gitanjali"}}),
    }));
    const std::set<std::string> tables = {"members", "member_libraries", "member_field_values", "member_types",
                                          "library_catalogs", "catalogs", "copies", "catalog_contributors",
                                          "collection_material_types", "legacy_migration_mappings", "legacy_migration_runs",
                                          "migration_remap_runs", "migration_remap_sources", "migration_remap_aliases",
                                          "migration_remap_proposals", "migration_remap_baselines"};
    EXPECT_EQ(wholeTableScans(store(), trace.statements(), tables), std::vector<std::string>{});
    EXPECT_EQ(wholeOrganizationReads(store(), trace.statements(), tables), std::vector<std::string>{});
}

}  // namespace
}  // namespace shelvora::testing
