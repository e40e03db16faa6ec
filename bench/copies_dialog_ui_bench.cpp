// The "Copy Information" dialog of a record with 1,000 copies: loading them (two pages of 500, as
// the collections page asks) and entering edit mode.
// Goal: open with 1,000 copies and enter edit mode within 1 s.
#include <QApplication>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_copies_dialog_rows.h"
#include "features/collection_manager/presentation/copies/collection_copies_dialog.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

Json copiesUiBenchPage(int from, int count) {
    Json rows = Json::array();
    for (int i = from; i < from + count; ++i) {
        rows.push_back(Json{{"copyId", "c-" + std::to_string(i)},
                            {"libraryId", "L1"},
                            {"accessionNumber", "LIB-" + std::to_string(100000 + i)},
                            {"barcode", "BC-" + std::to_string(500000 + i)},
                            {"shelfLocation", "R-" + std::to_string(i % 40)},
                            {"status", "available"},
                            {"acquisitionDate", "2024-03-05"},
                            {"createdAt", "2024-03-05T10:00:00.000Z"}});
    }
    return rows;
}

void BM_OpenThousandCopiesAndEdit(benchmark::State& state) {
    for (auto _ : state) {
        CollectionCopiesDialog::Options options;
        options.row.id = "item-1";
        options.row.title = "Gitanjali";
        options.row.typeKey = "book";
        options.row.copies = 1000;
        options.libraries = {{"L1", "Main"}};
        // Two pages of 500, as the collections page's load does.
        options.callbacks.loadCopyRows = [](const SessionCollectionRow&) {
            Json rows = copiesUiBenchPage(0, 500);
            for (auto& row : copiesUiBenchPage(500, 500)) rows.push_back(row);
            return rows;
        };
        CollectionCopiesDialog dialog(std::move(options));
        dialog.resize(1040, 720);
        dialog.show();
        bool loaded = false;
        QObject::connect(&dialog, &CollectionCopiesDialog::loadFinished, &dialog, [&] { loaded = true; });
        while (!loaded) {
            QThreadPool::globalInstance()->waitForDone(1);
            QCoreApplication::processEvents();
        }
        dialog.startEditing();
        QCoreApplication::processEvents();
        state.counters["rows"] = static_cast<double>(dialog.rows().rows().size());
    }
}
BENCHMARK(BM_OpenThousandCopiesAndEdit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace shelvora
