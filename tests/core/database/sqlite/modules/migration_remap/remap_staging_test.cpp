#include <gtest/gtest.h>

#include "core/database/sqlite/modules/migration_remap/remap_store_fixture.h"
#include "core/database/sqlite/modules/migration_remap/remap_targets.h"

namespace shelvora::testing {
namespace {

class RemapStagingTest : public RemapStoreTest {
protected:
    RemapStagingTest() { addLegacyRun(); }

    // The one mapping with a target that proves the migration.
    void proveMigration() { addMapping("itemDetails", "1", "copies", "c1"); }

    Json manifest(const Json& more = Json::object()) {
        return act("source_manifest", with({{"source_fingerprint", kFingerprint}}, more));
    }
    static std::vector<std::string> ids(const Json& answer) {
        std::vector<std::string> list;
        for (const auto& mapping : answer["mappings"]) list.push_back(mapping["id"].get<std::string>());
        return list;
    }
};

TEST_F(RemapStagingTest, ManifestPagesMappingsInLegacyKeyOrderWithFiltersAndProvenance) {
    addRecord("h1", {.title = "Gitanjali", .metadata = R"({"legacy_group_key": "group-7"})"});
    addCopy("c1", "h1");
    addMember("m1", {.name = "Rina"});
    addMapping("itemDetails", "10", "copies", "c1");
    addMapping("itemDetails", "9", "copies", "c1-old", R"({"provenance_original_target_id": "c0"})");
    addMapping("itemDetails", "9", "library_catalogs", "h1");
    addMapping("borrowerDetails", "1", "members", "m1");
    addMapping("borrowerDetails", "2", "members", nullptr);

    const Json all = manifest();
    EXPECT_EQ(all["total"], 5);
    EXPECT_EQ(all["legacy_run"]["id"], kRun);
    // Keys compare as stored text: "10" before "9".
    EXPECT_EQ(ids(all), (std::vector<std::string>{"map-lm_run_1-borrowerDetails-1-members", "map-lm_run_1-borrowerDetails-2-members",
                                                  "map-lm_run_1-itemDetails-10-copies", "map-lm_run_1-itemDetails-9-copies",
                                                  "map-lm_run_1-itemDetails-9-library_catalogs"}));
    const Json& merged = all["mappings"][3];
    EXPECT_EQ(merged["legacy_target_id"], "c0");
    EXPECT_EQ(merged["original_legacy_target_id"], "c0");
    EXPECT_EQ(merged["recorded_target_id"], "c1-old");
    EXPECT_EQ(merged["identity_type"], "copy");
    EXPECT_EQ(merged["identity_key"], "9");
    const Json& holding = all["mappings"][4];
    EXPECT_EQ(holding["identity_type"], "library-catalog");
    EXPECT_EQ(holding["identity_key"], "group-7");
    EXPECT_EQ(all["mappings"][1]["legacy_target_id"], nullptr);

    const Json filtered = manifest({{"target_tables", {"copies", "copies", "members"}}});
    EXPECT_EQ(filtered["total"], 4);
    EXPECT_EQ(manifest({{"target_tables", Json::array()}})["total"], 5);
    EXPECT_EQ(manifest({{"per_page", 1000}})["per_page"], 250);
    EXPECT_EQ(manifest({{"per_page", 0}, {"page", 0}})["per_page"], 1);

    Json tooMany = Json::array();
    for (const auto& [table, fields] : shelvora::remap::fieldAllowlist()) tooMany.push_back(table);
    for (int i = 0; i < 9; ++i) tooMany.push_back("extra_" + std::to_string(i));
    EXPECT_EQ(codeOf("source_manifest", {{"source_fingerprint", kFingerprint}, {"target_tables", tooMany}}, true),
              "remap_invalid_request");
    EXPECT_EQ(codeOf("source_manifest", {{"source_fingerprint", kFingerprint}, {"target_tables", {"users"}}}, true),
              "remap_invalid_request");
    EXPECT_EQ(codeOf("source_manifest", {{"source_fingerprint", std::string(64, 'b')}}, true), "remap_unproven_migration");
}

TEST_F(RemapStagingTest, ReadingOnAfterTheLastMappingGivesTheSamePagesAsPageNumbers) {
    for (int key = 0; key < 23; ++key) {
        addMapping("itemDetails", std::to_string(key), "copies", "c" + std::to_string(key));
        if (key % 3 == 0) addMapping("itemDetails", std::to_string(key), "library_catalogs", "h" + std::to_string(key));
    }
    addMapping("itemDetails", "5", "catalogs", nullptr);
    for (const Json& tables : {Json(), Json::array({"copies", "catalogs"})}) {
        Json after;
        for (long long page = 1;; ++page) {
            Json request = {{"page", page}, {"per_page", 4}};
            if (!tables.is_null()) request["target_tables"] = tables;
            const Json byNumber = manifest(request);
            if (!after.is_null()) {
                request["after"] = after;
                EXPECT_EQ(ids(manifest(request)), ids(byNumber)) << "page " << page;
            }
            if (byNumber["mappings"].empty()) break;
            after = byNumber["mappings"].back();
        }
    }
}

TEST_F(RemapStagingTest, KeptMappingCountsAreRebuiltWhenTheirTriggersWentMissing) {
    addMapping("itemDetails", "1", "copies", "c1");
    addMapping("itemDetails", "2", "copies", "c2");
    exec("DELETE FROM legacy_migration_mappings WHERE source_key = '2'");
    EXPECT_EQ(manifest()["total"], 1);
    // A counted table rebuilt elsewhere loses the triggers: the next opening counts afresh.
    exec("DROP TRIGGER migration_remap_mapping_counts_insert");
    addMapping("itemDetails", "3", "copies", "c3");
    store().close();
    store().init();
    signInAdministrator();
    EXPECT_EQ(manifest()["total"], 2);
    addMapping("itemDetails", "4", "copies", "c4");
    EXPECT_EQ(manifest()["total"], 3);
}

TEST_F(RemapStagingTest, StartChecksTheFingerprintAndIsIdempotent) {
    proveMigration();
    const auto startWith = [&](const std::string& fingerprint, const std::string& key) {
        return codeOf("start", {{"source_fingerprint", fingerprint}, {"idempotency_key", key}}, true);
    };
    EXPECT_EQ(startWith(std::string(63, 'a'), "k"), "remap_invalid_source");
    EXPECT_EQ(startWith(std::string(63, 'a') + "g", "k"), "remap_invalid_source");
    EXPECT_EQ(startWith(std::string(65, 'a'), "k"), "remap_invalid_request");
    EXPECT_EQ(startWith(std::string(64, 'A'), "k"), "remap_unproven_migration");
    EXPECT_EQ(startWith(kFingerprint, ""), "remap_invalid_request");
    EXPECT_EQ(codeOf("start", {{"source_fingerprint", kFingerprint}, {"idempotency_key", "k"}, {"legacy_run_id", "lm_other"}},
                     true),
              "remap_unproven_migration");

    const Json first = act("start", {{"source_fingerprint", kFingerprint}, {"idempotency_key", "k"},
                                     {"source_file_name", " library.sl3 "}, {"legacy_run_id", kRun}});
    EXPECT_EQ(first["run"]["status"], "staging");
    EXPECT_EQ(first["run"]["legacy_run_id"], kRun);
    EXPECT_EQ(first["run"]["source_file_name"], "library.sl3");
    EXPECT_EQ(first["run"]["summary"], Json::object());
    const Json again = act("start", {{"source_fingerprint", kFingerprint}, {"idempotency_key", "k"}});
    EXPECT_EQ(again["run"]["id"], first["run"]["id"]);
    EXPECT_EQ(count("migration_remap_runs"), 1);

    addLegacyRun({.id = "lm_run_2", .fingerprint = std::string(64, 'b'), .completedAt = "2026-11-02T10:00:00.000Z"});
    addMapping("itemDetails", "1", "copies", "c1", nullptr, "lm_run_2");
    EXPECT_EQ(startWith(std::string(64, 'b'), "k"), "remap_idempotency_conflict");
    EXPECT_EQ(startWith(std::string(64, 'b'), "k2"), "(none)");
}

TEST_F(RemapStagingTest, StageAcceptsBatchesInOrderAndReplaysChangeNothing) {
    proveMigration();
    const std::string runId = startRun();
    const Json batch0 = Json::array({copyRecord("1", {{"shelf_location", "A"}})});
    const Json batch1 = Json::array({copyRecord("2", {{"shelf_location", "B"}})});
    EXPECT_EQ(stageAll(runId, batch0, 0, false)["run"]["next_sequence"], 1);
    EXPECT_EQ(stageAll(runId, batch0, 0, false)["run"]["total"], 1);
    EXPECT_EQ(count("migration_remap_sources"), 1);
    const auto code = [&](const Json& records, const Json& sequence) {
        return codeOf("stage", {{"run_id", runId}, {"records", records}, {"sequence", sequence}}, true);
    };
    EXPECT_EQ(code(batch1, 0), "remap_idempotency_conflict");
    EXPECT_EQ(code(batch1, 2), "remap_invalid_stage");
    EXPECT_EQ(code(batch1, nullptr), "remap_idempotency_conflict");
    EXPECT_EQ(code(Json::object(), 1), "remap_batch_too_large");
    Json big = Json::array();
    for (int i = 0; i < 251; ++i) big.push_back(copyRecord("x" + std::to_string(i), {{"shelf_location", "A"}}));
    EXPECT_EQ(code(big, 1), "remap_batch_too_large");
    Json huge = Json::array({copyRecord("h", {{"shelf_location", std::string(5242880, 'x')}})});
    EXPECT_EQ(code(huge, 1), "remap_batch_too_large");
    Json manyValues = Json::object();
    for (int i = 0; i < 101; ++i) manyValues["f" + std::to_string(i)] = i;
    EXPECT_EQ(code(Json::array({copyRecord("v", manyValues)}), 1), "remap_batch_too_large");
    // A refused batch leaves nothing and may be sent again.
    EXPECT_EQ(code(Json::array({copyRecord("3", {}), copyRecord("4", {}, {{"target_table", "users"}})}), 1),
              "remap_protected_field");
    EXPECT_EQ(count("migration_remap_sources"), 1);
    EXPECT_EQ(count("migration_remap_batches"), 1);

    const Json closed = stageAll(runId, batch1, 1, true);
    EXPECT_EQ(closed["run"]["status"], "analyzing");
    EXPECT_EQ(closed["run"]["total"], 2);
    EXPECT_EQ(code(Json::array(), 2), "remap_invalid_stage");
    // The same record in a later batch is a duplicate.
    const std::string second = startRun("key-2");
    stageAll(second, batch0, 0, false);
    EXPECT_EQ(codeOf("stage", {{"run_id", second}, {"records", batch0}, {"sequence", 1}}, true), "remap_duplicate_source_record");
    // An empty final batch only closes staging.
    EXPECT_EQ(stageAll(second, Json::array(), 1, true)["run"]["status"], "analyzing");
}

TEST_F(RemapStagingTest, StagedRecordsKeepAllowedFieldsAndNoSecretsOrImages) {
    addMember("m1", {.name = "Rina"});
    addMapping("borrowerDetails", "1", "members", "m1");
    const std::string runId = startRun();
    stageAll(runId, Json::array({Json{
                        {"source_table", "borrowerDetails"},
                        {"source_key", "1"},
                        {"target_table", "members"},
                        {"target_id", "m1"},
                        {"source_values", {{"full_name", "Rina Das"}, {"profile_image", "x.png"}}},
                        {"source_fields", {{"full_name", "brrName"}, {"profile_image", "brrImage"}}},
                        {"raw_source_values",
                         {{"brrName", "Rina Das"}, {"brrImage", "x"}, {"SessionToken", "t"}, {"api_key", "k"},
                          {"APIKEY", "k"}, {"apixkey", "k"}, {"apiXYkey", "kept"}, {"brrPassword", "p"}}},
                        {"source_aliases", {{"member_id", " M-001 "}}},
                        {"baseline_values", {{"full_name", "old"}}},
                        {"identity_key", "1"},
                    }}));
    const Json stored = Json::parse(row("SELECT record_json FROM migration_remap_sources")->at("record_json").get<std::string>());
    EXPECT_EQ(stored["source_values"], Json({{"full_name", "Rina Das"}}));
    EXPECT_EQ(stored["source_fields"], Json({{"full_name", "brrName"}}));
    EXPECT_EQ(stored["raw_source_values"], Json({{"brrName", "Rina Das"}, {"apiXYkey", "kept"}}));
    EXPECT_FALSE(stored.contains("baseline_values"));
    EXPECT_EQ(stored["identity_key"], "1");
    EXPECT_EQ(stored["legacy_target_id"], "m1");
    const auto alias = row("SELECT * FROM migration_remap_aliases");
    ASSERT_TRUE(alias);
    EXPECT_EQ((*alias)["alias_hash"], shelvora::remap::hash(Json("m-001")));
    EXPECT_EQ((*alias)["target_id"], "m1");
    EXPECT_EQ(rows("SELECT * FROM migration_remap_aliases WHERE alias_hash LIKE '%001%'").size(), 0u);
}

TEST_F(RemapStagingTest, AliasesAreCheckedByKindTableAndLength) {
    proveMigration();
    const std::string runId = startRun();
    long long sequence = 0;
    const auto stageOne = [&](const Json& record) {
        const std::string code =
            codeOf("stage", {{"run_id", runId}, {"records", Json::array({record})}, {"sequence", sequence}}, true);
        if (code == "(none)") ++sequence;
        return code;
    };
    EXPECT_EQ(stageOne(copyRecord("1", {}, {{"source_aliases", {{"member_id", "M1"}}}})), "remap_invalid_source_alias");
    EXPECT_EQ(stageOne(copyRecord("1", {}, {{"source_aliases", {{"barcode", "B1"}}}})), "remap_invalid_source_alias");
    EXPECT_EQ(stageOne(copyRecord("1", {}, {{"source_aliases", {{"accession", std::string(256, 'a')}}}})),
              "remap_invalid_request");
    EXPECT_EQ(stageOne(copyRecord("1", {}, {{"source_aliases", {{"accession", " NULL "}}}})), "(none)");
    EXPECT_EQ(count("migration_remap_aliases"), 0);
    EXPECT_EQ(stageOne(copyRecord("2", {}, {{"source_aliases", {{"accession", std::string(255, 'a')}}}})), "(none)");
    // An unresolved target is stored with an empty target id.
    EXPECT_EQ(row("SELECT target_id FROM migration_remap_aliases")->at("target_id"), "");
}

TEST_F(RemapStagingTest, DerivedRecordsResolveThroughTheirParentsMapping) {
    addMember("m1", {.name = "Rina"});
    addMapping("borrowerDetails", "1", "members", "m1");
    exec("INSERT INTO member_field_values (id, tenant_id, member_id, field_key, value_json, display_value, created_at, "
         "updated_at) VALUES ('fv1', ?, 'm1', 'class', '\"7\"', '7', 'x', 'x'), ('fv2', ?, 'm1', 'roll', '\"3\"', '3', 'x', 'x')",
         {kOrg, kOrg});
    const auto resolve = [&](const Json& record) {
        return store().withConnection([&](sqlite::Connection& db) {
            const Json run = {{"id", "r"}, {"tenant_id", kOrg}, {"library_id", "L1"}, {"legacy_run_id", kRun}};
            return shelvora::remap::resolveTarget(db, run, record);
        });
    };
    const Json base = {{"source_table", "borrowerDetails"}, {"source_key", "1"}, {"target_table", "member_field_values"}};
    const Json found = resolve(with(base, {{"discriminators", {{"field_key", "class"}}}}));
    EXPECT_EQ(found["target_id"], "fv1");
    EXPECT_EQ(found["derived"], true);
    EXPECT_EQ(found["mapping"]["target_table"], "members");
    EXPECT_EQ(resolve(base)["reason"], "ambiguous_match");
    EXPECT_EQ(resolve(with(base, {{"discriminators", {{"field_key", "house"}}}}))["reason"], "missing_target");
    EXPECT_EQ(resolve(with(base, {{"discriminators", {{"field_key", nullptr}}}}))["reason"], "missing_target");
    EXPECT_EQ(resolve(with(base, {{"source_table", "itemDetails"}}))["reason"], "unproven_identity");
    EXPECT_EQ(resolve(with(base, {{"source_key", "2"}}))["reason"], "unproven_identity");
    // The member linked to a second library takes its values out of scope too.
    exec("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES ('m1-L2', ?, 'm1', 'L2')", {kOrg});
    EXPECT_EQ(resolve(with(base, {{"discriminators", {{"field_key", "class"}}}}))["reason"], "scope_conflict");
}

TEST_F(RemapStagingTest, ScopeKeepsEveryRecordInsideTheRunsLibrary) {
    addRecord("h1", {.title = "Shared"}, "cat-shared");
    addRecord("h2", {.title = "Shared", .library = "L2"}, "cat-shared");
    addRecord("h3", {.title = "Own"}, "cat-own");
    addCopy("c1", "h3");
    addCopy("c2", "h3", "L2");
    addMapping("itemDetails", "1", "catalogs", "cat-shared");
    addMapping("itemDetails", "2", "catalogs", "cat-own");
    addMapping("itemDetails", "3", "copies", "c2");
    addMapping("itemDetails", "4", "copies", "c-gone");
    exec("UPDATE copies SET deleted_at = 'x' WHERE id = 'c1'");
    addMapping("itemDetails", "5", "copies", "c1");
    const auto reasonOf = [&](const std::string& key, const std::string& table) {
        return store().withConnection([&](sqlite::Connection& db) {
            const Json run = {{"id", "r"}, {"tenant_id", kOrg}, {"library_id", "L1"}, {"legacy_run_id", kRun}};
            const Json answer = shelvora::remap::resolveTarget(
                db, run, {{"source_table", "itemDetails"}, {"source_key", key}, {"target_table", table}});
            return answer.contains("reason") ? answer["reason"].get<std::string>() : "ok";
        });
    };
    EXPECT_EQ(reasonOf("1", "catalogs"), "scope_conflict");
    EXPECT_EQ(reasonOf("2", "catalogs"), "ok");
    EXPECT_EQ(reasonOf("3", "copies"), "scope_conflict");
    EXPECT_EQ(reasonOf("4", "copies"), "missing_target");
    EXPECT_EQ(reasonOf("5", "copies"), "scope_conflict");
    EXPECT_EQ(reasonOf("9", "copies"), "unproven_identity");
}

}  // namespace
}  // namespace shelvora::testing
