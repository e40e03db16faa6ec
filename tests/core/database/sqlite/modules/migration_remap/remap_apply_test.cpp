#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/audit_module.h"
#include "core/database/sqlite/modules/migration_remap/remap_store_fixture.h"
#include "core/database/sqlite/modules/migration_remap/remap_values.h"
#include "core/utils/iso_time.h"
#include "support/fake_clock.h"
#include "support/killed_child.h"

namespace shelvora::testing {
namespace {

using shelvora::remap::present;

const std::string kTitlePath = "local_metadata_json.dataFields.basic.title";
const std::string kPlacePath = "local_metadata_json.dataFields.publication.placeOfPublication";
const auto kApplyStart = std::chrono::sys_days{std::chrono::year(2026) / 12 / 1} + std::chrono::hours(9);

class RemapApplyTest : public RemapStoreTest {
protected:
    RemapApplyTest() : RemapApplyTest(std::make_shared<FakeClock>(kApplyStart)) {}
    explicit RemapApplyTest(std::shared_ptr<FakeClock> fake) : RemapStoreTest(fake), clock(std::move(fake)) {
        addLegacyRun();
        addRecord("h1", {.title = "Gitanjali"});
        addRecord("h2", {.title = "Gora"});
        for (const char* copy : {"c1", "c2", "c3"}) {
            addCopy(copy, "h1");
            exec("UPDATE copies SET shelf_location = 'Shelf B' WHERE id = ?", {copy});
        }
        addMapping("itemDetails", "1", "copies", "c1");
        addMapping("itemDetails", "2", "copies", "c2");
        addMapping("itemDetails", "3", "copies", "c3");
        addMapping("itemDetails", "1", "library_catalogs", "h1");
        addMapping("itemDetails", "2", "library_catalogs", "h2");
    }

    // A ready run whose three copies are proposed back to "Shelf A" (staff moved them after the
    // migration).
    std::string shelfRun(const std::string& key = "key-1") {
        return analysedRun(Json::array({copyRecord("1", {{"shelf_location", "Shelf A"}}),
                                        copyRecord("2", {{"shelf_location", "Shelf A"}}),
                                        copyRecord("3", {{"shelf_location", "Shelf A"}})}),
                           key);
    }
    std::vector<std::string> selectableIds(const std::string& runId) {
        std::vector<std::string> ids;
        for (const auto& item : proposals(runId)) {
            if (item["selectable"] == true) ids.push_back(item["id"].get<std::string>());
        }
        return ids;
    }
    Json previewOf(const std::string& runId, const std::vector<std::string>& ids) {
        return act("preview", {{"run_id", runId}, {"proposal_ids", ids}});
    }
    Json applyOf(const std::string& runId, const Json& preview, const std::string& request = "req-1") {
        return act("apply", {{"run_id", runId},
                             {"preview_id", preview["preview_id"]},
                             {"confirmation", preview["confirmation_code"]},
                             {"request_id", request}});
    }
    std::string applyCode(const std::string& runId, const Json& preview, const Json& more = Json::object()) {
        Json payload = {{"run_id", runId},
                        {"preview_id", preview["preview_id"]},
                        {"confirmation", preview["confirmation_code"]},
                        {"request_id", "req-1"}};
        return codeOf("apply", with(payload, more), true);
    }
    std::string shelfOf(const std::string& copy) {
        return store().withConnection([&](sqlite::Connection& db) {
            return db.queryOne("SELECT shelf_location FROM copies WHERE id = ?", {copy})->at("shelf_location").get<std::string>();
        });
    }
    long long count(const std::string& sql, const sqlite::Params& params = {}) {
        return store().withConnection([&](sqlite::Connection& db) { return db.queryOne(sql, params)->begin()->get<long long>(); });
    }

    std::shared_ptr<FakeClock> clock;
};

TEST_F(RemapApplyTest, PreviewSelectionShapesAndIdsAreRefusedBeforeAnythingIsStored) {
    const std::string runId = shelfRun();
    const auto ids = selectableIds(runId);
    ASSERT_EQ(ids.size(), 3u);
    const struct {
        const char* name;
        Json more;
        const char* code;
    } cases[] = {
        {"no list", Json::object(), "remap_invalid_selection"},
        {"empty list", {{"proposal_ids", Json::array()}}, "remap_invalid_selection"},
        {"repeated id", {{"proposal_ids", {ids[0], ids[0]}}}, "remap_invalid_selection"},
        {"65 characters", {{"proposal_ids", {std::string(65, 'a')}}}, "remap_invalid_request"},
        {"blank id", {{"proposal_ids", {"  "}}}, "remap_invalid_request"},
        {"unknown id", {{"proposal_ids", {std::string(64, 'f')}}}, "remap_invalid_selection"},
        {"all matching without exclusions", {{"selection", "all_matching"}}, "remap_invalid_selection"},
        {"all matching, every finding excluded", {{"selection", "all_matching"}, {"excluded_ids", ids}},
         "remap_invalid_selection"},
        {"all matching, another entity", {{"selection", "all_matching"}, {"excluded_ids", Json::array()}, {"entity", "member"}},
         "remap_invalid_selection"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(codeOf("preview", with({{"run_id", runId}}, test.more), true), test.code) << test.name;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM migration_remap_previews"), 0);

    // Not yet analysed: no preview.
    const std::string started = startRun("key-2");
    EXPECT_EQ(codeOf("preview", {{"run_id", started}, {"proposal_ids", {ids[0]}}}, true), "remap_invalid_stage");
}

TEST_F(RemapApplyTest, PreviewFreezesTheSelectionBehindASixDigitCodeForFifteenMinutes) {
    const std::string runId = shelfRun();
    const Json all = act("preview", {{"run_id", runId}, {"selection", "all_matching"}, {"excluded_ids", Json::array()}});
    EXPECT_EQ(all["total"], 3);
    ASSERT_EQ(all["items"].size(), 3u);
    EXPECT_EQ(all["items"][0]["source_key"], "1");
    EXPECT_EQ(all["items"][0]["proposed"], present("Shelf A"));
    const std::string code = all["confirmation_code"].get<std::string>();
    ASSERT_EQ(code.size(), 6u);
    EXPECT_GE(std::stoi(code), 100000);
    EXPECT_EQ(all["expires_at"], formatUtcIsoTimeMillis(kApplyStart + std::chrono::minutes(15)));

    const auto ids = selectableIds(runId);
    const Json some = act("preview", {{"run_id", runId}, {"selection", "all_matching"}, {"excluded_ids", {ids[1]}}});
    EXPECT_EQ(some["total"], 2);
    // Nothing is written to the records by a preview.
    EXPECT_EQ(shelfOf("c1"), "Shelf B");
}

TEST_F(RemapApplyTest, ApplyWritesTheRecordsOnceWithAuditBaselinesAndTheRecordsOwnHistory) {
    const std::string runId = shelfRun();
    const auto ids = selectableIds(runId);
    const Json preview = previewOf(runId, ids);
    const Json result = applyOf(runId, preview);
    EXPECT_EQ(result["applied"], 3);
    EXPECT_EQ(result["already_applied"], 0);
    EXPECT_EQ(result["run"]["status"], "completed");
    for (const char* copy : {"c1", "c2", "c3"}) EXPECT_EQ(shelfOf(copy), "Shelf A");
    EXPECT_EQ(count("SELECT COUNT(*) FROM migration_remap_audit WHERE outcome = 'applied'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM migration_remap_baselines WHERE legacy_run_id = ? AND value_json = ?",
                    {kRun, present("Shelf A").dump()}),
              3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM migration_remap_proposals WHERE run_id = ? AND status = 'applied' AND "
                    "selectable = 0",
                    {runId}),
              3);
    // "View history" of the copy shows the correction.
    const auto trail = store().audit().getAuditLogRows("c1", "collection_item");
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_NE(trail[0]["old_values"].dump().find("Shelf B"), std::string::npos) << trail[0].dump();
    EXPECT_NE(trail[0]["new_values"].dump().find("Shelf A"), std::string::npos);

    // A repeat, even with a new request id, a wrong code or after expiry, answers the stored result
    // and writes nothing.
    exec("UPDATE copies SET shelf_location = 'Shelf C' WHERE id = 'c1'");
    clock->advance(std::chrono::hours(2));
    EXPECT_EQ(act("apply", {{"run_id", runId}, {"preview_id", preview["preview_id"]}, {"confirmation", "000000"},
                            {"request_id", "req-2"}}),
              result);
    EXPECT_EQ(shelfOf("c1"), "Shelf C");
    EXPECT_EQ(count("SELECT COUNT(*) FROM migration_remap_audit"), 3);

    // The analysis now knows the applied value: the staff edit to "Shelf C" is theirs.
    EXPECT_EQ(verdict(shelfRun("key-2"), "shelf_location"), "equal/equal");
}

TEST_F(RemapApplyTest, ApplyRefusesAWrongCodeAnExpiredPreviewAndAReusedRequestId) {
    const std::string runId = shelfRun();
    const auto ids = selectableIds(runId);
    const Json first = previewOf(runId, {ids[0]});
    const std::string wrong = first["confirmation_code"] == "123456" ? "654321" : "123456";
    EXPECT_EQ(applyCode(runId, first, {{"confirmation", wrong}}), "remap_confirmation_required");
    EXPECT_EQ(applyCode(runId, first, {{"request_id", " "}}), "remap_invalid_request");
    EXPECT_EQ(applyCode(runId, first, {{"preview_id", "nope"}}), "remap_invalid_preview");

    // Exactly at the expiry the code still holds, with blanks around it.
    clock->advance(std::chrono::minutes(15));
    const Json done = act("apply", {{"run_id", runId},
                                    {"preview_id", first["preview_id"]},
                                    {"confirmation", " " + first["confirmation_code"].get<std::string>() + " "},
                                    {"request_id", "req-1"}});
    EXPECT_EQ(done["applied"], 1);

    const Json second = previewOf(runId, {ids[1]});
    EXPECT_EQ(applyCode(runId, second), "remap_idempotency_conflict");
    clock->advance(std::chrono::minutes(15) + std::chrono::milliseconds(1));
    EXPECT_EQ(applyCode(runId, second, {{"request_id", "req-2"}}), "remap_preview_expired");
    EXPECT_EQ(shelfOf("c2"), "Shelf B");
}

TEST_F(RemapApplyTest, AValueAlreadyInPlaceIsAuditedAsAlreadyAppliedAndAStaleRecordRefusesTheApply) {
    const std::string runId = shelfRun();
    const auto ids = selectableIds(runId);
    const Json preview = previewOf(runId, ids);
    exec("UPDATE copies SET shelf_location = 'Shelf A' WHERE id = 'c1'");
    const Json result = applyOf(runId, preview);
    EXPECT_EQ(result["applied"], 2);
    EXPECT_EQ(result["already_applied"], 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM migration_remap_audit WHERE outcome = 'already_applied'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM migration_remap_proposals WHERE run_id = ? AND status = 'applied'", {runId}), 3);

    // A record changed by staff after its preview: nothing is written, the preview stays open.
    const std::string again = analysedRun(Json::array({copyRecord("2", {{"shelf_location", "Shelf D"}})}), "key-2");
    const Json open = previewOf(again, selectableIds(again));
    exec("UPDATE copies SET shelf_location = 'Shelf E' WHERE id = 'c2'");
    EXPECT_EQ(applyCode(again, open), "remap_stale_preview");
    EXPECT_EQ(count("SELECT COUNT(*) FROM migration_remap_previews WHERE id = ? AND applied_at IS NULL",
                    {open["preview_id"].get<std::string>()}),
              1);
}

TEST_F(RemapApplyTest, TwoPathsOfOneJsonColumnLandInOneUpdateAndEqualProposalsForOneFieldAreAccepted) {
    exec("UPDATE library_catalogs SET local_metadata_json = ? WHERE id = 'h1'",
         {Json{{"dataFields", {{"basic", {{"title", "Old"}}}}}}.dump()});
    const Json record = {{"source_table", "itemDetails"}, {"source_key", "1"}, {"target_table", "library_catalogs"},
                         {"source_values", {{kTitlePath, "Gitanjali"}, {kPlacePath, "Dhaka"}}}};
    const std::string runId = analysedRun(Json::array({record}));
    const auto ids = selectableIds(runId);
    ASSERT_EQ(ids.size(), 2u);
    // The second run proposes the same title for the same record.
    const std::string twin = analysedRun(Json::array({record}), "key-2");
    EXPECT_EQ(previewOf(twin, selectableIds(twin))["total"], 2);

    EXPECT_EQ(applyOf(runId, previewOf(runId, ids))["applied"], 2);
    const Json metadata = Json::parse(store().withConnection([&](sqlite::Connection& db) {
        return db.queryOne("SELECT local_metadata_json FROM library_catalogs WHERE id = 'h1'")->at("local_metadata_json").get<std::string>();
    }));
    EXPECT_EQ(metadata["dataFields"]["basic"]["title"], "Gitanjali");
    EXPECT_EQ(metadata["dataFields"]["publication"]["placeOfPublication"], "Dhaka");
}

TEST_F(RemapApplyTest, MovingACopyToAnotherCatalogueRecordRefreshesBothRecordsSummaries) {
    const std::string runId = analysedRun(Json::array({copyRecord("1", {{"library_catalog_id", "h2"}})}));
    EXPECT_EQ(applyOf(runId, previewOf(runId, selectableIds(runId)))["applied"], 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM copies WHERE library_catalog_id = 'h2'"), 1);
    if (store().withConnection([](sqlite::Connection& db) { return db.tableExists("library_catalog_copy_summaries"); })) {
        EXPECT_EQ(count("SELECT COALESCE(SUM(total_copies), 0) FROM library_catalog_copy_summaries WHERE library_catalog_id = 'h2'"),
                  1);
    }
}

// What an apply leaves behind, without the ids it draws at random.
std::string applyState(SqliteDatabase& store) {
    return store.withConnection([](sqlite::Connection& db) {
        std::string text;
        const auto add = [&](const std::string& sql) {
            for (const auto& row : db.query(sql)) text += row.dump() + "\n";
        };
        add("SELECT id, shelf_location, updated_at FROM copies ORDER BY id");
        add("SELECT proposal_id, preview_id, target_id, field, before_json, after_json, outcome, created_at "
            "FROM migration_remap_audit ORDER BY proposal_id");
        add("SELECT id, status, selectable, updated_at FROM migration_remap_proposals ORDER BY id");
        add("SELECT * FROM migration_remap_baselines ORDER BY target_table, target_id, field");
        add("SELECT id, status, updated_at FROM migration_remap_runs ORDER BY id");
        add("SELECT id, applied_at, request_id, result_json FROM migration_remap_previews ORDER BY id");
        add("SELECT auditable_type, auditable_id, old_values, new_values FROM audit_logs ORDER BY auditable_id");
        if (db.tableExists("library_catalog_copy_summaries")) {
            add("SELECT * FROM library_catalog_copy_summaries ORDER BY library_catalog_id");
        }
        return text;
    });
}

TEST_F(RemapApplyTest, AKillAtAnyMomentOfAnApplyLeavesAllOrNothingAndTheRerunEndsAsACleanRun) {
    const std::string runId = shelfRun();
    const Json preview = previewOf(runId, selectableIds(runId));
    const std::filesystem::path file = *store().databasePath();
    const std::filesystem::path pristine = file.parent_path() / "pristine.sqlite";
    const std::filesystem::path log = file.parent_path() / "moments.txt";
    const std::string before = applyState(store());
    store().close();
    std::filesystem::copy_file(file, pristine);
    const auto restore = [&] {
        store().close();
        std::filesystem::copy_file(pristine, file, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(file.string() + "-wal");
        std::filesystem::remove(file.string() + "-shm");
        store().init();
        signInAdministrator();
    };
    // The apply in a child with a store of its own on the same clock, killed at the `killAt`-th moment.
    const auto applyInChild = [&](int killAt) {
        store().close();
        const auto child = runInKilledChild(log, killAt, [](std::string_view) { return true; },
                                            [&](const CrashMoment& seam) {
            auto options = storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA));
            options.clock = clock;
            SqliteDatabase db(std::move(options));
            db.init();
            db.setCurrentActorContext(true, {}, std::string(kActor));
            db.migrationRemap().setCrashPointForTesting(seam);
            db.migrationRemap().migrationRemap("apply", with(scope(), {{"run_id", runId},
                                                                       {"preview_id", preview["preview_id"]},
                                                                       {"confirmation", preview["confirmation_code"]},
                                                                       {"request_id", "req-1"}}));
        });
        store().init();
        signInAdministrator();
        return child;
    };

    store().init();
    signInAdministrator();
    const auto clean = applyInChild(0);
    ASSERT_FALSE(clean.killed) << clean.status;
    ASSERT_EQ(clean.moments.back(), "committed");
    ASSERT_EQ(std::count(clean.moments.begin(), clean.moments.end(), "record"), 3);
    const std::string done = applyState(store());
    const Json result = applyOf(runId, preview);
    ASSERT_EQ(result["applied"], 3);
    ASSERT_NE(done, before);
    restore();

    for (std::size_t killAt = 1; killAt <= clean.moments.size(); ++killAt) {
        const std::string at = clean.moments[killAt - 1] + " (moment " + std::to_string(killAt) + ")";
        const auto child = applyInChild(static_cast<int>(killAt));
        ASSERT_TRUE(child.killed) << at;
        if (child.moments.back() == "committed") {
            EXPECT_EQ(applyState(store()), done) << at;
        } else {
            EXPECT_EQ(applyState(store()), before) << at;
            EXPECT_EQ(count("SELECT COUNT(*) FROM migration_remap_previews WHERE applied_at IS NULL"), 1) << at;
        }
        // The rerun answers as the clean run did and leaves what it left.
        EXPECT_EQ(applyOf(runId, preview), result) << at;
        EXPECT_EQ(applyState(store()), done) << at;
        restore();
    }
}

// The review report holds every finding of the run with its values and status, and the outcome
// of the apply that reached it; before an apply it is the findings themselves.
TEST_F(RemapApplyTest, ReportPagesTheRunsFindingsWithTheirValuesAndOutcomes) {
    const std::string runId = shelfRun();
    const auto ids = selectableIds(runId);
    ASSERT_EQ(ids.size(), 3u);
    const long long findings = count("SELECT COUNT(*) FROM migration_remap_proposals WHERE run_id = ?", {runId});
    const Json before = act("report", {{"run_id", runId}, {"per_page", 500}});
    EXPECT_EQ(before["per_page"], 100);
    EXPECT_EQ(before["total"], findings);
    EXPECT_EQ(before["items"].size(), static_cast<std::size_t>(findings));
    EXPECT_TRUE(before["next_after"].is_null());

    applyOf(runId, previewOf(runId, {ids[0], ids[2]}));
    // Two at a time, each page after the last finding read, until none is left: every finding
    // once, in the findings' order.
    std::map<std::string, Json> read;
    std::vector<std::vector<std::string>> order;
    Json after = nullptr;
    for (int page = 0; page < 10; ++page) {
        Json payload{{"run_id", runId}, {"per_page", 2}};
        if (!after.is_null()) payload["after"] = after;
        const Json answer = act("report", payload);
        for (const auto& item : answer["items"]) {
            EXPECT_TRUE(read.emplace(item["id"].get<std::string>(), item).second);
            std::vector<std::string> key;
            for (const char* name : {"source_table", "source_key", "target_table", "field", "id"}) {
                key.push_back(item[name].get<std::string>());
            }
            order.push_back(std::move(key));
        }
        after = answer["next_after"];
        if (after.is_null()) break;
    }
    ASSERT_EQ(read.size(), static_cast<std::size_t>(findings));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // A page after a finding the run does not hold is refused, not an empty end of the report.
    EXPECT_EQ(codeOf("report", {{"run_id", runId}, {"after", "no-such-finding"}}, true), "remap_invalid_request");
    for (const auto& id : ids) {
        const Json& item = read.at(id);
        EXPECT_EQ(item["source_value"], present("Shelf A")) << id;
        EXPECT_EQ(item["proposed"], present("Shelf A")) << id;
        EXPECT_EQ(item["current"], present("Shelf B")) << id;
        const bool applied = id == ids[0] || id == ids[2];
        EXPECT_EQ(item.value("outcome", Json()), applied ? Json("applied") : Json()) << id;
        EXPECT_EQ(item["status"], applied ? "applied" : "baseline_unknown") << id;
    }
    EXPECT_EQ(codeOf("report", {{"run_id", "nope"}}, true), "remap_not_found");
}

}  // namespace
}  // namespace shelvora::testing
