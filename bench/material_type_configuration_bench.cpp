// The material type editor normalises a type's whole configuration (migrations included) and runs
// its change test after every edit. Goals for a stored book type with 60 fields: normalising at
// most 2 ms, the change test at most 3 ms.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/material_type_configuration_fields.h"
#include "features/collection_manager/domain/material_type_configuration_settings.h"
#include "features/collection_manager/domain/material_type_editor_state.h"

namespace {

using Json = nlohmann::ordered_json;
namespace mc = shelvora::material_config;

// A stored book configuration in an older shape (classification in basic) with custom fields up
// to 60 fields in all.
shelvora::CollectionMaterialTypePreset wideBook() {
    shelvora::CollectionMaterialTypePreset type;
    for (const auto& builtIn : shelvora::builtInCollectionMaterialTypes()) {
        if (builtIn.key == "book") type = builtIn;
    }
    type.id = "1";
    Json data = mc::normalizeDataFields(nullptr, "Non-periodical", "Physical", "book");
    data["basic"].push_back(data["classification"][1]);
    int total = 0;
    for (const auto& [group, fields] : data.items()) total += static_cast<int>(fields.size());
    for (int i = 0; total < 60; ++i, ++total) {
        data["custom"].push_back(Json{{"key", "custom_" + std::to_string(i)},
                                      {"label", "Custom " + std::to_string(i)},
                                      {"type", i % 3 == 0 ? "Dropdown" : "Text"},
                                      {"options", "a, b\nc"},
                                      {"order", i + 1}});
    }
    type.dataFields = std::make_shared<const Json>(data);
    type.copyFields = std::make_shared<const Json>(mc::normalizeCopyFields(nullptr, "Non-periodical", "Physical", "book"));
    return type;
}

void BM_NormaliseWholeConfiguration(benchmark::State& state) {
    const auto type = wideBook();
    for (auto _ : state) {
        Json data = mc::normalizeDataFields(*type.dataFields, "Non-periodical", "Physical", "book");
        Json copies = mc::normalizeCopyFields(*type.copyFields, "Non-periodical", "Physical", "book");
        Json category = mc::normalizeCategoryConfig(nullptr, "book");
        Json cataloging = mc::normalizeCatalogingConfig(nullptr);
        Json advanced = mc::normalizeAdvancedConfig(nullptr, "Non-periodical", "Physical");
        benchmark::DoNotOptimize(data);
        benchmark::DoNotOptimize(copies);
        benchmark::DoNotOptimize(category);
        benchmark::DoNotOptimize(cataloging);
        benchmark::DoNotOptimize(advanced);
    }
}
BENCHMARK(BM_NormaliseWholeConfiguration)->Unit(benchmark::kMicrosecond);

void BM_EditorChangeTest(benchmark::State& state) {
    shelvora::MaterialTypeEditorState editor(shelvora::MaterialTypeEditorRequest{wideBook(), std::nullopt, true, false});
    editor.showInCataloging = false;  // the last of the sixteen comparisons decides
    for (auto _ : state) benchmark::DoNotOptimize(editor.isDirty());
}
BENCHMARK(BM_EditorChangeTest)->Unit(benchmark::kMicrosecond);

}  // namespace
