// The MARC import repository in local mode on a file of 100,000 ISO 2709 MARC-8 records.
// Goals: staging the file (reader, mapping, appends of 25 rows, finalisation) within 90 s on
// 2 cores with memory flat; importing the rows 25 a call (the per-row path of MARC rows) within
// 15 minutes for all 100,000 (BM_MarcImportHundredThousandToTheLastRow runs them to the last row;
// the step benchmarks give the first calls' rows a second); the report of 100,000 rows written
// within 10 s. Run with `--benchmark_filter=Marc`; the counters
// give the peak resident size before and after staging.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_store.h"
#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"
#include "core/utils/background_executor.h"
#include "features/collection_manager/data/marc_import_repository.h"
#include "local_collection_backend.h"
#include "support/marc_record_writer.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using testing::marcDataField;
using testing::marcIsoRecord;

constexpr const char* kTenant = "local-organization";
constexpr int kRecords = 100000;

long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// `records` distinct catalogue-like records: control number, author and title with MARC-8
// accents, imprint, subjects and a note; about 350 bytes each.
std::filesystem::path marcFixture(int records = kRecords) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("shelvora-marc-import-" + std::to_string(records) + "-v2.mrc");
    if (std::filesystem::exists(file)) return file;
    const auto building = bench::buildingPathFor(file);
    {
        std::ofstream out(building, std::ios::binary | std::ios::trunc);
        for (int i = 1; i <= records; ++i) {
            const std::string n = std::to_string(i);
            out << marcIsoRecord({{"001", "bench" + n},
                                  {"008", "990101s1999    enk           000 0 eng d"},
                                  {"100", marcDataField("1 ", {{'a', "Garc\xE2" "ia, Mar\xE2" "ia " + n}, {'d', "1950-"}})},
                                  {"245", marcDataField("10", {{'a', "Caf\xE2" "e society " + n + " :"}, {'b', "a history /"}})},
                                  {"260", marcDataField("  ", {{'a', "London :"}, {'b', "Penguin,"}, {'c', "1999."}})},
                                  {"500", marcDataField("  ", {{'a', "Includes index."}})},
                                  {"650", marcDataField(" 0", {{'a', "Coffeehouses"}, {'x', "History."}})}});
        }
    }
    std::filesystem::rename(building, file);
    return file;
}

struct MarcBenchStore {
    testing::TemporaryDirectory folder;
    std::unique_ptr<SqliteDatabase> store;
    std::unique_ptr<MarcImportRepository> repository;

    MarcBenchStore() {
        store = bench::openBenchStore(folder.path() / "marc.sqlite");
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kTenant));
        store->withConnection([](sqlite::Connection& db) {
            db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('L1', ?, 'Main', 'x')", {kTenant});
        });
        CollectionRepositoryBackend backend =
            bench::localCollectionBackend([this]() -> SqliteDatabase& { return *store; }, kTenant);
        repository = std::make_unique<MarcImportRepository>(std::move(backend));
    }
};

// One store staged once for the report and import benchmarks.
struct StagedJob {
    MarcBenchStore bench;
    std::string jobId;
    StagedJob() {
        jobId = bench.repository->stage({}, marcFixture(), "L1", "book", {})["job"]["id"].get<std::string>();
    }
    static StagedJob& instance() {
        static StagedJob staged;
        return staged;
    }
};

void BM_MarcStageHundredThousandRecords(benchmark::State& state) {
    const auto file = marcFixture();
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<MarcBenchStore>();
        const long before = peakResidentKb();
        state.ResumeTiming();
        const Json staged = bench->repository->stage({}, file, "L1", "book", {});
        state.PauseTiming();
        if (staged["staging"]["total"] != kRecords) state.SkipWithError("not every record was staged");
        state.counters["peakRssBeforeKb"] = static_cast<double>(before);
        state.counters["peakRssAfterKb"] = static_cast<double>(peakResidentKb());
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = kRecords;
}
BENCHMARK(BM_MarcStageHundredThousandRecords)->Unit(benchmark::kSecond)->Iterations(1);

void BM_MarcReportOfHundredThousandRows(benchmark::State& state) {
    StagedJob& staged = StagedJob::instance();
    const auto report = staged.bench.folder.path() / "marc-import-report.csv";
    for (auto _ : state) staged.bench.repository->exportErrors(staged.jobId, report);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(report));
}
BENCHMARK(BM_MarcReportOfHundredThousandRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first `calls` processing steps of 25 rows of the staged job; rowsPerSecond gives the time
// for all 100,000 rows.
void BM_MarcImportStepsOfTwentyFive(benchmark::State& state) {
    StagedJob& staged = StagedJob::instance();
    static bool started = false;
    if (!started) {
        staged.bench.repository->start(staged.jobId);
        started = true;
    }
    const int calls = static_cast<int>(state.range(0));
    long long rows = 0;
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) rows += staged.bench.repository->process(staged.jobId)["processed"].get<long long>();
    }
    state.counters["rowsPerSecond"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MarcImportStepsOfTwentyFive)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same 40 steps on jobs of 2,000 and 20,000 rows: whether a step's cost grows with the job.
void BM_MarcImportStepsOnSmallerJobs(benchmark::State& state) {
    MarcBenchStore bench;
    const std::string job =
        bench.repository->stage({}, marcFixture(static_cast<int>(state.range(0))), "L1", "book", {})["job"]["id"];
    bench.repository->start(job);
    long long rows = 0;
    for (auto _ : state) {
        for (int i = 0; i < 40; ++i) rows += bench.repository->process(job)["processed"].get<long long>();
    }
    state.counters["rowsPerSecond"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MarcImportStepsOnSmallerJobs)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// 100,000 records end to end on a store of their own: staged, started and processed 25 rows a
// call to the job's end. Goals: staging within 90 s, everything within 15 minutes; the rate of the
// first and last 5,000 rows shows whether a call's cost grows as the job goes on.
void BM_MarcImportHundredThousandToTheLastRow(benchmark::State& state) {
    const auto file = marcFixture();
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    for (auto _ : state) {
        MarcBenchStore bench;
        const auto start = Clock::now();
        const Json staged = bench.repository->stage({}, file, "L1", "book", {});
        const auto stagedAt = Clock::now();
        const std::string job = staged["job"]["id"];
        bench.repository->start(job);
        long long rows = 0;
        Clock::time_point firstDone{};
        Clock::time_point lastStart{};
        std::string status;
        while (status != "completed" && status != "failed" && status != "cancelled") {
            if (rows >= kRecords - 5000 && lastStart == Clock::time_point{}) lastStart = Clock::now();
            const Json answer = bench.repository->process(job);
            rows += answer["processed"].get<long long>();
            status = answer["job"]["status"].get<std::string>();
            if (rows >= 5000 && firstDone == Clock::time_point{}) firstDone = Clock::now();
            if (answer["processed"].get<long long>() == 0 && status != "completed") break;
        }
        const auto end = Clock::now();
        if (rows != kRecords || status != "completed") state.SkipWithError("the job did not process every row");
        state.counters["staging_s"] = seconds(stagedAt - start);
        state.counters["processing_s"] = seconds(end - stagedAt);
        state.counters["all_s"] = seconds(end - start);
        state.counters["first5000_rows_per_s"] = 5000.0 / seconds(firstDone - stagedAt);
        state.counters["last5000_rows_per_s"] = 5000.0 / seconds(end - lastStart);
        state.counters["peakRssKb"] = static_cast<double>(peakResidentKb());
    }
}
BENCHMARK(BM_MarcImportHundredThousandToTheLastRow)->Unit(benchmark::kSecond)->Iterations(1);

void BM_MarcPageOfTwentyFive(benchmark::State& state) {
    StagedJob& staged = StagedJob::instance();
    long long offset = 50000;
    for (auto _ : state) benchmark::DoNotOptimize(staged.bench.repository->page(staged.jobId, offset));
}
BENCHMARK(BM_MarcPageOfTwentyFive)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
