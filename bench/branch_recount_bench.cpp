// The dashboard tallies counted again on the full branch (1M copies, 200k members, filled through
// the imports; branch_scale_store.h), as after an upgrade that changed a tally trigger. Goals: the
// count in the background to its end within 10 s ("countSeconds"), with no wait for the store's
// lock above 100 ms meanwhile ("longestLockWaitMs"; "longestWalkLockWaitMs" once the begin of the
// count, "beginMs", is done; the label names what ran during the longest); its figures equal to a whole recount in one
// transaction, whose time is reported too ("oneHoldRecountSeconds": how long an opening that
// recounted at once would hold the store), and the processor time of the whole process during the
// count ("countCpuSeconds"), with what the process read meanwhile: from the disk ("diskReadMb")
// and how many reads it asked the system for, its cache included ("fileReads", each page the
// engine misses is one). Never analysed. Argument 1: the copy's pages are first dropped from
// the system's cache, as after a restart (the count then waits for the disk); 0: as the copy left
// them, which depends on how much memory the machine has free.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_store.h"
#include "branch_scale_store.h"
#include "dashboard_tally_reset.h"
#include "process_counters.h"
#include "store_lock_probe.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tally_start.h"
#include "core/database/sqlite/modules/dashboard/dashboard_tally_walker.h"
#include "core/utils/background_executor.h"

namespace {

using namespace shelvora;
using sqlite::Connection;

// Every tally row of the branch, in one order, to compare two counts.
std::string branchTallyRows(SqliteDatabase& store) {
    std::string rows;
    store.withConnection([&](Connection& db) {
        for (const char* table : {"dashboard_copy_tally", "dashboard_copy_hour_tally", "dashboard_member_tally",
                                  "dashboard_member_hour_tally", "dashboard_event_hour_tally"}) {
            for (const auto& row : db.query(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2, 3, 4")) {
                rows += std::string(table) + " " + row.dump() + "\n";
            }
        }
    });
    return rows;
}

// Every thread's processor time so far: beside the count's time it tells a count the processor
// bounds from one that waits for the disk.
double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void dropBranchTallyTriggers(SqliteDatabase& store) { store.executeTransaction(bench::dropDashboardTallyTriggers); }

// Asks the system to forget its cached pages of `path` (written out already).
void dropFromSystemCache(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void BM_BranchTallyRecount(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchStoreCopy copy(bench::branch_scale::branchScaleStore());
        auto& store = *copy.store;
        store.setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt,
                                     std::string(bench::branch_scale::kTenant));
        const std::string kept = branchTallyRows(store);
        dropBranchTallyTriggers(store);
        copy.flushToDisk();
        if (state.range(0) == 1) {
            for (const auto& path : {copy.file(), std::filesystem::path(copy.file().string() + "-wal")}) {
                dropFromSystemCache(path);
            }
        }
        // The log left for the count's first commits (a commit that finds it long copies it, with
        // the store held).
        const auto log = std::filesystem::path(copy.file().string() + "-wal");
        state.counters["logMbBeforeCount"] =
            std::filesystem::exists(log) ? static_cast<double>(std::filesystem::file_size(log)) / 1e6 : 0;
        state.ResumeTiming();

        const auto started = std::chrono::steady_clock::now();
        const double cpuBefore = processCpuSeconds();
        const long long diskBefore = bench::processIoBytes("read_bytes:");
        const long long readsBefore = bench::processIoBytes("syscr:");
        std::string heldBy;
        {
            bench::LockWaitProbe probe(store);
            bench::SlowStatementTrace trace(store, std::chrono::milliseconds(10));
            // As the dashboard and the desk begin it.
            dashboard::startDashboardTallies(store);
            state.counters["beginMs"] = bench::branch_scale::branchSecondsSince(started) * 1000;
            bench::LockWaitProbe walkProbe(store);
            auto executor = std::make_shared<ThreadBackgroundExecutor>("bench tally recount");
            auto walker = std::make_shared<dashboard::DashboardTallyWalker>(store, executor);
            walker->start();
            while (true) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                bool counting = true;
                store.withConnection([&](Connection& db) { counting = !dashboard::walkingTallyGroups(db).empty(); });
                if (!counting) break;
            }
            state.counters["countSeconds"] = bench::branch_scale::branchSecondsSince(started);
            state.counters["countCpuSeconds"] = processCpuSeconds() - cpuBefore;
            state.counters["diskReadMb"] = static_cast<double>(bench::processIoBytes("read_bytes:") - diskBefore) / 1e6;
            state.counters["fileReads"] = static_cast<double>(bench::processIoBytes("syscr:") - readsBefore);
            walker->stop();
            executor->waitUntilIdle();
            state.counters["longestLockWaitMs"] = probe.longest();
            state.counters["longestWalkLockWaitMs"] = walkProbe.longest();
            // What ran on the store while the longest wait lasted, and the slowest statements.
            const auto waited = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double, std::milli>(probe.longest()));
            heldBy = "longest wait at " +
                     std::to_string(std::chrono::duration<double>(probe.longestAsked() - started).count()) +
                     " s of the count, during it: " +
                     bench::SlowStatementTrace::summaryOf(trace.within(probe.longestAsked(), probe.longestAsked() + waited)) +
                     "; slowest: " + trace.summary(4);
        }

        state.PauseTiming();
        const std::string walked = branchTallyRows(store);
        dropBranchTallyTriggers(store);
        const auto oneHold = std::chrono::steady_clock::now();
        store.executeTransaction([](Connection& db) { dashboard::ensureDashboardTallies(db); });
        state.counters["oneHoldRecountSeconds"] = bench::branch_scale::branchSecondsSince(oneHold);
        const std::string recounted = branchTallyRows(store);
        if (walked != recounted) state.SkipWithError("the background count differs from a recount in one go");
        state.SetLabel((kept != recounted ? "the kept store's tallies differ from a recount; " : "") + heldBy);
        store.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BranchTallyRecount)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
