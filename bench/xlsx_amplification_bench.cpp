// Small workbooks that would unfold into hundreds of megabytes of rows: reading one under the
// default limits holds at most 50 MB (goal), refused or read. Each read runs in a child process so
// that its own peak resident size is measured, apart from the rest of the benchmarks.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <tuple>
#include <string>

#include "core/utils/xlsx_reader.h"
#include "core/utils/xlsx_test_archive.h"

namespace {

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs the read in a child process: how far it raised the child's peak resident size (KiB; the
// child starts with the pages it shares with this process) and whether it was refused.
std::pair<long, bool> readInChild(const std::string& workbook) {
    int channel[2];
    if (pipe(channel) != 0) return {-1, false};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const long before = peakResidentKiB();
        long result[2] = {0, 0};
        try {
            shelvora::XlsxReader reader(workbook);
            benchmark::DoNotOptimize(reader.firstSheetRows());
        } catch (const shelvora::XlsxReadError&) {
            result[1] = 1;
        }
        result[0] = peakResidentKiB() - before;
        const ssize_t written = write(channel[1], result, sizeof result);
        _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
    }
    close(channel[1]);
    long result[2] = {-1, 0};
    const ssize_t got = read(channel[0], result, sizeof result);
    close(channel[0]);
    waitpid(child, nullptr, 0);
    if (got != static_cast<ssize_t>(sizeof result)) return {-1, false};
    return {result[0], result[1] == 1};
}

void BM_XlsxAmplification(benchmark::State& state, const std::function<std::string()>& build) {
    const std::string workbook = build();
    long peak = 0;
    bool refused = false;
    for (auto _ : state) std::tie(peak, refused) = readInChild(workbook);
    state.counters["workbook_bytes"] = static_cast<double>(workbook.size());
    state.counters["peak_growth_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["refused"] = refused ? 1 : 0;
}
void BM_XlsxFarRightCells(benchmark::State& state) {
    BM_XlsxAmplification(state, shelvora::testing::farRightCellsWorkbook);
}
void BM_XlsxRepeatedSharedString(benchmark::State& state) {
    BM_XlsxAmplification(state, shelvora::testing::repeatedSharedStringWorkbook);
}
BENCHMARK(BM_XlsxFarRightCells)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxRepeatedSharedString)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
