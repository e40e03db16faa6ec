// Cost of counts and refusals said through the message catalogue.
// Goals: the count buttons of a 100,000-row import preview (100,000 plural lookups) in at most
// 50 ms; 10,000 refusals rendered in at most 10 ms, in each language.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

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

// The same 10,000 renders spread over every code of the table, each with its named values, so the
// whole catalogue is walked rather than one hot row.
std::vector<std::pair<shelvora::RefusalCode, shelvora::RefusalValues>> everyCodeWithValues() {
    std::vector<std::pair<shelvora::RefusalCode, shelvora::RefusalValues>> refusals;
    for (shelvora::RefusalCode code : shelvora::allRefusalCodes()) {
        shelvora::RefusalValues values;
        for (std::string_view name : shelvora::refusalValueNames(code)) {
            values.emplace_back(std::string(name), name == "count" ? "7" : "ACC-" + std::string(name));
        }
        refusals.emplace_back(code, std::move(values));
    }
    return refusals;
}

void BM_RefusalsOverTheWholeCatalogue(benchmark::State& state) {
    const AppLanguage language = benchLanguage(state);
    const auto refusals = everyCodeWithValues();
    for (auto _ : state) {
        std::size_t length = 0;
        for (int i = 0; i < 10'000; ++i) {
            const auto& [code, values] = refusals[static_cast<std::size_t>(i) % refusals.size()];
            length += shelvora::refusalText(language, code, values).size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.counters["codes"] = static_cast<double>(refusals.size());
}
BENCHMARK(BM_RefusalsOverTheWholeCatalogue)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A page's path: a refusal that came with its code name and English sentence, said in the language.
void BM_CodedRefusalsAsAPageSaysThem(benchmark::State& state) {
    const AppLanguage language = benchLanguage(state);
    std::vector<std::pair<std::string, shelvora::RefusalValues>> refusals;
    std::vector<std::string> sentences;
    for (auto& [code, values] : everyCodeWithValues()) {
        sentences.push_back(shelvora::refusalText(AppLanguage::English, code, values));
        refusals.emplace_back(std::string(shelvora::refusalCodeName(code)), std::move(values));
    }
    for (auto _ : state) {
        std::size_t length = 0;
        for (int i = 0; i < 10'000; ++i) {
            const std::size_t at = static_cast<std::size_t>(i) % refusals.size();
            length += shelvora::localizedRefusalText(language, refusals[at].first, refusals[at].second, sentences[at])
                          .size();
        }
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_CodedRefusalsAsAPageSaysThem)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
