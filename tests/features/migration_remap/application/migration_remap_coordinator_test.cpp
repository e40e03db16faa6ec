#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "features/migration_remap/application/migration_remap_coordinator.h"
#include "features/migration_remap/application/migration_remap_source_service.h"
#include "features/migration_remap/application/scripted_remap_repository.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = MigrationRemapCoordinator::Json;
using testing::ScriptedRemapRepository;
const std::string kFingerprint(64, 'b');

Json packageHeader(long long count) {
    return {{"format", "shelvora-remap-v1"},
            {"source_fingerprint", kFingerprint},
            {"source_file_name", "library.sl3"},
            {"legacy_run", {{"id", "lm_run_1"}, {"status", "completed"}, {"source_fingerprint", kFingerprint}}},
            {"field_mappings",
             Json::array({{{"source_table", "itemDetails"},
                           {"target_table", "copies"},
                           {"target_field", "shelf_location"},
                           {"source_field_labels", Json::object()},
                           {"source_fields", {"itemLocation", "rackNo", "itemImage", "bad name"}},
                           {"suggested_source_field", "itemLocation"},
                           {"value_type", "text"}}})},
            {"record_count", count}};
}

Json copyRecord(int key) {
    return {{"source_table", "itemDetails"},
            {"source_key", std::to_string(key)},
            {"target_table", "copies"},
            {"source_values", {{"shelf_location", "Shelf " + std::to_string(key)}}},
            {"source_fields", {{"shelf_location", "itemLocation"}}},
            {"raw_source_values", {{"itemLocation", "Shelf " + std::to_string(key)}, {"rackNo", "R" + std::to_string(key)}}}};
}

Json finding(const std::string& id, const std::string& status = "safe_change", bool selectable = true) {
    return {{"id", id}, {"status", status}, {"selectable", selectable}};
}

// A remap service that stages whatever it is sent and analyses it in rounds of `perRound`.
struct FakeRemapService {
    long long staged = 0;
    long long analysed = 0;
    long long perRound = 250;
    bool stall = false;
    // Rounds the run stays "analyzing" after its last record (the store finishing the run).
    long long finishingRounds = 0;
    Json findingsAnswer = Json{{"items", Json::array()}, {"total", 0}, {"selectable_total", 0}};
    std::function<void(const std::string&, const Json&)> onCall;

    Json operator()(const std::string& action, const Json& payload) {
        if (onCall) onCall(action, payload);
        if (action == "eligibility")
            return {{"runs", Json::array({{{"id", "old-run"}, {"status", "completed"}}})},
                    {"collection_field_recovery", false}};
        if (action == "start") return {{"run", {{"id", "run-1"}, {"status", "staged"}, {"processed", 0}, {"total", 0}}}};
        if (action == "stage") {
            staged += static_cast<long long>(payload["records"].size());
            return {{"run", {{"id", "run-1"}, {"status", "staged"}}}};
        }
        if (action == "analyze") {
            const bool finishing = analysed >= staged && finishingRounds > 0;
            if (finishing) --finishingRounds;
            if (!stall && !finishing) analysed = std::min(staged, analysed + perRound);
            const bool done = analysed >= staged && finishingRounds == 0;
            return {{"run", {{"id", "run-1"}, {"status", done ? "ready" : "analyzing"}, {"processed", analysed},
                             {"total", staged}}}};
        }
        if (action == "findings") return findingsAnswer;
        if (action == "cancel") return {{"run", {{"id", "run-1"}, {"status", "cancelled"}}}};
        if (action == "preview")
            return {{"preview_id", "pv-1"}, {"confirmation_code", "123456"}, {"proposal_count", 2}};
        if (action == "apply") return {{"run", {{"id", "run-1"}, {"status", "completed"}}}, {"applied", 2},
                                       {"already_applied", 1}};
        throw MigrationRemapException("remap_unknown_action");
    }
};

// A legacy source that produces `count` copy records and counts its closings.
class FakeSourceService final : public MigrationRemapSourceService {
public:
    explicit FakeSourceService(long long count) : MigrationRemapSourceService(nullptr), _count(count) {}

    std::shared_ptr<PreparedMigrationRemapSource> prepare(const std::string&,
                                                          std::shared_ptr<MigrationRemapRepository> repository) override {
        auto prepared = std::make_shared<PreparedMigrationRemapSource>();
        prepared->repository = std::move(repository);
        prepared->header = packageHeader(_count);
        return prepared;
    }
    void records(PreparedMigrationRemapSource&, const RecordSink& sink) override {
        for (long long i = 1; i <= _count; ++i) {
            if (!sink(copyRecord(static_cast<int>(i)))) return;
        }
    }
    void close(PreparedMigrationRemapSource& prepared) override {
        if (!prepared.closed) ++closed;
        prepared.closed = true;
    }
    std::atomic<int> closed{0};

private:
    long long _count;
};

class MigrationRemapCoordinatorTest : public ::testing::Test {
protected:
    MigrationRemapCoordinatorTest()
        : repository(std::make_shared<ScriptedRemapRepository>([this](const std::string& a, const Json& p) {
              return service(a, p);
          })),
          source(std::make_shared<FakeSourceService>(600)),
          coordinator(std::make_shared<MigrationRemapCoordinator>(repository, source)) {
        coordinator->setListener([this] { ++notifications; });
    }

    std::string writePackage(long long promised, int records, const std::string& name = "package.jsonl") {
        const auto path = (dir.path() / name).string();
        std::ofstream out(path, std::ios::binary);
        out << packageHeader(promised).dump() << "\n";
        for (int i = 1; i <= records; ++i) out << copyRecord(i).dump() << "\n";
        return path;
    }
    std::string error() const { return coordinator->state().error.value_or("(none)"); }

    testing::TemporaryDirectory dir;
    FakeRemapService service;
    std::shared_ptr<ScriptedRemapRepository> repository;
    std::shared_ptr<FakeSourceService> source;
    std::shared_ptr<MigrationRemapCoordinator> coordinator;
    std::atomic<int> notifications{0};
};

TEST_F(MigrationRemapCoordinatorTest, APackageIsStagedInBatchesAnalysedAndItsFindingsLoaded) {
    service.findingsAnswer = {{"items", Json::array({finding("p1"), finding("p2", "equal", false)})},
                              {"total", 2}, {"selectable_total", 1}, {"page", 0}, {"per_page", 30}};
    coordinator->choosePackage(writePackage(600, 600));
    ASSERT_EQ(error(), "(none)");
    EXPECT_EQ(coordinator->state().recordCount, 600);
    coordinator->analyze();
    const auto state = coordinator->state();
    EXPECT_EQ(error(), "(none)");
    EXPECT_EQ(state.phase, "");
    const auto stages = repository->callsOf("stage");
    ASSERT_EQ(stages.size(), 4u);
    EXPECT_EQ(stages[0]["records"].size(), 250u);
    EXPECT_EQ(stages[1]["records"].size(), 250u);
    EXPECT_EQ(stages[2]["records"].size(), 100u);
    EXPECT_EQ(stages[3]["records"].size(), 0u);
    EXPECT_EQ(stages[3]["final_batch"], true);
    EXPECT_EQ(stages[3]["sequence"], 3);
    EXPECT_EQ(repository->callsOf("analyze").size(), 3u);
    EXPECT_EQ(repository->callsOf("start")[0]["record_count"], 600);
    EXPECT_EQ(repository->callsOf("start")[0]["legacy_run_id"], "lm_run_1");
    EXPECT_EQ(state.items.size(), 2u);
    // A findings page of 0 and a page size outside the choices leave page and size alone.
    EXPECT_EQ(state.page, 1);
    EXPECT_EQ(state.perPage, 25);
    EXPECT_TRUE(repository->callsOf("cancel").empty());
    EXPECT_GT(notifications, 5);
}

TEST_F(MigrationRemapCoordinatorTest, SourcesThatBreakTheirPromiseEndTheRunAndCancelIt) {
    const struct {
        long long promised;
        int records;
        const char* code;
    } cases[] = {{10, 11, "invalid_source_package"}, {10, 9, "invalid_source_package"}};
    for (const auto& c : cases) {
        auto fresh = std::make_shared<MigrationRemapCoordinator>(repository, source);
        fresh->choosePackage(writePackage(c.promised, c.records, "p" + std::to_string(c.records) + ".jsonl"));
        fresh->analyze();
        EXPECT_EQ(fresh->state().error.value_or("(none)"), c.code) << c.records;
    }
    EXPECT_EQ(repository->callsOf("cancel").size(), 2u);
    EXPECT_EQ(repository->callsOf("cancel")[0]["run_id"], "run-1");

    // The package changed on disk after it was chosen.
    const auto path = writePackage(3, 3, "changed.jsonl");
    coordinator->choosePackage(path);
    std::ofstream(path, std::ios::binary) << packageHeader(4).dump() << "\n";
    coordinator->analyze();
    EXPECT_EQ(error(), "source_manifest_changed");

    // An analysis that stops making progress.
    coordinator->choosePackage(writePackage(600, 600, "stall.jsonl"));
    service.perRound = 100;
    service.onCall = [this](const std::string& action, const Json&) {
        if (action == "analyze" && service.analysed >= 200) service.stall = true;
    };
    coordinator->analyze();
    EXPECT_EQ(error(), "analysis_incomplete");
    EXPECT_EQ(repository->callsOf("cancel").size(), 4u);

    // After its last record the store may keep the run "analyzing" for a few rounds while it
    // finishes it; one that never finishes still ends the analysis.
    service.onCall = nullptr;
    service.stall = false;
    service.analysed = 0;
    service.staged = 0;
    service.perRound = 250;
    service.finishingRounds = 5;
    coordinator->choosePackage(writePackage(600, 600, "finishing.jsonl"));
    const std::size_t before = repository->callsOf("analyze").size();
    coordinator->analyze();
    EXPECT_EQ(coordinator->state().error.value_or("(none)"), "(none)");
    EXPECT_EQ(repository->callsOf("analyze").size() - before, 3u + 5u);
    EXPECT_EQ(repository->callsOf("cancel").size(), 4u);

    service.analysed = 0;
    service.staged = 0;
    service.finishingRounds = 1000000;
    coordinator->choosePackage(writePackage(20, 20, "never.jsonl"));
    coordinator->analyze();
    EXPECT_EQ(error(), "analysis_incomplete");
    EXPECT_EQ(repository->callsOf("cancel").size(), 5u);
}

TEST_F(MigrationRemapCoordinatorTest, SelectionSurvivesPagingAndEntitySwitches) {
    service.findingsAnswer = {{"items", Json::array({finding("p1"), finding("p2"), finding("p3", "equal", false)})},
                              {"total", 120}, {"selectable_total", 120}};
    coordinator->selectRun({{"id", "run-1"}, {"status", "ready"}});
    coordinator->findings(std::nullopt, 3);
    ASSERT_EQ(coordinator->state().page, 3);
    const auto items = coordinator->state().items;
    coordinator->selectVisible(items, true);
    EXPECT_EQ(coordinator->state().selected, (std::set<std::string>{"p1", "p2"}));

    coordinator->selectEntity("member");
    EXPECT_EQ(coordinator->state().entity, "member");
    EXPECT_EQ(coordinator->state().page, 1);
    EXPECT_TRUE(coordinator->state().selected.empty());
    EXPECT_EQ(repository->callsOf("findings").back()["entity"], "member");
    coordinator->selectEntity("collection");
    EXPECT_EQ(coordinator->state().page, 3);
    EXPECT_EQ(coordinator->state().selected, (std::set<std::string>{"p1", "p2"}));
    EXPECT_EQ(repository->callsOf("findings").back()["page"], 3);

    coordinator->selectAllMatching();
    for (const char* id : {"a", "b", "c", "d", "e"}) coordinator->select(finding(id), false);
    EXPECT_EQ(coordinator->state().selectedCount(), 115);
    auto state = coordinator->state();
    for (int i = 0; i < 130; ++i) state.excluded.insert("x" + std::to_string(i));
    EXPECT_EQ(state.selectedCount(), 0);

    coordinator->select(finding("z", "equal", true), true);  // not a selectable status
    EXPECT_EQ(coordinator->state().excluded.size(), 5u);
    coordinator->previewSelected();
    const auto preview = repository->callsOf("preview").back();
    EXPECT_EQ(preview["selection"], "all_matching");
    EXPECT_EQ(preview["excluded_ids"].size(), 5u);
    // Another status leaves all matching but keeps the picked ids.
    coordinator->findings(std::string("safe_change"));
    EXPECT_FALSE(coordinator->state().allMatching);
    EXPECT_TRUE(coordinator->state().excluded.empty());
}

TEST_F(MigrationRemapCoordinatorTest, ApplyNeedsThePreviewsCode) {
    service.findingsAnswer = {{"items", Json::array({finding("p1")})}, {"total", 1}, {"selectable_total", 1}};
    coordinator->selectRun({{"id", "run-1"}, {"status", "ready"}});
    coordinator->select(finding("p1"), true);
    coordinator->previewSelected();
    ASSERT_TRUE(coordinator->state().preview.is_object());

    coordinator->apply("123457");
    EXPECT_EQ(error(), "confirmation_required");
    EXPECT_TRUE(coordinator->state().preview.is_object());
    EXPECT_TRUE(repository->callsOf("apply").empty());

    coordinator->apply("  123456 \t");
    const auto state = coordinator->state();
    EXPECT_EQ(error(), "(none)");
    EXPECT_TRUE(state.applyCompleted);
    EXPECT_EQ(state.appliedCount, 2);
    EXPECT_EQ(state.alreadyAppliedCount, 1);
    EXPECT_TRUE(state.selected.empty());
    EXPECT_TRUE(state.preview.is_null());
    const auto apply = repository->callsOf("apply").back();
    EXPECT_EQ(apply["confirmation"], "123456");
    EXPECT_EQ(apply["preview_id"], "pv-1");
    EXPECT_EQ(apply["request_id"].get<std::string>().size(), 36u);
}

TEST_F(MigrationRemapCoordinatorTest, AFailedApplyClearsTheSelectionAndStoreCodesLoseTheirPrefix) {
    coordinator->selectRun({{"id", "run-1"}, {"status", "ready"}});
    coordinator->select(finding("p1"), true);
    coordinator->previewSelected();
    service.onCall = [](const std::string& action, const Json&) {
        if (action == "apply") throw MigrationRemapException("remap_stale_preview");
    };
    coordinator->apply("123456");
    EXPECT_EQ(error(), "stale_preview");
    EXPECT_TRUE(coordinator->state().selected.empty());
    EXPECT_TRUE(coordinator->state().preview.is_null());
    service.onCall = [](const std::string& action, const Json&) {
        if (action == "findings") throw std::runtime_error("disk I/O error at /secret/path");
    };
    coordinator->refresh();
    EXPECT_EQ(error(), "request_failed");
}

TEST_F(MigrationRemapCoordinatorTest, OneOperationAtATimeAndCancelStopsStaging) {
    coordinator->prepareLegacy("/library.sl3");
    ASSERT_TRUE(coordinator->state().legacySourcePrepared);
    int refreshesDuringAnalysis = 0;
    service.onCall = [&](const std::string& action, const Json& payload) {
        if (action == "stage" && payload["sequence"] == 1) {
            const auto before = repository->calls().size();
            coordinator->refresh();  // ignored: the analysis runs
            refreshesDuringAnalysis += static_cast<int>(repository->calls().size() - before);
            coordinator->cancel();
        }
    };
    coordinator->analyze();
    EXPECT_EQ(refreshesDuringAnalysis, 0);
    EXPECT_EQ(error(), "cancelled");
    EXPECT_EQ(repository->callsOf("stage").size(), 2u);
    EXPECT_EQ(repository->callsOf("cancel").size(), 1u);
    EXPECT_EQ(repository->cancelPendingCalls, 1);
    coordinator->cancel();  // nothing runs: ignored
    EXPECT_EQ(repository->cancelPendingCalls, 1);
}

TEST_F(MigrationRemapCoordinatorTest, DisposeDuringStagingStopsSilentlyAndClosesTheSource) {
    coordinator->prepareLegacy("/library.sl3");
    service.onCall = [&](const std::string& action, const Json&) {
        if (action == "stage") {
            coordinator->dispose();
            notifications = 0;
        }
    };
    coordinator->analyze();
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(repository->callsOf("stage").size(), 1u);
    EXPECT_EQ(repository->callsOf("cancel").size(), 1u);
    EXPECT_EQ(source->closed, 1);
    EXPECT_EQ(coordinator->state().phase, "staging");  // the state is left as it was
    coordinator->load();  // disposed: nothing happens
    EXPECT_TRUE(repository->callsOf("eligibility").empty());
}

TEST_F(MigrationRemapCoordinatorTest, MappingChoicesApplyToTheStagedRecords) {
    coordinator->choosePackage(writePackage(3, 3));
    const Json mapping = coordinator->sourceMappings().at(0);
    EXPECT_EQ(MigrationRemapCoordinator::safeColumns(mapping), (std::vector<std::string>{"itemLocation", "rackNo"}));
    EXPECT_EQ(coordinator->mappingsFor("collection").size(), 1u);
    EXPECT_TRUE(coordinator->mappingsFor("member").empty());
    coordinator->chooseMapping(mapping, "itemImage");  // not a safe column
    EXPECT_TRUE(coordinator->state().mappingChoices.empty());
    coordinator->chooseMapping(mapping, "rackNo");
    EXPECT_EQ(coordinator->state().mappingChoices, (Json{{"itemDetails:copies", {{"shelf_location", "rackNo"}}}}));
    coordinator->analyze();
    const auto stages = repository->callsOf("stage");
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages[0]["records"][1]["source_values"]["shelf_location"], "R2");
    EXPECT_EQ(stages[0]["records"][1]["source_fields"]["shelf_location"], "rackNo");
    coordinator->chooseMapping(mapping, "");  // a run is selected now: ignored
    EXPECT_FALSE(coordinator->state().mappingChoices.empty());
}

TEST_F(MigrationRemapCoordinatorTest, LoadPicksTheFirstRunOfTheHistory) {
    coordinator->load();
    EXPECT_EQ(coordinator->state().run["id"], "old-run");
    EXPECT_EQ(repository->callsOf("findings").at(0)["run_id"], "old-run");
    coordinator->analyze(true);  // recovery is not offered
    EXPECT_EQ(error(), "source_invalid");  // no source chosen comes first
    coordinator->choosePackage(writePackage(1, 1));
    coordinator->analyze(true);
    EXPECT_EQ(error(), "invalid_request");
    EXPECT_TRUE(repository->callsOf("start").empty());
}

TEST(MigrationRemapMappingRulesTest, WhichMappingsStaffMayRepoint) {
    const auto mapping = [](const std::string& table, const std::string& field, const std::string& type,
                            const Json& columns = Json{"colA"}) {
        return Json{{"source_table", "itemDetails"}, {"target_table", table}, {"target_field", field},
                    {"value_type", type}, {"source_fields", columns},
                    {"source_field_labels", {{"colA", "  Translator "}, {"colB", " "}}}};
    };
    const struct {
        Json mapping;
        bool text;
        bool configurable;
        const char* section;
    } cases[] = {
        {mapping("library_catalogs", "local_metadata_json.dataFields.basic.title", "text"), true, true, "collection"},
        {mapping("library_catalogs", "local_metadata_json.dataFields.basic.isbn13", "text"), false, false, "collection"},
        {mapping("library_catalogs", "material_type_key", "normalized_collection"), false, true, "collection"},
        {mapping("library_catalogs", "material_type_key", "normalized_collection", Json{"itemImage"}), false, false,
         "collection"},
        {mapping("catalogs", "cover_url", "media", Json{"itemImage"}), false, false, "collection"},
        {mapping("members", "profile_image", "media", Json{"brrImage"}), false, false, "member"},
        {mapping("members", "email", "email"), false, true, "member"},
        {mapping("members", "email", "text"), false, false, "member"},
        {mapping("members", "full_name", "text"), true, true, "member"},
        {mapping("membership_plans", "name", "text"), true, true, "member"},
        {mapping("collection_material_types", "name", "text"), true, true, "collection"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapping.dump());
        EXPECT_EQ(MigrationRemapCoordinator::isTextMapping(c.mapping), c.text);
        EXPECT_EQ(MigrationRemapCoordinator::isConfigurableMapping(c.mapping), c.configurable);
        EXPECT_EQ(MigrationRemapCoordinator::mappingSection(c.mapping), c.section);
    }
    const Json cover = mapping("catalogs", "cover_url", "media", Json{"itemImage", "imagePath", "brrImage", "apiKey"});
    EXPECT_EQ(MigrationRemapCoordinator::safeColumns(cover), (std::vector<std::string>{"itemImage", "imagePath"}));
    const Json columns = mapping("copies", "shelf_location", "text",
                                 Json{"rackNo", "rackNo", "userPassword", "api_key", "private_note", "9lives", "a b"});
    EXPECT_EQ(MigrationRemapCoordinator::safeColumns(columns), (std::vector<std::string>{"rackNo"}));
    EXPECT_EQ(MigrationRemapCoordinator::sourceColumnLabel(columns, "colA"), "Translator");
    EXPECT_EQ(MigrationRemapCoordinator::sourceColumnLabel(columns, "colB"), "colB");
    EXPECT_EQ(MigrationRemapCoordinator::mappingGroup(columns), "itemDetails:copies");
    for (const auto& [value, expected] : std::vector<std::pair<Json, long long>>{
             {Json(5), 5}, {Json("12"), 12}, {Json("5.0"), 0}, {Json(5.0), 0}, {Json("x"), 0}, {Json(nullptr), 0}}) {
        EXPECT_EQ(MigrationRemapCoordinator::integer(value), expected) << value.dump();
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
