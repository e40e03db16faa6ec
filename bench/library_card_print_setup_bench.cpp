// Library card print setup: resolving the current print settings from a settings map that holds
// 200 saved page layouts and building the Page Layout rows (the eleven presets and the 200 layouts,
// each with its settings, default mark and summary line), within 5 ms; reading or writing one page
// layout or printer profile file within 2 ms each.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "features/library_cards/domain/card_print_files.h"
#include "features/library_cards/domain/card_print_presets.h"
#include "support/fake_library_card_service.h"
#include "support/test_environment.h"

namespace {

using namespace shelvora;
using namespace shelvora::library_cards;

Json settingsWithSavedLayouts(int count) {
    Json layouts = Json::array();
    for (int index = 0; index < count; ++index) {
        CardPrintSettings settings;
        settings.media.columnsPerRow = 1 + index % 4;
        settings.media.marginLeftMm = 10 + index * 0.01;
        layouts.push_back(mediaTemplatePayload(settings, "media-" + std::to_string(1767225600000000LL + index),
                                               "Layout " + std::to_string(index)));
    }
    CardPrintSettings current;
    current.media.columnsPerRow = 3;
    Json settings{{"user_defined_media_templates", layouts},
                  {"sample_print_media_settings", current.toMediaSettingsMap()},
                  {"sample_print_calibration_settings", current.toCalibrationSettingsMap({})},
                  {"default_media_template_id", "media-1767225600000150"}};
    return settings;
}

void BM_CardPageLayoutRowsFromTwoHundredLayouts(benchmark::State& state) {
    const Json settings = settingsWithSavedLayouts(200);
    const auto& presets = builtInCardMediaPresets();
    for (auto _ : state) {
        const CardPrintSettings current = samplePrintSettingsFromSettings(settings, presets);
        const std::string defaultId = settings.value("default_media_template_id", "");
        std::vector<CardPrintSetupRow> rows;
        for (const auto& preset : presets) {
            rows.push_back({preset.id, preset.label.value_or(preset.id), true, settingsFromMediaPreset(preset, current),
                            preset.id == defaultId});
        }
        for (const Json& record : mediaTemplatesFromSettings(settings)) {
            const std::string id = record["id"].get<std::string>();
            rows.push_back({id, record["name"].get<std::string>(), false,
                            {CardPrintSettings::fromProfile(record).media, current.calibration}, id == defaultId});
        }
        std::size_t summaries = 0;
        for (const auto& row : rows) {
            summaries += printSetupSummary(row.settings, true).size() + sameMediaLayer(row.settings, current);
        }
        benchmark::DoNotOptimize(summaries);
    }
}
BENCHMARK(BM_CardPageLayoutRowsFromTwoHundredLayouts)->Unit(benchmark::kMillisecond);

struct CardFileBench {
    testing::TemporaryDirectory folder;
    testing::FakeLibraryCardService service;
    CardPrintSetup setup{service, {"org-1", "librarian", "local"}};
    CardPrintFiles files{setup};
    CardPrintSetupRow row{"media-1767225600000000", "Front Desk", false, {}, false};
};

void BM_CardPrintFileWrite(benchmark::State& state) {
    CardFileBench bench;
    const auto kind = state.range(0) == 0 ? CardPrintFileKind::PageLayout : CardPrintFileKind::PrinterProfile;
    const auto target = bench.folder.path() / proposedCardPrintFileName(bench.row.name, kind);
    for (auto _ : state) benchmark::DoNotOptimize(bench.files.exportRow(bench.row, kind, target));
}
BENCHMARK(BM_CardPrintFileWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CardPrintFileRead(benchmark::State& state) {
    CardFileBench bench;
    const auto kind = state.range(0) == 0 ? CardPrintFileKind::PageLayout : CardPrintFileKind::PrinterProfile;
    const auto file = bench.folder.path() / proposedCardPrintFileName(bench.row.name, kind);
    std::ofstream(file, std::ios::binary) << encodeCardPrintFile(cardPrintFileJson(bench.row, kind, {}));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            cardPrintFileContent(readCardPrintFileText(file, kind), file.filename().string(), kind, "Page Layout"));
    }
}
BENCHMARK(BM_CardPrintFileRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
