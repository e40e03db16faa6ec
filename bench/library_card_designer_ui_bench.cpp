// The card designer with 60 elements on a CR80 side at zoom 2.5: one drag step (snap, clamp,
// guides and the repaint) at most 16 ms; selecting another element, which rebuilds the inspector,
// at most 30 ms; opening the designer on a starter template at most 200 ms.
#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include "core/theme/app_fonts.h"
#include "features/library_cards/domain/card_starters.h"
#include "features/library_cards/presentation/designer/card_designer_canvas.h"
#include "features/library_cards/presentation/designer/card_designer_inspector.h"
#include "features/library_cards/presentation/designer/card_designer_workspace.h"
#include "features/library_cards/presentation/designer/card_template_designer_dialog.h"
#include "ui_bench_teardown.h"

namespace shelvora {
namespace {

using library_cards::CardElement;

library_cards::CardTemplate sixtyElements() {
    const char* kinds[] = {"text", "data_field", "shape", "barcode", "qr_code", "member_photo"};
    std::vector<CardElement> elements;
    for (int i = 0; i < 60; ++i) {
        const std::string type = kinds[i % 6];
        CardElement element = CardElement::forType("e" + std::to_string(i), type);
        element = element.copyWith({.x = (i % 6) * 20.0, .y = (i / 6) * 10.0, .value = type == "text" ? std::string("Static Text") : element.value});
        elements.push_back(element);
    }
    return library_cards::CardTemplate::userDefined("bench", "Bench Card")
        .copyWith({.elements = library_cards::makeCardElements(std::move(elements))});
}

std::unique_ptr<CardTemplateDesignerDialog> openOnDesign(const library_cards::CardTemplate& cardTemplate) {
    auto dialog = std::make_unique<CardTemplateDesignerDialog>(cardTemplate, AppLanguage::English,
                                                               std::vector<MemberType>{}, CardTemplateDesignerServices{});
    dialog->resize(1440, 900);
    dialog->show();
    dialog->showTab(1);
    QCoreApplication::processEvents();
    return dialog;
}

void send(QWidget* target, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void BM_CardDesignerDragStep(benchmark::State& state) {
    AppFonts::ensureRegistered();
    auto dialog = openOnDesign(sixtyElements());
    CardDesignerCanvas* canvas = dialog->workspace()->canvas();
    for (int i = 0; i < 15; ++i) QCoreApplication::processEvents();
    const auto zoomIn = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier);
        QApplication::sendEvent(canvas, &key);
    };
    for (int i = 0; i < 15; ++i) zoomIn();
    const QPointF grip = canvas->elementRect(dialog->state().sideElements().back()).center();
    send(canvas, QEvent::MouseButtonPress, grip);
    int step = 0;
    for (auto _ : state) {
        send(canvas, QEvent::MouseMove, grip + QPointF(step++ % 40, 0));
        canvas->repaint();
    }
    send(canvas, QEvent::MouseButtonRelease, grip);
}
BENCHMARK(BM_CardDesignerDragStep)->Unit(benchmark::kMillisecond);

void BM_CardDesignerSelectRebuildsInspector(benchmark::State& state) {
    AppFonts::ensureRegistered();
    auto dialog = openOnDesign(sixtyElements());
    CardDesignerInspector* inspector = dialog->workspace()->inspector();
    int i = 0;
    for (auto _ : state) {
        inspector->chooseTile("e" + std::to_string(i++ % 60), true);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CardDesignerSelectRebuildsInspector)->Unit(benchmark::kMillisecond);

void BM_OpenCardDesignerOnStarter(benchmark::State& state) {
    AppFonts::ensureRegistered();
    const auto& starter = library_cards::starterCardTemplates().front();
    for (auto _ : state) {
        auto dialog = openOnDesign(starter);
        benchmark::DoNotOptimize(dialog.get());
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_OpenCardDesignerOnStarter)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
