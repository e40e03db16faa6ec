// Cost of counts and refusals said through the message catalogue.
// Goals: the count buttons of a 100,000-row import preview (100,000 plural lookups) in at most
// 50 ms; 10,000 refusals rendered in at most 10 ms, in each language.
#include <benchmark/benchmark.h>

#include <string>

#include "core/localization/plural_forms.h"
#include "core/localization/refusal_catalogue.h"

namespace {

using shelvora::AppLanguage;

AppLanguage benchLanguage(const benchmark::State& state) { return static_cast<AppLanguage>(state.range(0)); }

void BM_ImportPreviewCountButtons(benchmark::State& state) {
    const AppLanguage language = benchLanguage(state);
    const shelvora::PluralForms forms{"{count} error", "{count} errors", "{count} errors", "{count} errors",
                                      "{count} errors", "{count} errors"};
    for (auto _ : state) {
        std::size_t length = 0;
        for (long long row = 0; row < 100'000; ++row) length += shelvora::pluralText(language, forms, row % 12).size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_ImportPreviewCountButtons)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_RefusalsThroughTheCatalogue(benchmark::State& state) {
    const AppLanguage language = benchLanguage(state);
    for (auto _ : state) {
        std::size_t length = 0;
        for (int i = 0; i < 10'000; ++i) {
            length += shelvora::refusalText(language, shelvora::RefusalCode::membership_plan_in_use,
                                            {{"count", std::to_string(i % 120)}})
                          .size();
            benchmark::DoNotOptimize(length);
        }
    }
}
BENCHMARK(BM_RefusalsThroughTheCatalogue)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_UncodedRefusalsFoundBySentence(benchmark::State& state) {
    const AppLanguage language = benchLanguage(state);
    for (auto _ : state) {
        std::size_t length = 0;
        for (int i = 0; i < 10'000; ++i) {
            length += shelvora::refusalTextForSentence(language, "Member not found.").value_or("").size();
        }
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_UncodedRefusalsFoundBySentence)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
