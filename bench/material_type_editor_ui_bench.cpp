// The material type editor with a type of 60 data fields: switching to the data fields tab at most
// 100 ms; one keystroke in a custom field's label (the change, its normalisation, the change test
// and the redraw of the tab) at most 16 ms. Opening every section of the tab (60 rows) is measured
// too, for comparison.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "ui_bench_teardown.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/material_type_configuration_fields.h"
#include "features/collection_manager/presentation/material_types/material_field_config_row.h"
#include "features/collection_manager/presentation/material_types/material_field_config_section.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_dialog.h"
#include "features/collection_manager/presentation/material_types/material_type_field_tabs.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

CollectionMaterialTypePreset sixtyFieldType() {
    CollectionMaterialTypePreset type;
    for (const auto& builtIn : builtInCollectionMaterialTypes()) {
        if (builtIn.key == "book") type = builtIn;
    }
    type.id = "1";
    type.key = "custom_wide";
    type.name = "Wide";
    type.userDefined = true;
    Json data = material_config::normalizeDataFields(nullptr, "Non-periodical", "Physical", "custom_wide");
    int total = 0;
    for (const auto& [group, fields] : data.items()) total += static_cast<int>(fields.size());
    for (int i = 0; total < 60; ++i, ++total) {
        data["custom"].push_back(Json{{"key", "custom_" + std::to_string(i)},
                                      {"label", "Custom " + std::to_string(i)},
                                      {"type", i % 4 == 0 ? "Dropdown" : "Text"},
                                      {"order", i + 1}});
    }
    type.dataFields = std::make_shared<const Json>(data);
    return type;
}

MaterialTypeEditorDialog& editor() {
    static MaterialTypeEditorDialog* dialog = [] {
        auto* created = new MaterialTypeEditorDialog(MaterialTypeEditorRequest{sixtyFieldType(), std::nullopt, true, false});
        created->resize(1040, 660);
        created->show();
        bench::uiBenchTeardowns().push_back([created] { delete created; });
        return created;
    }();
    return *dialog;
}

void BM_SwitchToDataFieldsTab(benchmark::State& state) {
    MaterialTypeEditorDialog& dialog = editor();
    for (auto _ : state) {
        dialog.selectTab("general");
        dialog.selectTab("dataFields");
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SwitchToDataFieldsTab)->Unit(benchmark::kMillisecond);

void BM_SwitchToDataFieldsTabAndOpenEverySection(benchmark::State& state) {
    MaterialTypeEditorDialog& dialog = editor();
    for (auto _ : state) {
        dialog.selectTab("general");
        dialog.selectTab("dataFields");
        for (auto* section : dialog.fieldsTab()->sections()) section->setExpanded(true);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SwitchToDataFieldsTabAndOpenEverySection)->Unit(benchmark::kMillisecond);

void BM_TypeIntoAFieldLabel(benchmark::State& state) {
    MaterialTypeEditorDialog& dialog = editor();
    dialog.selectTab("dataFields");
    MaterialFieldConfigSection* custom = dialog.fieldsTab()->section("custom");
    custom->setExpanded(true);
    QCoreApplication::processEvents();
    QLineEdit* label = custom->rows().front()->labelEdit();
    label->setFocus();
    for (auto _ : state) {
        QTest::keyClick(label, Qt::Key_A);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_TypeIntoAFieldLabel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
