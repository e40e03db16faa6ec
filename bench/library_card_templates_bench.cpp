// Card templates in memory: reading 200 stored templates of 60 elements each (40 on the front, 20
// on the back, of every kind; <= 40 ms), writing one (<= 1 ms), the binding choices of 50 member types with 40 fields each (<= 5 ms), and fitting
// a 60-character three-word name with a counting measurer (at most 16 + log2(60) measure calls,
// reported as "measure_calls").
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/utils/grapheme_clusters.h"
#include "features/library_cards/domain/card_binding_fields.h"
#include "features/library_cards/domain/card_starters.h"
#include "core/domain/library_cards/preview_sample_name_fit.h"

namespace {

using shelvora::library_cards::CardElement;
using shelvora::library_cards::CardTemplate;

CardTemplate sixtyElementTemplate(int index) {
    static constexpr const char* kTypes[] = {"text",    "data_field", "member_photo", "organization_logo",
                                             "qr_code", "barcode",    "shape",        "static_image"};
    std::vector<CardElement> elements;
    for (int i = 0; i < 60; ++i) {
        CardElement element = CardElement::forType("e-" + std::to_string(i), kTypes[i % 8]);
        element.x = i * 3.25;
        element.y = i * 1.5;
        element.padding = {1, 2, 3, 4};
        if (i % 8 == 1) element.value = "{{field_" + std::to_string(i) + "}} of {{full_name}}";
        elements.push_back(element);
    }
    std::vector<CardElement> back(elements.begin() + 40, elements.end());
    elements.resize(40);
    CardTemplate cardTemplate = shelvora::library_cards::starterCardTemplates().front().copyAsUserDefined(
        "tpl-" + std::to_string(index), "Template " + std::to_string(index));
    return cardTemplate.copyWith({.elements = shelvora::library_cards::makeCardElements(std::move(elements)),
                                  .backElements = shelvora::library_cards::makeCardElements(std::move(back))});
}

void BM_CardTemplatesFromMap200(benchmark::State& state) {
    std::vector<nlohmann::ordered_json> records;
    for (int i = 0; i < 200; ++i) {
        auto record = sixtyElementTemplate(i).toMap();
        record["tenant_id"] = "org-1";
        records.push_back(std::move(record));
    }
    for (auto _ : state) {
        std::vector<CardTemplate> read;
        read.reserve(records.size());
        for (const auto& record : records) read.push_back(CardTemplate::fromMap(record));
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_CardTemplatesFromMap200)->Unit(benchmark::kMillisecond);

void BM_CardTemplateToMap(benchmark::State& state) {
    const CardTemplate cardTemplate = sixtyElementTemplate(1);
    for (auto _ : state) benchmark::DoNotOptimize(cardTemplate.toMap());
}
BENCHMARK(BM_CardTemplateToMap)->Unit(benchmark::kMicrosecond);

void BM_CardDataFields50Types(benchmark::State& state) {
    std::vector<shelvora::MemberType> types(50);
    for (int t = 0; t < 50; ++t) {
        for (int f = 0; f < 40; ++f) {
            shelvora::MemberTypeField field;
            field.fieldKey = "field_" + std::to_string((t * 7 + f) % 300);
            field.label = "Label " + std::to_string((t * 13 + f * 31) % 997);
            field.displayOrder = 40 - f;
            field.enabled = f % 9 != 0;
            types[t].fields.push_back(field);
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(shelvora::library_cards::libraryCardDataFields(shelvora::AppLanguage::English, types));
    }
}
BENCHMARK(BM_CardDataFields50Types)->Unit(benchmark::kMicrosecond);

void BM_FitSixtyCharacterName(benchmark::State& state) {
    const std::string name = std::string(20, 'a') + " " + std::string(19, 'b') + " " + std::string(19, 'c');
    CardElement element = CardElement::forType("n", "data_field");
    element.value = "{{full_name}}";
    long long calls = 0;
    const shelvora::library_cards::CardTextMeasurer measure = [&calls](std::string_view text, std::optional<int>,
                                                                        double maxWidth) {
        ++calls;
        const auto width = static_cast<double>(shelvora::graphemeCount(text));
        return shelvora::library_cards::CardTextLayout{.height = 10, .exceededMaxLines = width > maxWidth};
    };
    long long runs = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shelvora::library_cards::fitMemberNameForPreview(element, name, 12, 10, measure));
        ++runs;
    }
    state.counters["measure_calls"] = static_cast<double>(calls) / static_cast<double>(runs);
}
BENCHMARK(BM_FitSixtyCharacterName)->Unit(benchmark::kMicrosecond);

}  // namespace
