// The Library Cards page: a load of 500 card lists and 50 stored templates drawn at most 500 ms;
// ticking a list of 2,000 members until the preview shows them at most 1 s.
#include <QApplication>

#include <benchmark/benchmark.h>

#include "core/services/barcode_encoder.h"
#include "core/theme/app_fonts.h"
#include "features/library_cards/domain/card_starters.h"
#include "features/library_cards/presentation/library_cards_generate_tab.h"
#include "features/library_cards/presentation/library_cards_page.h"
#include "support/fake_library_card_service.h"
#include "support/ui_test_support.h"
#include "ui_bench_teardown.h"

namespace shelvora {
namespace {

using library_cards::Json;

std::shared_ptr<testing::FakeLibraryCardService> benchCards() {
    auto cards = std::make_shared<testing::FakeLibraryCardService>();
    for (int i = 0; i < 500; ++i) {
        cards->lists.push_back({{"id", "list-" + std::to_string(i)}, {"name", "Class " + std::to_string(i)},
                                {"members_count", i * 3}, {"created_by_name", "Admin"},
                                {"updated_at", "2026-03-01T10:00:00Z"}});
    }
    const auto& starter = library_cards::starterCardTemplates().front();
    for (int i = 0; i < 50; ++i) {
        cards->templates.push_back(starter.copyAsUserDefined("own-" + std::to_string(i), "Design " + std::to_string(i)).toMap());
    }
    std::vector<Json> members;
    for (int i = 0; i < 2000; ++i) {
        members.push_back({{"name", "Member " + std::to_string(i)}, {"library_card_number", "LIB-" + std::to_string(100000 + i)}});
    }
    cards->details["list-7"] = {{"members", members}};
    return cards;
}

LibraryCardsPageServices benchServices(std::shared_ptr<testing::FakeLibraryCardService> cards) {
    LibraryCardsPageServices services;
    services.cards = [cards] { return cards; };
    services.encoder = makeZintBarcodeEncoder();
    return services;
}

void BM_PageLoadWith500ListsAnd50Templates(benchmark::State& state) {
    AppFonts::ensureRegistered();
    auto cards = benchCards();
    for (auto _ : state) {
        LibraryCardsPage page(benchServices(cards));
        page.resize(1440, 900);
        page.show();
        testing::processEventsUntil([&] { return page.hasLoaded(); }, 20000);
        page.repaint();
        benchmark::DoNotOptimize(page.cardLists().size());
    }
}
BENCHMARK(BM_PageLoadWith500ListsAnd50Templates)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TickingAListOf2000Members(benchmark::State& state) {
    AppFonts::ensureRegistered();
    auto cards = benchCards();
    LibraryCardsPage page(benchServices(cards));
    page.resize(1440, 900);
    page.show();
    testing::processEventsUntil([&] { return page.hasLoaded(); }, 20000);
    for (auto _ : state) {
        page.toggleList("list-7");
        testing::processEventsUntil([&] { return page.previewMembers().size() == 2000 && !page.isLoadingPreviewMembers(); }, 20000);
        page.repaint();
        state.PauseTiming();
        page.toggleList("list-7");
        testing::processEventsUntil([&] { return page.previewMembers().empty(); });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TickingAListOf2000Members)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace shelvora
