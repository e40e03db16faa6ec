// The portable card template file: exporting a template with four 200 KiB image files at most
// 150 ms; reading a 15 MiB package, or refusing one a byte larger, at most 1 s (off the interface
// thread), whether it holds one long resource or image resources as data URLs.
#include <benchmark/benchmark.h>

#include <fstream>

#include "features/library_cards/domain/card_template_package.h"
#include "support/test_environment.h"

namespace {

using namespace shelvora::library_cards;

void BM_ExportTemplateWithFourImageFiles(benchmark::State& state) {
    shelvora::testing::TemporaryDirectory folder;
    std::vector<CardElement> elements;
    for (int i = 0; i < 4; ++i) {
        const auto file = folder.path() / ("image-" + std::to_string(i) + ".png");
        std::ofstream(file, std::ios::binary) << std::string(kShvcardImageMaxBytes, static_cast<char>('a' + i));
        elements.push_back(CardElement::forType("img-" + std::to_string(i), "static_image").copyWith({.value = file.string()}));
    }
    const CardTemplate cardTemplate =
        CardTemplate::userDefined("t-1", "Bench").copyWith({.elements = makeCardElements(std::move(elements))});
    for (auto _ : state) {
        const std::string bytes = encodeTemplatePackage(portableTemplatePackage(cardTemplate, shelvora::SystemTime{}, {}));
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_ExportTemplateWithFourImageFiles)->Unit(benchmark::kMillisecond);

void BM_ReadOrRefuseA15MiBPackage(benchmark::State& state) {
    shelvora::testing::TemporaryDirectory folder;
    const auto file = folder.path() / "big.shvcard";
    {
        // A valid package padded with one large resource up to the cap (or one byte past it).
        const std::string head = R"({"file_type":"shelvora.library_card_template","format_version":1,"template":{"name":"Big"},)"
                                 R"("resources":[{"element_id":"e","source":")";
        const std::string tail = R"("}]})";
        const std::size_t size = kShvcardPackageMaxBytes + static_cast<std::size_t>(state.range(0));
        std::ofstream(file, std::ios::binary) << head << std::string(size - head.size() - tail.size(), 'x') << tail;
    }
    for (auto _ : state) {
        try {
            const auto package = readShvcardPackageFile(file);
            validateShvcardPackage(package);
            benchmark::DoNotOptimize(package.size());
        } catch (const std::exception&) {
            benchmark::DoNotOptimize(state.range(0));
        }
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_ReadOrRefuseA15MiBPackage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadA15MiBPackageOfImages(benchmark::State& state) {
    // The usual shape of a large package: image resources as data URLs of up to 200 KiB each.
    shelvora::testing::TemporaryDirectory folder;
    const auto file = folder.path() / "images.shvcard";
    {
        const std::string image = "data:image/png;base64," + std::string(kShvcardImageMaxBytes / 3 * 4, 'A');
        std::string text = R"({"file_type":"shelvora.library_card_template","format_version":1,"template":{"name":"Big"},"resources":[)";
        for (int i = 0; text.size() + image.size() + 64 < kShvcardPackageMaxBytes; ++i) {
            if (i > 0) text += ',';
            text += R"({"element_id":"e)" + std::to_string(i) + R"(","data_url":")" + image + R"("})";
        }
        text += "]}";
        std::ofstream(file, std::ios::binary) << text;
    }
    for (auto _ : state) {
        const auto package = readShvcardPackageFile(file);
        validateShvcardPackage(package);
        benchmark::DoNotOptimize(package.size());
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_ReadA15MiBPackageOfImages)->Unit(benchmark::kMillisecond);

}  // namespace
