// The MARC import dialog showing a page of 25 record cards of a staged job (the page read from
// the local store on a worker, then the cards built). Goal: a page of 25 cards shown within 100 ms.
#include <QApplication>
#include <QPushButton>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "bench_store.h"
#include "core/utils/background_executor.h"
#include "features/collection_manager/data/marc_import_repository.h"
#include "features/collection_manager/presentation/marc_import/marc_import_dialog.h"
#include "local_collection_backend.h"
#include "support/marc_record_writer.h"
#include "ui_bench_teardown.h"

namespace shelvora {
namespace {

constexpr const char* kMarcUiTenant = "local-organization";

struct MarcDialogBench {
    testing::TemporaryDirectory folder;
    std::unique_ptr<SqliteDatabase> store;
    std::unique_ptr<MarcImportDialog> dialog;

    MarcDialogBench() {
        store = bench::openBenchStore(folder.path() / "marc-ui.sqlite");
        store->setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string(kMarcUiTenant));
        store->withConnection([](sqlite::Connection& db) {
            db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('L1', ?, 'Main', 'x')",
                       {kMarcUiTenant});
        });
        const auto file = folder.path() / "records.mrc";
        {
            std::ofstream out(file, std::ios::binary);
            for (int i = 1; i <= 500; ++i) {
                out << testing::marcIsoRecord(
                    {{"001", "r" + std::to_string(i)},
                     {"020", testing::marcDataField("  ", {{'a', i % 3 == 0 ? "12345" : "0306406152"}})},
                     {"245", testing::marcDataField("10", {{'a', "Caf\xE2" "e society " + std::to_string(i)}})},
                     {"856", testing::marcDataField("40", {{'u', "www.example.org"}})}});
            }
        }
        CollectionRepositoryBackend backend =
            bench::localCollectionBackend([this]() -> SqliteDatabase& { return *store; }, kMarcUiTenant);
        MarcImportDialogServices services;
        services.repository = std::make_shared<MarcImportRepository>(std::move(backend));
        services.chooseFile = [file](QWidget*) -> std::optional<std::string> { return file.string(); };
        CollectionMaterialTypePreset book;
        book.key = "book";
        book.name = "Book";
        Library main;
        main.id = "L1";
        main.name = "Main";
        dialog = std::make_unique<MarcImportDialog>(std::move(services), std::vector{book}, std::vector{main});
        dialog->resize(1100, 860);
        dialog->show();
        dialog->fileButton()->click();
        dialog->chooseMaterialType("book");
        dialog->chooseLibrary("L1");
        dialog->prepare();
        settle();
    }

    void settle() {
        while (dialog->busy() || dialog->loadingPage()) {
            QThreadPool::globalInstance()->waitForDone(1);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }

    static MarcDialogBench& instance() {
        static MarcDialogBench* bench = [] {
            auto* made = new MarcDialogBench();
            bench::uiBenchTeardowns().push_back([made] { delete made; });
            return made;
        }();
        return *bench;
    }
};

void BM_MarcImportDialogShowsAPageOfTwentyFiveCards(benchmark::State& state) {
    MarcDialogBench& bench = MarcDialogBench::instance();
    long long offset = 0;
    for (auto _ : state) {
        offset = (offset + 25) % 500;
        bench.dialog->loadPage(offset);
        bench.settle();
        if (bench.dialog->recordCards().size() != 25u) state.SkipWithError("the page did not show 25 cards");
    }
}
BENCHMARK(BM_MarcImportDialogShowsAPageOfTwentyFiveCards)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace shelvora
