// The print setup manager of the Page Layout tab with the 11 built-in layouts and 100 saved ones:
// drawn at most 100 ms.
#include <QApplication>

#include <benchmark/benchmark.h>

#include "core/services/barcode_encoder.h"
#include "core/theme/app_fonts.h"
#include "features/library_cards/domain/card_print_setup.h"
#include "features/library_cards/presentation/card_print_setup_panel.h"
#include "features/library_cards/presentation/library_cards_page.h"
#include "support/fake_library_card_service.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace {

using library_cards::Json;

void BM_PrintSetupManagerWith100SavedLayouts(benchmark::State& state) {
    AppFonts::ensureRegistered();
    auto cards = std::make_shared<testing::FakeLibraryCardService>();
    Json layouts = Json::array();
    library_cards::CardPrintSettings settings;
    for (int i = 0; i < 100; ++i) {
        settings.media.columnsPerRow = 1 + i % 4;
        layouts.push_back(library_cards::mediaTemplatePayload(settings, "media-" + std::to_string(i), "Layout " + std::to_string(i)));
    }
    cards->settings = {{"user_defined_media_templates", layouts}};
    LibraryCardsPageServices services;
    services.cards = [cards] { return cards; };
    services.encoder = makeZintBarcodeEncoder();
    LibraryCardsPage page(services);
    page.resize(1440, 900);
    page.show();
    testing::processEventsUntil([&] { return page.hasLoaded(); }, 20000);
    CardPrintSetupPanel* panel = page.printSetupPanel(library_cards::CardPrintSettingsTab::Media);
    for (auto _ : state) {
        page.setActiveTab(2);
        panel->resize(panel->width() + 1, panel->height());  // a new shape: every row is made again
        QCoreApplication::processEvents();
        panel->repaint();
        benchmark::DoNotOptimize(panel->rows().size());
        state.PauseTiming();
        page.setActiveTab(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrintSetupManagerWith100SavedLayouts)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace shelvora
