// The three manager tabs of the Print Labels page: each drawn from 200 templates, 100 saved
// layout templates and 50 printer profiles at most 150 ms; reading and writing a 5 MiB label
// template package (the work the page does off the UI thread) at most 1 s.
#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/print_labels/label_file_io.h"
#include "features/collection_manager/domain/print_labels/label_template_package.h"
#include "features/collection_manager/presentation/print_labels/label_templates_tab.h"
#include "features/collection_manager/presentation/print_labels/page_layout_tab.h"
#include "features/collection_manager/presentation/print_labels/printer_profiles_tab.h"

namespace shelvora {
namespace {

using print_labels::Json;

std::vector<Json> manyTemplates() {
    std::vector<Json> templates;
    for (int i = 0; i < 200; ++i) {
        templates.push_back(Json{{"id", "T" + std::to_string(i)}, {"name", "Template " + std::to_string(i)},
                                 {"status", i % 10 == 0 ? "archived" : "active"}, {"label_type", "barcode"},
                                 {"canvas", {{"width_mm", 50}, {"height_mm", 25}}}});
    }
    return templates;
}

void BM_TemplatesTabOf200(benchmark::State& state) {
    LabelTemplatesTab::View view;
    view.templates = manyTemplates();
    view.selectedId = "T5";
    for (auto _ : state) {
        LabelTemplatesTab tab(view, {});
        tab.resize(1400, 900);
        tab.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_TemplatesTabOf200)->Unit(benchmark::kMillisecond);

void BM_LayoutTabOf100(benchmark::State& state) {
    PageLayoutTab::View view;
    view.currentLayout = Json::object();
    for (int i = 0; i < 100; ++i) {
        view.savedTemplates.push_back(Json{{"id", "layout-" + std::to_string(i)}, {"name", "Layout " + std::to_string(i)},
                                           {"layout", {{"columns", 1 + i % 5}, {"rows", 1 + i % 9}}}});
    }
    for (auto _ : state) {
        PageLayoutTab tab(view, {});
        tab.resize(1400, 900);
        tab.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_LayoutTabOf100)->Unit(benchmark::kMillisecond);

void BM_PrinterTabOf50(benchmark::State& state) {
    PrinterProfilesTab::View view;
    for (int i = 0; i < 50; ++i) {
        view.profiles.push_back(Json{{"id", "P" + std::to_string(i)}, {"name", "Profile " + std::to_string(i)},
                                     {"is_default", i == 3}, {"profile_json", {{"dpi", 203}}}});
    }
    for (auto _ : state) {
        PrinterProfilesTab tab(view, {});
        tab.resize(1400, 900);
        tab.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PrinterTabOf50)->Unit(benchmark::kMillisecond);

// A package of many elements filling the size limit.
Json fiveMegabytePackage() {
    Json elements = Json::array();
    const std::string filler(200, 'x');
    Json labelTemplate{{"name", "Big"}, {"canvas", {{"width_mm", 50}}}, {"design", {{"elements", Json::array()}}}};
    std::size_t size = 0;
    for (int i = 0; size < 3'600'000; ++i) {
        Json element{{"id", "e" + std::to_string(i)}, {"type", "static_text"}, {"value", filler}, {"x", i % 40}};
        size += element.dump().size() + 8;
        labelTemplate["design"]["elements"].push_back(std::move(element));
    }
    return Json{{"schema", "shelvora.print_label_package"}, {"version", 1}, {"template", labelTemplate}};
}

void BM_ImportAndExportAFiveMegabytePackage(benchmark::State& state) {
    QTemporaryDir folder;
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "big.shvlabel";
    const Json package = fiveMegabytePackage();
    print_labels::writePortableLabelFile(file, package);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    for (auto _ : state) {
        const Json read = print_labels::readPortableLabelFile(file, print_labels::kInvalidTemplatePackage);
        const Json imported = print_labels::templateFromPortableLabelPackage(read, "big");
        print_labels::writePortableLabelFile(file, print_labels::portableLabelTemplatePackage(imported, {}));
        benchmark::DoNotOptimize(imported);
    }
}
BENCHMARK(BM_ImportAndExportAFiveMegabytePackage)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace shelvora
