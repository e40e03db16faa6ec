// Large tables: opening a lazy table of 100,000 (and 200,000) rows and scrolling it.
// Goals: opening at most 50 ms with only the visible rows painted; a scroll step well under a frame.
#include <QAbstractTableModel>
#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <atomic>

#include "core/widgets/operational_table_view.h"
#include "core/widgets/operational_table_viewport.h"

namespace shelvora {
namespace {

// Cells made on request, counting how many the view asked for.
class CountingModel : public QAbstractTableModel {
public:
    explicit CountingModel(int rows) : _rows(rows) {}
    int rowCount(const QModelIndex& = {}) const override { return _rows; }
    int columnCount(const QModelIndex& = {}) const override { return 6; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        ++requests;
        return QStringLiteral("Row %1 / %2").arg(index.row()).arg(index.column());
    }
    mutable std::atomic<long long> requests{0};

private:
    int _rows;
};

OperationalTableOptions benchOptions() {
    return {.minTableWidth = 1300, .columnWidths = {220, 220, 220, 220, 200, 160}, .headerHeight = 64, .rowHeight = 104,
            .maxBodyHeight = 560, .emptyBodyHeight = 112};
}

void BM_OpenLazyTable(benchmark::State& state) {
    CountingModel model(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 800);
        auto* viewport = new OperationalTableViewport(&model, benchOptions());
        (new QVBoxLayout(&window))->addWidget(viewport);
        window.show();
        viewport->view()->viewport()->repaint();
        state.PauseTiming();
        window.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // Cells asked for per opening: only those of the visible rows.
    state.counters["cells_per_open"] = benchmark::Counter(static_cast<double>(model.requests.load()) / state.iterations());
}
BENCHMARK(BM_OpenLazyTable)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_ScrollLazyTable(benchmark::State& state) {
    CountingModel model(200000);
    QWidget window;
    window.resize(1280, 800);
    auto* viewport = new OperationalTableViewport(&model, benchOptions());
    (new QVBoxLayout(&window))->addWidget(viewport);
    window.show();
    QApplication::processEvents();
    QScrollBar* bar = viewport->view()->verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = (value + 448) % bar->maximum();
        bar->setValue(value);
        viewport->view()->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollLazyTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora

// main (a QApplication around Google Benchmark) is shared by every UI benchmark: select_menu_ui_bench.cpp.
