// Reading answers of outside catalogue services stays linear in their size. Goals: a page count of
// 64 KB read in at most 5 ms; an SRU answer of 128 KB of nested elements read in at most 20 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "features/collection_manager/data/catalog_discovery/catalog_page_count.h"
#include "features/collection_manager/data/catalog_discovery/library_of_congress_catalog_provider.h"

namespace {

// "1,234,234,...": every group could start a number, and every number could run to the end.
std::string thousandsChain(std::size_t bytes) {
    std::string value = "1";
    while (value.size() + 4 <= bytes) value += ",234";
    return value;
}

void BM_PageCountOfAThousandsChain(benchmark::State& state) {
    const std::string value = thousandsChain(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(shelvora::normalizeCatalogPageCount(value));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * value.size()));
}
// 512 bytes is the longest value read; 64 KB is dropped unread.
BENCHMARK(BM_PageCountOfAThousandsChain)->Arg(512)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);

std::string sruAnswer(const std::string& records) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><zs:searchRetrieveResponse xmlns:zs="http://www.loc.gov/zing/srw/">)"
           "<zs:records><zs:record><zs:recordData>" +
           records + "</zs:recordData></zs:record></zs:records></zs:searchRetrieveResponse>";
}

// Nested "mods" elements, each with a name part, around a title.
std::string nestedMods(std::size_t bytes) {
    const std::string open = "<mods><name><namePart>A</namePart></name>";
    const std::string close = "</mods>";
    std::string body = "<titleInfo><title>Deep</title></titleInfo>";
    const std::size_t depth = bytes / (open.size() + close.size());
    std::string out;
    out.reserve(bytes + body.size());
    for (std::size_t i = 0; i < depth; ++i) out += open;
    out += body;
    for (std::size_t i = 0; i < depth; ++i) out += close;
    return out;
}

// One "mods" holding name parts nested in each other.
std::string nestedNameParts(std::size_t bytes) {
    const std::string open = "<namePart>x";
    const std::string close = "</namePart>";
    const std::size_t depth = bytes / (open.size() + close.size());
    std::string out = "<mods><titleInfo><title>T</title></titleInfo><name>";
    for (std::size_t i = 0; i < depth; ++i) out += open;
    for (std::size_t i = 0; i < depth; ++i) out += close;
    return out + "</name></mods>";
}

void BM_SruAnswerOfNestedElements(benchmark::State& state, bool nameParts) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    const std::string answer = sruAnswer(nameParts ? nestedNameParts(bytes) : nestedMods(bytes));
    for (auto _ : state) {
        benchmark::DoNotOptimize(shelvora::LibraryOfCongressCatalogProvider::parseSruResponse(answer));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}
void BM_SruAnswerOfNestedMods(benchmark::State& state) { BM_SruAnswerOfNestedElements(state, false); }
void BM_SruAnswerOfNestedNameParts(benchmark::State& state) { BM_SruAnswerOfNestedElements(state, true); }
BENCHMARK(BM_SruAnswerOfNestedMods)->Arg(32 << 10)->Arg(128 << 10)->Arg(512 << 10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SruAnswerOfNestedNameParts)->Arg(32 << 10)->Arg(128 << 10)->Arg(512 << 10)->Unit(benchmark::kMillisecond);

}  // namespace
