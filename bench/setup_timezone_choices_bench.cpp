// The time-zone field of the system settings page asks for its items on every redraw; building
// them must stay within 20 ms, and the per-minute cache makes the redraws nearly free.
#include <benchmark/benchmark.h>

#include "features/setup_wizard/domain/timezone_choices.h"

namespace {

void BM_BuildTimezoneChoices(benchmark::State& state) {
    const shelvora::SystemClock clock;
    for (auto _ : state) benchmark::DoNotOptimize(shelvora::buildTimezoneChoices(clock));
}
BENCHMARK(BM_BuildTimezoneChoices)->Unit(benchmark::kMillisecond);

void BM_CachedTimezoneChoices(benchmark::State& state) {
    shelvora::TimezoneChoiceCache cache;
    cache.choices();
    for (auto _ : state) benchmark::DoNotOptimize(cache.choices());
}
BENCHMARK(BM_CachedTimezoneChoices);

}  // namespace
