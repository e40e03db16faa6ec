// The label template editor on a template of 50 elements (texts, barcodes and QR codes): opened
// and its design tab drawn at most 300 ms; each drag update redrawn at most 16 ms.
#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "features/collection_manager/presentation/print_labels/label_designer_canvas.h"
#include "features/collection_manager/presentation/print_labels/label_designer_workspace.h"
#include "features/collection_manager/presentation/print_labels/label_template_editor_dialog.h"

namespace shelvora {
namespace {

using print_labels::Json;

Json fiftyElementTemplate() {
    Json elements = Json::array();
    const char* types[] = {"data_text", "barcode", "qr", "static_text", "shape"};
    for (int i = 0; i < 50; ++i) {
        const std::string type = types[i % 5];
        elements.push_back(Json{{"id", "e" + std::to_string(i)},
                                {"type", type},
                                {"binding", type == "barcode" || type == "qr" ? "barcode_value" : "title"},
                                {"value", "Text " + std::to_string(i)},
                                {"x", (i % 5) * 18},
                                {"y", (i / 5) * 7},
                                {"w", type == "qr" ? 12 : 30},
                                {"h", type == "qr" ? 12 : 8}});
    }
    return Json{{"id", "bench"},
                {"name", "Fifty"},
                {"canvas", {{"width_mm", 100}, {"height_mm", 75}}},
                {"design", {{"elements", elements}}}};
}

void BM_OpenDesignerOnFiftyElements(benchmark::State& state) {
    const Json draft = fiftyElementTemplate();
    for (auto _ : state) {
        LabelTemplateEditorDialog dialog(draft);
        dialog.resize(1440, 900);
        dialog.show();
        dialog.showTab(1);
        QCoreApplication::processEvents();
        QPixmap shot(dialog.size());
        dialog.render(&shot);
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}
BENCHMARK(BM_OpenDesignerOnFiftyElements)->Unit(benchmark::kMillisecond);

void BM_DragUpdateRedrawn(benchmark::State& state) {
    LabelTemplateEditorDialog dialog(fiftyElementTemplate());
    dialog.resize(1440, 900);
    dialog.show();
    dialog.showTab(1);
    QCoreApplication::processEvents();
    auto* surface = dialog.workspace()->canvasPanel()->canvas()->surface();
    const QPointF start = surface->handleRect(1).center();  // a barcode
    QMouseEvent press(QEvent::MouseButtonPress, start, surface->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(surface, &press);
    QPixmap target(surface->size());
    int step = 0;
    for (auto _ : state) {
        const QPointF at = start + QPointF((step++ % 40) - 20, 0);
        QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
        surface->render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}
BENCHMARK(BM_DragUpdateRedrawn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
