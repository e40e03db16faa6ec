// The material types page in local mode with the 23 built-ins and 200 of the organization's own
// types: opening it until the table is filled, one keystroke in the search, and one visibility
// save from the click to the redrawn row.
// Goals: open <= 300 ms; search keystroke <= 16 ms; visibility save <= 200 ms.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_store.h"
#include "core/config/app_config.h"
#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/material_types_page_rules.h"
#include "features/collection_manager/presentation/material_types/collection_material_types_page.h"
#include "features/collection_manager/presentation/material_types/material_types_page_controls.h"
#include "support/app_config_fakes.h"
#include "ui_bench_teardown.h"

namespace shelvora {
namespace {

constexpr int kCustomTypes = 200;

struct MaterialTypesBenchPage {
    std::unique_ptr<bench::BenchStoreCopy> copy;
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<CollectionMaterialTypeSettingsRepository> repository;

    MaterialTypesBenchPage() {
        const auto pristine = bench::pristineBenchStore("material-types-200.sqlite", [](sqlite::Connection&) {});
        copy = std::make_unique<bench::BenchStoreCopy>(pristine);
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        MaterialTypeBackend backend;
        backend.localDatabase = [this]() -> SqliteDatabase& { return *copy->store; };
        repository = std::make_shared<CollectionMaterialTypeSettingsRepository>(backend);
        if (repository->loadCustomTypes().size() < kCustomTypes) {
            CollectionMaterialTypePreset base;
            for (const auto& type : builtInCollectionMaterialTypes()) {
                if (type.key == "book") base = type;
            }
            for (int i = 0; i < kCustomTypes; ++i) {
                auto type = base;
                type.id.reset();
                type.key = "custom_type_" + std::to_string(i);
                type.name = "Custom type " + std::to_string(i);
                type.userDefined = true;
                repository->createCustomType(type, i % 2 == 0);
            }
        }
    }
    ~MaterialTypesBenchPage() { QThreadPool::globalInstance()->waitForDone(); }

    static void settle(const CollectionMaterialTypesPage& page, bool untilIdle) {
        do {
            QThreadPool::globalInstance()->waitForDone(1);
            QCoreApplication::processEvents();
        } while (untilIdle && !page.busyKey().empty());
    }

    std::unique_ptr<CollectionMaterialTypesPage> open() {
        CollectionMaterialTypesPageServices services;
        services.repository = repository;
        auto page = std::make_unique<CollectionMaterialTypesPage>(*config, std::move(services));
        page->resize(1280, 900);
        page->show();
        // The first load has answered once the count shows the stored types.
        const QString expected = QString::number(builtInCollectionMaterialTypes().size() + kCustomTypes);
        while (page->countLabel()->text() != expected) settle(*page, false);
        QCoreApplication::processEvents();
        return page;
    }
};

MaterialTypesBenchPage& benchPage() {
    static auto* created = [] {
        auto* page = new MaterialTypesBenchPage;
        bench::uiBenchTeardowns().push_back([page] { delete page; });
        return page;
    }();
    return *created;
}

void BM_OpenMaterialTypesPage(benchmark::State& state) {
    auto& bench = benchPage();
    for (auto _ : state) {
        auto page = bench.open();
        state.PauseTiming();
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMaterialTypesPage)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
    auto& bench = benchPage();
    auto page = bench.open();
    page->searchField()->setFocus();
    bool typed = false;
    for (auto _ : state) {
        // Alternates between "c" (most rows match) and no text (every row shows).
        QTest::keyClick(page->searchField(), typed ? Qt::Key_Backspace : Qt::Key_C);
        typed = !typed;
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_VisibilitySave(benchmark::State& state) {
    auto& bench = benchPage();
    auto page = bench.open();
    CollectionMaterialTypePreset target;
    for (const auto& type : page->allTypes()) {
        if (type.key == "custom_type_7") target = type;
    }
    for (auto _ : state) {
        page->toggleVisible(target);
        MaterialTypesBenchPage::settle(*page, true);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_VisibilitySave)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
