// Select menu with 600 choices: opening it, and refiltering on each keystroke of its search.
// Goals: opening at most 30 ms, a refilter at most 5 ms.
#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

#include "ui_bench_teardown.h"
#include "core/widgets/app_select_field.h"

namespace shelvora {
namespace {

std::vector<AppSelectItem<int>> manyItems() {
    std::vector<AppSelectItem<int>> items;
    for (int i = 0; i < 600; ++i) {
        items.push_back({i, QStringLiteral("Zone %1 (UTC+%2:30) Region %3").arg(i).arg(i % 12, 2, 10, QLatin1Char('0')).arg(i * 7),
                         {}, QStringLiteral("other name %1").arg(i * 13)});
    }
    return items;
}

struct Page {
    QWidget window;
    AppSelectField<int>* field;
    Page() {
        window.resize(900, 700);
        field = new AppSelectField<int>({.label = QStringLiteral("Time zone"), .searchable = true}, manyItems(), 300,
                                        [](std::optional<int>) {});
        (new QVBoxLayout(&window))->addWidget(field);
        window.show();
        QApplication::processEvents();
    }
};

void BM_OpenSelectMenu(benchmark::State& state) {
    Page page;
    for (auto _ : state) {
        page.field->toggle();
        page.field->menu()->repaint();
        state.PauseTiming();
        page.field->closeMenu();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSelectMenu)->Unit(benchmark::kMillisecond);

void BM_RefilterSelectMenu(benchmark::State& state) {
    Page page;
    page.field->toggle();
    QLineEdit* search = page.field->menu()->searchBox();
    const QStringList keystrokes = {QStringLiteral("z"), QStringLiteral("zo"), QStringLiteral("zon"), QStringLiteral("zone 1"),
                                    QStringLiteral("05 30"), QStringLiteral("region 7"), QString()};
    int i = 0;
    for (auto _ : state) {
        search->setText(keystrokes[i++ % keystrokes.size()]);
        page.field->menu()->repaint();
    }
}
BENCHMARK(BM_RefilterSelectMenu)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shelvora::bench::runUiBenchTeardowns();
    return 0;
}
